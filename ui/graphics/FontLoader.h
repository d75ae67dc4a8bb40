#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include "ui/graphics/Font.h"
#include "ui/runtime/RefCounted.h"

class ZvConfig;
class ZvPathResolver;

// What the font loader needs of its owner, the application context: the configuration, the path
// resolver, the UI font every font is completed from, and the screen's pixels-to-points
// conversion. The owner outlives its loader.
class IZvFontContext {
public:
    // Null when there is none.
    virtual RefPtr<ZvConfig> GetConfig() = 0;
    virtual RefPtr<ZvPathResolver> GetPathResolver() = 0;
    virtual QFont GetFont() = 0;
    // px x 72 / dpi, truncated; 0 without a resolution.
    virtual int PixelsToPoints(int pixels) = 0;

protected:
    ~IZvFontContext() = default;
};

// The family as a font request takes it: the platform's default family ("DroidSans..." in any
// letter case) becomes the empty family, that is, the UI font's; any other is kept.
QString MapFontFamily(const QString& family);
bool IsDefaultFontFamily(const QString& family);

// Makes every font of the UI and loads application font files for the engine. The results of
// LoadFont and UnloadFont are true for failure.
class IZvFontLoader : public IRefCounted {
public:
    // The font roles and their configuration keys.
    enum FontKind {
        kFontText = 0,               // "font.text", also for every unknown kind
        kFontChoiceList = 1,         // "font.choicelist"
        kFontChoiceListDefault = 2,  // "font.choicelist.default"
        kFontChoiceListBubble = 3,   // "font.choicelist.bubble"
        kFontKeyTextSmall = 4,       // "font.keytext.small"
        kFontKeyTextMedium = 5,      // "font.keytext.med"
        kFontKeyTextLarge = 6,       // "font.keytext.large"
    };
    // Size units of CreateFont; any other value is points.
    enum SizeUnit { kUnitPixels = 0, kUnitTwips = 1, kUnitPoints = 2 };

    // Adds "<name>.ttf" of the data prefix as an application font, once per name in any letter
    // case. A name that is loaded already succeeds; a name that is not a plain file name, a file
    // that is not there and one that Qt refuses fail.
    virtual bool LoadFont(const QString& name) = 0;
    // Removes the name's application font; a name that is not loaded fails.
    virtual bool UnloadFont(const QString& name) = 0;
    // The families of the name's application font; empty when it is not loaded.
    virtual QStringList GetFontFamilies(const QString& name) = 0;
    // The loaded names in lower case, in no particular order.
    virtual QStringList GetLoadedFonts() = 0;
    // The first family of the name's font; empty when none.
    virtual QString GetFontFamily(const QString& name) = 0;
    // CreateFont of kind 0.
    virtual RefPtr<ZvFont> CreateFont(const QString& family, int size, int unit) = 0;
    // The configured font of the kind, with the family (unless it maps to the default one) and a
    // size above 0 (in the unit) of the caller in its place, completed from the UI font: an empty
    // family and size -1 give exactly the configured font.
    virtual RefPtr<ZvFont> CreateFont(int kind, const QString& family, int size, int unit) = 0;
    // Fills family, point size, bold and italic from the kind's configured value (a missing or
    // unparsable one: empty family, size 0, neither style); antialias is left as it is.
    virtual void GetConfiguredFont(int kind, ZvFontRequest& request) = 0;
    // The font of an engine text style: CreateFont of the kind of the style's number (1 the
    // choice list's, 2 its default word's, 3 its bubble's) in points; the flags are not used.
    virtual RefPtr<ZvFont> GetStyleFont(int style, const QString& family, int size, int flags) = 0;
};

// The loader keeps the ids of the application fonts it added, by lower-case name, and removes
// those (and only those: the server process's other fonts are not its own) when it goes. UI
// thread only.
class ZvFontLoader : public IZvFontLoader, public RefCounted {
public:
    explicit ZvFontLoader(IZvFontContext* context);
    ~ZvFontLoader() override;
    ZvFontLoader(const ZvFontLoader&) = delete;
    ZvFontLoader& operator=(const ZvFontLoader&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    bool LoadFont(const QString& name) override;
    bool UnloadFont(const QString& name) override;
    QStringList GetFontFamilies(const QString& name) override;
    QStringList GetLoadedFonts() override;
    QString GetFontFamily(const QString& name) override;
    RefPtr<ZvFont> CreateFont(const QString& family, int size, int unit) override;
    RefPtr<ZvFont> CreateFont(int kind, const QString& family, int size, int unit) override;
    void GetConfiguredFont(int kind, ZvFontRequest& request) override;
    RefPtr<ZvFont> GetStyleFont(int style, const QString& family, int size, int flags) override;

    // The application-font id of the name in any letter case; -1 when it is not loaded.
    int GetFontId(const QString& name) const;
    // "<name>.ttf" in the data prefix, resolved; empty when there is no configuration, when the
    // name is not a plain file name, and when the resolver finds no such file.
    QString GetFontFilePath(const QString& name) const;
    // A new font of the request, its empty or "*" family and its point size of 0 or below taken
    // from the UI font.
    RefPtr<ZvFont> MakeFont(const ZvFontRequest& request) const;
    // Pixels through the context's resolution, twips (1/1440 inch) by arithmetic, any other unit
    // as points.
    int ConvertToPoints(int value, int unit) const;
    // The UI font.
    QFont GetDefaultFont() const;

    // The configuration key of a font kind.
    static const char* GetFontKey(int kind);

private:
    QHash<QString, int> loaded;
    IZvFontContext* context;
    QString extension;
};

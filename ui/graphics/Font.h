#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include "ui/runtime/RefCounted.h"

// The description a font is made from (ZvFontLoader::MakeFont).
struct ZvFontRequest {
    bool bold = false;  // weight Bold, else Normal
    bool italic = false;
    bool antialias = false;  // style strategy PreferAntialias, else PreferDefault (both with
                             // PreferQuality)
    int pointSize = 0;       // 0 or below: the context font's point size
    QString family;          // empty or "*": the context font's family
};

// The counted font that the drawing context, the controls and the widgets share. Every metric is
// measured afresh on the wrapped font. UI thread only.
class ZvFont : public RefCounted {
public:
    // The fields of GetMetrics: {0, 0, ascent, descent, average character width, height}.
    static constexpr int kMetricsCount = 6;

    ZvFont() = default;

    const QFont& GetQFont() const { return font; }
    void SetQFont(const QFont& value) { font = value; }

    int GetAscent() const;
    int GetDescent() const;
    int GetHeight() const;
    int GetAverageCharWidth() const;
    // Always true.
    bool GetMetrics(int (&metrics)[kMetricsCount]) const;

    // The width of the text's bounding rectangle (which can differ from its advance).
    int GetTextWidth(const QString& text) const;
    // The same for wide characters; length -1 measures up to the terminating NUL. Null text is
    // empty.
    int GetTextWidth(const wchar_t* text, int length) const;
    // The widest entry; with splitWords an entry counts with its widest word (words being the
    // parts between single whitespace characters). 0 for no entries.
    int GetMaxLineWidth(const QStringList& lines, bool splitWords) const;

    // The font of the family, point size and style of the request.
    void SetFromRequest(const ZvFontRequest& request);

private:
    QFont font;
};

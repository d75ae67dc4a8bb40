/*
 * Builds UI fonts in layers and keeps application font files registered with Qt. CreateFont starts
 * from the configured font of a kind, lays the caller's family and size over it, and MakeFont
 * fills what is still open from the context's UI font. LoadFont turns a name into a path and
 * stores the id from Qt under the lower-case name, where UnloadFont, the family queries and the
 * destructor find it. The configuration and the UI font are asked of the context again in the
 * calls that need them.
 */
#include "ui/graphics/FontLoader.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cstdint>

#include "ui/config/Config.h"
#include "ui/config/ConfigValues.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Paths.h"

namespace {

const QString kDefaultFamilyPrefix = QStringLiteral("DroidSans");
const QString kAnyFamily = QStringLiteral("*");
const QString kFontFileExtension = QStringLiteral("ttf");

constexpr int kPointsPerInch = 72;
constexpr int kTwipsPerInch = 1440;

// The engine names fonts by file name: anything that would lead out of the data prefix is no
// font of ours.
bool IsPlainFileName(const QString& name) {
    // Names with dots inside pass, such as "a.b"; "." and ".." contain no separator and so need
    // tests of their own.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// The base of a configured scale-factor size. A font made in points has no pixel size of its
// own (-1), so the size it matched in pixels stands in.
int PixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

}  // namespace

QString MapFontFamily(const QString& family) {
    // Only the start has to match, so "droidsans-Bold" maps to the empty family as well.
    return family.startsWith(kDefaultFamilyPrefix, Qt::CaseInsensitive) ? QString() : family;
}

bool IsDefaultFontFamily(const QString& family) {
    return MapFontFamily(family).isEmpty();
}

ZvFontLoader::ZvFontLoader(IZvFontContext* context)
    : context(context), extension(kFontFileExtension) {}

ZvFontLoader::~ZvFontLoader() {
    // Iterating the hash yields its values, the ids; qAsConst keeps the loop from detaching it.
    for (const int id : qAsConst(loaded)) {
        QFontDatabase::removeApplicationFont(id);
    }
}

bool ZvFontLoader::LoadFont(const QString& name) {
    // The key ignores letter case, but the path below is built from the name as given.
    const QString key = name.toLower();
    if (loaded.contains(key)) {
        return false;
    }
    const QString path = GetFontFilePath(name);
    if (path.isEmpty()) {
        return true;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    // Nothing is stored for a refused file, so a later call with the name tries again.
    if (id == -1) {
        return true;
    }
    loaded.insert(key, id);
    return false;
}

bool ZvFontLoader::UnloadFont(const QString& name) {
    const auto found = loaded.find(name.toLower());
    if (found == loaded.end()) {
        return true;
    }
    const bool removed = QFontDatabase::removeApplicationFont(found.value());
    // The entry goes even when Qt reports a failed removal; the name can then be loaded anew.
    loaded.erase(found);
    return !removed;
}

QStringList ZvFontLoader::GetFontFamilies(const QString& name) {
    const int id = GetFontId(name);
    return id == -1 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

QStringList ZvFontLoader::GetLoadedFonts() {
    return loaded.keys();
}

QString ZvFontLoader::GetFontFamily(const QString& name) {
    const QStringList families = GetFontFamilies(name);
    return families.isEmpty() ? QString() : families.first();
}

RefPtr<ZvFont> ZvFontLoader::CreateFont(const QString& family, int size, int unit) {
    return CreateFont(kFontText, family, size, unit);
}

RefPtr<ZvFont> ZvFontLoader::CreateFont(int kind, const QString& family, int size, int unit) {
    ZvFontRequest request;
    request.antialias = true;
    // Must come before the overrides below, because it overwrites family, size, bold and italic.
    GetConfiguredFont(kind, request);
    const QString mapped = MapFontFamily(family);
    if (!mapped.isEmpty()) {
        request.family = mapped;
    }
    if (size > 0) {
        request.pointSize = ConvertToPoints(size, unit);
    }
    return MakeFont(request);
}

void ZvFontLoader::GetConfiguredFont(int kind, ZvFontRequest& request) {
    // Without a configuration the spec keeps its defaults, and MakeFont later completes an empty
    // family or a size of 0.
    ZvFontSpec spec;
    const RefPtr<ZvConfig> config = context->GetConfig();
    if (config) {
        config->GetFont(QLatin1String(GetFontKey(kind)), spec);
    }
    request.family = spec.family;
    request.pointSize = spec.GetPointSize(float(PixelSizeOf(GetDefaultFont())));
    request.bold = (spec.styles & ZvFontSpec::kBold) != 0;
    request.italic = (spec.styles & ZvFontSpec::kItalic) != 0;
}

RefPtr<ZvFont> ZvFontLoader::GetStyleFont(int style, const QString& family, int size,
                                          int /*flags*/) {
    // The style number goes on as the kind, so a style that GetFontKey does not list gets
    // "font.text".
    return CreateFont(style, family, size, kUnitPoints);
}

int ZvFontLoader::GetFontId(const QString& name) const {
    return loaded.value(name.toLower(), -1);
}

QString ZvFontLoader::GetFontFilePath(const QString& name) const {
    const RefPtr<ZvConfig> config = context->GetConfig();
    // The name is checked before it is joined to the data prefix, since the joined path has
    // separators of its own.
    if (!config || !IsPlainFileName(name)) {
        return QString();
    }
    const QString path = JoinPath(config->GetDataPrefix(), AppendExtension(name, extension), false);
    const RefPtr<ZvPathResolver> resolver = context->GetPathResolver();
    return resolver ? resolver->Resolve(path) : path;
}

RefPtr<ZvFont> ZvFontLoader::MakeFont(const ZvFontRequest& request) const {
    ZvFontRequest completed = request;
    const QFont base = GetDefaultFont();
    if (completed.family.isEmpty() || completed.family == kAnyFamily) {
        completed.family = base.family();
    }
    if (completed.pointSize <= 0) {
        completed.pointSize = base.pointSize();
    }
    RefPtr<ZvFont> font(new ZvFont());
    font->SetFromRequest(completed);
    return font;
}

int ZvFontLoader::ConvertToPoints(int value, int unit) const {
    switch (unit) {
        case kUnitPixels:
            return context->PixelsToPoints(value);
        case kUnitTwips:
            // 240 twips give 240 x 72 / 1440 = 12 points, with fractions cut off. The product is
            // taken in 64 bits because value x 72 leaves a 32-bit int above 29826161.
            return static_cast<int>(int64_t(value) * kPointsPerInch / kTwipsPerInch);
        default:
            return value;
    }
}

QFont ZvFontLoader::GetDefaultFont() const {
    return context->GetFont();
}

const char* ZvFontLoader::GetFontKey(int kind) {
    switch (kind) {
        case kFontChoiceList:
            return "font.choicelist";
        case kFontChoiceListDefault:
            return "font.choicelist.default";
        case kFontChoiceListBubble:
            return "font.choicelist.bubble";
        case kFontKeyTextSmall:
            return "font.keytext.small";
        case kFontKeyTextMedium:
            return "font.keytext.med";
        case kFontKeyTextLarge:
            return "font.keytext.large";
        default:
            return "font.text";
    }
}

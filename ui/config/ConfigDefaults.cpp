/*
 * Holds the table of default key, text and kind that fills the gaps of a loaded configuration, and
 * judges whether a text fits a kind. The table is constant data, fixed at compile time, and the
 * functions below keep no state of their own, so they can be called in any order. A caller that
 * starts from a key finds its row first and passes the row's kind on to the check or to the naming
 * function. The check hands most kinds to the parsers of the configuration values and tests the
 * flag lists itself.
 */
#include "ui/config/ConfigDefaults.h"

#include <QColor>

#include <algorithm>
#include <cmath>

#include "ui/config/ConfigValues.h"

namespace zorvo {

// The header's extern declaration gives this constexpr array external linkage; without that
// include it would be private to this file. The bound comes from the header too, so a new row
// needs the count raised with it. Values are stored as text, exactly as they would stand after the
// first "=" of a line, which is why "*=0x15%" may contain another one. The kind follows the reader
// and not the look of the text: "10000" is a real for kb.idle.duration, while "15000" is an
// integer for kb.idle.timeout, and booleans appear both as "1" and as "true".
constexpr ConfigDefault kConfigDefaults[kConfigDefaultCount] = {
    {"bh", "0", ConfigKind::kText},
    {"dir.data", "", ConfigKind::kFolder},
    {"dir.user", "", ConfigKind::kFolder},
    {"datadir.prefix", "*", ConfigKind::kText},
    {"images.fileext", "png", ConfigKind::kText},
    {"folder.name.image", "images", ConfigKind::kName},
    {"folder.name.tutorial", "Tutorial", ConfigKind::kName},
    {"folder.name.data", "data", ConfigKind::kName},
    {"effect.warn.enabled", "true", ConfigKind::kBool},
    {"effect.warn.color", "white", ConfigKind::kColour},
    {"kb.idle.transparency", ".30", ConfigKind::kReal},
    {"kb.idle.enable", "true", ConfigKind::kBool},
    {"kb.idle.timeout", "15000", ConfigKind::kInt},
    {"kb.idle.duration", "10000", ConfigKind::kReal},
    {"kb.resize.enabled", "1", ConfigKind::kBool},
    {"wings.size.width", "40", ConfigKind::kInt},
    {"wings.size.enabled", "1", ConfigKind::kBool},
    {"multiple.keyboard.enabled", "0", ConfigKind::kBool},
    {"landscape.keyboard.size", "1", ConfigKind::kInt},
    {"panel.show.frame", "false", ConfigKind::kBool},
    {"panel.show.wings", "false", ConfigKind::kBool},
    {"choice.widget.enable", "true", ConfigKind::kBool},
    {"choice.show.auto", "true", ConfigKind::kBool},
    {"choice.autohide.timeout", "3000", ConfigKind::kInt},
    {"choice.max.items", "50", ConfigKind::kInt},
    {"choice.fill.enable", "false", ConfigKind::kBool},
    {"choice.batch.add.enable", "true", ConfigKind::kBool},
    {"choice.max.visible.count", "5", ConfigKind::kInt},
    {"choice.item.dims.min", "*=0x15%", ConfigKind::kSize},
    {"choice.item.dims.max", "*=0x0", ConfigKind::kSize},
    {"choice.item.text.margin", "(150,20);(150,25)", ConfigKind::kMargins},
    {"choice.item.icon.margin", "(0,6);(0,6)", ConfigKind::kMargins},
    {"choice.item.icon.name.add", "AddIcon", ConfigKind::kName},
    {"choice.overshoot.enable", "false", ConfigKind::kBool},
    {"choice.peekaboo.curve.show", "OutQuint", ConfigKind::kCurve},
    {"choice.peekaboo.curve.hide", "OutCubic", ConfigKind::kCurve},
    {"choice.peekaboo.curve.opacity", "OutQuint", ConfigKind::kCurve},
    {"choice.peekaboo.ms.show", "200", ConfigKind::kInt},
    {"choice.peekaboo.ms.hide", "300", ConfigKind::kInt},
    {"choice.switch.between.enable", "false", ConfigKind::kBool},
    {"choice.switch.in.enable", "false", ConfigKind::kBool},
    {"choice.switch.out.enable", "false", ConfigKind::kBool},
    {"choice.switcher.curve.show", "OutQuint", ConfigKind::kCurve},
    {"choice.switcher.curve.hide", "OutCubic", ConfigKind::kCurve},
    {"choice.switcher.ms.show", "200", ConfigKind::kInt},
    {"choice.switcher.ms.hide", "200", ConfigKind::kInt},
    {"icon.ICON", "ZorvoLogoIcon-PT", ConfigKind::kName},
    {"log.console.enable", "1", ConfigKind::kBool},
    {"log.file.enable", "0", ConfigKind::kBool},
    {"log.mask", "ZV_INFO|ZV_TS", ConfigKind::kFlags},
    {"log.file.name", "zorvolog.txt", ConfigKind::kName},
    {"log.console.include", "1", ConfigKind::kBool},
    {"log.file.include", "1", ConfigKind::kBool},
    {"log.file.keep", "0", ConfigKind::kBool},
    {"image.glow", "glow", ConfigKind::kName},
    {"image.glow.scale", "100", ConfigKind::kInt},
    {"image.glow.colorize.enable", "true", ConfigKind::kBool},
    {"font.text", "*;16", ConfigKind::kFont},
    {"font.keytext.small", "*;14", ConfigKind::kFont},
    {"font.keytext.med", "*;16", ConfigKind::kFont},
    {"font.keytext.large", "*;18", ConfigKind::kFont},
    {"font.choicelist", "*;20", ConfigKind::kFont},
    {"font.choicelist.default", "*;20;b", ConfigKind::kFont},
    {"font.choicelist.bubble", "*;24;b", ConfigKind::kFont},
    {"dims.unspecified", "*=0x0", ConfigKind::kSize},
    {"dims.default", "*=60%x60%", ConfigKind::kSize},
    {"dims.langlist", "*=60%x60%", ConfigKind::kSize},
    {"dims.help", "pt=300x400;ls=300x400", ConfigKind::kSize},
    {"dims.tips", "pt=300x400;ls=300x400", ConfigKind::kSize},
    {"dims.settings", "pt=300x300;ls=300x300", ConfigKind::kSize},
    {"text.line.combine.enabled", "true", ConfigKind::kBool},
    {"tip.style", "", ConfigKind::kText},
    {"tip.tap.dismiss.enable", "false", ConfigKind::kBool},
    {"tip.html.enable", "false", ConfigKind::kBool},
    {"trace.style", "line", ConfigKind::kText},
    {"trace.enable.notrace", "1", ConfigKind::kBool},
    {"trace.min", ".25", ConfigKind::kReal},
    {"trace.pixels.max", "400", ConfigKind::kInt},
    {"trace.line.thickness", "6", ConfigKind::kInt},
    {"trace.line.psychedelics", "0", ConfigKind::kBool},
    {"trace.pline.thickness", "6", ConfigKind::kInt},
    {"trace.pline.psychedelics", "1", ConfigKind::kBool},
    {"trace.circles.thickness", "8", ConfigKind::kInt},
    {"trace.circles.psychedelics", "1", ConfigKind::kBool},
    {"trace.squares.thickness", "8", ConfigKind::kInt},
    {"trace.squares.psychedelics", "1", ConfigKind::kBool},
    {"trace.stars.thickness", "8", ConfigKind::kInt},
    {"trace.stars.psychedelics", "1", ConfigKind::kBool},
    {"kb.transparency", "1.0", ConfigKind::kReal},
    {"wcw.transparency", "1.0", ConfigKind::kReal},
    {"cache.alt.images.enabled", "0", ConfigKind::kBool},
    {"cache.alt.images.bytes", "524288", ConfigKind::kInt},
    {"cache.loaded.images.enabled", "1", ConfigKind::kBool},
    {"cache.loaded.images.bytes", "1572864", ConfigKind::kInt},
    {"kb.fps", "0", ConfigKind::kInt},
    {"kb.debug.gridlines", "0", ConfigKind::kBool},
    {"kb.debug.draw.regions", "0", ConfigKind::kBool},
    {"zorvo.shutdown.onhide", "0", ConfigKind::kBool},
    {"zorvo.gesture.close.enabled", "0", ConfigKind::kBool},
    {"bubble.key.moveglow.enable", "0", ConfigKind::kBool},
    {"bubble.key.effect.rotation.enable", "false", ConfigKind::kBool},
    {"bubble.key.ms.show", "0", ConfigKind::kInt},
    {"bubble.key.ms.hide", "150", ConfigKind::kInt},
    {"bubble.key.curve.show", "Linear", ConfigKind::kCurve},
    {"bubble.key.curve.hide", "OutQuad", ConfigKind::kCurve},
    {"bubble.key.max.count", "5", ConfigKind::kInt},
    {"bubble.text.effect.rotation.enable", "false", ConfigKind::kBool},
    {"bubble.text.effect.size.enable", "false", ConfigKind::kBool},
    {"bubble.text.shadow.effect.enable", "false", ConfigKind::kBool},
    {"bubble.text.single.line", "false", ConfigKind::kBool},
    {"bubble.text.ms.show", "100", ConfigKind::kInt},
    {"bubble.text.ms.hide", "400", ConfigKind::kInt},
    {"bubble.text.opacity", ".80", ConfigKind::kReal},
    {"bubble.text.curve.show", "OutQuad", ConfigKind::kCurve},
    {"bubble.text.curve.hide", "OutQuad", ConfigKind::kCurve},
    {"bubble.text.ms.auto.hide.delay.normal", "5000", ConfigKind::kInt},
    {"bubble.text.ms.auto.hide.delay.short", "1000", ConfigKind::kInt},
    {"bubble.text.use.for.prompt", "false", ConfigKind::kBool},
    {"bubble.text.max.width", ".90", ConfigKind::kReal},
    {"switch.gesture", "none", ConfigKind::kText},
    {"switch.gesture.enable.always", "true", ConfigKind::kBool},
    {"switch.gesture.thresh.finish", "80", ConfigKind::kInt},
    {"switch.gesture.swipe.timeout", "250", ConfigKind::kInt},
    {"switch.gesture.swipe.thresh.init", "20", ConfigKind::kInt},
    {"switch.gesture.swipe.thresh.start", "40", ConfigKind::kInt},
    {"switch.gesture.swipe.start.vel.min", "0", ConfigKind::kReal},
    {"switch.gesture.swipe.start.vel.max", "0", ConfigKind::kReal},
    {"switch.gesture.swipe.thresh.angle", "12", ConfigKind::kInt},
    {"switch.gesture.anim.ms.complete", "250", ConfigKind::kInt},
    {"switch.gesture.anim.curve.default", "OutCubic", ConfigKind::kCurve},
    {"settings.show.tracepath", "0", ConfigKind::kBool},
    {"settings.show.extra", "0", ConfigKind::kBool},
};
// Too many rows already fail to compile against the bound, but too few would leave zero-filled
// rows at the end. A null key in the last row reveals that, so this stops the build before a
// lookup could meet such a row.
static_assert(kConfigDefaults[kConfigDefaultCount - 1].key != nullptr, "every row is written");

namespace {

// Explicit ASCII ranges, because QChar::isLetterOrNumber would also accept letters and digits of
// other scripts.
bool IsFlagNameChar(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

bool IsFlagNameList(const QString& text) {
    // Empty parts are kept so that a stray separator shows up: "A||B" splits into "A", "" and "B"
    // and is refused, as are "|A" and "A|".
    for (const QString& name : text.split(QLatin1Char('|'), Qt::KeepEmptyParts)) {
        // The emptiness test is needed because all_of is true for an empty range. Blanks are not
        // trimmed, so "A | B" fails on the space after A.
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), IsFlagNameChar)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Scans the table from the top and compares with case, so "KB.FPS" does not find "kb.fps". The
// pointer leads into the static table: it stays valid for the whole run and must not be freed.
const ConfigDefault* FindConfigDefault(const QString& key) {
    for (const ConfigDefault& row : kConfigDefaults) {
        if (key == QLatin1String(row.key)) {
            return &row;
        }
    }
    return nullptr;
}

// The switch has no default label, so a compiler can warn when a new kind is added without a name
// here. The results are string literals that the caller does not own.
const char* ConfigKindName(ConfigKind kind) {
    switch (kind) {
        case ConfigKind::kBool:
            return "bool";
        case ConfigKind::kInt:
            return "int";
        case ConfigKind::kReal:
            return "real";
        case ConfigKind::kText:
            return "text";
        case ConfigKind::kName:
            return "name";
        case ConfigKind::kFolder:
            return "folder";
        case ConfigKind::kCurve:
            return "curve";
        case ConfigKind::kColour:
            return "colour";
        case ConfigKind::kSize:
            return "size";
        case ConfigKind::kMargins:
            return "margins";
        case ConfigKind::kFont:
            return "font";
        case ConfigKind::kFlags:
            return "flags";
    }
    // Reached only by a value cast from outside the enumerators.
    return "unknown";
}

// The parsed values are thrown away; only the success of the parse counts.
bool IsValueOfKind(ConfigKind kind, const QString& text) {
    // Must come before the switch: rows such as dir.data and tip.style hold "", and the flag list
    // check, for one, would refuse an empty text.
    if (text.isEmpty()) {
        return true;
    }
    switch (kind) {
        case ConfigKind::kBool: {
            bool value = false;
            return ParseBool(text, value);
        }
        case ConfigKind::kInt: {
            int value = 0;
            return ParseInt(text, value);
        }
        case ConfigKind::kReal: {
            double value = 0;
            // Infinity and NaN are floating-point values too, but none of them counts as a setting
            // here.
            return ParseReal(text, value) && std::isfinite(value);
        }
        // No form to check: a folder need not exist or be absolute, since a load resolves relative
        // ones later.
        case ConfigKind::kText:
        case ConfigKind::kName:
        case ConfigKind::kFolder:
            return true;
        case ConfigKind::kCurve:
            // Asks for the name itself, because a curve lookup turns an unknown name into Linear
            // and would hide a misspelling.
            return ZvEasingCurveNames::Instance().Contains(text);
        case ConfigKind::kColour:
            return QColor::isValidColor(text);
        case ConfigKind::kSize: {
            bool wellFormed = false;
            // The order of the operands matters: the parse on the left sets wellFormed before the
            // right side reads it. At least one entry must come out, and the text as a whole must
            // be well formed.
            return !ParseOrientationDims(text, &wellFormed).isEmpty() && wellFormed;
        }
        case ConfigKind::kMargins: {
            bool wellFormed = false;
            // Two points exactly, as GetMargins fills its record from no other count.
            // "(150,20);(150,25)" gives two points and passes; "(150,20)" alone gives one and
            // fails. Here too the parse has to run before wellFormed is read.
            return ParsePointList(text, &wellFormed).size() == 2 && wellFormed;
        }
        case ConfigKind::kFont:
            // Parses into a temporary spec, so no caller's font changes.
            return ZvFontSpec().Parse(text);
        case ConfigKind::kFlags:
            // Checks spelling only: "ZV_INFO|ZV_TS" passes as two names, and so would a
            // well-spelled name that no flag set knows.
            return IsFlagNameList(text);
    }
    // A kind outside the enumerators accepts no text except the empty one, which has already
    // returned true above.
    return false;
}

}  // namespace zorvo

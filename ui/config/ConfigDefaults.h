#pragma once

#include <QString>

// The built-in defaults of the UI configuration: every key that a loaded file lacks gets its
// row's text. The rows, their order and their texts are what every user's file holds after a
// load, so changing one changes every configuration.

namespace zorvo {

// What kind of value a row holds, which says how its readers parse it.
enum class ConfigKind {
    kBool,     // "true"/"false" in any case or an integer; written "0" and "1"
    kInt,      // base 10
    kReal,     // floating point, "." as the decimal point
    kText,     // any text
    kName,     // a file or folder name, joined to a folder by its reader
    kFolder,   // a folder path; absolute with a trailing "/" after a load
    kCurve,    // an easing-curve name
    kColour,   // a colour name or "#" and hexadecimal digits
    kSize,     // name=WxH entries joined by ";"
    kMargins,  // two points "(x,y);(x,y)"
    kFont,     // "family;size[unit][;styles]"
    kFlags,    // names joined by "|"
};

struct ConfigDefault {
    const char* key;
    const char* value;
    ConfigKind kind;
};

constexpr int kConfigDefaultCount = 132;

// In table order.
extern const ConfigDefault kConfigDefaults[kConfigDefaultCount];

// The row of the key (exact); null when the key has none.
const ConfigDefault* FindConfigDefault(const QString& key);

// "bool", "int", "real", ... as the kinds are named above.
const char* ConfigKindName(ConfigKind kind);

// Whether the text reads as a value of the kind exactly as written, without a reader's fallback.
// The empty text passes: it asks every reader for its default. Names and flag names are checked
// for their form only (flags: names of letters, digits and "_" joined by single "|").
bool IsValueOfKind(ConfigKind kind, const QString& text);

}  // namespace zorvo

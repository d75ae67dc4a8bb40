#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Limits.h"
#include "runtime/Str.h"

// The screen description ("ZorvoScreen.ini"): "label = value" pairs naming the number and edit
// keyboards and giving the screen size and dimension text of each orientation.
struct ZVScreenValues {
    Str numberKeyboardNameLS;
    Str editKeyboardNameLS;
    int screenHeightLS = 0;
    int screenWidthLS = 0;
    Str screenDimensionLS;  // names keyboard images, e.g. "_854x240"
    Str numberKeyboardNamePT;
    Str editKeyboardNamePT;
    int screenHeightPT = 0;
    int screenWidthPT = 0;
    int borderXPT = 0;  // kept, not used further
    int borderXLS = 0;
    Str screenDimensionPT;
};

namespace zorvo {

enum class ScreenIniIssue {
    kMissingValue,        // a label without "= value"; the rest of its line is skipped
    kUnknownLabel,        // a label outside the table; the pair is skipped
    kSizeOutOfRange,      // a size or border outside 0 .. kMaxScreenSize; the value before stays
    kUnsafeKeyboardName,  // a keyboard name that is not a plain name; the name before stays
};

// Why the reader passed over a pair, for the log.
const char* ScreenIniIssueText(ScreenIniIssue issue);

// Keyboard names become file names in the data folder: only letters, digits, '_' and '-', never
// a path.
bool IsPlainKeyboardName(const Str& name);

using ScreenIniReport = std::function<void(ScreenIniIssue issue, const std::string& label)>;

// Reads the pairs of a screen description text into values; values whose labels do not appear
// keep what they held. The text ends at size or at its first NUL byte.
void ReadScreenDescription(const uint8_t* text, size_t size, ZVScreenValues& values,
                           const ScreenIniReport& report);

}  // namespace zorvo

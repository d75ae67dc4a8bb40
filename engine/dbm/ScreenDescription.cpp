/*
 * Reads a text of "label = value" pairs into a ZVScreenValues. ReadScreenDescription cuts the
 * bytes into pairs, looks each label up in kLabels, and lets the kind found there decide how the
 * value is checked and which member receives it. A pair that is refused leaves its member as it
 * was and goes to the report callback, if one is set, after which the scan goes on. When a label
 * occurs twice, the last accepted value stays.
 */
#include "dbm/ScreenDescription.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr size_t kMaxLabel = 30;
constexpr size_t kMaxValue = 50;

bool IsBlank(uint8_t c) {
    // The range from tab to carriage return includes the newline, so skipping blanks can cross
    // into the next line.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The decimal number at the start of the value, 0 when there is none; trailing characters are
// ignored ("480px" is 480).
int ParseInteger(const std::string& value) {
    errno = 0;
    const long number = std::strtol(value.c_str(), nullptr, 10);
    // Where long is wider than int, these limits keep the cast from changing the value; where both
    // are the same size, strtol has already clamped it.
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

enum class Kind { kText, kKeyboardName, kInteger, kIgnored };

// A row uses the member pointer that fits its kind and leaves the other null; kIgnored rows have
// neither.
struct Label {
    const char* name;
    Kind kind;
    Str ZVScreenValues::*text;
    int ZVScreenValues::*integer;
};

const Label kLabels[] = {
    {"NumberKeyboardNameLS", Kind::kKeyboardName, &ZVScreenValues::numberKeyboardNameLS, nullptr},
    {"EditKeyboardNameLS", Kind::kKeyboardName, &ZVScreenValues::editKeyboardNameLS, nullptr},
    {"ScreenHeightLS", Kind::kInteger, nullptr, &ZVScreenValues::screenHeightLS},
    {"ScreenWidthLS", Kind::kInteger, nullptr, &ZVScreenValues::screenWidthLS},
    {"ScreenDimensionLS", Kind::kText, &ZVScreenValues::screenDimensionLS, nullptr},
    {"NumberKeyboardNamePT", Kind::kKeyboardName, &ZVScreenValues::numberKeyboardNamePT, nullptr},
    {"EditKeyboardNamePT", Kind::kKeyboardName, &ZVScreenValues::editKeyboardNamePT, nullptr},
    {"ScreenHeightPT", Kind::kInteger, nullptr, &ZVScreenValues::screenHeightPT},
    {"ScreenWidthPT", Kind::kInteger, nullptr, &ZVScreenValues::screenWidthPT},
    {"ScreenDimensionPT", Kind::kText, &ZVScreenValues::screenDimensionPT, nullptr},
    {"MainKeyboardNamePT", Kind::kIgnored, nullptr, nullptr},  // the language names them
    {"MainKeyboardNameLS", Kind::kIgnored, nullptr, nullptr},
    {"ScreenBoarderXPT", Kind::kInteger, nullptr, &ZVScreenValues::borderXPT},
    {"ScreenBoarderXLS", Kind::kInteger, nullptr, &ZVScreenValues::borderXLS},
};

}  // namespace

namespace zorvo {

const char* ScreenIniIssueText(ScreenIniIssue issue) {
    static_assert(kMaxScreenSize == 8192, "the text below names the limit");
    switch (issue) {
        case ScreenIniIssue::kMissingValue:
            return "no value";
        case ScreenIniIssue::kUnknownLabel:
            return "unknown label";
        case ScreenIniIssue::kSizeOutOfRange:
            return "a size outside 0 to 8192 pixels";
        case ScreenIniIssue::kUnsafeKeyboardName:
            return "a keyboard name that is not a plain name (letters, digits, '_' and '-')";
    }
    return "";
}

// An empty name is refused too, and only ASCII letters and digits count, whatever the locale.
bool IsPlainKeyboardName(const Str& name) {
    if (name.IsEmpty()) {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                           (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

void ReadScreenDescription(const uint8_t* text, size_t size, ZVScreenValues& values,
                           const ScreenIniReport& report) {
    // The text is scanned as "%30s = %50s%n" would scan it.
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == 0) {
            // Shortening size also ends this loop, so the first NUL is the end of the text.
            size = i;
        }
    }
    size_t pos = 0;
    while (pos < size) {
        size_t p = pos;
        while (p < size && IsBlank(text[p])) {
            ++p;
        }
        const size_t labelStart = p;
        // Only a blank or the length limit ends a label, so "ScreenWidthLS=480" is taken whole as
        // a label and has no value.
        while (p < size && !IsBlank(text[p]) && p - labelStart < kMaxLabel) {
            ++p;
        }
        if (p == labelStart) {
            return;  // not even a label
        }
        const std::string label(reinterpret_cast<const char*>(text + labelStart), p - labelStart);
        while (p < size && IsBlank(text[p])) {
            ++p;
        }
        std::string value;
        if (p < size && text[p] == '=') {
            ++p;
            // The value may stand on a later line: in "A =\nB = 5", A gets the value "B".
            while (p < size && IsBlank(text[p])) {
                ++p;
            }
            const size_t valueStart = p;
            while (p < size && !IsBlank(text[p]) && p - valueStart < kMaxValue) {
                ++p;
            }
            value.assign(reinterpret_cast<const char*>(text + valueStart), p - valueStart);
        }
        if (value.empty()) {
            // Without a value the scan consumes nothing: go on after the label's line.
            if (report) {
                report(ScreenIniIssue::kMissingValue, label);
            }
            // Going back to the label matters because the blank skip may have passed its newline.
            // With "A\nB = 5" the scan stands at B when it finds no '='; restarting from A skips
            // only the first line, and B still gets 5.
            p = labelStart;
            while (p < size && text[p] != '\n') {
                ++p;
            }
            pos = p < size ? p + 1 : size;
            continue;
        }
        pos = p;
        const Label* found = nullptr;
        for (const Label& candidate : kLabels) {
            if (label == candidate.name) {
                found = &candidate;
                break;
            }
        }
        // A kIgnored label matches none of the branches below, so its pair is dropped without a
        // report.
        if (found == nullptr) {
            if (report) {
                report(ScreenIniIssue::kUnknownLabel, label);
            }
        } else if (found->kind == Kind::kText) {
            values.*(found->text) = value.c_str();
        } else if (found->kind == Kind::kKeyboardName) {
            const Str name(value.c_str());
            if (IsPlainKeyboardName(name)) {
                values.*(found->text) = name;
            } else if (report) {
                report(ScreenIniIssue::kUnsafeKeyboardName, label);
            }
        } else if (found->kind == Kind::kInteger) {
            const int number = ParseInteger(value);
            if (IsScreenSizeInRange(number)) {
                values.*(found->integer) = number;
            } else if (report) {
                report(ScreenIniIssue::kSizeOutOfRange, label);
            }
        }
    }
}

}  // namespace zorvo

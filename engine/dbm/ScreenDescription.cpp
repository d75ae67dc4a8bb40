#include "dbm/ScreenDescription.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr size_t kMaxLabel = 30;
constexpr size_t kMaxValue = 50;

bool IsBlank(uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The decimal number at the start of the value, 0 when there is none; trailing characters are
// ignored ("480px" is 480).
int ParseInteger(const std::string& value) {
    errno = 0;
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

enum class Kind { kText, kInteger, kIgnored };

struct Label {
    const char* name;
    Kind kind;
    Str ZVScreenValues::*text;
    int ZVScreenValues::*integer;
};

const Label kLabels[] = {
    {"NumberKeyboardNameLS", Kind::kText, &ZVScreenValues::numberKeyboardNameLS, nullptr},
    {"EditKeyboardNameLS", Kind::kText, &ZVScreenValues::editKeyboardNameLS, nullptr},
    {"ScreenHeightLS", Kind::kInteger, nullptr, &ZVScreenValues::screenHeightLS},
    {"ScreenWidthLS", Kind::kInteger, nullptr, &ZVScreenValues::screenWidthLS},
    {"ScreenDimensionLS", Kind::kText, &ZVScreenValues::screenDimensionLS, nullptr},
    {"NumberKeyboardNamePT", Kind::kText, &ZVScreenValues::numberKeyboardNamePT, nullptr},
    {"EditKeyboardNamePT", Kind::kText, &ZVScreenValues::editKeyboardNamePT, nullptr},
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

void ReadScreenDescription(const uint8_t* text, size_t size, ZVScreenValues& values,
                           const ScreenIniReport& report) {
    // The text is scanned as "%30s = %50s%n" would scan it.
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == 0) {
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
        if (found == nullptr) {
            if (report) {
                report(ScreenIniIssue::kUnknownLabel, label);
            }
        } else if (found->kind == Kind::kText) {
            values.*(found->text) = value.c_str();
        } else if (found->kind == Kind::kInteger) {
            values.*(found->integer) = ParseInteger(value);
        }
    }
}

}  // namespace zorvo

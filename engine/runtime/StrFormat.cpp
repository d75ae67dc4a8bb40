// Str's formatter, number parsing and printing, and its UTF-8, multibyte, URL and Soundex
// conversions.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/Str.h"
#include "runtime/WStr.h"

char* const Str::kUtf8TooSmall = reinterpret_cast<char*>(static_cast<intptr_t>(-1));

namespace {

constexpr int kMaxSpecChars = 62;  // flags, width, precision and size letters of one conversion
constexpr int kSpecBufferChars = kMaxSpecChars + 3;  // with '%', the conversion, the terminator
constexpr int kIntegerOutputChars = 64;
constexpr int kFloatOutputChars = 128;
constexpr int kMaxStars = 2;
constexpr int kTextEstimate = 128;
constexpr int kConversionEstimate = 32;
constexpr unsigned kMaxDoubleDecimals = 48;
constexpr unsigned kMaxFloatDecimals = 32;
constexpr wchar_t kMaxAsciiChar = 127;

constexpr size_t kUtf8MinOwnedBytes = 16;
constexpr double kUtf8FirstGuessPerChar = 1.25;
constexpr size_t kUtf8SmallOwnedBytes = 32;
constexpr size_t kUtf8FirstGrowthBytes = 128;

const wchar_t kSpecCharacters[] = L"-+0 #*.123456789hlL";
const wchar_t kIntegerConversions[] = L"cCdiouxXp";
const wchar_t kFloatConversions[] = L"eEfgG";
const wchar_t kNullText[] = L"(null)";

bool Contains(const wchar_t* set, wchar_t c) {
    return c != 0 && WStrRChr(set, c) != nullptr;
}

// One conversion directive as collected from the format.
struct Spec {
    wchar_t chars[kMaxSpecChars + 1] = {};  // the collected characters that fit, terminated
    int count = 0;                          // every collected character, also those past the limit
    int stars = 0;
    int starValues[kMaxStars] = {};

    bool Fits() const { return count <= kMaxSpecChars; }
};

bool IsPrecisionChar(wchar_t c) {
    return c == '*' || (c >= '0' && c <= '9');
}

// The directive for the C formatter. Size letters go: every integer argument is one int and
// every floating one a double. For a character printed as text ('%s') the precision and 'h' go
// too. Returns the number of star values that the directive still reads, put into stars.
int BuildCSpec(const Spec& spec, wchar_t conversion, bool asText, wchar_t* out, int* stars) {
    int n = 0;
    out[n++] = '%';
    int star = 0;
    int kept = 0;
    bool inPrecision = false;
    for (int i = 0; i < spec.count; ++i) {
        const wchar_t c = spec.chars[i];
        inPrecision = c == '.' || (inPrecision && IsPrecisionChar(c));
        const bool drop = c == 'l' || c == 'L' || (asText && (inPrecision || c == 'h'));
        if (c == '*') {
            if (!drop) {
                stars[kept++] = spec.starValues[star];
            }
            ++star;
        }
        if (!drop) {
            out[n++] = c;
        }
    }
    out[n++] = conversion;
    out[n] = 0;
    return kept;
}

template <typename T>
int PrintOne(wchar_t* out, int size, const wchar_t* cspec, const int* stars, int starCount,
             T value) {
    switch (starCount) {
        case 0:
            return WStrPrintf(out, size, cspec, value);
        case 1:
            return WStrPrintf(out, size, cspec, stars[0], value);
        default:
            return WStrPrintf(out, size, cspec, stars[0], stars[1], value);
    }
}

// One numeric conversion through the C formatter, at most outputChars - 1 characters.
template <typename T>
void AppendConverted(Str& target, const Spec& spec, wchar_t conversion, bool asText, T value,
                     int outputChars) {
    wchar_t cspec[kSpecBufferChars];
    int stars[kMaxStars];
    const int starCount = BuildCSpec(spec, conversion, asText, cspec, stars);
    wchar_t output[kFloatOutputChars];
    target.AppendChars(output, PrintOne(output, outputChars, cspec, stars, starCount, value));
}

// 'c' and 'C' alike: the C formatter's %c prints one byte (and its %C converts in a locale of
// its own), so a character above ASCII goes in as its UTF-8 form.
void AppendCharacter(Str& target, const Spec& spec, int value) {
    if (value > kMaxAsciiChar) {
        char utf8[kUtf8MaxBytes + 1];
        utf8[EncodeUtf8(value, Utf8Form::Standard, utf8)] = 0;
        AppendConverted(target, spec, 's', true, static_cast<const char*>(utf8),
                        kIntegerOutputChars);
        return;
    }
    AppendConverted(target, spec, 'c', false, value, kIntegerOutputChars);
}

// The precision of a text conversion: the digits after '.', or the int of a '*' there; -1 when
// there is none.
long TextPrecision(const Spec& spec) {
    const wchar_t* dot = WStrRChr(spec.chars, '.');
    if (dot == nullptr) {
        return -1;
    }
    if (WIsDigit(dot[1])) {
        return WStrToLong(dot + 1, nullptr, 10);
    }
    return dot[1] == '*' ? spec.starValues[spec.stars - 1] : -1;
}

void AppendText(Str& target, wchar_t conversion, const void* pointer, bool narrowDefault,
                long precision) {
    if (pointer == nullptr) {
        target += kNullText;
        return;
    }
    if (conversion == '!') {
        target += *static_cast<const Str*>(pointer);
        return;
    }
    const bool narrow = (conversion == 'S') != narrowDefault;
    Str converted;
    const wchar_t* text = static_cast<const wchar_t*>(pointer);
    if (narrow) {
        converted = static_cast<const char*>(pointer);
        text = converted;
    }
    int length = 0;
    while (text[length] != 0 && (precision < 0 || length < precision)) {
        ++length;
    }
    target.AppendChars(text, length);
}

void AppendFixed(Str& target, double value, int decimals, unsigned maxDecimals) {
    // Unsigned, so that a negative count is capped too.
    const unsigned count = std::min(static_cast<unsigned>(decimals), maxDecimals);
    wchar_t spec[kSpecBufferChars];
    WStrPrintf(spec, kSpecBufferChars, L"%%.%df", static_cast<int>(count));
    wchar_t output[kFloatOutputChars];
    target.AppendChars(output, WStrPrintf(output, kFloatOutputChars, spec, value));
}

template <typename T>
T Checked(const wchar_t* end, T value, bool* failed) {
    const bool remaining = *end != 0;
    if (failed != nullptr) {
        *failed = remaining;
    }
    return remaining ? T() : value;
}

int ParseInteger(const wchar_t* text, int base, bool* failed) {
    const wchar_t* end = text;
    const long value = WStrToLong(text, &end, base);
    return Checked(end, static_cast<int>(value), failed);
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
wchar_t AsciiUpper(wchar_t c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool IsUrlUnreserved(unsigned char byte) {
    return IsAsciiLetter(byte) || (byte >= '0' && byte <= '9') || byte == '_' || byte == '-' ||
           byte == '.' || byte == '~';
}

}  // namespace

// ---------------------------------------------------------------- formatting

void Str::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args, false);
    va_end(args);
}

void Str::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void Str::FormatV(const wchar_t* format, va_list args) {
    FormatV(format, args, false);
}

void Str::FormatV(const char* format, va_list args) {
    const Str wideFormat(format);
    FormatV(wideFormat, args, true);
}

void Str::FormatV(const wchar_t* format, va_list args, bool narrowDefault) {
    // The format and the arguments may point into this text, which must stay as it is until
    // they have all been read: the output is built apart and assigned once.
    Str output;
    output.PrepareFormat(format);
    output.AppendFormatInPlace(format, args, narrowDefault);
    if (IsEmpty()) {
        *this = std::move(output);
        return;
    }
    // A text that was not empty keeps its block, as PrepareFormat keeps it.
    Empty();
    AppendChars(output.GetBufferPointer(), output.GetLength());
}

void Str::AppendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args, false);
    va_end(args);
}

void Str::AppendFormatV(const wchar_t* format, va_list args, bool narrowDefault) {
    if (IsEmptyData()) {
        // Nothing can point into the shared empty text, which is never written.
        AppendFormatInPlace(format, args, narrowDefault);
        return;
    }
    // The format and the arguments may point into this block (even when its text is empty),
    // which must not change before they have all been read: built apart, appended once.
    Str output;
    output.PrepareFormat(format);
    output.AppendFormatInPlace(format, args, narrowDefault);
    *this += output;
}

void Str::AppendFormatInPlace(const wchar_t* format, va_list args, bool narrowDefault) {
    // A copy of our own, so that the conversions can take arguments through a pointer.
    va_list own;
    va_copy(own, args);
    const wchar_t* cursor = format;
    while (*cursor != 0) {
        const wchar_t* run = cursor;
        while (*cursor != 0 && *cursor != '%') {
            ++cursor;
        }
        AppendChars(run, static_cast<int>(cursor - run));
        if (*cursor == 0) {
            break;
        }
        ++cursor;
        if (AppendFormatItem(cursor, &own, narrowDefault) == 0) {
            break;
        }
    }
    va_end(own);
}

int Str::AppendFormatItem(const wchar_t*& cursor, va_list* args, bool narrowDefault) {
    Spec spec;
    for (; Contains(kSpecCharacters, *cursor); ++cursor) {
        if (spec.count < kMaxSpecChars) {
            spec.chars[spec.count] = *cursor;
        }
        ++spec.count;
        if (*cursor == '*') {
            ++spec.stars;
        }
    }
    if (*cursor == 0) {
        return 0;
    }
    const wchar_t conversion = *cursor++;
    if (conversion == 'n') {
        StrFatalError(kStrFatalPercentN);
    }
    const bool isText = conversion == 's' || conversion == 'S' || conversion == '!';
    const bool isInteger = Contains(kIntegerConversions, conversion);
    const bool isFloat = Contains(kFloatConversions, conversion);
    if (!isText && !isInteger && !isFloat) {
        if (spec.Fits()) {
            AppendChar(conversion);
        }
        return 1;
    }

    // Every conversion reads the ints of its '*' first, as the C formatter does. A directive
    // too long to keep prints nothing but still takes its arguments, so later ones stay in step.
    if (spec.stars > kMaxStars) {
        StrFatalError(kStrFatalFloatStars);
    }
    for (int i = 0; i < spec.stars; ++i) {
        spec.starValues[i] = va_arg(*args, int);
    }
    const bool print = spec.Fits();
    if (isText) {
        const void* pointer = va_arg(*args, const void*);
        if (print) {
            AppendText(*this, conversion, pointer, narrowDefault, TextPrecision(spec));
        }
    } else if (isFloat) {
        const double value = va_arg(*args, double);
        if (print) {
            AppendConverted(*this, spec, conversion, false, value, kFloatOutputChars);
        }
    } else if (conversion == 'p') {
        const void* value = va_arg(*args, const void*);
        if (print) {
            AppendConverted(*this, spec, conversion, false, value, kIntegerOutputChars);
        }
    } else {
        const int value = va_arg(*args, int);
        if (!print) {
            return 1;
        }
        if (conversion == 'c' || conversion == 'C') {
            AppendCharacter(*this, spec, value);
        } else {
            AppendConverted(*this, spec, conversion, false, value, kIntegerOutputChars);
        }
    }
    return 1;
}

void Str::PrepareFormat(const wchar_t* format) {
    if (!IsEmpty()) {
        Empty();
        return;
    }
    int estimate = 0;
    for (const wchar_t* p = format; *p != 0; ++p) {
        if (*p != '%') {
            ++estimate;
        } else {
            estimate += p[1] == 's' || p[1] == 'S' ? kTextEstimate : kConversionEstimate;
        }
    }
    if (estimate > 0) {
        Reserve(estimate);
    }
}

void Str::AppendInt(int value) {
    wchar_t output[kIntegerOutputChars];
    AppendChars(output, WStrPrintf(output, kIntegerOutputChars, L"%d", value));
}

void Str::AppendDouble(double value, int decimals) {
    AppendFixed(*this, value, decimals, kMaxDoubleDecimals);
}

void Str::AppendFloat(float value, int decimals) {
    AppendFixed(*this, value, decimals, kMaxFloatDecimals);
}

// ---------------------------------------------------------------- numbers

int Str::ToInt(bool* failed) const {
    return ParseInteger(data, 10, failed);
}

int Str::ToIntAnyBase(bool* failed) const {
    return ParseInteger(data, 0, failed);
}

int Str::ParseInt(int& value) const {
    bool failed = false;
    const int parsed = ToInt(&failed);
    if (!failed) {
        value = parsed;
    }
    return failed ? 1 : 0;
}

double Str::ToDouble(bool* failed) const {
    const wchar_t* end = data;
    const double value = WStrToDouble(data, &end);
    return Checked(end, value, failed);
}

float Str::ToFloat(bool* failed) const {
    return static_cast<float>(ToDouble(failed));
}

// ---------------------------------------------------------------- encodings

void Str::SetUtf8(const char* bytes, int count) {
    if (count < 0) {
        count = static_cast<int>(std::strlen(bytes));
    }
    Empty();
    if (count == 0 || bytes[0] == 0) {
        return;
    }
    // Never more characters than bytes.
    Reserve(count);
    wchar_t* out = GetBuffer();
    int n = 0;
    for (int i = 0; i < count && bytes[i] != 0;) {
        wchar_t c;
        i += DecodeUtf8(bytes + i, count - i, Utf8Form::Rfc2279, &c);
        out[n++] = c == kNotUtf8 ? kReplacementChar : c;
    }
    ReleaseBuffer(n);
}

char* Str::ToUtf8(char* buffer, int size) const {
    const bool owned = size < 0;
    const int length = GetLength();
    size_t capacity = static_cast<size_t>(size);
    char* out = buffer;
    if (owned) {
        capacity =
            std::max(kUtf8MinOwnedBytes, static_cast<size_t>(length * kUtf8FirstGuessPerChar));
        out = static_cast<char*>(std::malloc(capacity));
        if (out == nullptr) {
            return nullptr;
        }
    }
    size_t written = 0;
    for (int i = 0; i < length; ++i) {
        char bytes[kUtf8MaxBytes];
        const auto n = static_cast<size_t>(EncodeUtf8(data[i], Utf8Form::Rfc2279, bytes));
        // Room must remain for the terminator.
        while (written + n >= capacity) {
            if (!owned) {
                return kUtf8TooSmall;
            }
            capacity =
                capacity <= kUtf8SmallOwnedBytes ? kUtf8FirstGrowthBytes : capacity + capacity / 2;
            char* grown = static_cast<char*>(std::realloc(out, capacity));
            if (grown == nullptr) {
                std::free(out);
                return nullptr;
            }
            out = grown;
        }
        std::memcpy(out + written, bytes, n);
        written += n;
    }
    if (written >= capacity) {
        return kUtf8TooSmall;  // a caller's buffer of no bytes at all
    }
    out[written] = 0;
    return out;
}

char* Str::ToMultiByte() const {
    const size_t bytes = WideToNarrow(data, GetLength(), nullptr, 0);
    if (bytes >= static_cast<size_t>(INT_MAX)) {
        StrFatalError(kStrFatalLength);
    }
    auto* out = static_cast<char*>(std::malloc(bytes + 1));
    if (out != nullptr) {
        WideToNarrow(data, GetLength(), out, bytes + 1);
    }
    return out;
}

void Str::UrlEncode(Str& target, bool spaceAsPlus) const {
    if (&target == this) {
        const Str source(*this);
        source.UrlEncode(target, spaceAsPlus);
        return;
    }
    target.Empty();
    target.Reserve(GetLength());
    const int length = GetLength();
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) {
        ascii = data[i] >= 0 && data[i] <= kMaxAsciiChar;
    }
    char* utf8 = nullptr;
    if (!ascii) {
        utf8 = ToUtf8(nullptr, -1);
        if (utf8 == nullptr) {
            StrFatalError(kStrFatalUrlEncode);
        }
    }
    static const char kHex[] = "0123456789ABCDEF";
    const int count = ascii ? length : static_cast<int>(std::strlen(utf8));
    for (int i = 0; i < count; ++i) {
        const auto byte =
            ascii ? static_cast<unsigned char>(data[i]) : static_cast<unsigned char>(utf8[i]);
        if (byte == ' ' && spaceAsPlus) {
            target.AppendChar('+');
        } else if (IsUrlUnreserved(byte)) {
            target.AppendChar(byte);
        } else {
            const wchar_t escaped[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
            target.AppendChars(escaped, 3);
        }
    }
    std::free(utf8);
}

Str Str::Soundex() const {
    constexpr int kCodeChars = 4;
    // The digit of each letter A to Z; '0' contributes nothing.
    static const char kDigits[] = "01230120022455012623010202";
    const int length = GetLength();
    int first = 0;
    while (first < length && !IsAsciiLetter(data[first])) {
        ++first;
    }
    if (first == length) {
        return EmptyStr;
    }
    wchar_t code[kCodeChars];
    int n = 0;
    code[n++] = AsciiUpper(data[first]);
    for (int i = first + 1; i < length && n < kCodeChars; ++i) {
        // Compared exactly: a letter after its other case still counts.
        if (IsAsciiLetter(data[i]) && data[i] != data[i - 1]) {
            const char digit = kDigits[AsciiUpper(data[i]) - 'A'];
            if (digit != '0') {
                code[n++] = digit;
            }
        }
    }
    while (n < kCodeChars) {
        code[n++] = '0';
    }
    return Str(code, kCodeChars);
}

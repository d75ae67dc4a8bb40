/*
 * Supplies wide-string, formatting, number and UTF-8 routines whose results do not follow the
 * host's locale. Character classes and case use one cached locale, numbers another. Formatted
 * output takes a detour through bytes: the format is narrowed to UTF-8, the C library prints into
 * a scratch buffer, and the result is widened again, so the UTF-8 codec underlies it. One wchar_t
 * holds a whole code point throughout.
 */
#include "runtime/WStr.h"

#include <locale.h>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>

namespace {

// Fixed locales, made once and never freed: the engine must not depend on (or change) the
// process's locale, which the host application sets.
locale_t MakeLocale(int mask, const char* name) {
    return newlocale(mask, name, static_cast<locale_t>(0));
}

locale_t CtypeLocale() {
    static const locale_t locale = [] {
        // Only the character-type category is needed here. Where the system lacks C.UTF-8, plain
        // "C" still classifies ASCII.
        locale_t utf8 = MakeLocale(LC_CTYPE_MASK, "C.UTF-8");
        return utf8 != static_cast<locale_t>(0) ? utf8 : MakeLocale(LC_CTYPE_MASK, "C");
    }();
    return locale;
}

// Numbers are printed and parsed with '.' whatever LC_NUMERIC the host has.
locale_t NumericLocale() {
    static const locale_t locale = MakeLocale(LC_ALL_MASK, "C");
    return locale;
}

constexpr uint32_t kMaxUnicode = 0x10FFFF;
// The 31 bits of a six-byte sequence: 1 in the lead byte and 6 in each of the five that follow.
constexpr uint32_t kMaxRfc2279 = 0x7FFFFFFF;

bool IsSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsNonCharacter(uint32_t c) {
    return c == 0xFFFE || c == 0xFFFF;
}
bool IsContinuation(char byte) {
    // Continuation bytes are 0x80 to 0xBF; the cast keeps a signed char from entering the mask as
    // a negative number.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The characters of Windows-1252 bytes 0x80 to 0x9F; its bytes 0xA0 to 0xFF are Latin-1. The
// five bytes the code page leaves unassigned read as their Latin-1 control characters.
constexpr int kCp1252First = 0x80;
constexpr int kLatin1First = 0xA0;
const wchar_t kCp1252High[kLatin1First - kCp1252First] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

wchar_t Cp1252ToWide(unsigned char byte) {
    if (byte >= kCp1252First && byte < kLatin1First) {
        return kCp1252High[byte - kCp1252First];
    }
    // ASCII and Latin-1 bytes equal their code points.
    return byte;
}

// The length of bytes without a UTF-8 sequence that the end cuts short.
int WithoutCutSequence(const char* bytes, int length) {
    // Steps back over trailing continuation bytes, so that start ends up just behind the byte that
    // may lead them.
    int start = length;
    while (start > 0 && length - start < kUtf8MaxBytes - 1 && IsContinuation(bytes[start - 1])) {
        --start;
    }
    // Empty text, or nothing but continuation bytes: there is no lead to cut at.
    if (start == 0) {
        return length;
    }
    wchar_t c;
    const int lead = start - 1;
    const int spanned = DecodeUtf8(bytes + lead, length - lead, Utf8Form::Standard, &c);
    // A failed decode that used up every remaining byte marks a cut. For 61 E2 82 the lead is at
    // 1, two bytes are spanned, 1 + 2 is the length, and 1 is returned. Other malformed bytes that
    // reach the end are dropped the same way.
    const bool cut = c == kNotUtf8 && lead + spanned == length;
    return cut ? lead : length;
}

int CompareChars(wchar_t a, wchar_t b) {
    // Compared as unsigned, a negative wchar_t sorts after all others; comparing rather than
    // subtracting also avoids overflow.
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

template <typename Fold>
int CompareCounted(const wchar_t* a, const wchar_t* b, int count, Fold fold) {
    for (int i = 0; i < count; ++i) {
        const int order = CompareChars(fold(a[i]), fold(b[i]));
        // A terminator in a ends the loop after the comparison, so "ab" against "abc" compares 0
        // with 'c' and gives -1, while two equal strings give 0.
        if (order != 0 || a[i] == 0) {
            return order;
        }
    }
    return 0;
}

bool InSet(const wchar_t* set, wchar_t c) {
    for (; *set != 0; ++set) {
        if (*set == c) {
            return true;
        }
    }
    return false;
}

template <typename Map>
void MapLetters(wchar_t* text, int count, Map map) {
    // A negative count means up to the terminator, and a counted run stops there as well.
    for (int i = 0; (count < 0 || i < count) && text[i] != 0; ++i) {
        if (WIsAlpha(text[i])) {
            text[i] = map(text[i]);
        }
    }
}

constexpr int kMaxBase = 36;
constexpr int kStackFormatBytes = 256;
constexpr int kStandardMaxBytes = 4;

}  // namespace

// ---------------------------------------------------------------- C string helpers

int WStrLen(const wchar_t* text) {
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

wchar_t* WStrCpy(wchar_t* destination, const wchar_t* source) {
    // The extra cell carries the terminator; memmove lets the two strings overlap.
    std::memmove(destination, source, (static_cast<size_t>(WStrLen(source)) + 1) * sizeof(wchar_t));
    return destination;
}

wchar_t* WStrCat(wchar_t* destination, const wchar_t* source) {
    WStrCpy(destination + WStrLen(destination), source);
    return destination;
}

wchar_t* WStrNCat(wchar_t* destination, const wchar_t* source, int count) {
    // The destination needs room for count further characters plus the terminator, which is
    // written even when nothing is appended.
    wchar_t* out = destination + WStrLen(destination);
    for (int i = 0; i < count && source[i] != 0; ++i) {
        *out++ = source[i];
    }
    *out = 0;
    return destination;
}

int WStrCmp(const wchar_t* a, const wchar_t* b) {
    // The huge count leaves the terminator as the practical end.
    return CompareCounted(a, b, INT32_MAX, [](wchar_t c) { return c; });
}

int WStrNCmp(const wchar_t* a, const wchar_t* b, int count) {
    return CompareCounted(a, b, count, [](wchar_t c) { return c; });
}

int WStrNICmp(const wchar_t* a, const wchar_t* b, int count) {
    return CompareCounted(a, b, count, WToUpper);
}

const wchar_t* WStrRChr(const wchar_t* text, wchar_t c) {
    const wchar_t* found = nullptr;
    // The terminator is not examined, so searching for 0 gives null, unlike wcsrchr.
    for (; *text != 0; ++text) {
        if (*text == c) {
            found = text;
        }
    }
    return found;
}

const wchar_t* WMemChr(const wchar_t* cells, wchar_t value, int count) {
    // Zero cells do not end this search; only count does.
    for (int i = 0; i < count; ++i) {
        if (cells[i] == value) {
            return cells + i;
        }
    }
    return nullptr;
}

const char* StrChrNarrow(const char* text, int value) {
    constexpr int kByteValues = 256;
    // strchr converts its argument to char, so without this test 0x141 would be found as 'A'
    // (0x41).
    return value >= kByteValues ? nullptr : std::strchr(text, value);
}

int WStrFindOneOf(const wchar_t* text, const wchar_t* set) {
    for (int i = 0; text[i] != 0; ++i) {
        if (InSet(set, text[i])) {
            return i;
        }
    }
    return -1;
}

int WStrSpan(const wchar_t* text, const wchar_t* set) {
    int n = 0;
    // An empty set matches nothing and gives 0.
    while (text[n] != 0 && InSet(set, text[n])) {
        ++n;
    }
    return n;
}

void WStrUpper(wchar_t* text, int count) {
    MapLetters(text, count, WToUpper);
}
void WStrLower(wchar_t* text, int count) {
    MapLetters(text, count, WToLower);
}

// ---------------------------------------------------------------- formatting

int WStrPrintf(wchar_t* buffer, int size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = WStrVPrintf(buffer, size, format, args);
    va_end(args);
    return written;
}

int WStrVPrintf(wchar_t* buffer, int size, const wchar_t* format, va_list args) {
    // With no room even for a terminator, the buffer is left untouched.
    if (size <= 0) {
        return 0;
    }
    // Standard UTF-8 takes at most 4 bytes per character, plus the terminator: 63 characters need
    // 253 bytes and stay on the stack, 64 need 257 and go to the heap.
    const size_t formatBytes = static_cast<size_t>(WStrLen(format)) * kStandardMaxBytes + 1;
    char stackFormat[kStackFormatBytes];
    std::unique_ptr<char[]> heapFormat;
    char* narrowFormat = stackFormat;
    if (formatBytes > sizeof stackFormat) {
        heapFormat.reset(new char[formatBytes]);
        narrowFormat = heapFormat.get();
    }
    WideToNarrow(format, -1, narrowFormat, formatBytes);

    char scratch[kPrintfScratchBytes];
    // uselocale switches the calling thread only; the host's locale is put back straight after
    // printing.
    const locale_t previous = uselocale(NumericLocale());
    const int produced = std::vsnprintf(scratch, sizeof scratch, narrowFormat, args);
    uselocale(previous);
    // A printing error returns a negative number and leaves this at 0, which yields an empty
    // string.
    int bytes = 0;
    if (produced >= static_cast<int>(sizeof scratch)) {
        // vsnprintf reports the full length it wanted, not what it stored. The stored bytes may
        // end inside a character, whose remains NarrowToWide would otherwise read as code-page
        // characters.
        bytes = WithoutCutSequence(scratch, static_cast<int>(sizeof scratch) - 1);
    } else if (produced > 0) {
        bytes = produced;
    }

    wchar_t wide[kPrintfScratchBytes];
    // Each character uses at least one byte, so the wide array, with as many cells as scratch has
    // bytes, is large enough.
    int count = NarrowToWide(scratch, bytes, wide);
    if (count > size - 1) {
        // The result is the number of characters stored, not the untruncated length that vsnprintf
        // would report.
        count = size - 1;
    }
    std::memcpy(buffer, wide, static_cast<size_t>(count) * sizeof(wchar_t));
    buffer[count] = 0;
    return count;
}

// ---------------------------------------------------------------- numbers

long WStrToLong(const wchar_t* text, const wchar_t** end, int base) {
    // Set first, so that a bad base or a text without digits reports that nothing was consumed.
    if (end != nullptr) {
        *end = text;
    }
    if (base < 0 || base == 1 || base > kMaxBase) {
        return 0;
    }
    const wchar_t* p = text;
    while (WIsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // Base 0 follows the prefix: "0x1F" is read as 16, "017" as 8 and "17" as 10.
    if (base == 0) {
        base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    }
    if (base == 16 && hexPrefix) {
        p += 2;
    }
    // Unsigned, so that an overflow wraps instead of being undefined.
    unsigned long value = 0;
    const wchar_t* digits = p;
    for (;; ++p) {
        // 36 is above the digits of every base, so a character that is neither digit nor letter
        // ends the loop.
        int digit = kMaxBase;
        if (WIsDigit(*p)) {
            digit = *p - '0';
        } else if (WIsAlpha(*p)) {
            const wchar_t upper = WToUpper(*p);
            // Letters that do not fold to A to Z, such as é, keep the value 36 and end the number.
            if (upper >= 'A' && upper <= 'Z') {
                digit = upper - 'A' + 10;
            }
        }
        if (digit >= base) {
            break;
        }
        // "-1F" in base 16 goes 1, then 1 * 16 + 15 = 31, and is negated at the end.
        value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
    }
    if (p == digits) {
        return 0;
    }
    if (end != nullptr) {
        *end = p;
    }
    // Negating while still unsigned is defined for every value; there is no clamping as in strtol.
    return static_cast<long>(negative ? 0 - value : value);
}

double WStrToDouble(const wchar_t* text, const wchar_t** end) {
    // A number is ASCII, so one byte per character maps the end back; the text stops at the
    // first other character.
    char bytes[kDoubleTextChars + 1];
    int n = 0;
    // The test above 0 stops at the terminator; text beyond kDoubleTextChars is not looked at.
    while (n < kDoubleTextChars && text[n] > 0 && text[n] < 0x80) {
        bytes[n] = static_cast<char>(text[n]);
        ++n;
    }
    bytes[n] = 0;
    char* stop = bytes;
    const double value = strtod_l(bytes, &stop, NumericLocale());
    // For "2.5kg" stop is 3 bytes in, so end becomes text + 3; without a number it is text itself.
    if (end != nullptr) {
        *end = text + (stop - bytes);
    }
    return value;
}

// ---------------------------------------------------------------- UTF-8 and narrow text

int DecodeUtf8(const char* bytes, int available, Utf8Form form, wchar_t* c) {
    // The first byte is read unchecked, so available must be at least 1.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    *c = kNotUtf8;
    if (lead < 0x80) {
        *c = lead;
        return 1;
    }
    const bool rfc2279 = form == Utf8Form::Rfc2279;
    int length = 0;
    uint32_t value = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        value = lead & 0x07;
    } else if (rfc2279 && lead >= 0xF8 && lead < 0xFC) {
        length = 5;
        value = lead & 0x03;
    } else if (rfc2279 && lead >= 0xFC && lead < 0xFE) {
        length = 6;
        value = lead & 0x01;
    } else {
        // A stray continuation byte or an unusable lead spans one byte.
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        // Testing available first keeps the read inside the input. The result counts the bytes
        // before the break, which WithoutCutSequence relies on.
        if (i >= available || !IsContinuation(bytes[i])) {
            return i;
        }
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        value = value << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    bool valid = !IsSurrogate(value);
    if (rfc2279) {
        // A single zero byte was accepted above; this refuses zero spelled with several bytes,
        // such as C0 80.
        valid = valid && value != 0 && !IsNonCharacter(value);
    } else {
        // Indexed by length, at most 4 in this form; it refuses overlong spellings such as C1 81
        // for 0x41.
        static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && value >= kShortest[length] && value <= kMaxUnicode;
    }
    if (valid) {
        *c = static_cast<wchar_t>(value);
    }
    // The full length is returned for a refused value too, so callers must test c.
    return length;
}

// Writes no terminator and returns the byte count; out must hold the longest sequence of the form.
int EncodeUtf8(wchar_t c, Utf8Form form, char* out) {
    // A negative wchar_t turns into a value above both limits and is replaced.
    auto value = static_cast<uint32_t>(c);
    const bool encodable =
        !IsSurrogate(value) &&
        (form == Utf8Form::Standard ? value <= kMaxUnicode
                                    : value <= kMaxRfc2279 && !IsNonCharacter(value));
    if (!encodable) {
        value = static_cast<uint32_t>(kReplacementChar);
    }
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    const int length = value < 0x800       ? 2
                       : value < 0x10000   ? 3
                       : value < 0x200000  ? 4
                       : value < 0x4000000 ? 5
                                           : 6;
    static const unsigned char kLead[kUtf8MaxBytes + 1] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Fills from the back, six low bits at a time, leaving the top bits for the lead: 0x20AC gives
    // AC, 82, then E0 | 2 = E2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    out[0] = static_cast<char>(kLead[length] | value);
    return length;
}

// Does not terminate out, which needs up to byteCount cells; a zero byte ends the input early.
int NarrowToWide(const char* bytes, int byteCount, wchar_t* out) {
    int n = 0;
    for (int i = 0; i < byteCount && bytes[i] != 0;) {
        wchar_t c;
        const int length = DecodeUtf8(bytes + i, byteCount - i, Utf8Form::Standard, &c);
        if (c == kNotUtf8) {
            // Not UTF-8: one code-page byte.
            out[n++] = Cp1252ToWide(static_cast<unsigned char>(bytes[i]));
            // Advances one byte, not the spanned length, so the next byte gets its own chance: E9
            // 74 becomes é and t.
            ++i;
        } else {
            out[n++] = c;
            i += length;
        }
    }
    return n;
}

size_t WideToNarrow(const wchar_t* text, int count, char* out, size_t size) {
    size_t written = 0;
    for (int i = 0; (count < 0 || i < count) && text[i] != 0; ++i) {
        char bytes[kUtf8MaxBytes];
        const int length = EncodeUtf8(text[i], Utf8Form::Standard, bytes);
        if (out != nullptr) {
            // Keeps a byte for the terminator and stores whole sequences only: with size 4, "a€"
            // needs 1 + 3 bytes and just "a" is stored. A null out skips this and counts
            // everything.
            if (written + static_cast<size_t>(length) >= size) {
                break;
            }
            std::memcpy(out + written, bytes, static_cast<size_t>(length));
        }
        written += static_cast<size_t>(length);
    }
    if (out != nullptr && size > 0) {
        out[written] = 0;
    }
    return written;
}

wchar_t CharToWChar(char c) {
    // Remains the result for a zero byte, which NarrowToWide does not store.
    wchar_t wide = 0;
    NarrowToWide(&c, 1, &wide);
    return wide;
}

char WCharToChar(wchar_t c) {
    constexpr wchar_t kLastLatin1 = 0xFF;
    if ((c >= 0 && c < kCp1252First) || (c >= kLatin1First && c <= kLastLatin1)) {
        return static_cast<char>(c);
    }
    // Searches the code-page table backwards: 0x20AC is at index 0 and gives byte 0x80.
    for (int i = 0; i < kLatin1First - kCp1252First; ++i) {
        if (kCp1252High[i] == c) {
            return static_cast<char>(kCp1252First + i);
        }
    }
    return '?';
}

// ---------------------------------------------------------------- classes and case

bool WIsAlpha(wchar_t c) {
    return iswalpha_l(static_cast<wint_t>(c), CtypeLocale()) != 0;
}
bool WIsSpace(wchar_t c) {
    return iswspace_l(static_cast<wint_t>(c), CtypeLocale()) != 0;
}
bool WIsDigit(wchar_t c) {
    return iswdigit_l(static_cast<wint_t>(c), CtypeLocale()) != 0;
}

wchar_t WToUpper(wchar_t c) {
    // Maps one character to one character, which lets MapLetters work in place.
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CtypeLocale()));
}

wchar_t WToLower(wchar_t c) {
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), CtypeLocale()));
}

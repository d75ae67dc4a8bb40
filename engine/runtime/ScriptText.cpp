#include "runtime/ScriptText.h"

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/CaseMap.h"
#include "runtime/Charset.h"
#include "runtime/UnicodeTables.h"
#include "runtime/WStr.h"

const wchar_t* const JamoStrings[kJamoStringCount] = {
    // initial consonants
    L"\u3131",
    L"\u3132",
    L"\u3134",
    L"\u3137",
    L"\u3138",
    L"\u3139",
    L"\u3141",
    L"\u3142",
    L"\u3143",
    L"\u3145",
    L"\u3146",
    L"\u3147",
    L"\u3148",
    L"\u3149",
    L"\u314A",
    L"\u314B",
    L"\u314C",
    L"\u314D",
    L"\u314E",
    // vowels
    L"\u314F",
    L"\u3150",
    L"\u3151",
    L"\u3152",
    L"\u3153",
    L"\u3154",
    L"\u3155",
    L"\u3156",
    L"\u3157",
    L"\u3157\u314F",
    L"\u3157\u3150",
    L"\u3157\u3163",
    L"\u315B",
    L"\u315C",
    L"\u315C\u3153",
    L"\u315C\u3154",
    L"\u315C\u3163",
    L"\u3160",
    L"\u3161",
    L"\u3161\u3163",
    L"\u3163",
    // finals
    L"",
    L"\u3131",
    L"\u3132",
    L"\u3131\u3145",
    L"\u3134",
    L"\u3134\u3148",
    L"\u3134\u314E",
    L"\u3137",
    L"\u3139",
    L"\u3139\u3131",
    L"\u3139\u3141",
    L"\u3139\u3142",
    L"\u3139\u3145",
    L"\u3139\u314C",
    L"\u3139\u314D",
    L"\u3139\u314E",
    L"\u3141",
    L"\u3142",
    L"\u3142\u3145",
    L"\u3145",
    L"\u3146",
    L"\u3147",
    L"\u3148",
    L"\u314A",
    L"\u314B",
    L"\u314C",
    L"\u314D",
    L"\u314E",
};

namespace {

const wchar_t* const* const kInitials = JamoStrings;
const wchar_t* const* const kVowels = JamoStrings + kJamoInitialCount;
const wchar_t* const* const kFinals = JamoStrings + kJamoInitialCount + kJamoVowelCount;

constexpr wchar_t kSyllableFirst = 0xAC00;
constexpr wchar_t kSyllableLast = 0xD7A3;
constexpr int kSyllablesPerInitial = 588;  // 21 vowels x 28 finals
constexpr int kSyllablesPerVowel = 28;
constexpr wchar_t kConsonantFirst = 0x3131;
constexpr wchar_t kConsonantLast = 0x314E;
constexpr wchar_t kVowelFirst = 0x314F;
constexpr wchar_t kVowelLast = 0x3163;

bool IsConsonantJamo(wchar_t c) {
    return c >= kConsonantFirst && c <= kConsonantLast;
}
bool IsVowelJamo(wchar_t c) {
    return c >= kVowelFirst && c <= kVowelLast;
}

// Index of the one- or two-letter text in a jamo run, -1 when it is not there.
int FindJamo(const wchar_t* const* run, int count, wchar_t first, wchar_t second = 0) {
    const wchar_t text[] = {first, second, 0};
    for (int i = 0; i < count; ++i) {
        if (WStrCmp(run[i], text) == 0) {
            return i;
        }
    }
    return -1;
}

enum ThaiClass {
    kThaiAboveVowel = 0,
    kThaiBelowVowel = 1,
    kThaiToneMark = 2,
    kThaiSign = 3,  // mai taikhu, thanthakhat, nikhahit, yamakkan
    kThaiPhinthu = 4,
    kThaiSaraAm = 5,
    kThaiBase = 6,  // consonants and the vowels written on the line
    kThaiStandalone = 7,
};

struct ThaiCharClass {
    wchar_t c;
    ThaiClass thaiClass;
};

constexpr wchar_t kThaiFirst = 0x0E01;
constexpr wchar_t kThaiLast = 0x0E4E;
constexpr wchar_t kMaiEk = 0x0E48;
constexpr wchar_t kMaiTho = 0x0E49;
constexpr int kThaiClassCount = 74;

const ThaiCharClass kThaiClasses[kThaiClassCount] = {
    {0x0E01, kThaiBase},       {0x0E02, kThaiBase},       {0x0E03, kThaiBase},
    {0x0E04, kThaiBase},       {0x0E05, kThaiBase},       {0x0E06, kThaiBase},
    {0x0E07, kThaiBase},       {0x0E08, kThaiBase},       {0x0E09, kThaiBase},
    {0x0E0A, kThaiBase},       {0x0E0B, kThaiBase},       {0x0E0C, kThaiBase},
    {0x0E0D, kThaiBase},       {0x0E0E, kThaiBase},       {0x0E0F, kThaiBase},
    {0x0E10, kThaiBase},       {0x0E11, kThaiBase},       {0x0E12, kThaiBase},
    {0x0E13, kThaiBase},       {0x0E14, kThaiBase},       {0x0E15, kThaiBase},
    {0x0E16, kThaiBase},       {0x0E17, kThaiBase},       {0x0E18, kThaiBase},
    {0x0E19, kThaiBase},       {0x0E1A, kThaiBase},       {0x0E1B, kThaiBase},
    {0x0E1C, kThaiBase},       {0x0E1D, kThaiBase},       {0x0E1E, kThaiBase},
    {0x0E1F, kThaiBase},       {0x0E20, kThaiBase},       {0x0E21, kThaiBase},
    {0x0E22, kThaiBase},       {0x0E23, kThaiBase},       {0x0E24, kThaiBase},
    {0x0E25, kThaiBase},       {0x0E26, kThaiBase},       {0x0E27, kThaiBase},
    {0x0E28, kThaiBase},       {0x0E29, kThaiBase},       {0x0E2A, kThaiBase},
    {0x0E2B, kThaiBase},       {0x0E2C, kThaiBase},       {0x0E2D, kThaiBase},
    {0x0E2E, kThaiBase},       {0x0E2F, kThaiStandalone}, {0x0E30, kThaiBase},
    {0x0E31, kThaiAboveVowel}, {0x0E32, kThaiBase},       {0x0E33, kThaiSaraAm},
    {0x0E34, kThaiAboveVowel}, {0x0E35, kThaiAboveVowel}, {0x0E36, kThaiAboveVowel},
    {0x0E37, kThaiAboveVowel}, {0x0E38, kThaiBelowVowel}, {0x0E39, kThaiBelowVowel},
    {0x0E3A, kThaiPhinthu},    {0x0E3F, kThaiStandalone}, {0x0E40, kThaiBase},
    {0x0E41, kThaiBase},       {0x0E42, kThaiBase},       {0x0E43, kThaiBase},
    {0x0E44, kThaiBase},       {0x0E45, kThaiStandalone}, {0x0E46, kThaiStandalone},
    {0x0E47, kThaiSign},       {0x0E48, kThaiToneMark},   {0x0E49, kThaiToneMark},
    {0x0E4A, kThaiToneMark},   {0x0E4B, kThaiToneMark},   {0x0E4C, kThaiSign},
    {0x0E4D, kThaiSign},       {0x0E4E, kThaiSign},
};

// The class of a Thai character, or -1.
int ThaiClassOf(wchar_t c) {
    const ThaiCharClass* row =
        FindSortedRow(kThaiClasses, kThaiClassCount, static_cast<uint32_t>(c),
                      [](const ThaiCharClass& r) { return static_cast<uint32_t>(r.c); });
    return row != nullptr ? row->thaiClass : -1;
}

const VietnameseLetter* FindVietnameseLetter(wchar_t c) {
    return FindSortedRow(VietnameseDecomposition, kVietnameseDecompositionCount,
                         static_cast<uint32_t>(c),
                         [](const VietnameseLetter& r) { return r.letter; });
}

const VietnameseMark* FindVietnameseMark(wchar_t c) {
    for (const VietnameseMark& mark : VietnameseComposition) {
        if (mark.mark == static_cast<uint32_t>(c)) {
            return &mark;
        }
    }
    return nullptr;
}

// The letter that base and mark combine into, or 0.
wchar_t ComposeVietnamese(const VietnameseMark& mark, wchar_t base) {
    for (int i = 0; i < mark.count; ++i) {
        if (mark.pairs[i].source == static_cast<uint32_t>(base)) {
            return static_cast<wchar_t>(mark.pairs[i].target);
        }
    }
    return 0;
}

struct GreekCapital {
    wchar_t accented;
    wchar_t plain;
};

const GreekCapital kGreekCapitals[] = {
    {0x0386, 0x0391}, {0x0388, 0x0395}, {0x0389, 0x0397}, {0x038A, 0x0399},
    {0x038C, 0x039F}, {0x038E, 0x03A5}, {0x038F, 0x03A9},
};

Str ComposeHangul(const Str& text) {
    Str out;
    const int length = text.GetLength();
    int g = 0;
    while (g < length) {
        const wchar_t h = text[g];
        const int initial = IsConsonantJamo(h) ? FindJamo(kInitials, kJamoInitialCount, h) : -1;
        if (initial < 0 || g + 1 >= length || !IsVowelJamo(text[g + 1])) {
            out.AppendChar(h);
            ++g;
            continue;
        }
        int next = g + 1;
        int vowel = -1;
        if (next + 1 < length && IsVowelJamo(text[next + 1])) {
            vowel = FindJamo(kVowels, kJamoVowelCount, text[next], text[next + 1]);
            if (vowel < 0) {
                vowel = FindJamo(kVowels, kJamoVowelCount, text[next]);
                if (vowel >= 0) {
                    // Two vowels that make no compound: the syllable ends at the first.
                    out.AppendChar(kSyllableFirst + initial * kSyllablesPerInitial +
                                   vowel * kSyllablesPerVowel);
                    g = next + 1;
                    continue;
                }
            } else {
                ++next;
            }
        } else {
            vowel = FindJamo(kVowels, kJamoVowelCount, text[next]);
        }
        if (vowel < 0) {
            out.AppendChar(h);
            ++g;
            continue;
        }
        ++next;  // behind the vowel
        int final = 0;
        const bool finalFollows = next < length && IsConsonantJamo(text[next]) &&
                                  !(next + 1 < length && IsVowelJamo(text[next + 1]));
        if (finalFollows) {
            const wchar_t c1 = text[next];
            const bool pair = next + 1 < length && IsConsonantJamo(text[next + 1]) &&
                              !(next + 2 < length && IsVowelJamo(text[next + 2]));
            int found = pair ? FindJamo(kFinals, kJamoFinalCount, c1, text[next + 1]) : -1;
            if (found > 0) {
                next += 2;
            } else {
                found = FindJamo(kFinals, kJamoFinalCount, c1);
                if (found > 0) {
                    ++next;
                }
            }
            final = found > 0 ? found : 0;
        }
        out.AppendChar(kSyllableFirst + initial * kSyllablesPerInitial +
                       vowel * kSyllablesPerVowel + final);
        g = next;
    }
    return out;
}

Str DecomposeHangul(const Str& text) {
    Str out;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c < kSyllableFirst || c > kSyllableLast) {
            out.AppendChar(c);
            continue;
        }
        const int s = c - kSyllableFirst;
        out += kInitials[s / kSyllablesPerInitial];
        out += kVowels[s % kSyllablesPerInitial / kSyllablesPerVowel];
        out += kFinals[s % kSyllablesPerVowel];
    }
    return out;
}

Str DecomposeVietnamese(const Str& text) {
    Str out;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const VietnameseLetter* letter = FindVietnameseLetter(text[i]);
        if (letter == nullptr) {
            out.AppendChar(text[i]);
            continue;
        }
        out.AppendChar(static_cast<wchar_t>(letter->base));
        out.AppendChar(static_cast<wchar_t>(letter->firstMark));
        if (letter->secondMark != 0) {
            out.AppendChar(static_cast<wchar_t>(letter->secondMark));
        }
    }
    return out;
}

Str ComposeVietnameseText(const Str& text) {
    Str out;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        const VietnameseMark* mark = FindVietnameseMark(c);
        if (mark == nullptr) {
            out.AppendChar(c);
            continue;
        }
        if (out.IsEmpty()) {
            out.AppendChar(c);  // a leading mark stays
            continue;
        }
        const int last = out.GetLength() - 1;
        const wchar_t composed = ComposeVietnamese(*mark, out[last]);
        if (composed != 0) {
            out.SetAt(last, composed);
        }
    }
    return out;
}

}  // namespace

Str DecomposeLetters(const Str& word, bool force, int charset) {
    Str result = word;
    if (force || charset == kCharsetHangul) {
        result = DecomposeHangul(result);
    }
    if (force || charset == kCharsetVietnamese) {
        result = DecomposeVietnamese(result);
    }
    return result;
}

Str ComposeLetters(const Str& text, bool force, int charset) {
    Str result = text;
    if (force || charset == kCharsetHangul) {
        result = ComposeHangul(result);
    }
    if (force || charset == kCharsetVietnamese) {
        result = ComposeVietnameseText(result);
    }
    if (force || charset == kCharsetThai) {
        result = FixThaiWordEnd(result);
    }
    return result;
}

Str FixThaiWordEnd(const Str& word) {
    const int length = word.GetLength();
    if (length < 2) {
        return word;
    }
    const wchar_t a = word[length - 1];
    if (a < kThaiFirst || a > kThaiLast) {
        return word;
    }
    const int b = ThaiClassOf(a);
    if (b < 0 || b == kThaiBase || b == kThaiStandalone) {
        return word;
    }
    const wchar_t c = word[length - 2];
    const int d = ThaiClassOf(c);
    bool drop = d < 0;
    if (!drop && d != kThaiBase) {
        const bool afterVowel = d == kThaiAboveVowel || d == kThaiBelowVowel;
        drop = b == kThaiAboveVowel || b == kThaiBelowVowel || b == kThaiPhinthu ||
               ((b == kThaiToneMark || b == kThaiSign) && !afterVowel) ||
               (b == kThaiSaraAm && c != kMaiEk && c != kMaiTho);
    }
    return drop ? word.Left(length - 1) : word;
}

bool WordToByteString(const Str& word, ByteString& out, bool force, int charset) {
    const Str letters = DecomposeLetters(word, force, charset);
    const int count = letters.GetLength();
    if (count > DEFAULT_WORD_SIZE || out.GetLength() + count > ByteString::kCapacity - 1) {
        return false;
    }
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        const unsigned char byte = UnicodeToCodePageByte(letters[i], charset);
        if (byte != 0) {
            out.AppendChar(byte);
        } else {
            complete = false;
        }
    }
    return complete;
}

Str ByteStringToWord(const ByteString& bytes, bool force, int charset) {
    Str text;
    const int length = bytes.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = CodePageByteToUnicode(bytes.GetAt(i), charset);
        if (c != 0) {
            text.AppendChar(c);
        }
    }
    return ComposeLetters(text, force, charset);
}

Str RemoveGreekTonosFromCaps(const Str& word, int charset) {
    if (charset != kCharsetGreek || GetCapitalization(word) != kCapitalizationAll) {
        return word;
    }
    Str result = word;
    wchar_t* text = result.GetBuffer();
    const int length = result.GetLength();
    for (int i = 0; i < length; ++i) {
        for (const GreekCapital& capital : kGreekCapitals) {
            if (text[i] == capital.accented) {
                text[i] = capital.plain;
            }
        }
    }
    return result;
}

wchar_t FoldCjkPunctuation(wchar_t c) {
    switch (c) {
        case 0x3002:
            return L'.';
        case 0xFF0C:
            return L',';
        case 0xFF1F:
            return L'?';
        case 0xFF01:
            return L'!';
        case 0x201C:
        case 0x201D:
            return L'"';
        default:
            return c;
    }
}

int FindTextInTable(const wchar_t* const* table, int count, const Str& key) {
    for (int i = 0; i < count; ++i) {
        if (WStrCmp(table[i], key) == 0) {
            return i;
        }
    }
    return -1;
}

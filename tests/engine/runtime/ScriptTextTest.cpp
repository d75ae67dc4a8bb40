/*
 * Checks how composed letters are split into their parts and joined again for Korean and
 * Vietnamese, and how words are turned into byte strings and back on top of that. The charset
 * number passed along selects the rules, so the same text stays as it is under another set.
 * Further cases cover the ends of Thai words, accents on Greek capitals, the folding of CJK
 * punctuation and the search in a text table.
 */
#include "runtime/ScriptText.h"

#include <gtest/gtest.h>

#include <string>

#include "TextOf.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/UnicodeTables.h"

namespace {

constexpr int kLatin1 = 1;
constexpr int kGreek = 7;
constexpr int kHangul = 11;
constexpr int kVietnamese = 12;

// Composes by the Korean rules without forcing, so the charset alone switches the joining on.
Str Compose(const wchar_t* text) {
    return ComposeLetters(Str(text), false, kHangul);
}

TEST(ScriptTextTest, HangulSyllablesAndJamo) {
    EXPECT_EQ(TextOf(DecomposeLetters(Str(L"\uAC12"), false, kHangul)),
              L"\u3131\u314F\u3142\u3145");  // 값 = ㄱ ㅏ ㅂ ㅅ
    EXPECT_EQ(TextOf(Compose(L"\u3131\u314F\u3142\u3145")), L"\uAC12");
    // A consonant followed by a vowel opens the next syllable, so the third letter is not kept as
    // the final of the first.
    EXPECT_EQ(TextOf(Compose(L"\u3131\u314F\u3142\u314F")), L"\uAC00\uBC14");  // 가바
    EXPECT_EQ(TextOf(Compose(L"\u3131\u314F\u314F")), L"\uAC00\u314F");        // 가 ㅏ
    // A pair of consonants that is no final: the first closes the syllable.
    EXPECT_EQ(TextOf(Compose(L"\u3131\u314F\u3142\u3131")), L"\uAC11\u3131");
    // ㄸ is no final; it stays for the next syllable.
    EXPECT_EQ(TextOf(Compose(L"\u3131\u314F\u3138")), L"\uAC00\u3138");
    // Compound vowel ㅗㅏ = ㅘ: 과.
    EXPECT_EQ(TextOf(Compose(L"\u3131\u3157\u314F")), L"\uACFC");
    EXPECT_EQ(TextOf(Compose(L"a\u3131")), L"a\u3131");
    // A vowel without a consonant before it starts no syllable, so both letters stay.
    EXPECT_EQ(TextOf(Compose(L"\u314F\u3131")), L"\u314F\u3131");
    // Outside the Korean set the jamo stay unless forced.
    EXPECT_EQ(TextOf(ComposeLetters(Str(L"\u3131\u314F"), false, kLatin1)), L"\u3131\u314F");
    EXPECT_EQ(TextOf(ComposeLetters(Str(L"\u3131\u314F"), true, kLatin1)), L"\uAC00");
}

TEST(ScriptTextTest, HangulWordsRoundTripThroughJamo) {
    const wchar_t* words[] = {L"\uD55C\uAD6D\uC5B4", L"\uAC12\uC774", L"\uC0B6",
                              L"\uC77D\uB2E4",       L"\uC640\uC694", L"\uB6AB\uC5B4"};
    // These words include double finals and compound vowels. The second one splits into ㄱ ㅏ ㅂ ㅅ ㅇ
    // ㅣ; as ㅅ is followed by a consonant, ㅂ and ㅅ both stay in the first syllable.
    for (const wchar_t* word : words) {
        const Str letters = DecomposeLetters(Str(word), false, kHangul);
        EXPECT_EQ(TextOf(Compose(letters)), word) << TextOf(letters);
    }
    // Every syllable's jamo come back as the syllable.
    for (wchar_t s = 0xAC00; s <= 0xD7A3; ++s) {
        const wchar_t text[] = {s, 0};
        const Str letters = DecomposeLetters(Str(text), false, kHangul);
        ASSERT_EQ(TextOf(Compose(letters)), std::wstring(1, s)) << std::hex << int(s);
    }
}

TEST(ScriptTextTest, VietnameseLetters) {
    EXPECT_EQ(TextOf(DecomposeLetters(Str(L"\u1EA5"), false, kVietnamese)), L"a\u0302\u0301");
    EXPECT_EQ(TextOf(ComposeLetters(Str(L"a\u0302\u0301"), false, kVietnamese)), L"\u1EA5");
    // The stroke of the letter is represented by the combining macron U+0304.
    EXPECT_EQ(TextOf(DecomposeLetters(Str(L"\u0110\u0111"), false, kVietnamese)),
              L"D\u0304d\u0304");
    // ậ: the vowel's own mark comes first, so the letter composes again.
    EXPECT_EQ(TextOf(DecomposeLetters(Str(L"\u1EAD"), false, kVietnamese)), L"a\u0302\u0323");
    // A mark that combines with nothing is dropped, unless it comes first.
    EXPECT_EQ(TextOf(ComposeLetters(Str(L"b\u0301c"), false, kVietnamese)), L"bc");
    EXPECT_EQ(TextOf(ComposeLetters(Str(L"\u0301a"), false, kVietnamese)), L"\u0301a");
    EXPECT_EQ(TextOf(DecomposeLetters(Str(L"\u1EA5"), false, kLatin1)), L"\u1EA5");
    // Each row of the table must survive the round trip, so a new row whose parts do not compose
    // to its letter fails here.
    for (const VietnameseLetter& row : VietnameseDecomposition) {
        const wchar_t letter[] = {static_cast<wchar_t>(row.letter), 0};
        const Str parts = DecomposeLetters(Str(letter), false, kVietnamese);
        EXPECT_EQ(TextOf(ComposeLetters(parts, false, kVietnamese)), letter)
            << std::hex << row.letter;
    }
}

TEST(ScriptTextTest, VietnameseWordsThroughBytes) {
    const Str word(L"Ti\u1EBFng Vi\u1EC7t \u0111\u1EB9p");  // Tiếng Việt đẹp
    ByteString bytes;
    ASSERT_TRUE(WordToByteString(word, bytes, false, kVietnamese));
    EXPECT_EQ(TextOf(ByteStringToWord(bytes, false, kVietnamese)), TextOf(word));
}

TEST(ScriptTextTest, HangulWordsThroughBytes) {
    const Str word(L"\uD55C\uAD6D\uC5B4");  // 한국어
    ByteString bytes;
    ASSERT_TRUE(WordToByteString(word, bytes, false, kHangul));
    // One byte per jamo, not per syllable: 3 + 3 + 2 for the three syllables.
    EXPECT_EQ(bytes.GetLength(), 8);
    EXPECT_EQ(TextOf(ByteStringToWord(bytes, false, kHangul)), TextOf(word));
}

TEST(ScriptTextTest, WordLengthLimit) {
    ByteString bytes;
    EXPECT_TRUE(WordToByteString(Str(std::wstring(32, L'a').c_str()), bytes, false, kLatin1));
    EXPECT_EQ(bytes.GetLength(), 32);
    ByteString longer;
    // A word over the limit is refused as a whole: the call answers false and appends nothing, not
    // even the first 32 letters.
    EXPECT_FALSE(WordToByteString(Str(std::wstring(33, L'a').c_str()), longer, false, kLatin1));
    EXPECT_EQ(longer.GetLength(), 0);
    // The limit counts decomposed letters: 11 syllables of three jamo are 33 letters.
    ByteString jamo;
    EXPECT_FALSE(WordToByteString(Str(std::wstring(11, L'\uAC01').c_str()), jamo, false, kHangul));
    ByteString empty;
    EXPECT_TRUE(WordToByteString(EmptyStr, empty, false, kLatin1));
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(ScriptTextTest, BytesAppendBehindTheContentWhileTheyFit) {
    ByteString bytes("ab");
    EXPECT_TRUE(WordToByteString(Str(L"cd"), bytes, false, kLatin1));
    // The comparison as a C string relies on a zero byte behind the content.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.GetData()), "abcd");
    // 20 more letters would not fit into the 35 bytes behind the 20 there are.
    ByteString full(std::string(20, 'x').c_str());
    EXPECT_FALSE(WordToByteString(Str(std::wstring(20, L'y').c_str()), full, false, kLatin1));
    // The refused word must leave the earlier content untouched.
    EXPECT_EQ(full.GetLength(), 20);
}

TEST(ScriptTextTest, CharactersWithoutByteAreSkipped) {
    ByteString bytes;
    // False does not mean that nothing was written here: the Cyrillic letter has no Latin-1 byte
    // and is left out, while the letters around it are appended. A word that is too long, by
    // contrast, adds nothing.
    EXPECT_FALSE(WordToByteString(Str(L"a\u0410b"), bytes, false, kLatin1));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.GetData()), "ab");
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one.
    ByteString withDelete(
        "a\x7F"
        "b");
    // In the other direction the delete byte is skipped as well.
    EXPECT_EQ(TextOf(ByteStringToWord(withDelete, false, kLatin1)), L"ab");
}

TEST(ScriptTextTest, ThaiWordEnds) {
    const wchar_t ko = 0x0E01;      // consonant
    const wchar_t saraI = 0x0E34;   // above vowel
    const wchar_t saraU = 0x0E38;   // below vowel
    const wchar_t maiEk = 0x0E48;   // tone mark
    const wchar_t maiTho = 0x0E49;  // tone mark
    const wchar_t saraAm = 0x0E33;
    const wchar_t phinthu = 0x0E3A;
    struct Row {
        std::wstring word;
        bool kept;
    };
    // Only the last character is judged by what stands before it. A tone mark may follow a
    // consonant or a vowel sign, but not another tone mark; U+0E33 may follow a consonant or a
    // tone mark, but not a vowel sign. A mark with nothing before it stays.
    const Row rows[] = {
        {{ko, maiEk}, true},
        {{ko, saraI, maiEk}, true},
        {{ko, saraU, maiEk}, true},
        {{ko, maiTho, maiEk}, false},
        {{ko, maiEk, saraAm}, true},
        {{ko, saraI, saraAm}, false},
        {{ko, saraAm}, true},
        {{ko, saraI}, true},
        {{ko, saraI, saraU}, false},
        {{L'a', maiEk}, false},
        {{ko, maiEk, phinthu}, false},
        {{maiEk}, true},
        {{ko, ko}, true},
    };
    for (const Row& row : rows) {
        const Str word(row.word.c_str());
        // At most one character goes, the last one: ko, maiTho, maiEk becomes ko, maiTho.
        const std::wstring expected = row.kept ? row.word : row.word.substr(0, row.word.size() - 1);
        EXPECT_EQ(TextOf(FixThaiWordEnd(word)), expected) << TextOf(word).size();
    }
    const wchar_t word[] = {ko, maiTho, maiEk, 0};
    // Composing under charset 13 applies the same repair, so three characters become two; under
    // Latin-1 all three stay.
    EXPECT_EQ(ComposeLetters(Str(word), false, 13).GetLength(), 2);
    EXPECT_EQ(ComposeLetters(Str(word), false, kLatin1).GetLength(), 3);
}

TEST(ScriptTextTest, GreekCapitalsLoseTheirAccents) {
    zorvo::CurrentCharsetScope greek(kGreek);
    const Str caps(L"\u0386\u039D\u0398\u03A1\u03A9\u03A0\u039F\u03A3");  // ΆΝΘΡΩΠΟΣ
    EXPECT_EQ(TextOf(RemoveGreekTonosFromCaps(caps, kGreek)),
              L"\u0391\u039D\u0398\u03A1\u03A9\u03A0\u039F\u03A3");
    const Str word(L"\u0386\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C2");  // Άνθρωπος
    // A word with small letters keeps the accent on its capital; only words written wholly in
    // capitals lose theirs.
    EXPECT_EQ(TextOf(RemoveGreekTonosFromCaps(word, kGreek)), TextOf(word));
    EXPECT_EQ(TextOf(RemoveGreekTonosFromCaps(caps, kLatin1)), TextOf(caps));
    // The seven accented capitals and U+0387, which is no letter and has to come through
    // unchanged.
    const Str all(L"\u0386\u0388\u0389\u038A\u038C\u038E\u038F\u0387");
    EXPECT_EQ(TextOf(RemoveGreekTonosFromCaps(all, kGreek)),
              L"\u0391\u0395\u0397\u0399\u039F\u03A5\u03A9\u0387");
}

TEST(ScriptTextTest, CjkPunctuationAndTextTables) {
    EXPECT_EQ(FoldCjkPunctuation(0x3002), L'.');
    EXPECT_EQ(FoldCjkPunctuation(0xFF0C), L',');
    EXPECT_EQ(FoldCjkPunctuation(0xFF1F), L'?');
    EXPECT_EQ(FoldCjkPunctuation(0xFF01), L'!');
    EXPECT_EQ(FoldCjkPunctuation(0x201C), L'"');
    EXPECT_EQ(FoldCjkPunctuation(0x201D), L'"');
    // The ideographic comma is not folded, unlike the fullwidth comma above.
    EXPECT_EQ(FoldCjkPunctuation(0x3001), 0x3001);
    EXPECT_EQ(FindTextInTable(JamoStrings, kJamoStringCount, Str(L"\u3157\u314F")), 28);
    EXPECT_EQ(FindTextInTable(JamoStrings, kJamoStringCount, EmptyStr), 40);
    // Index 0 is a valid hit, so callers must compare with -1 to detect a missing text.
    EXPECT_EQ(FindTextInTable(JamoStrings, kJamoStringCount, Str(L"\u3131")), 0);
    EXPECT_EQ(FindTextInTable(JamoStrings, kJamoStringCount, Str(L"x")), -1);
}

}  // namespace

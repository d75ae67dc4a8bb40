/*
 * Checks the lookups that turn one column of the language table (English name, native name, code,
 * LCID) into another, and what a failed lookup gives back. Name conversions return the key
 * unchanged, charset, LCID and index lookups return a fixed value, and an unmatched LCID falls
 * back to the default language. That default outlives a test, so tests relying on it set or empty
 * it first.
 */
#include "runtime/LanguageTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "TextOf.h"
#include "runtime/Charset.h"

namespace {

// Sets the engine's default language for a test and clears it afterwards.
class DefaultLanguageScope {
public:
    // The earlier name is not saved: the destructor empties it, so the end of a nested scope also
    // wipes the outer one's language.
    explicit DefaultLanguageScope(const wchar_t* name) { GetDefaultLanguageName() = name; }
    ~DefaultLanguageScope() { GetDefaultLanguageName().Empty(); }
    // A copy's destructor would empty the name while the original scope still needs it.
    DefaultLanguageScope(const DefaultLanguageScope&) = delete;
    DefaultLanguageScope& operator=(const DefaultLanguageScope&) = delete;
};

TEST(LanguageTableTest, RowsHaveUniqueNamesAndCodes) {
    std::set<std::string> names;
    std::set<std::string> codes;
    for (const LanguageRow& row : LanguageTable) {
        EXPECT_TRUE(names.insert(row.englishName).second) << row.englishName;
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    }
    EXPECT_STREQ(LanguageTable[0].englishName, "Abkhaz");
    EXPECT_STREQ(LanguageTable[kLanguageCount - 1].englishName, "Zulu");
    // Fixed positions pin the row order, so inserting a row before one of them fails here.
    EXPECT_STREQ(LanguageTable[35].code, "xx-XX");
}

TEST(LanguageTableTest, PackedIdsOfTheKnownRows) {
    struct Row {
        const wchar_t* name;
        int charset;
        int lcid;
    };
    // Filipino's LCID 0 is also the result for an unknown name, so 0 does not prove that a row is
    // missing.
    const Row rows[] = {
        {L"English", 1, 0x0009},     {L"EnglishUS", 1, 0x0409},  {L"EnglishUK", 1, 0x0809},
        {L"Arabic", 6, 0x0001},      {L"Chinese", 1, 0x0004},    {L"ChineseCN", 1, 0x0804},
        {L"ChineseHK", 14, 0x0C04},  {L"ChineseTW", 14, 0x0404}, {L"Japanese", 1, 0x0411},
        {L"JapaneseKA", 15, 0xF411}, {L"JapaneseST", 1, 0xE411}, {L"Korean", 11, 0x0412},
        {L"Vietnamese", 12, 0x042A}, {L"Thai", 13, 0x041E},      {L"Greek", 7, 0x0408},
        {L"Hebrew", 8, 0x040D},      {L"Russian", 5, 0x0419},    {L"Turkish", 9, 0x041F},
        {L"TurkishTR", 9, 0xF41F},   {L"Hindi", 10, 0x0439},     {L"Hinglish", 1, 0xF439},
        {L"FinnishFI", 1, 0xF40B},   {L"SwedishSV", 1, 0xF01D},  {L"Filipino", 1, 0x0000},
        {L"SerbianCY", 5, 0x001A},   {L"SerbianLA", 2, 0x001A},  {L"Default", 1, 0xFFFF},
    };
    for (const Row& row : rows) {
        const Str name(row.name);
        // The charset is reached through the code, not the LCID: SerbianCY and SerbianLA share
        // 0x001A, yet their codes lead to charsets 5 and 2.
        EXPECT_EQ(CharsetIdFromLanguageCode(LanguageCodeFromEnglishName(name)), row.charset)
            << TextOf(name);
        EXPECT_EQ(LcidFromEnglishName(name), row.lcid) << TextOf(name);
    }
}

TEST(LanguageTableTest, ConversionsBetweenColumns) {
    EXPECT_EQ(TextOf(LanguageCodeFromEnglishName(Str(L"PortugueseBR"))), L"pt-BR");
    // Matching is case-sensitive, so this key finds no row.
    EXPECT_EQ(TextOf(LanguageCodeFromEnglishName(Str(L"portuguesebr"))), L"portuguesebr");
    EXPECT_EQ(TextOf(EnglishNameFromLanguageCode(Str(L"fi"))), L"Finnish");
    EXPECT_EQ(TextOf(NativeNameFromLanguageCode(Str(L"de"))), L"Deutsch");
    EXPECT_EQ(TextOf(NativeNameFromEnglishName(Str(L"Russian"))),
              L"\u0440\u0443\u0441\u0441\u043A\u0438\u0439");
    EXPECT_EQ(TextOf(EnglishNameFromNativeName(Str(L"fran\u00E7ais"))), L"French");
    EXPECT_EQ(TextOf(LanguageCodeFromNativeName(Str(L"suomi"))), L"fi");
    // The numbers select the source and target column: 2 (code) to 0 (English name) turns sv into
    // Swedish. An unusable column, such as 3 or -1, gives the key back.
    EXPECT_EQ(TextOf(ConvertLanguageName(Str(L"sv"), 2, 0)), L"Swedish");
    EXPECT_EQ(TextOf(ConvertLanguageName(Str(L"sv"), 2, 3)), L"sv");
    EXPECT_EQ(TextOf(ConvertLanguageName(Str(L"sv"), -1, 0)), L"sv");
    EXPECT_EQ(TextOf(ConvertLanguageName(Str(L"sv"), 2, 2)), L"sv");
}

TEST(LanguageTableTest, EmptyNativeTextFindsTheFirstRowWithoutOne) {
    int first = -1;
    for (int i = 0; i < kLanguageCount && first < 0; ++i) {
        // Stays -1 until a row without native text is found, which ends the loop; the assertion
        // then keeps -1 from being used as an index.
        first = LanguageTable[i].nativeName[0] == 0 ? i : -1;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(TextOf(EnglishNameFromNativeName(EmptyStr)),
              TextOf(Str(LanguageTable[first].englishName)));
}

TEST(LanguageTableTest, LookupsOfUnknownKeys) {
    EXPECT_EQ(CharsetIdFromLanguageCode(Str(L"ko")), 11);
    EXPECT_EQ(CharsetIdFromLanguageCode(Str(L"qq")), kCharsetNone);
    EXPECT_EQ(LcidFromLanguageCode(Str(L"qq")), 0);
    EXPECT_EQ(LcidFromEnglishName(Str(L"Klingon")), 0);
    EXPECT_EQ(LcidFromLanguageCode(Str(L"en-GB")), 0x0809);
    EXPECT_EQ(LanguageIndexFromEnglishName(Str(L"Klingon")), -1);
    EXPECT_EQ(LanguageIndexFromEnglishName(Str(L"Afar")), 1);
    EXPECT_EQ(TextOf(EnglishNameFromLanguageIndex(40)), L"English");
    EXPECT_TRUE(EnglishNameFromLanguageIndex(-1).IsEmpty());
    EXPECT_TRUE(EnglishNameFromLanguageIndex(kLanguageCount).IsEmpty());
    EXPECT_EQ(TextOf(EnglishNameFromLanguageIndex(kLanguageCount - 1)), L"Zulu");
}

TEST(LanguageTableTest, NativeNameFromLcid) {
    DefaultLanguageScope german(L"German");
    // 0x0C09 (Australia) matches the primary id of English before EnglishAU.
    EXPECT_EQ(TextOf(NativeNameFromLcid(0x0C09)), L"English");
    // The low ten bits of 0x0409 are 0x009, the id of English, so that row answers rather than
    // EnglishUS.
    EXPECT_EQ(TextOf(NativeNameFromLcid(0x0409)), L"English");
    EXPECT_EQ(TextOf(NativeNameFromLcid(0x0411)), L"\u65E5\u672C\u8A9E");
    EXPECT_EQ(TextOf(NativeNameFromLcid(0xF41F)), L"T\u00FCrk\u00E7e (T\u00FCrkiye)");
    // 1024 is 0x0400, with low ten bits of 0. 0xFFFF is the id of the Default row, yet it too ends
    // at the default language.
    const int fallbacks[] = {0, 1024, 0xFFFF, 0x7777};
    for (int lcid : fallbacks) {
        EXPECT_EQ(TextOf(NativeNameFromLcid(lcid)), L"Deutsch") << lcid;
    }
}

TEST(LanguageTableTest, NativeNameFromLcidWithoutDefaultLanguage) {
    GetDefaultLanguageName().Empty();
    // The empty English name matches no row and comes back as it is.
    EXPECT_TRUE(NativeNameFromLcid(0).IsEmpty());
}

TEST(LanguageTableTest, LanguageKinds) {
    const wchar_t* cjk[] = {L"Chinese", L"ChineseTW", L"Japanese", L"JapaneseKA"};
    const wchar_t* notCjk[] = {L"Korean", L"chinese", L"", L"Chines"};
    for (const wchar_t* name : cjk) {
        EXPECT_TRUE(IsCjkLanguage(Str(name))) << TextOf(Str(name));
    }
    for (const wchar_t* name : notCjk) {
        EXPECT_FALSE(IsCjkLanguage(Str(name))) << TextOf(Str(name));
    }
    const wchar_t* inflected[] = {L"Finnish",   L"Hungarian",  L"Korean", L"Estonian",
                                  L"Latvian",   L"Lithuanian", L"Basque", L"Turkish",
                                  L"TurkishTR", L"JapaneseIH"};
    // A variant is judged by its own full name: FinnishFI is rejected though Finnish is accepted,
    // while TurkishTR passes.
    const wchar_t* notInflected[] = {L"FinnishFI", L"English", L"German", L""};
    for (const wchar_t* name : inflected) {
        EXPECT_TRUE(IsHighlyInflectedLanguage(Str(name))) << TextOf(Str(name));
    }
    for (const wchar_t* name : notInflected) {
        EXPECT_FALSE(IsHighlyInflectedLanguage(Str(name))) << TextOf(Str(name));
    }
}

}  // namespace

// The prediction's word ids over a real dictionary manager: the token trim, sentence marks and
// numbers, both dictionaries and the case retries, and the way back from an id to its word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpe/CpMgrDictLookup.h"
#include "cpe/LM.h"
#include "engine/cpe/CpeFakes.h"
#include "engine/dbm/EnumerationFixture.h"
#include "runtime/Word.h"

namespace {

class CpMgrDictLookupTest : public EnumerationFixture {
protected:
    void SetUp() override {
        EnumerationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Bind({{"hello", 5, 0}, {"the", 7, 0}, {"paris", 3, 0}, {"cat", 4, 0}, {"a ", 7, 0}}, {"s"});
        OpenUserWords({{"zorvo", 2, 1}, {"qwix", 3, 1}});
        lookup = std::make_unique<CpMgrDictLookup>(&log, dbm.get());
        lookup->SetUdbBase(1000);
    }
    std::vector<uint32_t> Ids(const wchar_t* text, int max = 10) {
        uint32_t ids[10] = {};
        int n = lookup->LookupWord(text, ids, max);
        return std::vector<uint32_t>(ids, ids + n);
    }
    uint32_t Qdb(const char* letters) const { return 4 + list.IdOf(letters); }

    zorvo::test::RecordingLog log;
    std::unique_ptr<CpMgrDictLookup> lookup;
};

TEST_F(CpMgrDictLookupTest, TokensBecomeIds) {
    const struct {
        const wchar_t* text;
        std::vector<uint32_t> ids;
    } rows[] = {
        {L"\"Hello,", {Qdb("hello")}},  // trimmed, then found in lower case
        {L"the", {Qdb("the")}},
        {L"THE", {Qdb("the")}},
        {L"Paris", {Qdb("paris")}},
        {L"a", {Qdb("a ")}},  // one letter, padded as the dictionary files it
        {L".", {CPE::kSentenceStartId}},
        {L"...", {CPE::kSentenceStartId}},
        {L"?!", {CPE::kSentenceStartId}},
        {L"7", {CPE::kNumberId}},
        {L"1999", {CPE::kNumberId}},
        {L"12ab34", {CPE::kNumberId}},  // first and last are digits
        {L"(", {}},
        {L"", {}},
        {L"zorvo", {1000 + 1}},
        {L"qwix", {1000 + 2}},
        {L"blorft", {CPE::kNoWordId}},
        {L"blorft.", {CPE::kSentenceStartId, CPE::kNoWordId}},  // from the end
        {L"cat.", {CPE::kSentenceStartId, Qdb("cat")}},         // the mark split off, nearest first
        {L"Cat!", {CPE::kSentenceStartId, Qdb("cat")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::wstring(row.text).size());
        EXPECT_EQ(Ids(row.text), row.ids) << std::string(row.text, row.text + wcslen(row.text));
    }
    EXPECT_EQ(Ids(L"blorft.", 1), (std::vector<uint32_t>{CPE::kSentenceStartId}));
    EXPECT_EQ(Ids(nullptr), std::vector<uint32_t>{});
}

TEST_F(CpMgrDictLookupTest, FrequencyClassesAndWordsById) {
    EXPECT_EQ(lookup->GetFrequencyClass(Qdb("the")), 7);
    EXPECT_EQ(lookup->GetFrequencyClass(Qdb("paris")), 3);
    EXPECT_EQ(lookup->GetFrequencyClass(1000 + 2), 3);
    EXPECT_EQ(lookup->GetFrequencyClass(2), 0);
    EXPECT_TRUE(log.Has("CpMgrDictLookup::GetFrequencyClass(2) - passed in spe failed!\n", 0));
    EXPECT_EQ(lookup->GetFrequencyClass(900), 0);
    EXPECT_TRUE(log.Has("CpMgrDictLookup::GetFrequencyClass(900) - getWordByIndex failed!\n", 0));

    ZVWordBase word;
    ASSERT_TRUE(lookup->GetWordById(1000 + 1, word));  // the user word, not language word 1
    EXPECT_EQ(std::wstring(word.text.GetBufferPointer()), L"zorvo");
    ASSERT_TRUE(lookup->GetWordById(Qdb("hello"), word));
    EXPECT_EQ(std::wstring(word.text.GetBufferPointer()), L"hello");
    for (uint32_t id : {0u, 2u, 3u, 900u}) {
        EXPECT_FALSE(lookup->GetWordById(id, word)) << id;
    }
}

// Words whose letters two entries share, told apart by their case: a lower-case token takes the
// plain entry, a capital the more frequent (the capital one on a tie), and the way back shows
// the capitals.
class CpMgrDictLookupCaseTest : public EnumerationFixture {
protected:
    static constexpr uint8_t kCapital = ZVWordBase::kInitialCapital;
    static constexpr uint8_t kOneLetter = ZVWordBase::kDropLastLetter;
    void SetUp() override {
        EnumerationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Bind({{"i ", 3, 0, kOneLetter},
              {"i ", 7, 0, kOneLetter | kCapital},
              {"polish", 3, 0, 0},
              {"polish", 3, 0, kCapital},
              {"he", 7, 0, 0},
              {"he", 1, 0, kCapital},
              {"america", 5, 0, kCapital},
              {"bless", 4, 0, 0}},
             {"s"});
        lookup = std::make_unique<CpMgrDictLookup>(&log, dbm.get());
        lookup->SetUdbBase(1000);
    }
    uint32_t Only(const wchar_t* text) {
        uint32_t ids[10] = {};
        const int n = lookup->LookupWord(text, ids, 10);
        return n == 1 ? ids[0] : 0;
    }
    std::wstring TextOf(uint32_t id) {
        ZVWordBase word;
        return lookup->GetWordById(id, word) ? std::wstring(word.text.GetBufferPointer())
                                             : std::wstring(L"(none)");
    }

    zorvo::test::RecordingLog log;
    std::unique_ptr<CpMgrDictLookup> lookup;
};

TEST_F(CpMgrDictLookupCaseTest, TheEntryOfTheTokensCaseAndItsCapitalsBack) {
    const struct {
        const wchar_t* token;
        const wchar_t* shown;  // the text of the id the token gets
    } rows[] = {
        {L"I", L"I"},
        {L"i", L"i"},
        {L"Polish", L"Polish"},
        {L"polish", L"polish"},
        {L"POLISH", L"polish"},    // no entry in capitals: the plain one
        {L"america", L"America"},  // only the proper noun has the letters
        {L"America", L"America"},
        {L"Bless", L"bless"},  // a capital at a sentence start finds the plain word
        {L"He", L"he"},        // and the plain one when it is the more frequent
        {L"he", L"he"},
    };
    for (const auto& row : rows) {
        const uint32_t id = Only(row.token);
        ASSERT_NE(id, 0u) << std::string(row.token, row.token + wcslen(row.token));
        EXPECT_EQ(TextOf(id), row.shown) << std::string(row.token, row.token + wcslen(row.token));
    }
    EXPECT_NE(Only(L"I"), Only(L"i"));
}

}  // namespace

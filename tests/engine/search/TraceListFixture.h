/*
 * Puts a word search with scripted scores on top of the tap-search fixture, so that tests of word
 * evaluation and candidate lists decide each score by hand. SetUp loads a small word list and
 * installs the scripted search; a test then fills the script, runs the code under test and reads
 * back the recorded calls or the search's lists. UseMeasuredWords writes a language database whose
 * length classes are measured on a generated keyboard, switches the machine to it and starts a new
 * search. Code that replaces the search has to renew links.searchDB and scripted_ as well, since
 * both point into it.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Keyboard.h"
#include "engine/search/TapSearchFixture.h"
#include "search/SearchDB.h"

namespace zorvo::test {

// A word search whose word scorer answers from a script: per letters (a reading of a word with
// "~" after them) the result and the score fields; every call is kept.
class ScriptedSearch : public ZVCSearchDB {
public:
    // The defaults accept the word with scores of 1, so Scores{1, 100} sets the result and score
    // and leaves pathScore, penaltyScore and distanceScore at 1.
    struct Scores {
        int result = 1;
        float score = 1;
        float pathScore = 1;
        float penaltyScore = 1;
        float distanceScore = 1;
        float penaltyTotal = 0;
        int16_t missedKeyCount = 0;
    };
    // The letters and keys are copies made during the call, so a later change to the pooled word
    // does not alter the record.
    struct Call {
        std::string letters;
        int reading;
        std::vector<int> keys;
        int rescoring;
    };

    using ZVCSearchDB::ZVCSearchDB;

    int ScoreWord(ZVWord* word, int variantReading, int /*scoringVariant*/) override {
        const std::string letters(reinterpret_cast<const char*>(word->letters.GetData()),
                                  size_t(word->letters.GetLength()));
        // Recorded before the script is consulted, so calls also holds the words that are refused.
        calls.push_back(Call{letters, variantReading,
                             std::vector<int>(word->keyPath, word->keyPath + word->pathLength),
                             rescoringMode});
        // All non-zero readings share one entry: "will" with reading 0 looks up "will", with
        // reading 1 or 2 "will~". There is no fallback between the two.
        const auto it = script.find(variantReading != 0 ? letters + "~" : letters);
        if (it == script.end()) {
            return -1;
        }
        const Scores& s = it->second;
        // A result of zero or less leaves the word's score fields as the caller passed them.
        if (s.result > 0) {
            word->score = s.score;
            word->pathScore = s.pathScore;
            word->penaltyScore = s.penaltyScore;
            word->distanceScore = s.distanceScore;
            word->penaltyTotal = s.penaltyTotal;
            word->missedKeyCount = s.missedKeyCount;
        }
        return s.result;
    }

    std::map<std::string, Scores> script;
    std::vector<Call> calls;
};

// The candidate evaluation and the lists on a running machine, with the tap keyboard and a small
// English word list as the language, and a scripted scorer.
class TraceListTest : public TapSearchTest {
protected:
    void SetUp() override {
        TapSearchTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested again
        // here.
        if (IsSkipped()) {
            return;
        }
        UseWords(Words());
        auto scripted = std::make_unique<ScriptedSearch>(&links);
        scripted->RefreshParameters();
        scripted_ = scripted.get();
        search = std::move(scripted);
        // The assignment above destroys the search held before, so the link must move to the new
        // one.
        links.searchDB = search.get();
    }

    // The words as the language database of the language on the keyboard of that base name
    // ("Tap", "EnglishUS"), with their length classes and the class bounds measured on it as
    // the generator measures them.
    void UseMeasuredWords(std::vector<ListWord> words, const wchar_t* language,
                          const std::string& keyboardBase, int value = 500) {
        const std::string file = keyboardBase + "-LS-Latin1.qkb.le";
        std::string bytes = GeneratedFile(GeneratedKeyboardsDir(), file);
        if (bytes.empty()) {
            bytes = GeneratedFile(GeneratedDataDir(), file);
        }
        // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for
        // the failure itself.
        ASSERT_FALSE(bytes.empty()) << file;
        const std::vector<uint8_t> image(bytes.begin(), bytes.end());
        ZVDbm::Keyboard keyboard;
        ASSERT_TRUE(keyboard.LoadImage(image.data(), image.size()));
        keyboard.SetRepeatDistance(zorvo::KeyPathRepeatDistance(keyboard));
        std::vector<int> lengths;
        // Parallel to words; -1 marks a word that could not be measured, which stays out of the
        // bounds and gets class 0.
        std::vector<int> measured(words.size(), -1);
        for (size_t i = 0; i < words.size(); ++i) {
            ByteString letters;
            letters.Assign(words[i].letters.c_str());
            int length = 0;
            if (zorvo::MeasureKeyPath(keyboard, letters, &length)) {
                measured[i] = length;
                lengths.push_back(length);
            }
        }
        std::sort(lengths.begin(), lengths.end());
        uint16_t bounds[8] = {};
        for (int b = 0; b < 8 && !lengths.empty(); ++b) {
            // Bound b is the length (b + 1) eighths of the way up the sorted list, held to the
            // last entry. Eight lengths 10, 20, ... 80 give the bounds 20, 30, ... 80, 80.
            const size_t at = std::min(lengths.size() - 1, (size_t(b) + 1) * lengths.size() / 8);
            bounds[b] = uint16_t(lengths[at]);
        }
        for (size_t i = 0; i < words.size(); ++i) {
            int c = 0;
            // The class is the first whose bound is not below the length: with those bounds 20
            // falls in class 0, 30 in class 1 and 80 in class 6.
            while (measured[i] >= 0 && c < 7 && bounds[c] < measured[i]) {
                ++c;
            }
            words[i].suffixClass = uint8_t(measured[i] >= 0 ? c : 0);
        }
        WordListDatabase built = WordListDatabase::Build(std::move(words), {"s", "ed", "ing"});
        built.fixture.name = keyboardBase + "-XX";
        std::copy(std::begin(bounds), std::end(bounds), built.fixture.sections[0].lengthBounds);
        std::vector<uint8_t> db = built.fixture.Build();
        ++databases;
        for (uint32_t i = 0; i < zorvo::qdb::kIdentitySize; ++i) {
            // Gives each database its own identity bytes: with databases at 1 they run 1, 8, 15,
            // at 2 they run 2, 9, 16.
            db[zorvo::qdb::kIdentityOffset + i] = uint8_t(databases + 7 * i);
        }
        uint8_t lanes[4];
        // Computed from the finished image, so a change to its bytes must come before this step.
        ComputeLanes(db, lanes);
        std::copy(lanes, lanes + 4, db.begin());
        WriteDataFile(Utf8Of(language) + ".qdb.le", std::string(db.begin(), db.end()));
        // Only a real switch passes, so another language must be current before the call.
        ASSERT_EQ(dbm->SetLanguage(language, false), ZVDbm::kLanguageSwitched)
            << FakeBridge::LogText();
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        NewSearch(value);
    }
    static std::vector<ListWord> Words() {
        return {{"will"}, {"well"}, {"don't"}, {"cat"}, {"hello"}, {"help"}, {"dog"}, {"kiss"}};
    }
    ScriptedSearch& Scripted() { return *scripted_; }

    // A pooled word (the test hands it back) with the letters, one key position per letter (the
    // letter's key), and the score fields.
    ZVWord* Word(const std::string& letters, float score = 1, float pathScore = 1) {
        ZVWord* word = Pool().GetWord(0);
        word->letters.Assign(letters.c_str());
        word->letterCount = int32_t(letters.size());
        word->pathLength = int32_t(letters.size());
        for (size_t i = 0; i < letters.size(); ++i) {
            word->keyPath[i] = uint8_t(KeyOf(uint8_t(letters[i])));
            word->keyRepeats[i] = 0;
        }
        // The last key position, or -1 for a word without letters.
        word->stemEnd = word->pathLength - 1;
        word->apostrophePosition = 0;
        const size_t apostrophe = letters.rfind('\'');
        // The position just after the last apostrophe: 4 for "don't". An apostrophe at the very
        // end leaves it 0.
        if (apostrophe != std::string::npos && apostrophe + 1 < letters.size()) {
            word->apostrophePosition = uint8_t(apostrophe + 1);
        }
        word->score = score;
        word->pathScore = pathScore;
        word->penaltyScore = score;
        word->distanceScore = score;
        word->penaltyTotal = 0;
        word->missedKeyCount = 0;
        word->variantKind = 0;
        word->trailingValue = 0;
        word->kind = ZVWordBase::kKindDictionary;
        return word;
    }
    static std::string Letters(const ZVWord* word) {
        // A null entry gets a printable name, so a list holding one fails a comparison instead of
        // crashing.
        return word == nullptr ? "(null)"
                               : std::string(reinterpret_cast<const char*>(word->letters.GetData()),
                                             size_t(word->letters.GetLength()));
    }
    static std::vector<std::string> LettersOf(const WordArray& words) {
        std::vector<std::string> out;
        for (int i = 0; i < words.GetCount(); ++i) {
            out.push_back(Letters(words[i]));
        }
        return out;
    }
    WordArray& Ranked() { return S().candidateLists[ZVCSearchDB::kRankedList]; }
    WordArray& Missed() { return S().candidateLists[ZVCSearchDB::kMissedList]; }
    WordArray& Rescored() { return S().candidateLists[ZVCSearchDB::kRescoredList]; }

    // Not owned: it is valid only while search holds that object.
    ScriptedSearch* scripted_ = nullptr;
};

}  // namespace zorvo::test

/*
 * Sets up a ZVDbm on a keyboard and databases held in memory and turns its enumerations into lists
 * a test can compare. SetUp loads the keyboard; a test then calls Bind for the language database,
 * OpenUserWords if it wants user words, and OpenFilters, which enumerates suffixes and so needs
 * the database bound. After that Enumerate runs one key pair to its end. The image buffers and
 * collected words are members so that they last as long as the manager that is given their
 * addresses.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Word.h"
#include "support/GeneratedData.h"
#include "support/QdbFixture.h"
#include "support/WordListDatabase.h"
#include "support/engine/TestEngine.h"

// A dictionary manager on our generated American English main keyboard (landscape) with a
// language database the test builds and, when it asks, a user database of its own words.
class EnumerationFixture : public EngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        // MakeFactory is called here and not in a constructor, where the override of a derived
        // class would not yet be in effect.
        StartEngine(MakeFactory());
        std::ifstream in(zorvo::test::GeneratedDataDir() + "/EnglishUS-LS-Latin1.qkb.le",
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        keyboardImage.assign(bytes.begin(), bytes.end());
        dbm = std::make_unique<ZVDbm>();
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ASSERT_TRUE(main.LoadImage(keyboardImage.data(), keyboardImage.size()))
            << main.GetLoadError();
        // The distance is worked out from the loaded keyboard, so this has to follow LoadImage.
        main.SetRepeatDistance(zorvo::KeyPathRepeatDistance(main));
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    }
    // The factory the engine starts on.
    virtual TestFactory* MakeFactory() { return new TestFactory(); }
    void TearDown() override {
        // The manager goes before the engine it was created under, the reverse of SetUp.
        dbm.reset();
        StopEngine();
    }

    void Bind(QdbFixture& fixture) {
        image = fixture.Build();
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        // A failure here returns from Bind only; the calling test runs on unless it checks
        // HasFatalFailure.
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
    }
    void Bind(const std::vector<ListWord>& words, const std::vector<std::string>& suffixes) {
        list = WordListDatabase::Build(words, suffixes);
        Bind(list.fixture);
    }
    void OpenUserWords(const std::vector<UserWordSpec>& words) {
        WriteUserFile("UserData.udb", BuildUserDatabase(words));
        // Open takes the name without the extension of the file just written.
        ASSERT_NE(dbm->GetUserDb().Open(Str(L"UserData")), zorvo::UdbOpenResult::kNone);
        ASSERT_NE(dbm->GetUdbImage(), nullptr);
        dbm->AllocateUserWordSets();
    }

    // The key a letter lies on.
    int Key(char letter) const {
        // Plain char may be signed, so without the cast a letter above 127 would be passed as a
        // negative number.
        return dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(uint8_t(letter));
    }

    // Every class and key allowed, no bounds, nothing visited; and the suffixes and last keys of
    // every key collected (two-section: continuations ending on every key pair).
    void OpenFilters() {
        dbm->SetTrackVisitedWords(0);
        dbm->ClearKeyBitTables();
        dbm->DisableKeyBitFilter();
        dbm->SetWordMode(0, 0);
        for (int s = 0; s < ZVDbm::kSections; ++s) {
            dbm->ClearSvsRange(s);
            dbm->ClearSvsSuffixBits(s);
            for (int c = 0; c < ZVDbm::kSuffixClasses; ++c) {
                dbm->SetSvsSuffixBit(c, s);
            }
        }
        CollectSuffixes();
    }
    void CollectSuffixes() {
        // The groups are emptied before the words they point at are destroyed.
        dbm->ClearCompoundGroups();
        collected.clear();
        const int keys = dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyCount();
        const bool twoSections = dbm->GetExtraSections() != 0;
        for (int key = 0; key < keys; ++key) {
            // The first pass has no second key. With 34 keys that makes 34 enumerations in a
            // one-section database, and 34 x 35 = 1190 where there are extra sections.
            std::vector<int> seconds{kNoKey};
            for (int second = 0; twoSections && second < keys; ++second) {
                seconds.push_back(second);
            }
            for (int second : seconds) {
                dbm->StartSuffixEnumeration(key, second, ZVDbm::kMainKeyboard);
                for (;;) {
                    // The word is filled in its final place because the groups keep its address.
                    // Growing a deque at its end does not move the elements it has, which a vector
                    // would. The slot that the last, failing call leaves unused is popped before
                    // any group has seen it.
                    ZVWordBase& word = collected.emplace_back();
                    if (dbm->EnumerateSuffixes(word, ZVDbm::kMainKeyboard) == 0) {
                        collected.pop_back();
                        break;
                    }
                    dbm->CollectCompoundParts(word);
                }
            }
        }
    }

    static std::string Letters(const ZVWordBase& word) {
        return std::string(reinterpret_cast<const char*>(word.letters.GetData()),
                           size_t(word.letters.GetLength()));
    }

    // The letters of every candidate the trace enumeration of a key pair delivers.
    std::vector<std::string> Enumerate(int first, int second, bool includeHidden = false) {
        std::vector<std::string> out;
        // A refused start gives an empty list and no failure, so a test that expects words has to
        // check for them.
        if (dbm->StartWordEnumeration(first, second, ZVDbm::kMainKeyboard, false, false, 0, 0) ==
            0) {
            return out;
        }
        ZVWordBase word;
        while (dbm->EnumerateWords(word, ZVDbm::kMainKeyboard, false, includeHidden) != 0) {
            out.push_back(Letters(word));
        }
        return out;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> words) {
        std::sort(words.begin(), words.end());
        return words;
    }

    std::vector<uint8_t> keyboardImage;
    std::vector<uint8_t> image;
    WordListDatabase list;
    std::deque<ZVWordBase> collected;  // alive while the groups point at them
    // Declared last and so destroyed first, before the buffers and words above, even if TearDown
    // did not reset it.
    std::unique_ptr<ZVDbm> dbm;
};

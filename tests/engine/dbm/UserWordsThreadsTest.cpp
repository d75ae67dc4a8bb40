#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/UdbInvariants.h"
#include "engine/dbm/UserDbFixture.h"
#include "engine/dbm/UserWordsFixture.h"
#include "support/WordListDatabase.h"

namespace {

using UserWordsThreadsTest = UserDbFixture;

// The trace search walks the user-word chains on the analyzer thread under the dictionary mutex
// while the UI thread deletes and compacts under it: every walk sees sorted chains
// of whole texts.
TEST_F(UserWordsThreadsTest, ChainWalksAndWritesTakeTurnsUnderTheDictionaryMutex) {
    std::vector<UserWordSpec> words;
    for (int k = 0; k < 300; ++k) {
        words.push_back({std::string(1, char('a' + k % 26)) + "w" + std::to_string(k), 3});
    }
    WriteUserFile("UserData.udb", BuildUserDatabase(words));
    ZVDbm dbm;
    ASSERT_EQ(dbm.GetUserDb().Open(Str(L"UserData")), zorvo::UdbOpenResult::kOpened);
    const UdbImage& udb = *dbm.GetUdbImage();

    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::thread analyzer([&] {
        while (!done.load()) {
            ZVMutexLocker lock(dbm.GetMutex());
            if (!udbcheck::CheckWords(udb).empty()) {
                broken.fetch_add(1);
            }
        }
    });
    for (unsigned i = 1; i <= words.size(); i += 2) {
        ZVMutexLocker lock(dbm.GetMutex());
        ASSERT_EQ(dbm.DeleteUserWord(i, true), 1);
        if (i % 20 == 1) {
            dbm.CompactUserStrings();
        }
    }
    done.store(true);
    analyzer.join();
    EXPECT_EQ(broken.load(), 0);
}

// A lookup switches to the main keyboard for its walk and back, under the dictionary mutex; the
// UI thread reads which keyboard is current meanwhile and must never see the walk's switch.
class CurrentKeyboardThreadsTest : public UserWordsFixture {};

TEST_F(CurrentKeyboardThreadsTest, TheCurrentKeyboardIsReadAsItIsOutsideALookup) {
    ZVDbm::Keyboard& number = dbm->GetKeyboard(ZVDbm::kNumberKeyboard);
    ASSERT_TRUE(number.LoadImage(keyboardImage.data(), keyboardImage.size()));
    dbm->SetCurrentKeyboard(ZVDbm::kNumberKeyboard);
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    std::thread analyzer([&] {
        while (!done.load() || lookups.load() < 50) {
            dbm->FindWord(ByteString("then"), nullptr, nullptr, false);
            lookups.fetch_add(1);
        }
    });
    int other = 0;
    for (int i = 0; i < 20000 && other == 0; ++i) {
        other += dbm->GetCurrentKeyboardIndex() != ZVDbm::kNumberKeyboard ? 1 : 0;
    }
    done.store(true);
    analyzer.join();
    EXPECT_EQ(other, 0);
    EXPECT_GT(lookups.load(), 0);
}

}  // namespace

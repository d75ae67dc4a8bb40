#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/UdbInvariants.h"
#include "engine/dbm/UserDbFixture.h"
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

}  // namespace

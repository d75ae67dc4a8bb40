// The length classes of the generated language databases against the engine's own measure of a
// word: the summed key distance of its key path on their folder's main keyboard, in either
// orientation; and the class the dictionaries give a user word of the same letters.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/LanguageFormat.h"
#include "dbm/QdbImage.h"
#include "runtime/Array.h"
#include "support/GeneratedData.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

namespace {

std::string GeneratedFile(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LengthClassTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }

    // The database, screen and keyboards of a generated folder into the test's data folder;
    // false when the build generated no database there.
    bool UseFolder(const std::string& folder) {
        database = GeneratedFile(folder, "EnglishUS.qdb.le");
        if (database.empty()) {
            return false;
        }
        WriteDataFile("ZorvoScreen.ini", GeneratedFile(folder, "ZorvoScreen.ini"));
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(folder, name));
            }
        }
        return true;
    }

    void ExpectEveryWordInTheClassOfItsKeyPath();

    std::string database;
};

TEST_F(LengthClassTest, EveryWordHasTheClassOfItsKeyPathInBothOrientations) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    if (!UseFolder(zorvo::test::GeneratedDataDir())) {
        GTEST_SKIP() << "this build generated no EnglishUS.qdb.le (SCOWL missing)";
    }
    ExpectEveryWordInTheClassOfItsKeyPath();
}

// The swipe folder's database is measured on its own keyboard, the traces' frame.
TEST_F(LengthClassTest, TheSwipeFoldersClassesAreThoseOfItsKeyboard) {
    ZORVO_SKIP_WITHOUT_GENERATED_SWIPE_DATA();
    if (!UseFolder(zorvo::test::GeneratedSwipeDataDir())) {
        GTEST_SKIP() << "this build generated no swipe EnglishUS.qdb.le (SCOWL missing)";
    }
    ExpectEveryWordInTheClassOfItsKeyPath();
}

void LengthClassTest::ExpectEveryWordInTheClassOfItsKeyPath() {
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(reinterpret_cast<const uint8_t*>(database.data()),
                            uint32_t(database.size()), reason))
        << reason;
    ZVDbm dbm;
    dbm.SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
    dbm.AttachLanguageImage(reinterpret_cast<uint8_t*>(database.data()), uint32_t(database.size()));
    ASSERT_EQ(dbm.BindLanguageDatabase(), 1) << dbm.GetBindFailure();
    for (int orientation : {0, ZVDbm::kPortrait}) {
        FakeBridge::SetOrientation(orientation);
        ASSERT_TRUE(dbm.LoadKeyboards()) << orientation;
        const ZVDbm::Keyboard& main = dbm.GetKeyboard(ZVDbm::kMainKeyboard);
        ASSERT_GT(main.GetRepeatDistance(), 0);
        ZVDbm::CentralSearchVariables v;
        int words = 0;
        int moved = 0;
        int userMoved = 0;
        std::string first;
        std::string firstUser;
        view.ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
            uint8_t keys[zorvo::qdb::kMaxWordLetters];
            uint8_t counts[zorvo::qdb::kMaxWordLetters];
            int16_t sum = 0;
            const ByteString letters(reinterpret_cast<const char*>(e.letters));
            ++words;
            // Every English word has a key path; one-letter words measure 0 (their blank lies
            // on no letter key and adds nothing).
            if (main.BuildKeyPath(letters, keys, counts, &sum, v, false) == 0) {
                ADD_FAILURE() << "no key path: " << e.letters;
                return true;
            }
            int cls = 0;
            while (cls < zorvo::qdb::kLengthClassCount - 1 &&
                   view.GetLengthClassBound(0, cls) < sum) {
                ++cls;
            }
            if (cls != e.suffixClass && moved++ == 0) {
                first = std::string(reinterpret_cast<const char*>(e.letters)) + ": class " +
                        std::to_string(e.suffixClass) + ", length " + std::to_string(sum) +
                        " gives " + std::to_string(cls);
            }
            // A user word of these letters: the same class, or 8 beyond the last bound.
            const int userClass = dbm.ComputeSuffixClass(letters, 0);
            const bool beyond =
                sum > view.GetLengthClassBound(0, zorvo::qdb::kLengthClassCount - 1);
            if (userClass != (beyond ? zorvo::qdb::kLengthClassCount : int(e.suffixClass)) &&
                userMoved++ == 0) {
                firstUser = std::string(reinterpret_cast<const char*>(e.letters)) + ": class " +
                            std::to_string(e.suffixClass) + ", as a user word " +
                            std::to_string(userClass);
            }
            return true;
        });
        EXPECT_GT(words, 50000);
        EXPECT_EQ(moved, 0) << (orientation == 0 ? "landscape: " : "portrait: ") << moved << " of "
                            << words << " words (" << 100.0 * moved / words
                            << " %) in another class, first " << first;
        EXPECT_EQ(userMoved, 0) << (orientation == 0 ? "landscape: " : "portrait: ") << userMoved
                                << " of " << words << " words (" << 100.0 * userMoved / words
                                << " %) in another class as user words, first " << firstUser;
    }
}

}  // namespace

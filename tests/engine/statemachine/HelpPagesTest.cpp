// The cursor over the tutorial pages of the current language, and the flat functions over it.

#include "statemachine/HelpPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/statemachine/LanguageFixture.h"
#include "runtime/ObjectFactory.h"

namespace zorvo::test {
namespace {

// A page's position here is the index the navigator reports, 0 to 8, so the order matters: the
// tests compare GetPageIndex() with it.
const char* const kPages[] = {"WhatIsZorvo", "IME",      "DoubleLetters", "CapWord", "SelectWord",
                              "TeachWord",   "Bouncing", "Breakup",       "ZvKey"};

class HelpPagesTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        StartOn("EnglishUS,German", "EnglishUS");
    }
    // The tutorial pages of the indexes given, for the code.
    void WritePages(const std::vector<int>& indexes, const std::string& code = "en-US") {
        for (int index : indexes) {
            // Index 3 gives "Tutorial/en-US-CapWord.htm". The index is not checked and must lie
            // within kPages.
            WriteDataFile("Tutorial/" + code + "-" + kPages[index] + ".htm", "<p>page</p>");
        }
    }
    static HelpPageNavigator& Pages() { return *GetHelpPages(); }
};

TEST_F(HelpPagesTest, ForwardFromSevenWithTheLastPageMissingEndsOnTheLastPage) {
    WritePages({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Utf8Of(Pages().First()), "en-US-WhatIsZorvo");
    int atLast = 0;
    for (int index = 1; index <= 7; ++index) {
        EXPECT_EQ(Utf8Of(Pages().Next(atLast)), std::string("en-US-") + kPages[index]);
        EXPECT_EQ(atLast, 0);
    }
    // Page 8 has no file, yet the step from 7 still ends there: with nothing left to find, the
    // last page is the answer and atLast becomes 1.
    EXPECT_EQ(Utf8Of(Pages().Next(atLast)), "en-US-ZvKey");
    EXPECT_EQ(atLast, 1);
    EXPECT_EQ(Pages().GetPageIndex(), 8);
}

TEST_F(HelpPagesTest, SteppingSkipsMissingPagesBothWays) {
    // With pages 0, 3 and 8, stepping on gives 3, 8 and 8 again, and stepping back gives 3, 0 and
    // 0 again. With no pages, a single step goes straight to the end in its direction.
    const struct {
        const char* name;
        std::vector<int> pages;
        std::vector<std::string> forward;   // pages reached stepping on from the first
        std::vector<std::string> backward;  // then stepping back
    } rows[] = {
        {"some pages",
         {0, 3, 8},
         {"CapWord", "ZvKey", "ZvKey"},
         {"CapWord", "WhatIsZorvo", "WhatIsZorvo"}},
        {"no pages", {}, {"ZvKey"}, {"WhatIsZorvo"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The second row expects no pages, so the files of the first must go.
        std::filesystem::remove_all(FakeBridge::DataDir() + "Tutorial");
        WritePages(row.pages);
        Pages().First();
        int atLast = 0;
        for (size_t i = 0; i < row.forward.size(); ++i) {
            EXPECT_EQ(Utf8Of(Pages().Next(atLast)), "en-US-" + row.forward[i]);
            EXPECT_EQ(atLast, row.forward[i] == "ZvKey" ? 1 : 0);
        }
        int atFirst = 0;
        for (size_t i = 0; i < row.backward.size(); ++i) {
            EXPECT_EQ(Utf8Of(Pages().Previous(atFirst)), "en-US-" + row.backward[i]);
            // The flag is 1 on arriving at the first page and stays 1 when a further step cannot
            // move.
            EXPECT_EQ(atFirst, row.backward[i] == "WhatIsZorvo" ? 1 : 0);
        }
    }
}

TEST_F(HelpPagesTest, PagesAreNamedInTheLanguageCurrentNow) {
    WritePages({2}, "de");
    GetDbm()->SetLanguage(Str(L"German"), false);
    // The test writes German page 2 alone. First() still names page 0, while Next() passes over
    // page 1 to reach page 2.
    EXPECT_EQ(Utf8Of(Pages().First()), "de-WhatIsZorvo");
    int atLast = 0;
    EXPECT_EQ(Utf8Of(Pages().Next(atLast)), "de-DoubleLetters");
    EXPECT_EQ(atLast, 0);
}

TEST_F(HelpPagesTest, TheFlatFunctionsNeedAStartedEngine) {
    WritePages({4});
    EXPECT_EQ(Utf8Of(GetFirstHelpPage()), "en-US-WhatIsZorvo");
    int atFirst = 0;
    int atLast = 0;
    // Pages 1 to 3 have no file, so one step leads from 0 to 4.
    EXPECT_EQ(Utf8Of(GetAdjacentHelpPage(1, atFirst, atLast)), "en-US-SelectWord");
    EXPECT_EQ(Utf8Of(GetAdjacentHelpPage(-1, atFirst, atLast)), "en-US-WhatIsZorvo");
    EXPECT_EQ(atFirst, 1);
    // Moves off page 0, so that the index 0 checked below comes from the reset.
    GetAdjacentHelpPage(1, atFirst, atLast);
    EXPECT_EQ(ResetHelpPages(), 1);
    EXPECT_EQ(Pages().GetPageIndex(), 0);

    Stop();
    // After the stop the flags must be left untouched. Writing 0 or 1 to either would bring the
    // sum of 10 down to 6 or less.
    atFirst = 5;
    atLast = 5;
    EXPECT_EQ(ResetHelpPages(), 0);
    EXPECT_TRUE(GetFirstHelpPage().IsEmpty());
    EXPECT_TRUE(GetAdjacentHelpPage(1, atFirst, atLast).IsEmpty());
    EXPECT_EQ(atFirst + atLast, 10);
}

}  // namespace
}  // namespace zorvo::test

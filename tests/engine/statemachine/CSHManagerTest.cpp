#include "statemachine/CSHManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StateMachine.h"

namespace {

// The machine's tip counters on the Qt integration over the text model; every tip asked for is
// recorded as its code (the banner kind 1 as "1:" before it).
class TipCountersTest : public DbmLanguageFixture {
protected:
    void SetUp() override {
        DbmLanguageFixture::SetUp();
        WriteLanguage("English");
        WriteLanguage("ChineseTW");
        WriteLanguage("Japanese");
        WriteLanguage("Thai", "Test-XX", kCharsetThai);
        ZVDbm& dbm = Start("English,ChineseTW,Japanese,Thai", {}, [](TestFactory& factory) {
            factory.makeIntegration = [] { return new ApplicationIntegrationImplQt(); };
        });
        ASSERT_EQ(dbm.SetLanguage(Str(L"English"), false), ZVDbm::kLanguageSwitched);
        GetApplicationIntegration();
        Machine().Start();
        ASSERT_TRUE(Machine().IsStarted());
        Tips().SetTipObserver([this](int kind, int code) {
            asked.push_back((kind == 1 ? "1:" : "") + std::string(1, char(code)));
        });
    }

    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }
    static CSHManager& Tips() { return Machine().GetCSHManager(); }
    // The tips asked for by the calls, which are then forgotten.
    template <typename Call>
    std::vector<std::string> AskedBy(Call call) {
        asked.clear();
        call();
        return asked;
    }

    std::vector<std::string> asked;
};

using Asked = std::vector<std::string>;

TEST_F(TipCountersTest, TheSuggestionTipComesAtTheFirstPickAndEveryThirdAfter) {
    std::vector<int> picks;
    for (int pick = 1; pick <= 7; ++pick) {
        if (!AskedBy([] { Tips().OnSuggestionPick(false); }).empty()) {
            picks.push_back(pick);
        }
    }
    EXPECT_EQ(picks, (std::vector<int>{1, 4, 7}));
    // While the candidate report is on the count grows and the tip waits for a pick without it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(AskedBy([] { Tips().OnSuggestionPick(true); }).empty());
    }
    EXPECT_EQ(AskedBy([] { Tips().OnSuggestionPick(false); }), Asked{"S"});
}

TEST_F(TipCountersTest, PunctuationAsksAtTheSixthTwelfthAndEighteenthNeverAfter) {
    std::vector<int> occasions;
    for (int n = 1; n <= 25; ++n) {
        EXPECT_TRUE(AskedBy([] { Tips().OnPunctuation('a'); }).empty());  // not punctuation
        const int character = ".?!,"[n % 4];
        if (AskedBy([character] { Tips().OnPunctuation(character); }) == Asked{"H"}) {
            occasions.push_back(n);
        }
    }
    EXPECT_EQ(occasions, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(Tips().GetPunctuationCount(), CSHManager::kTipCountLimit + 1);

    // A word of kind 4 in the edit history: six more are needed.
    Tips().ResetPunctuationCount('x');
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(AskedBy([] { Tips().OnPunctuation('.'); }).empty());
    }
    EXPECT_EQ(AskedBy([] { Tips().OnPunctuation('.'); }), Asked{"H"});
}

// Only the start of the language's name is compared; a language without letter case never
// counts either.
TEST_F(TipCountersTest, TheCapitalTipCountsOnlyInLanguagesWithCaseOtherThanChineseAndJapanese) {
    const struct {
        const wchar_t* language;
        int charset;  // Latin for the names, so that only the name rule keeps them from counting
        bool counts;
    } rows[] = {{L"English", kCharsetLatin1, true},
                {L"ChineseTW", kCharsetLatin1, false},
                {L"Japanese", kCharsetLatin1, false},
                {L"Thai", kCharsetThai, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::wstring(row.language));
        ASSERT_LE(GetDbm()->SetLanguage(Str(row.language), false), ZVDbm::kLanguageUnchanged);
        zorvo::CurrentCharsetScope charset(row.charset);
        Tips().ResetLanguageTipCount();
        int tips = 0;
        for (int n = 0; n < 6; ++n) {
            tips += int(AskedBy([] { Tips().OnLanguageTip(); }).size());
        }
        EXPECT_EQ(tips, row.counts ? 1 : 0);
        EXPECT_EQ(Tips().GetLanguageTipCount(), row.counts ? 6 : 0);
    }
}

// Events 122 and 148 reset the editor state: 'N' is asked once, in a password field; a reset in
// another field first leaves it due.
TEST_F(TipCountersTest, ThePasswordTipIsAskedOnceInAPasswordField) {
    EXPECT_TRUE(AskedBy([] { Machine().HandleEvent(kEventResetEditor, 0, nullptr); }).empty());
    EXPECT_TRUE(Tips().IsPasswordTipDue());
    FakeBridge::Editor().SetFieldAttribute(ZVApplicationIntegration::kFieldPassword, 1);
    EXPECT_EQ(AskedBy([] { Machine().HandleEvent(kEventResetEditor, 0, nullptr); }), Asked{"N"});
    EXPECT_TRUE(AskedBy([] { Machine().HandleEvent(kEventResetEditor, 0, nullptr); }).empty());
    EXPECT_TRUE(AskedBy([] { Machine().HandleEvent(kEventKeyboardShown, 0, nullptr); }).empty());
    EXPECT_FALSE(Tips().IsPasswordTipDue());
}

TEST_F(TipCountersTest, TheCapsTipNeedsAClipboardKeyAndALatinCharacterSet) {
    EXPECT_TRUE(AskedBy([] { Tips().OnCapsTip(); }).empty());
    Tips().OnClipboardUse();
    EXPECT_EQ(AskedBy([] { Tips().OnCapsTip(); }), Asked{"1:$"});
    EXPECT_EQ(AskedBy([] { Tips().OnCapsTip(); }), Asked{"1:$"});  // the mark stays
    zorvo::CurrentCharsetScope cyrillic(kCharsetCyrillic);
    EXPECT_TRUE(AskedBy([] { Tips().OnCapsTip(); }).empty());
}

TEST_F(TipCountersTest, TheFirstChoiceTipNeedsWordSuggestionAndNoCandidateReport) {
    GetSettingsStore()->Set(kSettingEnableWordSuggestion, 0);
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(AskedBy([] { Tips().OnWordChoice(false); }).empty());
    }
    GetSettingsStore()->Set(kSettingEnableWordSuggestion, 1);
    for (int n = 0; n < 6; ++n) {
        Tips().OnWordChoice(true);
    }
    EXPECT_EQ(Tips().GetFirstChoiceCount(), 0);
    for (int n = 1; n < 6; ++n) {
        EXPECT_TRUE(AskedBy([] { Tips().OnWordChoice(false); }).empty());
    }
    EXPECT_EQ(AskedBy([] { Tips().OnWordChoice(false); }), Asked{"F"});
}

TEST_F(TipCountersTest, WithoutTheServicesNothingCountsButSuggestionPicks) {
    StopEngine();
    CSHManager alone;
    alone.OnPunctuation('.');
    alone.OnLanguageTip();
    alone.OnEditorReset();
    alone.OnCapsTip();
    EXPECT_EQ(alone.GetPunctuationCount(), 0);
    EXPECT_EQ(alone.GetLanguageTipCount(), 0);
    EXPECT_TRUE(alone.IsPasswordTipDue());
    // The suggestion count counts (and starts again at its threshold) before it looks for them.
    alone.OnSuggestionPick(false);
    EXPECT_EQ(alone.GetSuggestionCount(), 0u);
}

}  // namespace

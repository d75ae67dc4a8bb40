/*
 * Drives the help dialog on a help-text store whose file reads are answered from an in-memory map,
 * and checks what reaches the fake bridge. A test calls the dialog, then reads the texts of the
 * recorded ShowHelpTip calls and the dialog's current tip. SetUp must fill the map and set the
 * default language name before the machine is built; TearDown stops the engine first and then puts
 * the old name back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/LanguageTable.h"
#include "statemachine/HelpDlg.h"
#include "statemachine/HelpTextStore.h"
#include "support/engine/StateMachineFixture.h"

namespace {

// The file loader below captures nothing, so it reaches the map through this function. SetUp
// assigns the whole map, so entries do not carry over between tests.
std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}

std::string Narrow(const Str& text) {
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i) {
        narrow += char(text[i]);
    }
    return narrow;
}

// A machine whose help-text store reads the help files of Files(), in "Deutsch"; the default
// language is "English". The platform's help handler reaches the fake bridge.
class HelpDlgTest : public zorvo::test::MachineTest {
protected:
    void SetUp() override {
        Files() = {{"English", "<~A>Help</~A><~s>Language <^^></~s><~k>tip k</~k>"},
                   {"Deutsch", "<~A>Hilfe</~A><~k>Tipp k</~k>"}};
        keptDefault = GetDefaultLanguageName();
        GetDefaultLanguageName() = Str(L"English");
        Build([](zorvo::test::MachineFactory& f) {
            f.makeHelpTextStore = [] {
                return new HelpTextStore(
                    [](const Str& name, std::vector<uint8_t>& image) {
                        const auto found = Files().find(Narrow(name));
                        if (found == Files().end()) {
                            return false;
                        }
                        image.assign(found->second.begin(), found->second.end());
                        return true;
                    },
                    Str(L"Deutsch"));
            };
        });
        // Calls recorded while the machine was built are dropped, so Tips() holds only what the
        // test itself caused.
        FakeBridge::ClearCalls();
    }
    void TearDown() override {
        StopEngine();
        GetDefaultLanguageName() = keptDefault;
    }
    static ZVCHelpDlg& Help() { return *GetHelpDlg(); }
    static std::vector<std::string> Tips() {
        std::vector<std::string> tips;
        for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("ShowHelpTip")) {
            tips.push_back(call.texts.at(0));
        }
        return tips;
    }

    Str keptDefault;
};

TEST_F(HelpDlgTest, AMissingLanguageMessageFallsBackToTheDefaultLanguageAndBack) {
    const Str insertion(L"Deutsch");
    // The German file has no section "s", so the English one supplies "Language <^^>", and the
    // insertion takes the marker's place.
    Help().ShowTip('s', &insertion);
    // Both files have a section "k". "Tipp k" instead of "tip k" shows that the fallback did not
    // leave the store in English.
    Help().ShowTip('k', nullptr);
    EXPECT_EQ(Tips(), (std::vector<std::string>{"Language Deutsch", "Tipp k"}));
    EXPECT_EQ(GetHelpTextStore()->GetLanguage(), Str(L"Deutsch"));
    EXPECT_EQ(Help().GetCurrentTip(), 'k');
}

TEST_F(HelpDlgTest, ATipWithoutASectionShowsNothingAndKeepsTheHandler) {
    Help().ShowTip(0, nullptr);
    Help().ShowTip('k', nullptr);
    EXPECT_EQ(Tips(), (std::vector<std::string>{"Tipp k"}));
    EXPECT_EQ(Help().GetCurrentTip(), 'k');
}

TEST_F(HelpDlgTest, TheGeneralHelpOpensTheDialogAndIsNeverMarkedDone) {
    Help().ShowHelp();
    EXPECT_EQ(FakeBridge::CallsTo("ShowSettingsDialog").size(), 1u);
    EXPECT_EQ(Help().GetCurrentTip(), 'A');
    // The current tip is 'A' here, yet marking it leaves its done flag unset.
    Help().MarkCurrentTipDone();
    EXPECT_FALSE(GetDbm()->IsCshDone('A'));
}

TEST_F(HelpDlgTest, PoppingWithNoPendingTipKeepsTheCurrentOne) {
    Help().ShowTip('k', nullptr);
    EXPECT_TRUE(Help().PopPendingTip().IsEmpty());
    EXPECT_EQ(Help().GetCurrentTip(), 'k');
}

}  // namespace

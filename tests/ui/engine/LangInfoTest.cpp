/*
 * Checks the language list against a real engine: what it reads on a load, how its enabled set and
 * current index react to changes, and what it hands back. A case that needs its own languages
 * writes the lists first and loads afterwards, because a list object shows what was there at its
 * last load. The numbers in the tables are positions in the installed list as the case wrote it,
 * and the enabled order is a subset of those positions. Commit passes the languages left out to
 * the engine, and a second, freshly loaded list shows whether they arrived.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Array.h"
#include "runtime/LanguageList.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineAccess.h"
#include "support/ui/BridgedEngineTest.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/util/Strings.h"

namespace {

using zorvo::test::BridgedEngineTest;
using zorvo::test::StateMachineAccess;

const QString kDeutsch = QStringLiteral("Deutsch");
const QString kEnglishUs = QStringLiteral("English (United States)");
// The literal is split after the cedilla because a hex escape takes in every hex digit that
// follows it. Written in one piece, the "a" of "ais" would become part of the escape.
const QString kFrancais = QString::fromUtf8(
    "fran\xC3\xA7"
    "ais");

// The language list over the real engine, started on the generated English, with language lists
// of the test's own written into the user's copy of the data folder (the engine reads them anew
// on every Load). The user database's current language is the generated English.
class LangInfoTest : public BridgedEngineTest {
protected:
    // A skip leaves the engine null, and gtest still runs TearDown afterwards, which is why
    // TearDown tests the pointer before it uses it.
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new ZvEngine();
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    }
    void TearDown() override {
        if (engine) {
            // The observer is removed while the state machine still exists and before Stop, so
            // that no event sent during shutdown reaches a lambda whose captured locals died with
            // the test body.
            if (ZVStateMachine::GetInstance() != nullptr) {
                StateMachineAccess::SetEventObserver(nullptr);
            }
            engine->Stop();
        }
        TearDownBridge();
    }

    // Installed languages (English names, comma-separated), help languages and the switched-off
    // languages.
    static void WriteLists(const char* installed, const char* help, const char* inactive) {
        // The installed and help languages go out as list files of separate items, while the
        // inactive ones are saved as one comma-separated text. An empty argument therefore means
        // an empty list in the first two cases and an empty text in the third.
        WriteList(L"languages.lst", installed);
        WriteList(L"helplanguages.lst", help);
        Str(inactive).SaveInactiveLanguages();
    }
    static void WriteList(const wchar_t* name, const char* items) {
        Array<Str*> list;
        // Empty parts are skipped, so "" writes a list with no items instead of a list with one
        // empty name.
        for (const QString& item : QString(items).split(',', Qt::SkipEmptyParts)) {
            list.Append(new Str(zorvo::ToStr(item)));
        }
        // A failed assertion returns from this helper only; the calling test goes on and reports
        // its own mismatches as well.
        ASSERT_EQ(WriteListFile(Str(name), list), 1) << "the user's copy takes the list";
        list.DeleteAll();
    }
    static QString Inactive() {
        // The loaded text belongs to the caller, so the unique_ptr frees it once it has been
        // converted.
        std::unique_ptr<Str> list(LoadInactiveLanguages());
        return zorvo::FromStr(*list);
    }

    // Makes a new list on each call, so that nothing from an earlier list can hide what the
    // engine's files now say.
    RefPtr<ZvLangInfo> Loaded() {
        RefPtr<ZvLangInfo> list = new ZvLangInfo(ZvFaceRef<IZvEngine>(engine.Get()));
        list->Load();
        return list;
    }

    static void ExpectConsistent(ZvLangInfo& list) {
        // A QSet hands out its values in no fixed order, so they are sorted before the comparison
        // with the enabled order.
        QList<int> sorted = list.GetEnabledSet().values();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(list.GetEnabledOrder(), sorted) << "the order is the set, ascending";
    }

    RefPtr<ZvEngine> engine;
};

TEST_F(LangInfoTest, LoadTakesTheEnginesOrderAndItsCurrentLanguage) {
    // Current is the position of the engine's language, EnglishUS, in the installed list, and it
    // is found without regard to the enabled set. In the first row that is 1. If EnglishUS is not
    // installed, current is 0, even where German at 0 is inactive and the order is {1}.
    const struct {
        const char* name;
        const char* installed;
        const char* inactive;
        QStringList names;
        QStringList codes;
        QList<int> order;
        int current;
    } rows[] = {
        {"the current language found further down",
         "German,EnglishUS,French",
         "French",
         {kDeutsch, kEnglishUs, kFrancais},
         {"de", "en-US", "fr"},
         {0, 1},
         1},
        {"every language active",
         "EnglishUS,German",
         "",
         {kEnglishUs, kDeutsch},
         {"en-US", "de"},
         {0, 1},
         0},
        {"the current language not installed",
         "German,French",
         "German",
         {kDeutsch, kFrancais},
         {"de", "fr"},
         {1},
         0},
        // No default is added by a Load: the set stays empty, current need not be enabled.
        {"every language inactive",
         "German,EnglishUS",
         "EnglishUS,German",
         {kDeutsch, kEnglishUs},
         {"de", "en-US"},
         {},
         1},
        {"nothing installed", "", "", {}, {}, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The help list is the same in each row, which is why the locales are expected to be just
        // en-US whatever is installed.
        WriteLists(row.installed, "EnglishUS", row.inactive);
        const RefPtr<ZvLangInfo> list = Loaded();
        EXPECT_EQ(list->GetCount(), row.names.size());
        EXPECT_EQ(list->GetNames(), row.names);
        for (int i = 0; i < row.codes.size(); ++i) {
            EXPECT_EQ(list->GetCodeAt(i), row.codes[i]) << i;
            EXPECT_EQ(list->GetTitleAt(i), list->GetNameAt(i)) << i;
            EXPECT_EQ(list->IsEnabled(i), row.order.contains(i)) << i;
        }
        EXPECT_EQ(list->GetEnabledOrder(), row.order);
        EXPECT_EQ(list->GetCurrentIndex(), row.current);
        EXPECT_EQ(list->GetLocales(), QStringList{"en-US"});
        ExpectConsistent(*list);
    }
}

TEST_F(LangInfoTest, BeforeTheFirstLoadThereIsNoCurrentLanguage) {
    const RefPtr<ZvLangInfo> list = new ZvLangInfo(ZvFaceRef<IZvEngine>(engine.Get()));
    // The index tells an unloaded list from a loaded but empty one: it is -1 here and 0 after a
    // load that found nothing installed.
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetNameAt(0), QString());
}

TEST_F(LangInfoTest, EnablingRebuildsTheOrderAndKeepsCurrentEnabled) {
    using Change = std::function<void(ZvLangInfo&)>;
    // Each change starts from German, EnglishUS and French with French off, so the order is {0, 1}
    // and current is 1. After a rebuild, current stays if it is still enabled; otherwise it
    // becomes the first enabled index.
    const struct {
        const char* name;
        Change change;
        QList<int> order;
        int current;
    } rows[] = {
        {"switching the current one off moves current to the first enabled",
         [](ZvLangInfo& l) { l.SetEnabled(1, false); },
         {0},
         0},
        {"switching one on keeps current",
         [](ZvLangInfo& l) { l.SetEnabled(2, true); },
         {0, 1, 2},
         1},
        // The engine's default language is the generated English, index 1 here.
        {"the last one off brings the default back",
         [](ZvLangInfo& l) {
             // The set {0} drops the current index 1, so current moves to 0. Switching 0 off then
             // empties the set, the default 1 is put back, and current follows it.
             l.SetEnabledSet({0});
             l.SetEnabled(0, false);
         },
         {1},
         1},
        {"an empty set is refilled with the default, which becomes current",
         [](ZvLangInfo& l) {
             // Index 2 is not enabled at this point, and setting it as current does not enable it.
             // The refill gives {1}, which does not hold 2, so current becomes 1.
             l.SetCurrentIndex(2);
             l.SetEnabledSet({});
         },
         {1},
         1},
        {"a new set in any order",
         [](ZvLangInfo& l) {
             // The order is sorted to {0, 2} whatever order the set was given in. The old current
             // 1 is not in it, so the first entry, 0, takes over.
             l.SetEnabledSet({2, 0});
         },
         {0, 2},
         0},
        {"a set that holds current keeps it",
         [](ZvLangInfo& l) {
             l.SetCurrentIndex(2);
             l.SetEnabledSet({2, 0});
         },
         {0, 2},
         2},
        {"indexes outside the list are ignored and rebuild nothing",
         [](ZvLangInfo& l) {
             // The current index is stored without a range check. The 7 still being there at the
             // end shows that neither SetEnabled call rebuilt the order, since a rebuild would
             // have moved current to 0.
             l.SetCurrentIndex(7);
             l.SetEnabled(3, true);
             l.SetEnabled(-1, false);
         },
         {0, 1},
         7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteLists("German,EnglishUS,French", "EnglishUS", "French");
        const RefPtr<ZvLangInfo> list = Loaded();
        ASSERT_EQ(list->GetEnabledOrder(), (QList<int>{0, 1}));
        row.change(*list);
        EXPECT_EQ(list->GetEnabledOrder(), row.order);
        EXPECT_EQ(list->GetCurrentIndex(), row.current);
        ExpectConsistent(*list);
    }
}

TEST_F(LangInfoTest, LookupsByCodeAndName) {
    WriteLists("German,EnglishUS,French", "EnglishUS", "French");
    const RefPtr<ZvLangInfo> list = Loaded();
    // All three lookups accept a code in any case, so "EN-us" gives 1 in each column. "German" is
    // found only by its English name and "Deutsch" only by its native one. "ChineseTW" gives -1
    // because it is not in the installed list.
    const struct {
        const char* text;
        int byCode;
        int byNative;
        int byEnglish;
    } rows[] = {
        // A name the language table does not know is looked up unchanged, as a code.
        {"EN-us", 1, 1, 1},    {"fr", 2, 2, 2},        {"de", 0, 0, 0},
        {"German", -1, -1, 0}, {"Deutsch", -1, 0, -1}, {"EnglishUS", -1, -1, 1},
        {"xx", -1, -1, -1},    {"", -1, -1, -1},       {"ChineseTW", -1, -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(list->IndexOfCode(row.text), row.byCode);
        EXPECT_EQ(list->IndexOfNativeName(row.text), row.byNative);
        EXPECT_EQ(list->IndexOfEnglishName(row.text), row.byEnglish);
    }
    EXPECT_EQ(list->IndexOfNativeName(kEnglishUs), 1);
    EXPECT_EQ(list->GetEnglishNameAt(0), "German");
    EXPECT_EQ(list->GetEnglishNameAt(2), "French");
    EXPECT_EQ(list->GetDefaultIndex(), 1);
    EXPECT_EQ(list->GetEnabledNames(), (QStringList{kDeutsch, kEnglishUs}));
    // Outside the list the getters answer empty texts and -1.
    EXPECT_EQ(list->GetNameAt(3), QString());
    EXPECT_EQ(list->GetCodeAt(-1), QString());
    EXPECT_EQ(list->GetEnglishNameAt(9), QString());
    // EnabledAt turns a position in the order into a language index and PositionInOrder does the
    // reverse. With the order {0, 1} the two numbers are equal here, but they part as soon as a
    // language before them is off.
    EXPECT_EQ(list->EnabledAt(1), 1);
    EXPECT_EQ(list->EnabledAt(2), -1) << "the number of enabled languages";
    EXPECT_EQ(list->EnabledAt(-1), -1);
    EXPECT_EQ(list->PositionInOrder(1), 1);
    EXPECT_EQ(list->PositionInOrder(2), -1) << "not enabled";

    WriteLists("German,French", "EnglishUS", "");
    // Without EnglishUS in the list, the default index falls back to 0, the first installed
    // language.
    EXPECT_EQ(Loaded()->GetDefaultIndex(), 0) << "the default language is not installed";
}

TEST_F(LangInfoTest, CountriesOfTheHelpLocales) {
    WriteLists("EnglishUS",
               "ChineseCN,ChineseTW,zh_HK,English,pt_BR,sr-Latn-RS,EnglishUS,ChineseHK", "");
    const RefPtr<ZvLangInfo> list = Loaded();
    // Names that the language table knows become codes with a hyphen, while zh_HK, pt_BR and
    // sr-Latn-RS pass through as they were written.
    EXPECT_EQ(list->GetLocales(), (QStringList{"zh-CN", "zh-TW", "zh_HK", "en", "pt_BR",
                                               "sr-Latn-RS", "en-US", "zh-HK"}));
    // The language is matched without regard to case and duplicates are kept: zh_HK and ChineseHK
    // each add an "HK". A locale without a country, such as "en", adds "*".
    const struct {
        const char* language;
        QStringList countries;
    } rows[] = {
        // Codes split at "-", names at "_"; three parts add nothing.
        {"ZH", {"CN", "TW", "HK", "HK"}},
        {"en", {"*", "US"}},
        {"pt", {"BR"}},
        {"sr", {}},
        {"de", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        EXPECT_EQ(list->GetCountries(row.language), row.countries);
    }
}

TEST_F(LangInfoTest, CommitHandsTheEngineTheLanguagesNotEnabled) {
    const struct {
        const char* name;
        QSet<int> enabled;
        int current;
        const char* inactive;
    } rows[] = {
        {"one of three enabled", {1}, 1, "German,French,"},
        {"the ends enabled", {2, 0}, 1, "EnglishUS,"},
        {"all enabled", {0, 1, 2}, 1, ""},
        {"a current outside the list still writes the list", {1, 2}, 9, "German,"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteLists("German,EnglishUS,French", "EnglishUS", "");
        const RefPtr<ZvLangInfo> list = Loaded();
        // The set goes in before the current index. The other way round, the rebuild would replace
        // a current that is not enabled, such as the 9 of the last row, with the first enabled
        // index.
        list->SetEnabledSet(row.enabled);
        list->SetCurrentIndex(row.current);
        // The text holds the English names of the languages left out, in list order, each followed
        // by a comma. With only 1 enabled, 0 and 2 are left out, which gives "German,French,".
        EXPECT_EQ(list->InactiveListText(), row.inactive);
        if (!row.enabled.contains(1)) {
            // The engine would switch away from its switched-off English to a language without a
            // database; the text is what matters here.
            continue;
        }
        std::vector<int> events;
        // The lambda refers to the local events vector, so it has to be taken off again before the
        // vector goes out of scope at the end of this pass. Other events are filtered out.
        StateMachineAccess::SetEventObserver([&events](int id, int, void*) {
            if (id == kEventSuggestionOptions) {
                events.push_back(id);
            }
        });
        list->Commit();
        StateMachineAccess::SetEventObserver(nullptr);
        EXPECT_EQ(events, std::vector<int>{kEventSuggestionOptions}) << "the redraw is asked";
        // The engine keeps the items, without the last comma.
        EXPECT_EQ(Inactive(), QString(row.inactive).remove(QRegularExpression(",$")));
        // The engine stays on EnglishUS in the row with current 9 too, so an index outside the
        // list does not change its language.
        EXPECT_EQ(zorvo::FromStr(GetCurrentLanguageName()), "EnglishUS");
        EXPECT_EQ(list->GetCurrentIndex(), row.current) << "Commit does not reload";
        const RefPtr<ZvLangInfo> reloaded = Loaded();
        EXPECT_EQ(reloaded->GetEnabledSet(), row.enabled);
        EXPECT_EQ(reloaded->GetCurrentIndex(), 1);
    }
}

TEST_F(LangInfoTest, TheFacadeMakesOneListLoadsItAndDropsItWhenStopped) {
    const ZvFaceRef<IZvLang> first = engine->GetLanguages();
    ASSERT_TRUE(first);
    // A second request returns the same object, so a pointer that a caller already holds sees
    // later loads as well.
    EXPECT_EQ(engine->GetLanguages().Get(), first.Get());
    EXPECT_EQ(first->GetCount(), 1);
    EXPECT_EQ(first->GetNameAt(0), kEnglishUs);
    EXPECT_EQ(first->GetCodeAt(0), "en-US");
    EXPECT_EQ(first->GetEnabledOrder(), QList<int>{0});
    EXPECT_EQ(first->GetCurrentIndex(), 0);

    // Every locale switch loads it again.
    WriteLists("German,EnglishUS", "EnglishUS", "");
    engine->SetLocale("en", "US");
    // The list held since the start has changed in place. EnglishUS is now second in the file, so
    // current moves from 0 to 1.
    EXPECT_EQ(first->GetCount(), 2);
    EXPECT_EQ(first->GetCurrentIndex(), 1);

    engine->Stop();
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    EXPECT_NE(engine->GetLanguages().Get(), first.Get()) << "Stop released the old one";
}

TEST_F(LangInfoTest, HongKongChineseFallsBackToTaiwanWithoutItsHelpLocale) {
    // Only Hong Kong has a fallback, and only when ChineseHK is missing from the help languages.
    // The Taiwan and China rows show that the same help list leaves other countries alone.
    const struct {
        const char* help;
        const char* country;
        const char* chosen;
    } rows[] = {
        {"EnglishUS,ChineseCN,ChineseTW,ChineseHK", "HK", "ChineseHK"},
        {"EnglishUS,ChineseCN,ChineseTW", "HK", "ChineseTW"},
        {"EnglishUS,ChineseCN,ChineseTW", "TW", "ChineseTW"},
        {"EnglishUS,ChineseCN,ChineseTW", "CN", "ChineseCN"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.help << " " << row.country);
        WriteLists("EnglishUS", row.help, "");
        // All rows share one engine and its one list, so the row's help languages are loaded
        // before the locale is chosen from them.
        engine->GetLanguages()->Load();
        engine->SetLocale("zh", row.country);
        // The value compared here is an engine name such as ChineseTW, not a code such as zh-TW.
        EXPECT_EQ(zorvo::FromStr(GetCurrentLanguageCode()), row.chosen) << "the help language";
    }
}

}  // namespace

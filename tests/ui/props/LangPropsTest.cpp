/*
 * Runs the language properties and their list models against a recording fake list, then against
 * the engine's own list. A choice goes from the model to its property and on to the list, as a
 * setter call followed by Commit. Two kinds of number are in play: the current-language property
 * and its model count positions in the enabled order, while the enabled-set model counts installed
 * indexes. The list holds the state, so tests may change the fake's fields directly and read the
 * effect through the properties. Changes show in the fake's call record and in the watcher's log.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "support/GeneratedData.h"
#include "support/ui/BridgedEngineTest.h"
#include "support/ui/IdleRegistryTest.h"
#include "support/ui/LoggingPropWatcher.h"
#include "ui/context/Resource.h"
#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/props/LangProps.h"
#include "ui/props/Props.h"
#include "ui/util/Strings.h"

namespace {

using Log = std::vector<std::string>;

// Sorting is needed because a QSet has no fixed iteration order, and the records are compared as
// text. {2, 0} gives "{0,2}" and an empty set gives "{}".
std::string Text(const QSet<int>& set) {
    QList<int> sorted = set.values();
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (int index : sorted) {
        text += (text.empty() ? "" : ",") + std::to_string(index);
    }
    return "{" + text + "}";
}

// Three installed languages, the first and the last enabled, the first current; records what
// the settings hand it.
class FakeLanguages : public IZvLang, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override {}
    // The entry holds the state at the moment of the commit, so "current 2" followed by "commit 2
    // {0,2}" proves that the new language was stored before the list was committed.
    void Commit() override {
        calls.push_back("commit " + std::to_string(current) + " " + Text(enabled));
    }
    int GetCount() override { return names.size(); }
    bool IsEnabled(int index) override { return enabled.contains(index); }
    QString GetTitleAt(int index) override { return names.value(index); }
    QString GetNameAt(int index) override { return names.value(index); }
    QString GetCodeAt(int) override { return {}; }
    QString GetEnglishNameAt(int) override { return {}; }
    int GetDefaultIndex() override { return 0; }
    int IndexOfCode(const QString&) override { return -1; }
    int IndexOfNativeName(const QString& name) override { return names.indexOf(name); }
    int IndexOfEnglishName(const QString&) override { return -1; }
    QStringList GetNames() override { return names; }
    QStringList GetLocales() override { return {}; }
    QStringList GetCountries(const QString&) override { return {}; }
    QSet<int> GetEnabledSet() override { return enabled; }
    // Positions follow ascending installed index: with {0, 2} enabled, position 0 is language 0
    // and position 1 is language 2.
    QList<int> GetEnabledOrder() override {
        QList<int> order = enabled.values();
        std::sort(order.begin(), order.end());
        return order;
    }
    void SetEnabledSet(const QSet<int>& set) override {
        enabled = set;
        calls.push_back("enable " + Text(set));
    }
    // Unlike the other setters this one leaves no record, so a change made through it shows only
    // in the enabled set and in a later commit entry.
    void SetEnabled(int index, bool on) override {
        if (on) {
            enabled.insert(index);
        } else {
            enabled.remove(index);
        }
    }
    QStringList GetEnabledNames() override {
        QStringList enabledNames;
        for (int index : GetEnabledOrder()) {
            enabledNames.append(names[index]);
        }
        return enabledNames;
    }
    int GetCurrentIndex() override { return current; }
    void SetCurrentIndex(int index) override {
        current = index;
        calls.push_back("current " + std::to_string(index));
    }
    // A language that is not enabled has position -1, and the reverse lookup answers -1 for a
    // position outside the order.
    int PositionInOrder(int index) override { return GetEnabledOrder().indexOf(index); }
    int EnabledAt(int position) override { return GetEnabledOrder().value(position, -1); }

    // The literal is split after \xA7 because a hex escape takes in all hex digits that follow;
    // the "a" of "ais" would otherwise become part of it.
    QStringList names{"English", "Deutsch",
                      QString::fromUtf8("Fran\xC3\xA7"
                                        "ais")};
    QSet<int> enabled{0, 2};
    int current = 0;
    Log calls;
};

class LangPropsTest : public zorvo::test::IdleRegistryTest {
protected:
    // The base runs first because props and log come from it. The watcher joins after both
    // properties are added, so it hears nothing of their registration.
    void SetUp() override {
        IdleRegistryTest::SetUp();
        languages = new FakeLanguages();
        lang = new ZvPropLang(props.Get(), languages.Get(), "lang");
        enabled = new ZvPropEnabledLangs(props.Get(), languages.Get(), "lang.enabled");
        props->AddProp(lang.Get());
        props->AddProp(enabled.Get());
        watcher = Watch("w");
    }

    RefPtr<FakeLanguages> languages;
    RefPtr<ZvPropLang> lang;
    RefPtr<ZvPropEnabledLangs> enabled;
    RefPtr<zorvo::test::LoggingWatcher> watcher;
};

// The property's number is a position, not an installed index: language 2 reads as 1 because
// language 1 is skipped. The test writes the fake's field without telling the property, so a value
// cached in the property would fail here.
TEST_F(LangPropsTest, TheValueIsThePositionOfTheCurrentLanguageInTheEnabledOrder) {
    const struct {
        const char* name;
        int current;
        int position;
    } rows[] = {
        {"the first enabled", 0, 0},
        {"the second enabled is installed third", 2, 1},
        {"a language that is not enabled", 1, -1},
        {"no language", -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        languages->current = row.current;
        EXPECT_EQ(lang->Get(), row.position);
        EXPECT_EQ(props->GetInt("lang"), row.position);
    }
    // Three installed languages give 0 to 2, although the two enabled ones use only positions 0
    // and 1. The range therefore doesn't tell whether a position is valid.
    const ZvPropRange range = lang->GetRange();
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.maximum, 2) << "every installed language, not only the enabled";
}

// Position 2 is the telling row: it lies inside the range 0 to 2 but past the last enabled
// position, so the order has to refuse it, not the range. A refused position is not clamped to the
// nearest one; it causes no setter call, commit or announcement.
TEST_F(LangPropsTest, SettingAPositionSwitchesToItsLanguageOnce) {
    const Log announced{"w:lang"};
    const struct {
        const char* name;
        int position;
        Log calls;
        int current;
        Log heard;
    } rows[] = {
        {"another enabled language", 1, {"current 2", "commit 2 {0,2}"}, 2, announced},
        {"the current language chosen again", 0, {}, 0, {}},
        {"the enabled count", 2, {}, 0, {}},
        {"far beyond the order", 99, {}, 0, {}},
        {"a negative position", -1, {}, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        languages->current = 0;
        languages->calls.clear();
        log.clear();
        lang->Set(row.position);
        EXPECT_EQ(languages->calls, row.calls);
        EXPECT_EQ(languages->current, row.current);
        EXPECT_EQ(log, row.heard);
        EXPECT_EQ(lang->Get(), row.current == 2 ? 1 : 0) << "never -1 after a Set";
    }
}

// SetRange stores the bounds, as the last check shows, but Set doesn't clamp into them: with {0,
// 0}, position 1 still switches to language 2.
TEST_F(LangPropsTest, TheRangeIsNeitherAppliedNorAnnounced) {
    lang->SetRange({0, 0});
    EXPECT_EQ(log, Log{});
    lang->Set(1);
    EXPECT_EQ(languages->current, 2);
    EXPECT_EQ(lang->GetRange().maximum, 0);
}

TEST_F(LangPropsTest, TheLanguageChoiceOffersTheEnabledLanguages) {
    RefPtr<ZvPropModelLangCombo> model = new ZvPropModelLangCombo(languages.Get(), lang.Get());
    props->AddSelectableModel(model.Get());
    EXPECT_EQ(languages->calls, Log{}) << "registering commits the current position: nothing";
    props->UpdateModels();
    // The options are in enabled order, so an option's index equals the property's position;
    // option 1 is installed language 2.
    EXPECT_EQ(model->GetOptions(), (QStringList{"English", languages->names[2]}));
    EXPECT_EQ(model->GetDescription(), "");
    const ZvPropRef<IZvResource> resource = props->GetResource();
    EXPECT_EQ(model->GetLabel(), resource ? zorvo::FromStr(resource->GetString(27)) : QString());
    EXPECT_EQ(model->GetName(), "lang");
    EXPECT_EQ(model->GetSelected(), 0);

    model->SetSelected(0);
    EXPECT_EQ(log, Log{}) << "the current language chosen again";
    model->SetSelected(1);
    EXPECT_EQ(languages->current, 2);
    EXPECT_EQ(model->GetSelected(), 1);
    EXPECT_EQ(log, Log{"w:lang"});
}

// Registering commits the model at position -1. If that were clamped to 0, merely adding the model
// would switch the current language.
TEST_F(LangPropsTest, RegisteringWhileTheCurrentLanguageIsNotEnabledChangesNothing) {
    languages->current = 1;
    RefPtr<ZvPropModelLangCombo> model = new ZvPropModelLangCombo(languages.Get(), lang.Get());
    props->AddSelectableModel(model.Get());
    EXPECT_EQ(model->GetSelected(), -1);
    EXPECT_EQ(languages->calls, Log{});
    EXPECT_EQ(languages->current, 1);
    EXPECT_EQ(log, Log{});
}

// This model selects installed indexes, so it offers all three names and not just the enabled two.
// The property has no string or integer access, so a selection reaches the list by another path,
// and the list's own Commit takes the place of a save by the registry.
TEST_F(LangPropsTest, TheEnabledLanguagesGoToTheListAtOnceUnannounced) {
    RefPtr<ZvPropModelEnabledLangCombo> model =
        new ZvPropModelEnabledLangCombo(languages.Get(), enabled.Get());
    props->AddMultiSelectableModel(model.Get());
    EXPECT_EQ(languages->calls, Log{}) << "its Commit does nothing";
    props->UpdateModels();
    EXPECT_EQ(model->GetOptions(), languages->names);
    EXPECT_EQ(model->GetDescription().toStdString(),
              "English, " + languages->names[2].toStdString());
    EXPECT_EQ(model->GetSelection(), (QList<int>{0, 2}));
    EXPECT_EQ(model->GetName(), "lang.enabled");
    EXPECT_FALSE(enabled->QueryString()) << "no value access";
    EXPECT_FALSE(enabled->QueryInt());

    const struct {
        const char* name;
        QList<int> indexes;
        Log calls;
        QList<int> selection;
    } rows[] = {
        {"two indexes out of order", {2, 0}, {"enable {0,2}", "commit 0 {0,2}"}, {0, 2}},
        {"one index twice", {1, 1}, {"enable {1}", "commit 0 {1}"}, {1}},
        {"indexes outside the list are dropped", {7, 0, -1}, {"enable {0}", "commit 0 {0}"}, {0}},
        {"nothing but such indexes", {3, -2}, {}, {0}},
        {"an empty list", {}, {"enable {}", "commit 0 {}"}, {}},
    };
    // Rows build on each other: {3, -2} leaves {0} because the row before stored it. A list that
    // is empty after dropping bad indexes is ignored, while one given empty is applied and
    // disables every language. The current language stays 0 even when the set becomes {1}, as
    // "commit 0 {1}" shows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        languages->calls.clear();
        model->SetSelection(row.indexes);
        EXPECT_EQ(languages->calls, row.calls);
        EXPECT_EQ(model->GetSelection(), row.selection);
        EXPECT_EQ(log, Log{});
        EXPECT_FALSE(props->IsSavePending()) << "no save waits for it";
    }
}

// The same over the facade's own list on the generated data: one language, installed and
// enabled.
class LangPropsEngineTest : public zorvo::test::BridgedEngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new ZvEngine();
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
        languages = engine->GetLanguages();
        props = engine->GetProps();
    }
    void TearDown() override {
        // googletest runs TearDown even after a skipped SetUp, in which case there may be no
        // engine. Stopping comes before the bridge is taken down, the reverse of SetUp.
        if (engine) {
            engine->Stop();
        }
        TearDownBridge();
    }

    // Members are destroyed in reverse order, so the references to the list and the registry go
    // before the engine they came from.
    RefPtr<ZvEngine> engine;
    ZvLangRef languages;
    ZvPropRef<IZvProps> props;
    Log log;
};

// With one language the enabled order has a single position, so 0 is already current and 1 and -1
// are outside it; none of the three choices may change or announce anything.
TEST_F(LangPropsEngineTest, TheOneLanguageIsCurrentAndStaysSo) {
    ASSERT_EQ(languages->GetCount(), 1);
    RefPtr<ZvPropLang> lang = new ZvPropLang(props, languages, "lang");
    RefPtr<ZvPropEnabledLangs> enabled = new ZvPropEnabledLangs(props, languages, "lang.enabled");
    props->AddProp(lang.Get());
    props->AddProp(enabled.Get());
    RefPtr<ZvPropModelLangCombo> choice = new ZvPropModelLangCombo(languages, lang.Get());
    RefPtr<ZvPropModelEnabledLangCombo> set =
        new ZvPropModelEnabledLangCombo(languages, enabled.Get());
    props->AddSelectableModel(choice.Get());
    props->AddMultiSelectableModel(set.Get());
    props->UpdateModels();
    // Added last, so the log covers the choices below and not the registration or UpdateModels.
    RefPtr<zorvo::test::LoggingWatcher> watcher = new zorvo::test::LoggingWatcher("w", &log);
    props->AddWatcher(watcher.Get());

    EXPECT_EQ(lang->Get(), 0);
    EXPECT_EQ(lang->GetRange().maximum, 0);
    EXPECT_EQ(choice->GetOptions(), languages->GetEnabledNames());
    EXPECT_EQ(set->GetOptions(), languages->GetNames());
    EXPECT_EQ(set->GetDescription(), languages->GetNameAt(0));
    EXPECT_FALSE(choice->GetLabel().isEmpty()) << "the engine's text 27";
    EXPECT_FALSE(set->GetLabel().isEmpty()) << "the engine's text 26";

    for (int position : {0, 1, -1}) {
        SCOPED_TRACE(position);
        choice->SetSelected(position);
        EXPECT_EQ(languages->GetCurrentIndex(), 0);
        EXPECT_EQ(choice->GetSelected(), 0);
    }
    set->SetSelection({0});
    EXPECT_EQ(set->GetSelection(), QList<int>{0});
    EXPECT_EQ(log, Log{});
    // What the engine was handed survives a reload of the list.
    languages->Load();
    EXPECT_EQ(languages->GetEnabledOrder(), QList<int>{0});
    EXPECT_EQ(lang->Get(), 0);
}

}  // namespace

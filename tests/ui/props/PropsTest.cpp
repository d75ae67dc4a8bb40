/*
 * Tests the settings registry over an engine that was never started, so values come from the
 * registry's mirror of the engine settings. A name leads to a property, the property reads and
 * writes a field of the mirror, and a real change is announced to the watchers and marks a save as
 * pending. Models are filed by kind and name on top of the properties, and are committed when
 * registered and on Load. Properties and models are looked up by exact name, watchers and model
 * kinds in any case. The first test covers converting the mirror to and from the engine's integer
 * record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "statemachine/EngineInterface.h"
#include "support/FakeResets.h"
#include "support/ui/LoggingPropWatcher.h"
#include "ui/context/Resource.h"
#include "ui/engine/Engine.h"
#include "ui/props/EngineProps.h"
#include "ui/props/PropModels.h"
#include "ui/props/Props.h"
#include "ui/util/Strings.h"

namespace {

using Log = std::vector<std::string>;
using zorvo::test::LoggingWatcher;

// A registry over a facade that was never started: no engine to read, no configuration.
class PropsTest : public testing::Test {
protected:
    // Load with no running engine leaves the pre-read defaults in place.
    void SetUp() override {
        engine = new ZvEngine();
        props = new ZvProps(engine);
        props->Load();
    }
    void TearDown() override {
        props->ClearModels();
        engine->Stop();
    }

    RefPtr<LoggingWatcher> Watch(const char* name, const QString& property = QString()) {
        RefPtr<LoggingWatcher> watcher = new LoggingWatcher(name, &log);
        props->AddWatcher(watcher.Get(), property);
        return watcher;
    }

    // Declared first so that it is destroyed last, after the registry and the engine.
    FakeBridgeScope fakes;
    RefPtr<ZvEngine> engine;
    RefPtr<ZvProps> props;
    Log log;
};

// Each field gets 100 plus its index, so a value in the wrong place is recognisable. Flags become
// 1 in the mirror and plain numbers pass unchanged: field 9 arrives as 109 and goes back as 109,
// while field 0 arrives as 100 and goes back as 1.
TEST(EngineSettingsRecordTest, TheRecordBothWays) {
    int record[kEnginePropertiesCount];
    for (int i = 0; i < kEnginePropertiesCount; ++i) {
        record[i] = 100 + i;  // every flag field non-zero but not 1
    }
    ZvEngineSettings mirror = zorvo::DefaultEngineSettings();
    zorvo::EngineSettingsFromRecord(record, mirror);
    struct Field {
        const char* name;
        int index;
        int inMirror;
        int sentBack;
    };
    const Field fields[] = {
        {"a flag is normalised", 0, 1, 1},
        {"the last flag before the reserved field", 5, 1, 1},
        {"the reserved field is read but sent as 0", 6, 1, 0},
        {"the trace display is copied both ways", 7, 107, 107},
        {"the word choice window", 9, 109, 109},
        {"the slider value", 10, 110, 110},
        {"the active display", 14, 114, 114},
        {"the default speed", 19, 119, 119},
        {"next-word prediction", 21, 1, 1},
    };
    int back[kEnginePropertiesCount] = {};
    // The navigation bar doesn't come from the mirror; its value is the second argument, 0 here
    // and 1 further down.
    zorvo::EngineSettingsToRecord(mirror, 0, back);
    EXPECT_EQ(mirror.Reserved, 1);
    EXPECT_EQ(mirror.DisplayTrace, 107);
    EXPECT_EQ(mirror.ShowWCW, 109);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(back[f.index], f.sentBack);
    }
    EXPECT_EQ(back[zorvo::kEngineRecordNavigationBar], 0) << "the navigation bar as given";

    // An all-zero record read over the same mirror shows that flags are cleared as well as set,
    // and that none of the earlier numbers remain.
    int zeros[kEnginePropertiesCount] = {};
    zorvo::EngineSettingsFromRecord(zeros, mirror);
    zorvo::EngineSettingsToRecord(mirror, 1, back);
    for (int i = 0; i < zorvo::kEngineRecordMirrorFields; ++i) {
        EXPECT_EQ(back[i], 0) << "field " << i;
    }
    EXPECT_EQ(back[zorvo::kEngineRecordNavigationBar], 1);
}

// These are the answers before any engine has been read. Of the switches, only
// prediction.show.suggestion starts off. Each property must also have a model of the matching
// kind.
TEST_F(PropsTest, AFreshRegistryAnswersThePreReadValues) {
    EXPECT_FALSE(props->HasReadEngineSettings());
    const struct {
        const char* name;
        int type;
        int value;
    } rows[] = {
        {"wcw", IZvProp::kInt, 600},
        {"operation", IZvProp::kInt, 333},
        {"wordtimeout", IZvProp::kInt, 10},
        {"autocaps", IZvProp::kBool, 1},
        {"autospace", IZvProp::kBool, 1},
        {"tipindic", IZvProp::kBool, 1},
        {"toast.tips.enable", IZvProp::kBool, 1},
        {"haptics", IZvProp::kBool, 1},
        {"prediction", IZvProp::kBool, 1},
        {"prediction.auto.correction", IZvProp::kBool, 1},
        {"prediction.show.suggestion", IZvProp::kBool, 0},
        {"prediction.next.word.enable", IZvProp::kBool, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(props->GetPropType(row.name), row.type);
        if (row.type == IZvProp::kInt) {
            EXPECT_EQ(props->GetInt(row.name), row.value);
            EXPECT_TRUE(props->FindIntModel(row.name));
        } else {
            EXPECT_EQ(props->GetBool(row.name), row.value != 0);
            EXPECT_TRUE(props->FindBinaryModel(row.name));
        }
    }
    EXPECT_EQ(props->GetEngineSettings().DisplayTrace, 700);
    EXPECT_EQ(props->GetEngineSettings().QuietMode, 1);
    EXPECT_FALSE(props->IsSavePending()) << "loading announces nothing";
}

// Property names are lower case and matched exactly, so "AutoCaps" and "WCW" are as unknown as
// "nothing". Getters fall back to off, 0 or an empty text, and setters return without a change, an
// announcement or a pending save.
TEST_F(PropsTest, UnknownNamesAnswerNothingAndSettersDoNothing) {
    const RefPtr<LoggingWatcher> all = Watch("all");
    const ZvEngineSettings before = props->GetEngineSettings();
    for (const char* name : {"nothing", "AutoCaps", "WCW", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(props->GetBool(name)) << "a missing setting reads as off";
        EXPECT_EQ(props->GetInt(name), 0);
        EXPECT_TRUE(props->GetString(name).isEmpty());
        EXPECT_EQ(props->GetPropType(name), IZvProp::kNoProp);
        // Odd start values show that GetIntRange leaves the caller's structure untouched for an
        // unknown name, so a caller must fill it beforehand.
        ZvPropIntValue range{-1, -2, -3};
        props->GetIntRange(name, range);
        EXPECT_EQ(range.minimum, -1);
        EXPECT_EQ(range.value, -2);
        EXPECT_EQ(range.maximum, -3);
        props->SetInt(name, 7);
        props->SetBool(name, false);
        props->SetString(name, "x");
        EXPECT_FALSE(props->IsSavePending());
    }
    // A property without the access asked for answers as an unknown one.
    EXPECT_FALSE(props->GetBool("wcw"));
    // There is no conversion between integers and switches: wcw holds 600 yet reads as off, and
    // autocaps is on yet reads as 0.
    EXPECT_EQ(props->GetInt("autocaps"), 0);
    props->SetBool("wcw", false);
    props->SetInt("autocaps", 0);
    EXPECT_FALSE(props->IsSavePending());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(std::memcmp(&before, &props->GetEngineSettings(), sizeof before), 0);
}

// Both names are bound to EnableTipIndicator, so switching one changes what the other reads. The
// announcement carries only the name that was set: the watcher of tipindic isn't told that its
// value changed, so a view that shows both has to watch both names.
TEST_F(PropsTest, TheTipsSwitchSharesTheTipIndicatorsFieldAndOnlyTheSetOneIsAnnounced) {
    const RefPtr<LoggingWatcher> tips = Watch("tips", "toast.tips.enable");
    const RefPtr<LoggingWatcher> indicator = Watch("indicator", "tipindic");
    const RefPtr<LoggingWatcher> all = Watch("all");
    props->SetBool("toast.tips.enable", false);
    EXPECT_FALSE(props->GetBool("tipindic"));
    EXPECT_EQ(props->GetEngineSettings().EnableTipIndicator, 0);
    EXPECT_EQ(props->GetEngineSettings().ShowToastTips, 1) << "no property changes it";
    // Sorted so that the check doesn't depend on the order in which the watchers are told.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"all:toast.tips.enable", "tips:toast.tips.enable"}));
    EXPECT_TRUE(props->IsSavePending());

    log.clear();
    props->SetBool("tipindic", false);
    EXPECT_TRUE(log.empty()) << "the value already stored announces nothing";
    props->SetBool("tipindic", true);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"all:tipindic", "indicator:tipindic"}));
}

TEST_F(PropsTest, AnEqualValueStartsNoSave) {
    const RefPtr<LoggingWatcher> all = Watch("all");
    props->SetBool("autocaps", true);
    props->SetInt("wcw", 600);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(props->IsSavePending());
}

// The steps run in order, each from the value the last one left. From 10, -5 is stored as 0 and
// 1001 as 1000; the second 1001 clamps to the 1000 already there, so it isn't announced.
TEST_F(PropsTest, IntegersAreClampedIntoTheirRange) {
    const RefPtr<LoggingWatcher> all = Watch("all");
    const struct {
        const char* name;
        int set;
        int stored;
        bool announced;
    } steps[] = {
        {"below the minimum", -5, 0, true},
        {"above the maximum", 1001, 1000, true},
        {"above the maximum again", 1001, 1000, false},
        {"the maximum itself", 1000, 1000, false},
        {"inside", 999, 999, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        props->SetInt("wordtimeout", step.set);
        EXPECT_EQ(props->GetInt("wordtimeout"), step.stored);
        EXPECT_EQ(log.size(), step.announced ? 1u : 0u);
    }

    props->SetInt("wcw", 5000);
    ZvPropIntValue range;
    props->GetIntRange("wcw", range);
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.value, 1000);
    EXPECT_EQ(range.maximum, 1000);
}

// Once the range shrinks to {10, 20}, the stored 600 lies outside it. Setting the same 600 again
// still counts as a change, because it is clamped to 20 before it is compared with the stored
// value.
TEST_F(PropsTest, ANarrowerRangeLeavesTheValueUntilTheNextSet) {
    props->SetInt("wcw", 600);
    const ZvPropRef<IZvPropSetterInt> wcw = props->FindProp("wcw")->QueryInt();
    const RefPtr<LoggingWatcher> all = Watch("all");
    wcw->SetRange({10, 20});
    EXPECT_EQ(wcw->Get(), 600) << "SetRange neither clamps";
    EXPECT_TRUE(log.empty()) << "nor announces";
    EXPECT_FALSE(props->IsSavePending());
    wcw->Set(600);
    EXPECT_EQ(wcw->Get(), 20);
    EXPECT_EQ(log, (Log{"all:wcw"}));
}

TEST_F(PropsTest, WatchersHearTheirNamesOrEverything) {
    int deaths = 0;
    RefPtr<LoggingWatcher> some = new LoggingWatcher("some", &log, &deaths);
    // Watched names are kept in lower case and once each, so "AutoCaps" matches the property
    // autocaps, and the repeated haptics isn't heard twice.
    props->AddWatcher(some.Get(), "AutoCaps");
    props->AddWatcher(some.Get(), "haptics");
    props->AddWatcher(some.Get(), "haptics");
    EXPECT_EQ(props->GetWatchedNames(some.Get()), (QList<QString>{"autocaps", "haptics"}));
    EXPECT_TRUE(props->GetWatchedNames(new LoggingWatcher("stranger", &log)).isEmpty());

    // Toggling makes each property really change in every row, since an equal value would be
    // silent. With a single watcher the log follows the order of these calls and needs no sorting.
    const auto changeAll = [this] {
        props->SetBool("autocaps", !props->GetBool("autocaps"));
        props->SetBool("haptics", !props->GetBool("haptics"));
        props->SetBool("autospace", !props->GetBool("autospace"));
    };
    const struct {
        const char* name;
        std::function<void()> step;
        Log heard;
    } rows[] = {
        {"its two names", [] {}, {"some:autocaps", "some:haptics"}},
        {"an empty name: everything",
         [&] { props->AddWatcher(some.Get()); },
         {"some:autocaps", "some:haptics", "some:autospace"}},
        {"both names removed: everything",
         [&] {
             // Removing the last name doesn't silence the watcher; it goes on hearing everything
             // until RemoveWatcher takes it out.
             props->AddWatcher(some.Get(), "autocaps");
             props->AddWatcher(some.Get(), "haptics");
             props->RemoveWatcherName(some.Get(), "AUTOCAPS");
             props->RemoveWatcherName(some.Get(), "haptics");
         },
         {"some:autocaps", "some:haptics", "some:autospace"}},
        {"removed", [&] { props->RemoveWatcher(some.Get()); }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.step();
        log.clear();
        changeAll();
        EXPECT_EQ(log, row.heard);
    }
    some.Release();
    EXPECT_EQ(deaths, 1) << "the registry let go of the removed watcher";
}

TEST_F(PropsTest, AChangeNobodyWatchesStillStartsTheSave) {
    const RefPtr<LoggingWatcher> other = Watch("other", "haptics");
    props->SetBool("autocaps", false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(props->IsSavePending());
}

TEST_F(PropsTest, AWatcherMayRemoveItselfAndOthersWhileItIsTold) {
    int deaths = 0;
    RefPtr<LoggingWatcher> first = new LoggingWatcher("first", &log, &deaths);
    RefPtr<LoggingWatcher> second = new LoggingWatcher("second", &log, &deaths);
    props->AddWatcher(first.Get());
    props->AddWatcher(second.Get());
    // Raw pointers are needed because both RefPtrs are released before the change, and removeBoth,
    // which captures by reference, could no longer reach the watchers through them.
    LoggingWatcher* firstWatcher = first.Get();
    LoggingWatcher* secondWatcher = second.Get();
    // Whichever is told first removes both; the registry holds the only references then.
    const auto removeBoth = [&] {
        props->RemoveWatcher(firstWatcher);
        props->RemoveWatcher(secondWatcher);
    };
    first->action = removeBoth;
    second->action = removeBoth;
    first.Release();
    second.Release();
    // Whichever watcher is told first takes both out of the table, yet the other is still told,
    // and its own action removes them a second time. The registry therefore has to keep both alive
    // until the round ends; otherwise the second call would reach a deleted object.
    props->SetBool("autocaps", false);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"first:autocaps", "second:autocaps"})) << "the round goes on";
    EXPECT_EQ(deaths, 2) << "both released after the round";
    log.clear();
    props->SetBool("autocaps", true);
    EXPECT_TRUE(log.empty());
}

TEST_F(PropsTest, RemoveAllWatchersEmptiesTheTable) {
    const RefPtr<LoggingWatcher> a = Watch("a");
    const RefPtr<LoggingWatcher> b = Watch("b", "wcw");
    props->RemoveAllWatchers();
    props->SetInt("wcw", 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(props->GetWatchedNames(b.Get()).isEmpty());
}

// A switch model that counts its commits.
class CountingBinaryModel : public ZvPropModelBinary {
public:
    using ZvPropModelBinary::ZvPropModelBinary;
    void Commit() override {
        ++commits;
        ZvPropModelBinary::Commit();
    }
    void InitTexts() override {}
    int commits = 0;
};

// The kind is stored per name and follows the latest registration, while models are kept per kind.
// So once the switch is added, "wcw" is of kind binary, yet FindIntModel still gives the slider.
TEST_F(PropsTest, ModelsAreFoundByTheExactNameAndTheirKindByAnyCase) {
    EXPECT_FALSE(props->FindIntModel("WCW"));
    EXPECT_EQ(props->GetModelKind("WCW"), IZvPropModel::kInt);
    EXPECT_TRUE(props->IsModelKind(IZvPropModel::kInt, "Wcw"));
    EXPECT_EQ(props->GetModelKind("nothing"), IZvPropModel::kNone);
    const ZvPropRef<IZvPropModelInt> wcw = props->FindIntModel("wcw");
    ASSERT_TRUE(wcw);
    EXPECT_EQ(wcw->GetName(), "wcw");
    EXPECT_FALSE(props->FindBinaryModel("wcw"));

    // A switch registered under the slider's name: the kind follows it, the slider stays.
    RefPtr<CountingBinaryModel> other = new CountingBinaryModel(props->FindProp("autocaps"));
    // The name given here, not that of the property beneath, decides where the model is filed, and
    // it is lowered to "wcw".
    props->AddBinaryModelNamed("WCW", other.Get());
    EXPECT_EQ(other->commits, 1) << "registering commits the model";
    EXPECT_EQ(props->GetModelKind("wcw"), IZvPropModel::kBinary);
    EXPECT_EQ(props->FindIntModel("wcw").Get(), wcw.Get());
    EXPECT_EQ(props->FindBinaryModel("wcw").Get(), static_cast<IZvPropModelBinary*>(other.Get()));

    // The same kind and name replaces the model; a reload commits the one filed.
    RefPtr<CountingBinaryModel> replacement = new CountingBinaryModel(props->FindProp("autocaps"));
    props->AddBinaryModelNamed("wcw", replacement.Get());
    // Load commits the models that are filed, so the replacement reaches 2, from registration and
    // reload, and the replaced one stays at 1.
    props->Load();
    EXPECT_EQ(other->commits, 1);
    EXPECT_EQ(replacement->commits, 2);
    EXPECT_EQ(props->FindBinaryModel("wcw").Get(),
              static_cast<IZvPropModelBinary*>(replacement.Get()));
}

// UpdateModels fills labels and formats from the resource; until then a view gets empty texts. The
// expected labels are read by number from a separate resource object, so their wording isn't fixed
// here.
TEST_F(PropsTest, TheModelsTextsComeWithUpdateModels) {
    const ZvPropRef<IZvPropModelBinary> autocaps = props->FindBinaryModel("autocaps");
    const ZvPropRef<IZvPropModelInt> timeout = props->FindIntModel("wordtimeout");
    EXPECT_TRUE(autocaps->GetLabel().isEmpty());
    EXPECT_TRUE(autocaps->GetStateText(true).isEmpty());
    EXPECT_TRUE(timeout->GetValueFormat().isEmpty());
    EXPECT_TRUE(autocaps->IsEnabled()) << "a fresh model is enabled";

    props->UpdateModels();
    ZvResource resource;
    const auto text = [&resource](int id) { return zorvo::FromStr(resource.GetString(id)); };
    EXPECT_EQ(autocaps->GetStateText(true), "On");
    EXPECT_EQ(autocaps->GetStateText(false), "Off");
    EXPECT_EQ(autocaps->GetLabel(), text(4));
    EXPECT_EQ(autocaps->GetDescription(), text(3));
    EXPECT_EQ(props->FindBinaryModel("toast.tips.enable")->GetLabel(), text(76));
    EXPECT_EQ(timeout->GetLabel(), text(7));
    // %1 is the place of the number, as in QString::arg. This slider appends its unit without a
    // space; wcw has no unit and shows the number alone.
    EXPECT_EQ(timeout->GetValueFormat(), "%1" + text(5)) << "the unit follows the number directly";
    EXPECT_EQ(timeout->GetMinText(), text(47));
    EXPECT_EQ(props->FindIntModel("wcw")->GetValueFormat(), "%1");
    EXPECT_EQ(props->FindIntModel("operation")->GetMaxText(), text(55));
}

// -1 lies below the label table, and 3 and 10 lie past the sliders' one. InitTexts has to check
// the index itself and leave the texts empty.
TEST_F(PropsTest, LabelIndexesOutsideTheTablesGiveEmptyTexts) {
    const ZvPropRef<IZvProp> wcw = props->FindProp("wcw");
    const ZvPropRef<IZvProp> autocaps = props->FindProp("autocaps");
    for (int index : {-1, 3, 10}) {
        SCOPED_TRACE(index);
        RefPtr<ZvPropModelZorvoInt> slider = new ZvPropModelZorvoInt(wcw, index);
        slider->InitTexts();
        EXPECT_TRUE(slider->GetLabel().isEmpty());
        EXPECT_TRUE(slider->GetValueFormat().isEmpty());
        EXPECT_TRUE(slider->GetMaxText().isEmpty());
    }
    RefPtr<ZvPropModelZorvoBinary> toggle = new ZvPropModelZorvoBinary(autocaps, 10);
    toggle->InitTexts();
    EXPECT_TRUE(toggle->GetLabel().isEmpty());
    // The state texts don't depend on the label index, so they are set even when it is out of
    // range.
    EXPECT_EQ(toggle->GetStateText(true), "On");
}

TEST_F(PropsTest, TheGroupAndThePropertyQueries) {
    RefPtr<ZvPropComposite> group = new ZvPropComposite(props.Get(), "Group");
    EXPECT_EQ(group->GetName(), "group");
    EXPECT_EQ(group->GetType(), IZvProp::kGroup);
    EXPECT_TRUE(static_cast<IZvProp&>(*group).QueryComposite());
    // as_const selects the const overload, which gives no group access, unlike the writable query
    // above.
    EXPECT_FALSE(std::as_const(static_cast<IZvProp&>(*group)).QueryComposite());
    EXPECT_FALSE(group->FindChild("x"));

    // The two names differ only in case, and both properties end up with the same lower-case one.
    // As children of one group they collide: the second replaces the first, and the name is listed
    // once.
    RefPtr<ZvPropIntZorvo> first =
        new ZvPropIntZorvo(props, "Prediction.Auto.Correction", &ZvEngineSettings::ShowWCW, {0, 1});
    RefPtr<ZvPropIntZorvo> second =
        new ZvPropIntZorvo(props, "prediction.auto.correction", &ZvEngineSettings::ShowWCW, {0, 1});
    EXPECT_EQ(first->GetName(), "prediction.auto.correction");
    group->AddChild(first.Get());
    EXPECT_FALSE(group->FindChild("Prediction.Auto.Correction"));
    EXPECT_EQ(group->FindChild("prediction.auto.correction").Get(),
              static_cast<IZvProp*>(first.Get()));
    group->AddChild(second.Get());
    EXPECT_EQ(group->GetChildNames(), (QList<QString>{"prediction.auto.correction"}));
    EXPECT_EQ(group->FindChild("prediction.auto.correction").Get(),
              static_cast<IZvProp*>(second.Get()));

    const IZvProp& readOnly = *first;
    IZvProp& writable = *first;
    EXPECT_EQ(readOnly.QueryInt().Get(), writable.QueryInt().Get());
    EXPECT_FALSE(readOnly.QueryBool());
    EXPECT_FALSE(writable.QueryString());
    EXPECT_FALSE(writable.QueryComposite());
    group.Release();
}

// The held model keeps its property usable, and the property still writes into the registry's
// mirror: 5 is stored and a save is marked as pending. Save then answers false, as there is no
// running engine. Code that holds a model across ClearModels can go on reading and setting it, but
// the change reaches no configuration.
TEST_F(PropsTest, AfterClearModelsAHeldModelsChangeSavesNothing) {
    const ZvPropRef<IZvPropModelInt> wcw = props->FindIntModel("wcw");
    props->UpdateModels();
    EXPECT_FALSE(wcw->GetLabel().isEmpty());
    props->ClearModels();
    EXPECT_FALSE(props->FindProp("wcw"));
    EXPECT_FALSE(props->FindIntModel("wcw"));
    EXPECT_EQ(props->GetPropType("wcw"), IZvProp::kNoProp);
    EXPECT_FALSE(props->GetResource());
    EXPECT_EQ(props->GetModelKind("wcw"), IZvPropModel::kInt) << "the kinds stay";

    wcw->SetValue(5);
    EXPECT_EQ(wcw->GetValue(), 5) << "the mirror stays";
    EXPECT_TRUE(props->IsSavePending());
    EXPECT_FALSE(props->Save()) << "nothing to save into";
    // InitTexts replaces the label filled earlier; with the resource gone it becomes empty instead
    // of keeping the old text.
    wcw->InitTexts();
    EXPECT_TRUE(wcw->GetLabel().isEmpty()) << "no resource texts without an engine";
    props->Load();
    EXPECT_EQ(wcw->GetValue(), 5) << "no engine to load from";
}

}  // namespace

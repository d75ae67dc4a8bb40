/*
 * Runs the application settings on a configuration file on disk, with a panel and an engine that
 * write the calls they get into one shared log. The tests start a context on a factory text, find
 * a model by its key in the engine's props and change it. The effect is then read from the stored
 * value, from the object the setting acts on, or from the log. Start has to run before the props
 * are used, and it empties the log so that the entries of the registration do not mix with those
 * of the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/FakeResets.h"
#include "support/ui/SettingsEngine.h"
#include "support/ui/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/context/AppSettings.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using zorvo::test::RecordingPanel;
using zorvo::test::SettingsEngine;
using zorvo::test::TestAppContext;
using Values = std::map<QString, QString>;

// "key: before -> after" for every key whose value differs; the trace styles' own keys, which
// their registration adds, are left out.
std::vector<std::string> Changes(const Values& before, const Values& after) {
    std::vector<std::string> changes;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        const QString was = old == before.end() ? QStringLiteral("(none)") : old->second;
        // Two dots fit a key such as trace.line.color but not trace.style. Keys that were there
        // before are not skipped, so a changed style value is still reported.
        if (old == before.end() && key.startsWith("trace.") && key.count('.') == 2) {
            continue;
        }
        if (old == before.end() || old->second != value) {
            changes.push_back((key + ": " + was + " -> " + value).toStdString());
        }
    }
    // The loop above sees just the keys of the new state, so removed keys need a pass the other
    // way. They come last in the result, which matters to callers that compare the order.
    for (const auto& [key, value] : before) {
        if (after.count(key) == 0) {
            changes.push_back((key + ": " + value + " -> (none)").toStdString());
        }
    }
    return changes;
}

// Copies the values out, so that the result stays as it is when the configuration changes later.
Values ValuesOf(const ZvConfig& config) {
    Values values;
    for (const QString& key : config.GetSortedKeys()) {
        values[key] = config.GetValue(key);
    }
    return values;
}

// Remembers the store as the application settings find it.
class SnapshotContext : public TestAppContext {
public:
    RefPtr<ZvAppSettings> CreateAppSettings() override {
        // Taken before the base call, since registering settings adds absent keys and can replace
        // values. A later copy could hide those changes from the comparison.
        before = ValuesOf(*GetConfig());
        return TestAppContext::CreateAppSettings();
    }
    Values before;
};

// Every key of the application settings with a value unlike its defaults.
const char* const kFullStore =
    "kb.debug.gridlines=1\n"
    "kb.debug.draw.regions=1\n"
    "log.console.enable=0\n"
    "log.file.enable=0\n"
    "bubble.key.moveglow.enable=1\n"
    "kb.idle.enable=1\n"
    "bubble.key.effect.rotation.enable=0\n"
    "choice.overshoot.enable=1\n"
    "choice.show.auto=0\n"
    "choice.switch.in.enable=0\n"
    "choice.switch.out.enable=0\n"
    "choice.switch.between.enable=0\n"
    "panel.show.frame=1\n"
    "bubble.key.ms.show=100\n"
    "bubble.key.ms.hide=300\n"
    "switch.gesture.thresh.finish=55\n"
    "switch.gesture.swipe.timeout=300\n"
    "switch.gesture.swipe.thresh.init=30\n"
    "switch.gesture.swipe.thresh.start=25\n"
    "switch.gesture.swipe.thresh.angle=30\n"
    "switch.gesture=zorvo\n"
    "test.locale=de-DE\n"
    "trace.style=stars\n"
    "trace.pixels.max=500\n";

class AppSettingsTest : public testing::Test {
protected:
    // A context without UI on a factory copy of the text, on the settings engine.
    void Start(const std::string& factory = "choice.max.items=50\n") {
        context = new SnapshotContext();
        context->WriteFactoryCopy(factory);
        // The panel and the engine factory are set before Init, which uses both while it registers
        // the settings. The panel stays owned by the fixture and may be null.
        context->keyboardPanel = panel.get();
        context->engineFactory = [this] {
            // The fixture keeps its own reference to the engine besides the one it hands to the
            // context.
            engine = new SettingsEngine(IZvEngine::kStarted, &log);
            return ZvFaceRef<IZvEngine>(engine.Get());
        };
        ASSERT_EQ(context->Init(false), 0);
        // Fetched after Init, as a context has neither an engine nor a configuration before it.
        props = context->GetEngine()->GetProps();
        config = context->GetConfig();
        // Registration already runs the actions with the stored values. Without this, checks of
        // the whole log would also see those entries.
        log.clear();
    }
    void TearDown() override {
        // The props come from the engine, so the fixture lets go of them before the shutdown.
        props.Release();
        // The context is null when a test ends before it has made one.
        if (context) {
            context->Shutdown();
        }
    }
    // Gives the parameters that the swipe settings write to. They belong to one instance for the
    // whole process, so values from an earlier test are still in them; compare them only after the
    // settings have been applied.
    ZvSwipeGestureParams& SwipeParams() {
        // Once per process; without a recognizer the swipe actions have no target.
        ZvConfig bare(QString::fromStdString(TestAppContext::Home() + "/none.ini"));
        RegisterGestureRecognizers(bare);
        return *ZvSwipeGestureRecognizer::GetInstance()->GetParams();
    }

    // The order of the members matters, as they are destroyed in reverse. The panel and the engine
    // are given the address of the log, so the log is declared before them, and the fakes outlast
    // all the rest.
    FakeBridgeScope fakes;
    std::vector<std::string> log;
    std::unique_ptr<RecordingPanel> panel = std::make_unique<RecordingPanel>(&log);
    RefPtr<SnapshotContext> context;
    RefPtr<SettingsEngine> engine;
    ZvPropRef<IZvProps> props;
    RefPtr<ZvConfig> config;
};

TEST_F(AppSettingsTest, AStoreWithoutTheLocaleGetsTheHelpLanguagesCodeOnDisk) {
    Start();
    EXPECT_EQ(context->before.count("test.locale"), 0u);
    EXPECT_EQ(config->GetValue("test.locale"), "en-US");
    // The file is read directly to show that the value was written and not just held in memory.
    // Splitting into lines makes the match cover a whole line.
    QFile file(QString::fromStdString(context->UserFolder() + "ZorvoConfig.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().split('\n').contains("test.locale=en-US"));
    EXPECT_FALSE(config->IsDirty());
}

TEST_F(AppSettingsTest, EverySettingIsRegisteredWithAModelOfItsKind) {
    Start();
    struct Row {
        const char* name;
        int kind;
    };
    std::vector<Row> rows{
        {"switch.gesture", IZvPropModel::kSelectable},
        {"test.locale", IZvPropModel::kSelectable},
        {"lang", IZvPropModel::kSelectable},
        {"lang.enabled", IZvPropModel::kMultiSelectable},
        {"trace.style", IZvPropModel::kSelectable},
        {"trace.pixels.max", IZvPropModel::kInt},
        {"bubble.key.ms.show", IZvPropModel::kInt},
        {"bubble.key.ms.hide", IZvPropModel::kInt},
        {"switch.gesture.thresh.finish", IZvPropModel::kInt},
        {"switch.gesture.swipe.timeout", IZvPropModel::kInt},
        {"switch.gesture.swipe.thresh.init", IZvPropModel::kInt},
        {"switch.gesture.swipe.thresh.start", IZvPropModel::kInt},
        {"switch.gesture.swipe.thresh.angle", IZvPropModel::kInt},
    };
    for (const char* name :
         {"kb.debug.gridlines", "kb.debug.draw.regions", "log.console.enable", "log.file.enable",
          "bubble.key.moveglow.enable", "kb.idle.enable", "bubble.key.effect.rotation.enable",
          "choice.overshoot.enable", "choice.show.auto", "choice.switch.in.enable",
          "choice.switch.out.enable", "choice.switch.between.enable", "panel.show.frame"}) {
        rows.push_back({name, IZvPropModel::kBinary});
    }
    for (const char* style : {"line", "pline", "stars", "circles", "squares"}) {
        const auto key = [style](const char* pattern) {
            return QString::fromLatin1(pattern).arg(style).toStdString();
        };
        static std::vector<std::string> names;
        names.push_back(key("trace.%1.color"));
        rows.push_back({names.back().c_str(), IZvPropModel::kSelectable});
        for (const char* pattern :
             {"trace.%1.psychedelics", "trace.%1.expire", "trace.%1.fadeout"}) {
            names.push_back(key(pattern));
            rows.push_back({names.back().c_str(), IZvPropModel::kBinary});
        }
        for (const char* pattern : {"trace.%1.alpha", "trace.%1.thickness"}) {
            names.push_back(key(pattern));
            rows.push_back({names.back().c_str(), IZvPropModel::kInt});
        }
        // Both line and pline contain the word, so these two styles get a smoothing switch. For
        // stars, circles and squares the key is expected to have no model at all.
        const bool line = std::string(style).find("line") != std::string::npos;
        names.push_back(key("trace.%1.smoothing"));
        rows.push_back({names.back().c_str(), line ? IZvPropModel::kBinary : IZvPropModel::kNone});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(props->GetModelKind(row.name), row.kind);
    }
}

TEST_F(AppSettingsTest, AFullStoreKeepsItsValuesAndTheActionsRunTwiceWithThem) {
    // Called before Start: the swipe actions run during the registration, and without a recognizer
    // the stored values would not reach the parameters compared below.
    ZvSwipeGestureParams& swipe = SwipeParams();
    Start(kFullStore);
    // Apart from added style keys, the locale is the only difference. The other values lie within
    // their ranges, so the registration does not clamp them.
    EXPECT_THAT(Changes(context->before, ValuesOf(*config)),
                ElementsAre("test.locale: de-DE -> en-US"));
    EXPECT_EQ(panel->adapter->GetGestureMode(), ZvQGraphicsWidgetAdapter::kNoGestureMode);
    EXPECT_EQ(swipe.finishThreshold, 55);
    EXPECT_EQ(swipe.timeout, 300);
    EXPECT_EQ(swipe.initThreshold, 30);
    EXPECT_EQ(swipe.startThreshold, 25);
    // The store holds degrees and the parameter holds their tangent, about 0.5774 for 30, so the
    // comparison needs a tolerance.
    EXPECT_NEAR(swipe.tangent, std::tan(30.0 * M_PI / 180.0), 1e-4);
    // The tracer's length is twice the stored number: 500 in the store gives 1000.
    EXPECT_EQ(context->GetPathTracerManager()->GetTracer("line")->GetMaxLength(), 1000);
}

TEST_F(AppSettingsTest, TheActionsOfARegistrationRunOnceWhenBuiltAndOnceWhenRecorded) {
    // Does the work of Start by hand, because Start clears the log and this test needs the entries
    // written during Init.
    context = new SnapshotContext();
    context->WriteFactoryCopy(kFullStore);
    context->keyboardPanel = panel.get();
    context->engineFactory = [this] {
        engine = new SettingsEngine(IZvEngine::kStarted, &log);
        return ZvFaceRef<IZvEngine>(engine.Get());
    };
    ASSERT_EQ(context->Init(false), 0);
    std::vector<std::string> actions;
    for (const std::string& line : log) {
        // Searching backwards from position 0 can match only at the start of the line, so this
        // drops the lines that begin with "engine".
        if (line.rfind("engine", 0) != 0) {
            actions.push_back(line);
        }
    }
    // Both runs of one setting come before the next setting's. The numbers are those of the full
    // store: gridlines 1, frame 1 and a trace length of 500.
    EXPECT_THAT(actions, ElementsAre("grid 1", "grid 1", "frame 1 0", "frame 1 0", "scale 500",
                                     "scale 500"));
}

TEST_F(AppSettingsTest, TheSwitchGestureStoresItsValueAndSwitchesTheAdapter) {
    Start();
    const ZvPropRef<IZvPropModelSelectable> model = props->FindSelectableModel("switch.gesture");
    ASSERT_TRUE(model);
    model->InitTexts();
    EXPECT_EQ(model->GetLabel(), "Switch Gesture");
    EXPECT_EQ(model->GetOptions(), (QList<QString>{"Swipe", "Hold and Drag", "None"}));
    struct Case {
        int index;
        const char* stored;
        int mode;
    };
    for (const Case& c : std::vector<Case>{{0, "swipe", 1}, {1, "zorvo", 0}, {2, "none", 2}}) {
        SCOPED_TRACE(c.index);
        // Puts the adapter into a mode other than the expected one, so that the check passes only
        // if the selection switches it. For an expected 1 it starts at 2, for 0 at 1 and for 2 at
        // 0.
        panel->adapter->SetGestureMode((c.mode + 1) % 3);
        model->SetSelected(c.index);
        EXPECT_EQ(config->GetValue("switch.gesture"), c.stored);
        EXPECT_EQ(panel->adapter->GetGestureMode(), c.mode);
        EXPECT_EQ(model->GetSelected(), c.index);
    }
    // The three options have the indexes 0 to 2, so these are the nearest ones outside. The store
    // must keep the "none" of the last case above, and the adapter the mode set here.
    for (int outside : {3, -1}) {
        SCOPED_TRACE(outside);
        panel->adapter->SetGestureMode(ZvQGraphicsWidgetAdapter::kHoldMode);
        model->SetSelected(outside);
        EXPECT_EQ(config->GetValue("switch.gesture"), "none");
        EXPECT_EQ(panel->adapter->GetGestureMode(), ZvQGraphicsWidgetAdapter::kHoldMode);
    }
}

TEST_F(AppSettingsTest, AnUnknownStoredGestureShowsSwipeAndStaysAsItIs) {
    Start("switch.gesture=sideways\n");
    const ZvPropRef<IZvPropModelSelectable> model = props->FindSelectableModel("switch.gesture");
    ASSERT_TRUE(model);
    // Index 0 is only what is shown for a text that matches no option. Showing it does not write
    // it back, so the store keeps the text it was given.
    EXPECT_EQ(model->GetSelected(), 0);
    EXPECT_EQ(config->GetValue("switch.gesture"), "sideways");
}

TEST_F(AppSettingsTest, TheSwipeParametersGetTheValueTheStoreHolds) {
    Start();
    // Registering the recognizers after Start is enough here, because the parameters are compared
    // only after SetValue has run the action again.
    ZvSwipeGestureParams& swipe = SwipeParams();
    struct Case {
        const char* key;
        int value;
        int stored;
        // A function rather than a number, so that the parameter is read after the change and not
        // when the table is built.
        std::function<double()> param;
        double expected;
    };
    const double tan1 = std::tan(M_PI / 180.0);
    // The store and the parameter both get the clamped value. An angle of 90 is stored as 45,
    // whose tangent is 1.0, and -20 becomes 1. A finish threshold of 500 is cut to 100, a timeout
    // of 50 is raised to 100, and a start threshold of 0 becomes 1.
    const std::vector<Case> cases{
        {"switch.gesture.swipe.thresh.angle", 45, 45, [&] { return swipe.tangent; }, 1.0},
        {"switch.gesture.swipe.thresh.angle", 90, 45, [&] { return swipe.tangent; }, 1.0},
        {"switch.gesture.swipe.thresh.angle", -20, 1, [&] { return swipe.tangent; }, tan1},
        {"switch.gesture.thresh.finish", 500, 100, [&] { return swipe.finishThreshold; }, 100},
        {"switch.gesture.swipe.timeout", 50, 100, [&] { return swipe.timeout; }, 100},
        {"switch.gesture.swipe.thresh.init", 33, 33, [&] { return swipe.initThreshold; }, 33},
        {"switch.gesture.swipe.thresh.start", 0, 1, [&] { return swipe.startThreshold; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        const ZvPropRef<IZvPropModelInt> model = props->FindIntModel(c.key);
        ASSERT_TRUE(model);
        model->SetValue(c.value);
        // The fallback of -1 equals none of the expected values, so an absent key cannot pass.
        EXPECT_EQ(config->GetInt(c.key, -1), c.stored);
        EXPECT_NEAR(c.param(), c.expected, 1e-4);
    }
}

TEST_F(AppSettingsTest, TheKeyGlowTimesAreClampedAndApplyNothing) {
    Start();
    struct Case {
        const char* key;
        int value;
        int stored;
    };
    // The two times have different upper limits: showing stops at 600, while hiding still takes
    // 1500 unchanged. Below zero the hide time becomes 0.
    for (const Case& c : std::vector<Case>{{"bubble.key.ms.show", 700, 600},
                                           {"bubble.key.ms.hide", -5, 0},
                                           {"bubble.key.ms.hide", 1500, 1500}}) {
        SCOPED_TRACE(c.key);
        props->FindIntModel(c.key)->SetValue(c.value);
        EXPECT_EQ(config->GetInt(c.key, -1), c.stored);
    }
    // Neither the panel nor the engine hears of these times; they are just stored.
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(AppSettingsTest, TheGridLinesAndTheTraceLengthReachTheKeyboardAndTheTracers) {
    Start();
    props->FindBinaryModel("kb.debug.gridlines")->SetChecked(true);
    props->FindBinaryModel("kb.debug.gridlines")->SetChecked(false);
    // Above the limit, so 1000 is stored and passed on. The 2000 expected of the tracers below is
    // twice that stored value, not the number entered here.
    props->FindIntModel("trace.pixels.max")->SetValue(2000);
    EXPECT_THAT(log, ElementsAre("grid 1", "grid 0", "scale 1000"));
    EXPECT_EQ(config->GetValue("trace.pixels.max"), "1000");
    for (const QString& name : context->GetPathTracerManager()->GetTracerNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(context->GetPathTracerManager()->GetTracer(name)->GetMaxLength(), 2000);
    }
}

TEST_F(AppSettingsTest, WithoutAPanelTheFrameAndTheGestureAreOnlyStored) {
    // Must come before Start, which hands the raw pointer to the context; a later reset would
    // leave the context with a dangling one.
    panel.reset();
    Start();
    props->FindBinaryModel("panel.show.frame")->SetChecked(true);
    props->FindSelectableModel("switch.gesture")->SetSelected(1);
    EXPECT_EQ(config->GetValue("panel.show.frame"), "1");
    EXPECT_EQ(config->GetValue("switch.gesture"), "zorvo");
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(AppSettingsTest, WithThePanelTheFrameWaitsForTheNextLayout) {
    Start();
    props->FindBinaryModel("panel.show.frame")->SetChecked(true);
    // A change through the model runs the action once, unlike the two runs at registration.
    EXPECT_THAT(log, ElementsAre("frame 1 0"));
}

TEST_F(AppSettingsTest, AbsentKeysGetTheRegistrationDefaults) {
    Start();
    // A table without the built-in defaults.
    QBuffer bare;
    bare.setData("choice.max.items=50\n");
    ASSERT_TRUE(bare.open(QIODevice::ReadOnly));
    // Reading the text replaces the whole table, so the keys checked below are absent until the
    // settings are registered again.
    ASSERT_TRUE(config->ReadText(bare));
    // A second set of settings on the running context registers against the reduced table and
    // fills in the absent keys with its own defaults.
    RefPtr<ZvAppSettings> settings = new ZvAppSettings(context.Get());
    settings->AddDebugSettings();
    struct Case {
        const char* key;
        const char* value;
    };
    for (const Case& c : std::vector<Case>{{"switch.gesture.swipe.timeout", "250"},
                                           {"switch.gesture.thresh.finish", "80"},
                                           {"switch.gesture.swipe.thresh.angle", "15"},
                                           {"bubble.key.ms.hide", "0"},
                                           {"kb.debug.gridlines", "0"},
                                           {"log.console.enable", "1"},
                                           {"switch.gesture", "swipe"},
                                           {"test.locale", "en-US"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(config->GetValue(c.key), c.value);
    }
    ZvPropIntValue range;
    // Fills in the limits together with the current value. The lower limit of 100 is the one that
    // raises a timeout of 50 in the test of the swipe parameters.
    props->FindIntModel("switch.gesture.swipe.timeout")->GetRange(range);
    EXPECT_EQ(range.minimum, 100);
    EXPECT_EQ(range.value, 250);
    EXPECT_EQ(range.maximum, 500);
}

TEST_F(AppSettingsTest, TheLocaleChoiceOffersTheInstalledLocalesAndTellsTheEngine) {
    Start();
    const ZvPropRef<IZvPropModelSelectable> model = props->FindSelectableModel("test.locale");
    ASSERT_TRUE(model);
    model->InitTexts();
    EXPECT_EQ(model->GetLabel(), "Locale");
    EXPECT_EQ(model->GetOptions(), (QList<QString>{"en-US", "de-DE"}));
    EXPECT_EQ(model->GetSelected(), 0);
    model->SetSelected(1);
    // One past the two options: the choice stays at index 1, and the log shows that the engine was
    // told of a locale only once.
    model->SetSelected(2);
    EXPECT_EQ(config->GetValue("test.locale"), "de-DE");
    EXPECT_THAT(log, ElementsAre("locale de-DE"));
}

TEST_F(AppSettingsTest, LabelIndexesChooseTheTexts) {
    Start();
    struct Case {
        const char* key;
        const char* label;
        const char* description;
    };
    for (const Case& c : std::vector<Case>{
             {"kb.debug.gridlines", "Keyboard gridlines", "Outline keyboard regions"},
             {"panel.show.frame", "Enable panel frame", "Show border around keyboard panel"},
             {"switch.gesture.swipe.thresh.angle", "Angle threshold", "Max angle of movement"},
             {"trace.pixels.max", "Length", "Length of finger path"}}) {
        SCOPED_TRACE(c.key);
        // The props have a separate finder for each kind of model, so the kind is asked first. The
        // table holds only switches and numbers, which makes two branches enough.
        const int kind = props->GetModelKind(c.key);
        ZvPropRef<IZvPropModel> model;
        if (kind == IZvPropModel::kBinary) {
            model = props->FindBinaryModel(c.key).Get();
        } else {
            model = props->FindIntModel(c.key).Get();
        }
        ASSERT_TRUE(model);
        model->InitTexts();
        EXPECT_EQ(model->GetLabel(), c.label);
        EXPECT_EQ(model->GetDescription(), c.description);
    }
    const ZvPropRef<IZvProp> prop = props->FindProp("kb.debug.gridlines");
    // Built directly on the prop with a label index that has no texts. Label and description stay
    // empty, yet the model still stores its value. No grid entry appears in the log, since this
    // model was not registered with an action.
    RefPtr<ZvPropModelAppBinary> outside = new ZvPropModelAppBinary(context.Get(), prop, 13);
    outside->InitTexts();
    EXPECT_TRUE(outside->GetLabel().isEmpty());
    EXPECT_TRUE(outside->GetDescription().isEmpty());
    outside->SetChecked(true);
    EXPECT_EQ(config->GetValue("kb.debug.gridlines"), "1");
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace

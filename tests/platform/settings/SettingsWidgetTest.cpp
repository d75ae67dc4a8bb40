/*
 * Checks a settings page built on a property registry and a test engine. Start() writes the
 * configuration, starts the context, begins watching the registry and builds the page, so a test
 * has to call it before it uses any of them. From there the tests work from either end: they
 * operate the page's widgets and read the registry, or change the registry or the engine and look
 * at the widgets. Which panels exist depends on the configuration, so a test passes the settings
 * it needs to Start() as text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsScene>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MComboBox.h"
#include "platform/sdk/touch/MContainer.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MSlider.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/settings/SettingsWidget.h"
#include "support/FakeResets.h"
#include "support/ui/SettingsEngine.h"
#include "support/ui/TestAppContext.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using testing::ElementsAre;
using zorvo::test::SettingsEngine;
using zorvo::test::TestAppContext;

// Counts what the registry announces.
class CountingWatcher : public IZvPropWatcher, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    // A change announced without a property is kept as an empty name, so it still counts.
    void OnPropChanged(const ZvPropRef<IZvProp>& prop) override {
        names.push_back(prop ? prop->GetName().toStdString() : std::string());
    }
    std::vector<std::string> names;
};

// A page over the settings engine, whose language capabilities the test sets.
class SettingsWidgetTest : public testing::Test {
protected:
    // The default of 14 is 2 + 4 + 8, the three bits that the capability cases tell apart. The
    // factory text consists of key=value lines.
    void Start(const char* factory, int capabilities = 14) {
        context = new TestAppContext();
        // The common line ends in a newline, so the first setting of the test starts on a line of
        // its own.
        context->WriteFactoryCopy(std::string("choice.max.items=50\n") + factory);
        // Set before Init(), so that the context gets this engine. The lambda also keeps it in
        // `engine`, which lets a test change its capabilities and languages after the start.
        context->engineFactory = [this, capabilities] {
            engine = new SettingsEngine(0, &log);
            engine->capabilities = capabilities;
            return ZvFaceRef<IZvEngine>(engine.Get());
        };
        ASSERT_EQ(context->Init(false), 0);
        props = context->GetEngine()->GetProps();
        // Watching starts before the page is built, so changes announced during the building are
        // seen too.
        watcher = new CountingWatcher();
        props->AddWatcher(ZvPropRef<IZvPropWatcher>(watcher.Get()));
        page = std::make_unique<SettingsWidgetOrila>(context.Get());
        ASSERT_TRUE(page->Initialize());
    }
    // One test calls this by hand after each case, and the framework then calls it once more at
    // the end, so its steps have to bear being repeated.
    void TearDown() override {
        page.reset();
        // The watcher stays set after the first run, but `props` is empty by then, so the removal
        // is not tried again.
        if (props && watcher) {
            props->RemoveWatcher(ZvPropRef<IZvPropWatcher>(watcher.Get()));
        }
        props.Release();
        if (context) {
            context->Shutdown();
        }
    }
    QStringList Titles() const {
        QStringList titles;
        for (MContainer* group : page->Groups()) {
            titles << group->title();
        }
        return titles;
    }
    // A row counts as enabled only if both its switch and its title are. A missing row gives
    // false, so a check that expects false does not prove that the row exists.
    static bool Enabled(CheckBoxElement* element) {
        return element && element->Switch()->isEnabled() && element->TitleItem()->isEnabled();
    }

    FakeBridgeScope fakes;
    // The engine is given the address of this log, so the log is declared before it and destroyed
    // after it.
    std::vector<std::string> log;
    RefPtr<TestAppContext> context;
    RefPtr<SettingsEngine> engine;
    ZvPropRef<IZvProps> props;
    RefPtr<CountingWatcher> watcher;
    std::unique_ptr<SettingsWidgetOrila> page;
};

TEST_F(SettingsWidgetTest, TheVisibilitySwitchesChooseThePanels) {
    struct Case {
        const char* factory;
        // Groups expected after the two that each case has: settings.show.extra gives 2 + 3 = 5 in
        // all.
        int extraGroups;
        std::vector<QString> extraTitles;
    };
    const Case cases[] = {
        {"", 0, {}},
        {"settings.show.gesture=1\n", 1, {"Swipe Gesture"}},
        {"settings.show.debug=1\n", 1, {"Debug"}},
        {"settings.show.debug=1\nsettings.show.gesture=1\n", 2, {"Debug", "Swipe Gesture"}},
        {"settings.show.tracepath=1\n", 1, {"Finger Trace"}},
        {"settings.show.extra=1\n", 3, {"Choice widget", "Key bubble", "Misc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        Start(c.factory);
        EXPECT_EQ(page->objectName(), "ZorvoSettingsWidget");
        const QStringList titles = Titles();
        ASSERT_EQ(titles.size(), 2 + c.extraGroups);
        EXPECT_EQ(titles[0], page->GetResourceText(32));
        EXPECT_EQ(titles[1], page->GetResourceText(40));
        for (size_t i = 0; i < c.extraTitles.size(); ++i) {
            EXPECT_EQ(titles[int(2 + i)], c.extraTitles[i]);
        }
        ASSERT_TRUE(page->AboutButton());
        EXPECT_EQ(page->AboutButton()->text(), page->GetResourceText(0));
        // Building writes each model's own value back: nothing is announced.
        EXPECT_TRUE(watcher->names.empty()) << watcher->names.front();
        // Ends the page and the context of this case, since the next Start() replaces both.
        TearDown();
    }
}

TEST_F(SettingsWidgetTest, TheGestureKeyIsTheLastDebugRow) {
    Start("settings.show.debug=1\nsettings.show.gesture=1\n");
    const QStringList debug = page->GroupKeys("Debug");
    ASSERT_FALSE(debug.isEmpty());
    EXPECT_EQ(debug.last(), "switch.gesture");
    EXPECT_EQ(debug.first(), "test.locale");
    // The gesture group has rows of its own, besides the switch that sits under Debug.
    EXPECT_FALSE(page->GroupKeys("Swipe Gesture").isEmpty());
}

// Spacing needs bit 4, capitals need bit 2 to be clear, and the three prediction rows need bit 8.
// Correction also needs prediction to be on, and suggestion needs both of them. With capabilities
// 8, prediction on and correction off, the correction row stays usable while the suggestion row is
// greyed.
TEST_F(SettingsWidgetTest, TheLanguagesCapabilitiesEnableTheSwitches) {
    struct Case {
        int capabilities;
        bool predictionOn;
        bool correctionOn;
        bool space, caps, prediction, correction, suggestion;
    };
    const Case cases[] = {
        // Bit 2 marks a language without letter case: no capitals then.
        {0, true, true, false, true, false, false, false},
        {2, true, true, false, false, false, false, false},
        {4, true, true, true, true, false, false, false},
        {8, true, true, false, true, true, true, true},
        {8, true, false, false, true, true, true, false},
        {8, false, true, false, true, true, false, false},
        {14, true, true, true, false, true, true, true},
    };
    Start("");
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: capabilities 8 with prediction
        // on and correction off give 800 + 10 + 0 = 810.
        SCOPED_TRACE(c.capabilities * 100 + c.predictionOn * 10 + c.correctionOn);
        engine->capabilities = c.capabilities;
        props->SetBool("prediction", c.predictionOn);
        props->SetBool("prediction.auto.correction", c.correctionOn);
        // Assigning the engine's field notifies nobody, so the page is asked to work out the
        // states again.
        page->UpdateEnabledStates();
        EXPECT_EQ(Enabled(page->AutoSpace()), c.space);
        EXPECT_EQ(Enabled(page->AutoCaps()), c.caps);
        EXPECT_EQ(Enabled(page->Prediction()), c.prediction);
        EXPECT_EQ(Enabled(page->AutoCorrection()), c.correction);
        EXPECT_EQ(Enabled(page->ShowSuggestion()), c.suggestion);
    }
}

TEST_F(SettingsWidgetTest, TurningTheDependenciesOffGreysTheirDependantsAtOnce) {
    Start("prediction=1\nprediction.auto.correction=1\n", 8);
    props->SetBool("prediction", true);
    props->SetBool("prediction.auto.correction", true);
    // Brings the switches in line with the registry first. A click toggles, so one on a switch
    // that still showed "off" would turn the setting on.
    page->AutoCorrection()->Refresh();
    page->Prediction()->Refresh();
    page->UpdateEnabledStates();
    ASSERT_TRUE(Enabled(page->ShowSuggestion()));

    // UpdateEnabledStates() is not called after this click or the next: the page has to grey the
    // rows by itself.
    page->AutoCorrection()->Switch()->click();
    EXPECT_FALSE(props->GetBool("prediction.auto.correction"));
    EXPECT_FALSE(Enabled(page->ShowSuggestion()));
    // The row that was turned off stays usable, or it could not be turned on again.
    EXPECT_TRUE(Enabled(page->AutoCorrection()));

    page->Prediction()->Switch()->click();
    EXPECT_FALSE(props->GetBool("prediction"));
    EXPECT_FALSE(Enabled(page->AutoCorrection()));
    EXPECT_FALSE(Enabled(page->ShowSuggestion()));
}

TEST_F(SettingsWidgetTest, AnotherTraceStyleRefreshesItsRowsInPlace) {
    // The two styles get different thicknesses, so a slider that kept the previous style's value
    // would show it.
    Start("settings.show.tracepath=1\ntrace.line.thickness=6\ntrace.stars.thickness=9\n");
    ASSERT_TRUE(page->TraceStyle() && page->TraceThickness() && page->TraceColor() &&
                page->TraceAlpha() && page->TraceFadeOut() && page->TraceExpiry());
    const RefPtr<ZvPathTracerManager> manager = context->GetPathTracerManager();
    const QStringList styles = manager->GetTracerNames();
    ASSERT_TRUE(styles.contains("line") && styles.contains("stars"));
    MComboBox* box = page->TraceStyle()->ComboBox();
    const QStringList options = box->items();
    // The options follow the tracers, after "None" when it is offered.
    const int offset = options.size() > styles.size() ? 1 : 0;
    // Remembered to show later that a change of style updates these same objects and does not
    // build new ones.
    SliderElement* thickness = page->TraceThickness();
    MSlider* slider = thickness->Slider();

    // With "None" as option 0, the style at position 2 of the tracer list is option 3.
    box->setCurrentIndex(styles.indexOf("line") + offset);
    ASSERT_EQ(manager->GetCurrentTracer()->GetName(), "line");
    EXPECT_EQ(slider->value(), props->GetInt("trace.line.thickness"));
    box->setCurrentIndex(styles.indexOf("stars") + offset);
    ASSERT_EQ(manager->GetCurrentTracer()->GetName(), "stars");
    EXPECT_EQ(page->TraceThickness(), thickness);
    EXPECT_EQ(page->TraceThickness()->Slider(), slider);
    EXPECT_EQ(slider->value(), props->GetInt("trace.stars.thickness"));
    EXPECT_EQ(page->TraceAlpha()->Slider()->value(), props->GetInt("trace.stars.alpha"));
    EXPECT_EQ(page->TraceFadeOut()->Switch()->isChecked(), props->GetBool("trace.stars.fadeout"));

    // The shown row writes the style it shows.
    slider->setValue(slider->minimum());
    EXPECT_EQ(props->GetInt("trace.stars.thickness"), slider->minimum());
    // The thickness of "line" keeps the 6 from the configuration, as the slider now belongs to
    // "stars".
    EXPECT_EQ(props->GetInt("trace.line.thickness"), 6);
}

TEST_F(SettingsWidgetTest, AcceptedLanguagesRefillTheLanguageBox) {
    Start("");
    ASSERT_TRUE(page->Language() && page->EnabledLanguages());
    MComboBox* box = page->Language()->ComboBox();
    const QStringList before = box->items();
    ASSERT_FALSE(before.isEmpty());
    // Changing the engine's list announces nothing, so the box still holds the old names until the
    // dialog is accepted.
    engine->languages->names = QStringList{"Español", "Italiano"};
    ASSERT_TRUE(page->EnabledLanguages()->Dialog());
    // Sends the dialog's signal directly, without opening it or pressing a button.
    emit page->EnabledLanguages()->Dialog()->accepted();
    EXPECT_NE(box->items(), before);
    EXPECT_TRUE(box->items().contains("Español")) << box->items().join(", ").toStdString();
}

TEST_F(SettingsWidgetTest, ClosingTheDialogsClosesAnOpenLanguageSelection) {
    MWindow window;
    window.resize(854, 480);
    window.show();
    Start("");
    page->EnabledLanguages()->showSelectedKeyboardsDialog();
    // Several rounds, since handling one event can post others.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    // A QPointer, because the dialog may be deleted while the test still holds on to it.
    QPointer<MDialog> dialog = page->EnabledLanguages()->Dialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    page->CloseDialogs();
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    // Hiding the dialog and deleting it both count as closed.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    page.reset();
    // Once the page is gone, a hidden dialog is no longer enough: it has to be deleted.
    EXPECT_FALSE(dialog);
}

}  // namespace

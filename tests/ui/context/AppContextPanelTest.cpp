/*
 * Checks what a started context does with the screen orientation, the idle fade, the trace
 * overlay, the key bubbles and the warning flash. Start writes a factory configuration with the
 * test's own settings added, then brings the context up with an OrientationEngine on a portrait
 * screen. The tests call the context or change a setting through a property, and read the result
 * from the engine, the effect objects or the records the test context keeps. Tests that need
 * several starts shut each context down before making the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPropertyAnimation>
#include <string>
#include <vector>

#include "support/ui/TestAppContext.h"
#include "ui/tracers/TracerSupport.h"
#include "ui/config/Config.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/props/ConfigProps.h"
#include "ui/panel/Control.h"
#include "ui/props/Props.h"

namespace {

using testing::ElementsAre;
using zorvo::test::ScriptedEngine;
using zorvo::test::TestAppContext;

// An engine keyboard whose orientation is only a value, telling its observers of a change.
class OrientationEngine : public ScriptedEngine {
public:
    explicit OrientationEngine(std::vector<std::string>* log)
        : ScriptedEngine(IZvEngine::kStarted, log) {}
    // The new value is stored before the observers are told, so one that asks GetOrientation gets
    // the new value. Setting the same value again tells nobody.
    void SetOrientation(int value) override {
        if (value != orientation) {
            orientation = value;
            NotifyOrientationChanged();
        }
    }
    int GetOrientation() override { return orientation; }

    // The tests use 0 for landscape and 1 for portrait. -1 is neither, so the engine begins with
    // no orientation set.
    int orientation = -1;
};

// A started context on a portrait screen, with the panel items made before the start.
class AppContextPanelTest : public testing::Test {
protected:
    void Start(bool ui, const std::string& settings = std::string()) {
        context = new TestAppContext();
        // The settings follow the first line directly, so each setting a test passes ends with its
        // own line break.
        context->WriteFactoryCopy("choice.max.items=50\n" + settings);
        context->engineFactory = [this] {
            // This plain pointer only lets the tests look at the engine. It holds no reference, so
            // it is good only while the engine is kept alive elsewhere.
            engine = new OrientationEngine(&context->log);
            return ZvFaceRef<IZvEngine>(engine);
        };
        ZvScreenSpec screen;
        // Taller than wide, which makes the layout portrait; the orientation test depends on it.
        screen.rect = ZVRect{0, 0, 480, 800};
        screen.dpiX = screen.dpiY = 160;
        context->layoutContext = new ZvLayoutContextDesktop(screen);
        context->MakePanelItems();
        ASSERT_EQ(context->Init(ui), 0);
    }
    void TearDown() override {
        // A test that makes its contexts in a loop has already shut down and dropped the last one,
        // so there may be none left here.
        if (context) {
            context->Shutdown();
        }
    }

    RefPtr<TestAppContext> context;
    OrientationEngine* engine = nullptr;
};

TEST_F(AppContextPanelTest, TheOrientationFollowsTheLayoutUntilTheUserTogglesIt) {
    Start(false);
    ASSERT_TRUE(context->GetLayoutContext()->IsPortrait());
    // 2 is the setting for following the layout, and the portrait layout turns it into orientation
    // 1.
    EXPECT_EQ(context->GetOrientationSetting(), 2);
    EXPECT_EQ(context->GetOrientation(), 1);
    context->UpdateEngineOrientation();
    EXPECT_EQ(engine->orientation, 1);

    // The toggle starts from the engine's value, 1, and gives 0. It also replaces the setting 2
    // with that fixed value, so the later update leaves the engine at 0 although the layout is
    // still portrait.
    context->ToggleOrientation();
    EXPECT_EQ(engine->orientation, 0);
    EXPECT_EQ(context->GetOrientationSetting(), 0);
    EXPECT_EQ(context->GetOrientation(), 0) << "fixed, whatever the layout says";
    context->UpdateEngineOrientation();
    EXPECT_EQ(engine->orientation, 0);
    context->ToggleOrientation();
    EXPECT_EQ(engine->orientation, 1);
    EXPECT_EQ(context->GetOrientation(), 1);
}

TEST_F(AppContextPanelTest, ToggleWithTheEnginesOrientationUnsetGivesLandscape) {
    // One value below and one above the two valid ones, 0 and 1. Both must give 0 and not some
    // value computed from them.
    for (const int unset : {-1, 7}) {
        SCOPED_TRACE(unset);
        Start(false);
        engine->orientation = unset;
        context->ToggleOrientation();
        EXPECT_EQ(engine->orientation, 0);
        EXPECT_EQ(context->GetOrientation(), 0);
        context->Shutdown();
        context = nullptr;
    }
}

TEST_F(AppContextPanelTest, TheIdleFadeIsMadeOnlyWhenEnabledWithATimeout) {
    // The second and third numbers in asked are the transparency and the duration: 0.5 and 750.9
    // give "1 0.5 750", with the fraction cut off. A duration of 1e30 is held to 2147483647, the
    // largest 32-bit int. Unreadable text is not the same as a missing key: a duration of "inf"
    // gives 5000, a missing one 10000. An enable value of "maybe" counts as off.
    const struct {
        const char* settings;
        bool ui;
        std::vector<std::string> asked;
        int timeout;
    } rows[] = {
        {"", true, {"1 0.3 10000"}, 15000},
        {"kb.idle.timeout=0\n", true, {}, 0},
        {"kb.idle.enable=false\n", true, {}, 0},
        {"kb.idle.enable=maybe\n", true, {}, 0},
        {"kb.idle.timeout=2500\nkb.idle.transparency=0.5\nkb.idle.duration=750.9\n", true,
         {"1 0.5 750"}, 2500},
        // Values that are no numbers take the values for unreadable text.
        {"kb.idle.transparency=nan\nkb.idle.duration=inf\n", true, {"1 0.3 5000"}, 15000},
        {"kb.idle.duration=1e30\n", true, {"1 0.3 2147483647"}, 15000},
        {"", false, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        Start(row.ui, row.settings);
        EXPECT_EQ(context->idleEffectsAsked, row.asked);
        const RefPtr<ZvIdleEffect> idle = context->GetIdleEffect();
        // A timeout of 0 in a row also means that no fade is expected at all.
        ASSERT_EQ(static_cast<bool>(idle), row.timeout > 0);
        if (idle) {
            EXPECT_EQ(idle->GetIdleTimer().interval(), row.timeout);
            EXPECT_TRUE(idle->GetIdleTimer().isActive()) << "the idle time starts at once";
        }
        context->Shutdown();
        context = nullptr;
    }
}

TEST_F(AppContextPanelTest, TheIdleSettingsDisableAndRetimeTheFadeWithoutDroppingIt) {
    Start(true);
    // Holding this reference keeps the first fade alive, so the later pointer comparison cannot be
    // met by a new object at the same address.
    const RefPtr<ZvIdleEffect> idle = context->GetIdleEffect();
    ASSERT_TRUE(idle);
    const ZvFaceRef<IZvProps> props = context->GetEngine()->GetProps();
    const RefPtr<ZvPropConfigBool> enable =
        new ZvPropConfigBool(props, "kb.idle.enable", context->GetConfig(), true);
    const RefPtr<ZvPropConfigInt> timeout =
        new ZvPropConfigInt(props, "kb.idle.timeout", context->GetConfig(), 15000);
    props->AddProp(enable.Get());
    props->AddProp(timeout.Get());

    enable->Set(false);
    EXPECT_EQ(context->GetIdleEffect().Get(), idle.Get());
    EXPECT_FALSE(idle->IsEnabled());
    // The fade is off at this point, and its timer must still take the new interval.
    timeout->Set(4000);
    EXPECT_EQ(idle->GetIdleTimer().interval(), 4000);
    enable->Set(true);
    EXPECT_TRUE(idle->IsEnabled());
    // Still the one request from the start, so switching off and on again reused the fade.
    EXPECT_EQ(context->idleEffectsAsked.size(), 1u);
}

TEST_F(AppContextPanelTest, SwitchingTheFadeOnLaterMakesIt) {
    Start(true, "kb.idle.enable=false\n");
    ASSERT_FALSE(context->GetIdleEffect());
    const ZvFaceRef<IZvProps> props = context->GetEngine()->GetProps();
    const RefPtr<ZvPropConfigBool> enable =
        new ZvPropConfigBool(props, "kb.idle.enable", context->GetConfig(), false);
    props->AddProp(enable.Get());
    // The fade was not made at the start, so this change has to make it, with the usual
    // transparency 0.3 and duration 10000.
    enable->Set(true);
    EXPECT_TRUE(context->GetIdleEffect());
    EXPECT_THAT(context->idleEffectsAsked, ElementsAre("1 0.3 10000"));
}

TEST_F(AppContextPanelTest, TheTraceOverlayIsShownAndHiddenWhenThereIsOne) {
    Start(false);
    context->SetTraceOverlayVisible(true, true);  // none: nothing happens
    // The first context is shut down here because TearDown reaches only the one that context holds
    // at the end.
    context->Shutdown();
    const RefPtr<zorvo::test::RecordingOverlay> overlay = new zorvo::test::RecordingOverlay();
    context = new TestAppContext();
    context->WriteFactoryCopy();
    // The overlay is set before Init, which Start leaves no room for, so this context is built by
    // hand.
    context->traceSurface = ZvOverlayRef(overlay.Get());
    context->engineFactory = [this] {
        return ZvFaceRef<IZvEngine>(new ScriptedEngine(IZvEngine::kStarted, &context->log));
    };
    ASSERT_EQ(context->Init(true), 0);
    // Drops whatever the start itself recorded, so that only the two calls below are compared.
    overlay->visibility.clear();
    context->SetTraceOverlayVisible(false, true);
    context->SetTraceOverlayVisible(true, false);
    EXPECT_EQ(overlay->visibility, (std::vector<bool>{false, true}));
    EXPECT_FALSE(context->IsKeyboardControl(RefPtr<ZvControl>()));
}

TEST_F(AppContextPanelTest, ResettingTheKeyboardEndsInputAndHidesTheKeyBubbles) {
    Start(true);
    ASSERT_TRUE(QDir().mkpath(context->GetImageFolder()));
    QImage glow(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    glow.fill(Qt::white);
    ASSERT_TRUE(glow.save(QDir(context->GetImageFolder()).absoluteFilePath("glow.png")));
    const ZvBubbleRef bubble = context->ShowKeyBubble(ZVRect{0, 0, 40, 40}, 4, 0);
    ASSERT_TRUE(bubble);
    // The bubble has to be showing first, or its being hidden after the reset would prove nothing.
    ASSERT_TRUE(bubble->IsShown());
    context->ResetKeyboardUi();
    EXPECT_FALSE(bubble->IsShown());
}

TEST_F(AppContextPanelTest, ASecondWarningWhileTheFlashRunsIsIgnored) {
    Start(true);
    context->ShowWarnEffect();
    const RefPtr<ZvWarnEffect> warn = context->GetWarnEffect();
    ASSERT_TRUE(warn);
    EXPECT_TRUE(warn->IsRunning());
    // A restart would replace the running flash's animation.
    const QPropertyAnimation* const flash = warn->GetAnimation();
    context->ShowWarnEffect();
    // The same effect, the same animation and a count of one together show that the second call
    // neither made a new flash nor restarted the running one.
    EXPECT_EQ(context->GetWarnEffect().Get(), warn.Get());
    EXPECT_EQ(warn->GetAnimation(), flash);
    EXPECT_EQ(context->warnEffectsMade, 1);
}

TEST_F(AppContextPanelTest, WithWarningsOffNoFlashIsMade) {
    Start(true, "effect.warn.enabled=false\n");
    context->ShowWarnEffect();
    // With the setting off the effect object itself is missing, not just idle.
    EXPECT_FALSE(context->GetWarnEffect());
    EXPECT_EQ(context->warnEffectsMade, 0);
}

}  // namespace

/*
 * Checks the application context before it is initialised: as constructed, and with just its
 * configuration loaded. No test calls Init, so the getters are read for their empty answers, the
 * platform hooks for their defaults, and the z values and font families for how they are mapped.
 * The last test drops a loaded context and looks at what is left for those who hold its objects.
 */
#include <gtest/gtest.h>

#include "support/ui/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/files/FileWatcher.h"
#include "ui/files/PathResolver.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/TimerManager.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::TestAppContext;

TEST(AppContextTest, BeforeInitialisationOnlyTheFileWatcherExists) {
    RefPtr<TestAppContext> context = new TestAppContext();
    EXPECT_TRUE(context->GetFileWatcher());
    EXPECT_FALSE(context->GetConfig());
    EXPECT_FALSE(context->GetPathResolver());
    EXPECT_FALSE(context->GetEngine());
    EXPECT_FALSE(context->GetTimerManager());
    EXPECT_FALSE(context->GetMessageSink());
    EXPECT_FALSE(context->GetDialogState());
    EXPECT_FALSE(context->GetLayoutContext());
    EXPECT_FALSE(context->GetFontLoader());
    EXPECT_FALSE(context->GetPathTracerManager());
    EXPECT_FALSE(context->GetEditor());
    EXPECT_FALSE(context->GetAppFeedback());
    EXPECT_FALSE(context->GetIdleEffect());
    EXPECT_FALSE(ZvAppContext::HasAppContext());
    EXPECT_EQ(context->GetOrientationSetting(), 2);
    EXPECT_EQ(context->GetMaxChoiceItems(), 100);
    EXPECT_EQ(context->GetKeyboardPanelItem(), nullptr);
    EXPECT_EQ(context->GetScreenRect(), QRect()) << "no layout context yet";
    // Neither 96 pixels nor a whole inch would convert to 0 by itself, so the zeros show the state
    // without a layout context.
    EXPECT_EQ(context->PixelsToPoints(96), 0);
    EXPECT_EQ(context->InchesToPixels(1.0), 0);
    // The path lies inside the user folder, so the empty answer is not caused by a path outside
    // it.
    EXPECT_EQ(context->ResolveWritablePath(QString::fromStdString(context->UserFolder() + "x"), 1),
              QString())
        << "no folders before a load";
}

TEST(AppContextTest, TheInputMethodFaceIsTheContextItself) {
    RefPtr<TestAppContext> context = new TestAppContext();
    const ZvImeRef first = context->GetIme();
    ASSERT_TRUE(first);
    // The cast picks the context's own IZvIme base, whose address may differ from that of the
    // whole object.
    EXPECT_EQ(first.Get(), static_cast<IZvIme*>(context.Get()));
    EXPECT_EQ(context->GetIme(), first) << "kept in the member";
}

TEST(AppContextTest, ZValuesStandAboveTheKeyboardsByTheLayer) {
    RefPtr<TestAppContext> context = new TestAppContext();
    context->zValues = {{1, 40}, {2, 70}};
    // The answer is the keyboard's value plus the layer number: 40 + 1 = 41 and 70 + 2 = 72. Two
    // layers tell this apart from a fixed step of one.
    EXPECT_EQ(context->GetZValue(1), 41);
    EXPECT_EQ(context->GetZValue(2), 72);
}

TEST(AppContextTest, ThePlatformsHooksAnswerNothing) {
    RefPtr<TestAppContext> context = new TestAppContext();
    EXPECT_EQ(context->GetFlags(), 0);
    EXPECT_EQ(context->GetImeFlags(), 0);
    EXPECT_EQ(context->GetVersionText(), QString());
    EXPECT_FALSE(context->CreateDialogState()) << "the dialogs are the platform's";
    EXPECT_FALSE(context->CreateAppFeedback());
    EXPECT_FALSE(context->CreateWarnEffect());
    EXPECT_FALSE(context->CreateIdleEffect(1.0, 0.3, 100));
    context->OnTearDown();
    context->OnShutdownComplete();
    context->SetInputMode(3);
    EXPECT_EQ(context->GetInputMode(), 3);
    EXPECT_TRUE(ZvAppContext::AcceptsKeyPresses());
}

TEST(AppContextTest, FontFamiliesOfThePlatformMapToTheDefault) {
    RefPtr<TestAppContext> context = new TestAppContext();
    struct Case {
        const char* family;
        const char* mapped;
    };
    // An empty result stands for the default family. The match ignores case and accepts a style
    // after the name; another family passes through unchanged, and an empty name already counts as
    // the default.
    const Case cases[] = {
        {"DroidSans Bold", ""}, {"droidsans", ""}, {"Dejavu Sans", "Dejavu Sans"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(context->MapFontFamily(c.family), QString(c.mapped));
        EXPECT_EQ(context->IsDefaultFontFamily(c.family), QString(c.mapped).isEmpty());
    }
}

TEST(AppContextTest, ALoadedContextNeverInitialisedReleasesWhatTheLoadMade) {
    // All three are declared outside the block because they are read after the context has gone.
    bool destroyed = false;
    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> resolver;
    {
        RefPtr<TestAppContext> context = new TestAppContext();
        context->destroyed = &destroyed;
        context->WriteFactoryCopy();
        ASSERT_EQ(context->LoadConfig(), 0);
        config = context->GetConfig();
        resolver = context->GetPathResolver();
        EXPECT_TRUE(config->IsWatched());
        EXPECT_FALSE(ZvAppContext::HasAppContext()) << "a load sets no global context";
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(config && resolver) << "still valid for their other holders";
}

}  // namespace

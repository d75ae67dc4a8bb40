/*
 * Checks which named toolkit player each kind of touch feedback uses, and that it plays on a later
 * turn of the event loop and not inside the call. Make builds folders, context, configuration and
 * feedback in that order; a play request is then followed by SpinPastPostedEvents, and the
 * MFeedback counters show what was played. Those counters are shared by the process, so they are
 * reset before each test and again between the rows that compare them.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "PluginTestSupport.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/plugin/AppFeedbackOrila.h"
#include "platform/sdk/touch/MFeedback.h"
#include "support/ui/EventLoop.h"

namespace {

using zorvo::test::plugin::KeyboardFolders;

const QString kPress = QStringLiteral("priority2_static_press");
const QString kRelease = QStringLiteral("priority2_static_release");
const QString kSlide = QStringLiteral("priority2_vkb_sliding_press");

// Feedback on a context whose configuration holds the given settings.
class AppFeedbackOrilaTest : public testing::Test {
protected:
    AppFeedbackOrilaTest() { MFeedback::resetPlayCounts(); }
    ~AppFeedbackOrilaTest() override {
        // Taken down in the reverse order of Make: the feedback was given the context, and the
        // context was loaded from the folders.
        feedback.Release();
        context.Release();
        folders.reset();
    }

    void Make(const std::string& settings = std::string()) {
        feedback.Release();
        context.Release();
        folders.reset();
        folders = std::make_unique<KeyboardFolders>(settings);
        context = new ZvAppContextOrila;
        context->SetConfigFileWaitInterval(0);
        ASSERT_EQ(context->LoadConfig(), 0);
        feedback = new ZvAppFeedbackOrila(RefPtr<ZvAppContext>(context.Get()));
    }

    // Lists the players that were not used as well, with 0, so that comparing whole maps also
    // catches a play that nobody asked for.
    static std::map<QString, int> Plays() {
        return {{kPress, MFeedback::playCount(kPress)},
                {kRelease, MFeedback::playCount(kRelease)},
                {kSlide, MFeedback::playCount(kSlide)}};
    }

    std::unique_ptr<KeyboardFolders> folders;
    RefPtr<ZvAppContextOrila> context;
    RefPtr<ZvAppFeedbackOrila> feedback;
};

TEST_F(AppFeedbackOrilaTest, ThePlayersAreNamedFromTheConfiguration) {
    // In the settings, down names the press player and up the release player. An empty value, as
    // in the second row, counts as not set and leaves the default name.
    const struct {
        const char* settings;
        QString press, release, slide;
    } rows[] = {
        {"", kPress, kRelease, kSlide},
        {"orila.feedback.press.up=\n", kPress, kRelease, kSlide},
        {"orila.feedback.press.down=soft_press\norila.feedback.press.slide=hum\n", "soft_press",
         kRelease, "hum"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        Make(row.settings);
        EXPECT_EQ(feedback->GetPressPlayer()->name(), row.press);
        EXPECT_EQ(feedback->GetReleasePlayer()->name(), row.release);
        EXPECT_EQ(feedback->GetSlidePlayer()->name(), row.slide);
    }
    // With no context there is no configuration to ask, and the default name is used.
    ZvAppFeedbackOrila withoutContext{RefPtr<ZvAppContext>()};
    EXPECT_EQ(withoutContext.GetReleasePlayer()->name(), kRelease);
}

TEST_F(AppFeedbackOrilaTest, EachTypePlaysItsPlayerOnTheNextTurn) {
    // Types 0 and 2 share the press player, and numbers outside 0 to 3 play nothing. PlaySlide
    // takes a skip flag, so true means silence.
    const struct {
        const char* name;
        std::function<void(ZvAppFeedbackOrila&)> play;
        QString played;
    } rows[] = {
        {"type 0", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(0); }, kPress},
        {"type 1", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(1); }, kRelease},
        {"type 2", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(2); }, kPress},
        {"type 3", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(3); }, kSlide},
        {"type 4", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(4); }, QString()},
        {"type -1", [](ZvAppFeedbackOrila& f) { f.PlayFeedback(-1); }, QString()},
        {"a slide", [](ZvAppFeedbackOrila& f) { f.PlaySlide(false); }, kSlide},
        {"a skipped slide", [](ZvAppFeedbackOrila& f) { f.PlaySlide(true); }, QString()},
    };
    Make();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MFeedback::resetPlayCounts();
        row.play(*feedback);
        EXPECT_EQ(Plays(), (std::map<QString, int>{{kPress, 0}, {kRelease, 0}, {kSlide, 0}}))
            << "nothing plays inside the touch handling";
        zorvo::SpinPastPostedEvents();
        std::map<QString, int> expected{{kPress, 0}, {kRelease, 0}, {kSlide, 0}};
        if (!row.played.isEmpty()) {
            expected[row.played] = 1;
        }
        EXPECT_EQ(Plays(), expected);
    }
}

TEST_F(AppFeedbackOrilaTest, TwoPlaysInARowAreBothPlayed) {
    Make();
    feedback->PlayFeedback(0);
    feedback->PlayFeedback(0);
    feedback->PlayFeedback(1);
    zorvo::SpinPastPostedEvents();
    // Requests waiting for the same turn are not merged into one.
    EXPECT_EQ(MFeedback::playCount(kPress), 2);
    EXPECT_EQ(MFeedback::playCount(kRelease), 1);
}

TEST_F(AppFeedbackOrilaTest, TheContextMakesFeedbackOnItself) {
    // A name other than the default shows that the feedback made by the context reads that
    // context's configuration.
    Make("orila.feedback.press.down=soft_press\n");
    const ZvAppFeedbackRef made = context->CreateAppFeedback();
    ASSERT_TRUE(made);
    made->PlayFeedback(0);
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(MFeedback::playCount("soft_press"), 1);
}

}  // namespace

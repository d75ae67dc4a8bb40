/*
 * Exercises toolkit services that mostly live outside any one object: play counts, the component
 * data instance, the library registry, the default locale and the banner event. Since that state
 * is shared by the whole process, a test that changes it puts it back before it ends, by a reset,
 * a delete, a scope or a destructor. Events arrive through a single observer hook, which a local
 * collector fills for as long as it lives.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLocale>
#include <QPair>
#include <QTest>

#include <vector>

#include "platform/sdk/touch/MBanner.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MFeedback.h"
#include "platform/sdk/touch/MLibrary.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

// Collects the toolkit's events for one test.
class ToolkitEvents {
public:
    // The lambda captures this, so the collector must stay at its address while installed; a copy
    // would leave the hook pointing at the first object.
    ToolkitEvents() {
        MComponentData::setEventObserver([this](const QString& event, const QString& name) {
            events.emplace_back(event, name);
        });
    }
    // Clearing the hook here keeps later events from writing into a dead vector, also when a
    // failed ASSERT leaves the test early.
    ~ToolkitEvents() { MComponentData::setEventObserver(nullptr); }
    std::vector<std::pair<QString, QString>> events;
};

TEST(FeedbackTest, TwoQueuedPlaysGiveTwo) {
    MFeedback::resetPlayCounts();
    ToolkitEvents observed;
    MFeedback feedback;
    feedback.setName("press");
    // A queued call is only posted to the object's event queue, which is why the count is still 0
    // before processEvents. Both posts are kept and not merged into one, so the count goes from 0
    // to 2.
    QMetaObject::invokeMethod(&feedback, "play", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&feedback, "play", Qt::QueuedConnection);
    EXPECT_EQ(MFeedback::playCount("press"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(MFeedback::playCount("press"), 2);
    EXPECT_EQ(MFeedback::playCount("release"), 0);
    ASSERT_EQ(observed.events.size(), 2u);
    EXPECT_EQ(observed.events[0], std::make_pair(QString("feedback"), QString("press")));
    MFeedback::resetPlayCounts();
}

TEST(ComponentDataTest, OneInstanceUntilItIsDestroyed) {
    // An instance left over from elsewhere in the process would make createInstance return that
    // one, so the test stops here.
    ASSERT_FALSE(MComponentData::instance());
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    MComponentData* made = MComponentData::createInstance(argc, argv, "app");
    EXPECT_EQ(MComponentData::instance(), made);
    EXPECT_EQ(made->appName(), "app");
    // A second call ignores its new name and returns the existing object, so there is just one to
    // delete.
    EXPECT_EQ(MComponentData::createInstance(argc, argv, "other"), made);
    delete made;
    EXPECT_FALSE(MComponentData::instance());
}

TEST(LibraryTest, ALibraryIsRegisteredWhileItLives) {
    {
        // The inner scope ends the library's life before the last check, as its destructor takes
        // the name out.
        MLibrary library("libzorvo-test");
        EXPECT_TRUE(MLibrary::registeredNames().contains("libzorvo-test"));
        EXPECT_EQ(library.name(), "libzorvo-test");
    }
    EXPECT_FALSE(MLibrary::registeredNames().contains("libzorvo-test"));
}

TEST(LocaleTest, CodesNumbersAndTheDefault) {
    const struct {
        const char* name;
        const char* language;
        const char* country;
    } rows[] = {{"ar_EG", "ar", "EG"},
                {"en_US", "en", "US"},
                {"de", "de", ""},
                {"fi_FI.UTF-8", "fi", "FI"}};
    // A bare language gives an empty country, and an encoding suffix is cut off: "fi_FI.UTF-8"
    // gives "fi" and "FI".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MLocale locale(row.name);
        EXPECT_EQ(locale.language(), row.language);
        EXPECT_EQ(locale.country(), row.country);
    }
    EXPECT_EQ(MLocale("de_DE").formatNumber(1234.5, 1), "1.234,5");
    EXPECT_EQ(MLocale("ar_EG").formatNumber(qlonglong(12)), QLocale("ar_EG").toString(12));
    // Guards the comparison above: it would also hold if both sides fell back to plain Latin
    // digits.
    EXPECT_NE(MLocale("ar_EG").formatNumber(qlonglong(12)), "12");

    // The default is process-wide, so its name is kept and set again at the end.
    const QString before = MLocale().name();
    MLocale::setDefault(MLocale("ar_EG"));
    EXPECT_EQ(MLocale().language(), "ar");
    MLocale::setDefault(MLocale(before));
}

TEST(BannerTest, ABannerIsATitledBoxAtTheTopAndTold) {
    ToolkitEvents observed;
    MWindow window;
    window.resize(400, 200);
    auto* banner = new MBanner;
    banner->setStyleName("InformationBanner");
    banner->setTitle("Tip");
    banner->appear(&window, MSceneWindow::DestroyWhenDone);
    EXPECT_EQ(banner->sceneWindowState(), MSceneWindow::Appearing);
    EXPECT_LT(banner->geometry().top(), 20);
    EXPECT_GT(banner->geometry().width(), 300);
    ASSERT_EQ(observed.events.size(), 1u);
    // The event carries the banner's title, not its style name.
    EXPECT_EQ(observed.events[0], std::make_pair(QString("banner"), QString("Tip")));
    EXPECT_EQ(banner->styleName(), "InformationBanner");
}

}  // namespace

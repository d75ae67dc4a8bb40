#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsLinearLayout>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <memory>

#include "PluginTestSupport.h"
#include "platform/dialogs/AboutDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "platform/dialogs/ListDialog.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/windows/RegionTracker.h"
#include "support/platform/FakeLang.h"

namespace {

using testing::ElementsAre;
using zorvo::test::plugin::FakeResource;
using zorvo::test::plugin::KeyboardFolders;

// An engine that starts at once, with the three languages of FakeLang and "text <id>" texts.
class LangEngine : public ZvEngine {
public:
    explicit LangEngine(const RefPtr<zorvo::test::platform::FakeLang>& languages)
        : languages(languages) {}
    int Start(const ZvEngineContextRef&) override {
        started = true;
        return kStarted;
    }
    void Stop() override {
        // The flag is cleared before the base class stops, so IsStarted already answers false
        // during that call.
        started = false;
        ZvEngine::Stop();
    }
    bool IsStarted() override { return started; }
    ZvFaceRef<IZvLang> GetLanguages() override {
        // The object also belongs to the context, so a test can read the chosen language from it
        // after a pick.
        return ZvFaceRef<IZvLang>(static_cast<IZvLang*>(languages.Get()));
    }
    ZvFaceRef<IZvResource> GetResource() override {
        return ZvFaceRef<IZvResource>(new FakeResource);
    }

    RefPtr<zorvo::test::platform::FakeLang> languages;
    bool started = false;
};

class LangContextOrila : public ZvAppContextOrila {
public:
    explicit LangContextOrila(bool* deleted) : deleted(deleted) {}
    // The flag has to outlive the context; the fixture declares it ahead of the context, so it is
    // destroyed later.
    ~LangContextOrila() override { *deleted = true; }

    RefPtr<zorvo::test::platform::FakeLang> languages = new zorvo::test::platform::FakeLang;

protected:
    ZvFaceRef<IZvEngine> NewEngine() override {
        return ZvFaceRef<IZvEngine>(static_cast<IZvEngine*>(new LangEngine(languages)));
    }

private:
    bool* deleted;
};

// The platform context's dialog factory on a started context, with the stand-in host attached
// and a shown window for the dialogs.
class ContextDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        MGConfItem::reloadStore();
        folders = std::make_unique<KeyboardFolders>();
        context = new LangContextOrila(&deleted);
        context->SetConfigFileWaitInterval(0);
        ASSERT_EQ(context->LoadConfig(), 0);
        ASSERT_EQ(context->Init(false), 0);
        trace.SetRecording(true);
        context->AttachHost(&host, 0);
        // Attaching the host publishes a language by itself; dropping that record leaves only what
        // a test causes.
        trace.ClearRecorded();
        window.resize(854, 480);
        window.show();
        Turn();
    }
    void TearDown() override {
        // A test may have released the context already. Otherwise it is shut down first, then a
        // turn carries out pending deletions, and only after that do the folders and the tracker
        // go.
        if (context) {
            context->Shutdown();
            context.Release();
        }
        Turn();
        folders.reset();
        RegionTracker::destroyInstance();
        MGConfItem::reloadStore();
    }
    // Outside a running event loop processEvents does not carry out deleteLater, so those
    // deletions are sent explicitly. Several rounds are made because handling one event can post
    // another.
    static void Turn() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QStringList Published() const {
        QStringList published;
        for (const QJsonObject& call : trace.Recorded()) {
            if (call.value("call").toString() == "setLanguage") {
                published << call.value("language").toString();
            }
        }
        return published;
    }

    std::unique_ptr<KeyboardFolders> folders;
    bool deleted = false;
    RefPtr<LangContextOrila> context;
    zorvo::ServerTrace trace;
    // Built from the address of trace, which therefore has to be declared first.
    zorvo::StandInHost host{&trace};
    MWindow window;
};

TEST_F(ContextDialogsTest, TheLanguageListComesLoadedAndItsPickReachesTheHost) {
    const ZvDialogRef made = context->CreateLangListDialog();
    auto* wrapper = dynamic_cast<ZvDialogOrila*>(made.Get());
    ASSERT_TRUE(wrapper);
    auto* list = dynamic_cast<LangListDialogOrila*>(wrapper->Dialog());
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->itemModel());
    // Rows and selection are there before Show, so the list is filled when it is created.
    EXPECT_EQ(list->itemModel()->rowCount(), 3);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(list->title(), "text 53");

    wrapper->Show();
    Turn();
    // The button has a place in the scene only once the dialog is shown and laid out, hence the
    // turn before. Its centre goes from button to scene to viewport coordinates, since the click
    // is sent to the viewport.
    const QPointF at = list->rowButton(2)->mapToScene(list->rowButton(2)->rect().center());
    QTest::mouseClick(window.viewport(), Qt::LeftButton, Qt::NoModifier, window.mapFromScene(at));
    Turn();
    // Picking row 2 does two things: it makes that language current and publishes it once, in
    // lower case with an underscore.
    EXPECT_THAT(Published(), ElementsAre("fr_fr"));
    EXPECT_EQ(context->languages->current, 2);
    EXPECT_FALSE(wrapper->Dialog()) << "the toolkit deleted it after the pick";
}

TEST_F(ContextDialogsTest, EachAboutDialogReplacesTheKeptOneAndTheTearDownLetsItGo) {
    ZvDialogRef first = context->CreateAboutDialog();
    ZvDialogRef second = context->CreateAboutDialog();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // A dialog is made anew on each request, even while the earlier one is still referenced.
    EXPECT_NE(first.Get(), second.Get());
    auto* about =
        dynamic_cast<AboutDialogOrila*>(dynamic_cast<ZvDialogOrila*>(second.Get())->Dialog());
    ASSERT_TRUE(about);
    auto* version = dynamic_cast<MBasicListItem*>(about->ContentLayout()->itemAt(3));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->subtitle(), context->GetVersionText());
    EXPECT_FALSE(version->subtitle().isEmpty());
    // Neither was shown, so neither is the toolkit's to delete.
    delete dynamic_cast<ZvDialogOrila*>(first.Get())->Dialog();
    delete about;

    // Once the test's own references are gone, the one kept by the context is left. Dialog and
    // context would hold each other, so Shutdown has to drop the kept dialog before the last
    // Release can destroy the context.
    first.Release();
    second.Release();
    context->Shutdown();
    context.Release();
    EXPECT_TRUE(deleted) << "the kept dialog held the context";
}

}  // namespace

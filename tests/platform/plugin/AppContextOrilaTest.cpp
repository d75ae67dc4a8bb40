/*
 * Checks how the platform context scans languages, reads settings, places windows, tips and
 * dialogs, and passes events on, with the engine and the input method replaced by fakes. Tests
 * that use the fixture's context call Load, which builds folders and a context and loads the
 * configuration, or Start, which adds a running engine, or StartWithPanel, which adds the keyboard
 * widget too. The fakes record what the context asks of them and the tests read those records
 * back. The MGConfItem store, the RegionTracker instance and the default locale are shared by the
 * whole process, so whatever a test changes there has to be reset or put back.
 */
#include <gmock/gmock.h>

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "platform/dialogs/DialogOrila.h"
#include "platform/dialogs/DialogState.h"
#include "platform/dialogs/HtmlViewDialog.h"
#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/dialogs/SettingsDialog.h"
#include "platform/dialogs/TutorialViewDialog.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MBanner.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/windows/RegionTracker.h"
#include "platform/windows/SceneWindowAdapter.h"
#include "runtime/Version.h"
#include "support/ui/EventLoop.h"
#include "support/ui/StringEditor.h"
#include "ui/bubbles/TextBubbleWidget.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/config/Config.h"
#include "ui/effects/WarnEffect.h"
#include "ui/panel/WidgetAdapter.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using zorvo::test::plugin::FakeEngine;
using zorvo::test::plugin::FakeInputMethod;
using zorvo::test::plugin::FakeLanguages;
using zorvo::test::plugin::KeyboardFolders;
using zorvo::test::plugin::ToolkitEvents;
using LanguagePair = ZvAppContextOrila::LanguagePair;

// The platform context over the fake engine, on a screen of a set resolution.
class TestContextOrila : public ZvAppContextOrila {
public:
    // NewEngine hands this same object to the engine it makes, so a test can change the codes and
    // read the counters through the context after the start.
    RefPtr<FakeLanguages> languages = new FakeLanguages({QStringLiteral("en-US")});
    // GetScreenMetrics reads this on each call, so a test can change it after Start.
    float dpi = 254;  // 10 pixels a millimetre

protected:
    ZvFaceRef<IZvEngine> NewEngine() override {
        return ZvFaceRef<IZvEngine>(new FakeEngine(languages));
    }
    ZvScreenMetrics GetScreenMetrics() const override { return ZvScreenMetrics(dpi, dpi); }
};

// A platform context on fresh folders, loaded or started by the test, with the fake input method
// set unless the test clears it.
class AppContextOrilaTest : public testing::Test {
protected:
    // Tests here write MGConfItem values, so the store is reloaded before and after each test.
    AppContextOrilaTest() { MGConfItem::reloadStore(); }
    ~AppContextOrilaTest() override {
        // The test may have cleared the input method already; clearing it again here makes the
        // context let go of a fixture member before shutdown. Shutdown runs only if Start
        // succeeded and the test has not shut the context down itself. The context is released
        // before the folders its configuration was loaded from.
        if (context) {
            context->SetInputMethod(nullptr);
            if (started) {
                context->Shutdown();
            }
        }
        context.Release();
        folders.reset();
        MGConfItem::reloadStore();
    }

    // Replaces folders, context and configuration, so a table test can call it once per row. It
    // does not shut the previous context down: a row that called Start has to call Shutdown and
    // clear started itself before the next Load.
    void Load(const std::string& settings = std::string()) {
        // The old folders forget their names before the new ones are named.
        context.Release();
        folders.reset();
        folders = std::make_unique<KeyboardFolders>(settings);
        context = new TestContextOrila;
        // Set ahead of LoadConfig, so that loading already runs with a zero wait.
        context->SetConfigFileWaitInterval(0);
        context->SetInputMethod(&inputMethod);
        // In gtest a failed ASSERT leaves only the function it stands in, so the calling test goes
        // on after a failure here.
        ASSERT_EQ(context->LoadConfig(), 0);
    }
    void Start(const std::string& settings = std::string(), bool withUi = false) {
        Load(settings);
        ASSERT_EQ(context->Init(withUi), 0);
        // Reached only when Init returned 0; it tells the destructor that a Shutdown is due.
        started = true;
    }
    // Started with the UI, and the keyboard panel widget made with a keyboard of 480 x 200.
    KeyboardPanelWidget* StartWithPanel(const std::string& settings = std::string()) {
        Start(settings, true);
        // ASSERT macros need a function that returns void, so this one records a failure and
        // returns null, and callers check the pointer. The keyboard control is asked for before
        // the panel widget.
        if (!context->GetKeyboardControl(true)) {
            ADD_FAILURE() << "no keyboard control";
            return nullptr;
        }
        KeyboardPanelWidget* panel = context->GetKeyboardPanelWidget();
        panel->GetKeyboardAdapter()->Resize(480, 200);
        // The layout is invalidated after the resize, so that the geometry read later belongs to
        // the 480 x 200 keyboard.
        panel->InvalidateLayout(true, true);
        return panel;
    }
    // Looks into the tracker's private state, since the tests need to know about one widget and
    // not about the resulting region.
    static bool InScreenRegion(QGraphicsWidget* widget) {
        return RegionTracker::instance().GetPrivate().screenRegion.Holds(widget);
    }

    // An empty list removes the key instead of storing an empty value, so a row without entries
    // tests a missing setting.
    static void SetEnabledLayouts(const QStringList& entries) {
        MGConfItem item(ZvAppContextOrila::kEnabledLayoutsKey);
        if (entries.isEmpty()) {
            item.unset();
        } else {
            item.set(entries);
        }
    }

    FakeInputMethod inputMethod;
    // The tracker goes before the windows its widgets lie in.
    struct TrackerReset {
        // Members are destroyed from last to first, so this runs after context and folders are
        // gone and before inputMethod, whose window holds the widgets. Moving the member changes
        // that order.
        ~TrackerReset() { RegionTracker::destroyInstance(); }
    } trackerReset;
    std::unique_ptr<KeyboardFolders> folders;
    RefPtr<TestContextOrila> context;
    bool started = false;
};

// Each row puts files into the data folder, scans, and compares the language pairs in order.
TEST_F(AppContextOrilaTest, TheInstalledLanguagesComeFromTheDatabaseNames) {
    const LanguagePair english(QLocale::English, QLocale::UnitedStates);
    const LanguagePair french(QLocale::French, QLocale::AnyCountry);
    // Duplicates are kept: EnglishUS and ZorvoEnglishUS give the same pair, so the first row
    // expects it twice. In the second row Klingon is no known language, notes.txt lacks the
    // database suffix, and Zorvo.qdb.le has no language name after the prefix, which leaves French
    // alone, without a country.
    const struct {
        const char* name;
        std::vector<std::string> files;
        bool removeFolder;
        std::vector<LanguagePair> expected;
    } rows[] = {
        {"the Zorvo prefix names the same language again",
         {"EnglishUS.qdb.le", "ZorvoEnglishUS.qdb.le"},
         false,
         {english, english}},
        {"unknown names and other files are left out",
         {"Klingon.qdb.le", "French.qdb.le", "notes.txt", "Zorvo.qdb.le"},
         false,
         {french}},
        {"no database", {}, false, {}},
        {"the data folder went away", {"EnglishUS.qdb.le"}, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load();
        for (const std::string& file : row.files) {
            folders->AddDatabase(file);
        }
        if (row.removeFolder) {
            // The folder goes after Load, so the scan meets a configured path that no longer
            // exists and has to end with an empty list.
            std::filesystem::remove_all(folders->Data());
        }
        context->ScanLanguages();
        const QList<LanguagePair> found = context->Languages();
        EXPECT_THAT(std::vector<LanguagePair>(found.begin(), found.end()),
                    ElementsAreArray(row.expected));
        // A second scan has to start from an empty list; if it appended, the first row would hold
        // four pairs instead of two.
        context->ScanLanguages();
        EXPECT_EQ(context->Languages().size(), int(row.expected.size())) << "scanned afresh";
    }

    // Without a configuration there is no data folder, and the working folder is none either.
    const TempDir working;
    TempDir::WriteAt(working.File("EnglishUS.qdb.le"), std::string());
    // The current folder belongs to the whole process, so it is put back before the last check and
    // before the temporary folder is removed.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(working.Path())));
    TestContextOrila unloaded;
    unloaded.ScanLanguages();
    QDir::setCurrent(before);
    EXPECT_TRUE(unloaded.Languages().isEmpty());
}

// Entries are read two at a time, as library and layout file, and a file name is matched to a
// language code: en_gb.xml stands for en-GB.
TEST_F(AppContextOrilaTest, ThePlatformKeyboardsSubViewsEnableTheirLanguages) {
    const QString platform = QStringLiteral("liborila-keyboard.so");
    // The expected numbers are positions in the codes set below: en-US 0, fr 1, en-GB 2, de-DE 3.
    // In the first row only the first pair names the platform library, so fr adds 1 to the default
    // 0. In the third row the pair is the other library with the platform's name, and the lone
    // fr.xml has no partner, so 0 remains.
    const struct {
        const char* name;
        QStringList entries;
        std::vector<int> expected;
    } rows[] = {
        {"another library's pair is not the platform keyboard's",
         {platform, "fr.xml", "libother-keyboard.so", "en_gb.xml"},
         {0, 1}},
        {"two pairs of the platform keyboard",
         {platform, "fr.xml", platform, "en_gb.xml"},
         {0, 1, 2}},
        {"an odd entry at the end is left alone",
         {"libother-keyboard.so", platform, "fr.xml"},
         {0}},
        {"the suffix is compared with its case", {platform, "de_de.XML"}, {0}},
        {"no value gives the default only", {}, {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        // Replaced after Start and before GetEnabledLayouts, which matches the entries against
        // these codes.
        context->languages->codes = QStringList{"en-US", "fr", "en-GB", "de-DE"};
        SetEnabledLayouts(row.entries);
        context->GetEnabledLayouts();
        const QList<int> values = context->languages->enabled.values();
        std::vector<int> enabled(values.begin(), values.end());
        // Sorted because the check is about which languages are enabled, not in which order they
        // come back.
        std::sort(enabled.begin(), enabled.end());
        EXPECT_EQ(enabled, row.expected);
        // However many languages a row enables, they are handed over in one set and committed
        // once.
        EXPECT_EQ(context->languages->enabledSets, 1);
        EXPECT_EQ(context->languages->commits, 1);
        // The next row calls Start again, so this context is shut down here; with started cleared
        // the destructor does not do it a second time.
        context->Shutdown();
        started = false;
    }
}

// Load without Start leaves the context with no running engine. Settings and hosts are still
// accepted, but nothing is enabled, published or read from the resources.
TEST_F(AppContextOrilaTest, WithoutARunningEngineNoLanguageIsEnabledOrPublished) {
    Load();
    SetEnabledLayouts({QStringLiteral("liborila-keyboard.so"), QStringLiteral("en_us.xml")});
    context->GetEnabledLayouts();
    EXPECT_EQ(context->languages->enabledSets, 0);

    zorvo::ServerTrace trace;
    trace.SetRecording(true);
    zorvo::StandInHost host(&trace);
    // The host is kept although no language can be published to it yet.
    context->AttachHost(&host, 0);
    EXPECT_EQ(context->GetHost(), &host);
    EXPECT_THAT(trace.Recorded(), IsEmpty());
    EXPECT_EQ(LoadResourceString(context, ZvResource::kSettingsTitle), QString());
    // A null context gives the same empty string as a context without an engine.
    EXPECT_EQ(LoadResourceString(RefPtr<ZvAppContext>(), ZvResource::kSettingsTitle), QString());
}

TEST_F(AppContextOrilaTest, TheInputLanguageIsPublishedInThePlatformsSpelling) {
    Start();
    context->languages->codes = QStringList{"en-US", "zh-TW"};
    zorvo::ServerTrace trace;
    trace.SetRecording(true);
    zorvo::StandInHost host(&trace);
    // Attaching publishes the language at the given position, so zh-TW comes first in the result,
    // as zh_tw.
    context->AttachHost(&host, 1);
    context->PublishInputLanguage(0);
    // Only two codes exist, so position 7 publishes nothing.
    context->PublishInputLanguage(7);
    std::vector<QString> published;
    for (const QJsonObject& call : trace.Recorded()) {
        if (call.value("call").toString() == "setLanguage") {
            published.push_back(call.value("language").toString());
        }
    }
    EXPECT_THAT(published, ElementsAre("zh_tw", "en_us"));
    // One attach and two publish requests make three loads, so the request for position 7 counts
    // as well.
    EXPECT_EQ(context->languages->loads, 3) << "loaded again for each";
    EXPECT_EQ(LoadResourceString(context, ZvResource::kSettingsTitle), "text 58");
}

TEST_F(AppContextOrilaTest, TheIdleFadeStaysWithinItsBounds) {
    const struct {
        double from, to;
        double expectedFrom, expectedTo;
    } rows[] = {{0.05, 1.5, 0.1, 1.0}, {1.0, 0.3, 1.0, 0.3}, {2.0, -1.0, 1.0, 0.1}};
    Load();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
        // All rows share one context and one input method, so the record is emptied for the exact
        // comparison below.
        inputMethod.calls.clear();
        const RefPtr<ZvIdleEffect> effect = context->CreateIdleEffect(row.from, row.to, 5000);
        ASSERT_TRUE(effect);
        QPropertyAnimation* animation = effect->GetAnimation();
        EXPECT_EQ(animation->targetObject(), inputMethod.panel);
        EXPECT_EQ(animation->propertyName(), "opacity");
        EXPECT_DOUBLE_EQ(animation->startValue().toDouble(), row.expectedFrom);
        EXPECT_DOUBLE_EQ(animation->endValue().toDouble(), row.expectedTo);
        // The 5000 passed in is not the length of the animation, which stays 1000.
        EXPECT_EQ(animation->duration(), 1000);
        EXPECT_THAT(inputMethod.calls, ElementsAre("watch for idle"));
        EXPECT_EQ(inputMethod.watched, effect.Get());
    }
    // With no panel there is nothing to animate, and with no input method there is no panel
    // either; both give a null effect.
    inputMethod.withPanel = false;
    EXPECT_FALSE(context->CreateIdleEffect(0.5, 1.0, 5000));
    context->SetInputMethod(nullptr);
    EXPECT_FALSE(context->CreateIdleEffect(0.5, 1.0, 5000));
}

// Uses a context of its own that never loads a configuration, so the answer rests only on the
// platform value and the shared folder.
TEST_F(AppContextOrilaTest, TheDataFolderIsThePlatformValueThenTheSharedFolder) {
    const TempDir share;
    const std::string shared = share.File("zorvo/data");
    // The first row offers both sources, which shows that the platform value wins; the second
    // takes it away, and the third removes the folder as well.
    const struct {
        const char* name;
        QString value;
        bool sharedExists;
        QString expected;
    } rows[] = {
        {"the platform value first", "/opt/zorvo", true, "/opt/zorvo"},
        {"then the shared folder", "", true, QString::fromStdString(shared)},
        {"else nothing", "", false, ""},
    };
    TestContextOrila platformContext;
    platformContext.SetSystemShareFolder(QString::fromStdString(share.Path()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the row before created, so that only sharedExists decides whether the folder
        // is there. Removing a path that does not exist is no error.
        std::filesystem::remove_all(shared);
        if (row.sharedExists) {
            std::filesystem::create_directories(shared);
        }
        MGConfItem item(ZvAppContextOrila::kAppDataKey);
        if (row.value.isEmpty()) {
            item.unset();
        } else {
            item.set(row.value);
        }
        EXPECT_EQ(platformContext.GetAppDataSetting(), row.expected);
    }
}

// Banners are counted in two ways, by the toolkit's events and by a search of the scene, so a
// banner that is announced but not placed is noticed too.
TEST_F(AppContextOrilaTest, ANativeTipIsABannerOverTheKeyboardAndNoOtherStyleIs) {
    const struct {
        const char* style;
        int banners;
    } rows[] = {{"native", 1}, {"bar", 0}, {"bubble", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        Load(std::string("tip.style=") + row.style + "\n");
        ToolkitEvents events;
        context->ShowTip(QStringLiteral("Slide to type"), 1);
        // Posted events are run before counting, so that a banner made on a later turn would also
        // show up in the rows that expect none.
        zorvo::SpinPastPostedEvents();
        EXPECT_EQ(events.Count("banner"), row.banners);
        std::vector<MBanner*> banners;
        for (QGraphicsItem* item : inputMethod.window.scene()->items()) {
            if (auto* banner = qobject_cast<MBanner*>(item->toGraphicsObject())) {
                banners.push_back(banner);
            }
        }
        ASSERT_EQ(int(banners.size()), row.banners);
        EXPECT_TRUE(context->GetTipBubbleName().isEmpty());
        for (MBanner* banner : banners) {
            EXPECT_EQ(banner->objectName(), "ZorvoTip");
            EXPECT_EQ(banner->styleName(), "InformationBanner");
            EXPECT_EQ(banner->title(), "Slide to type");
            // The scene belongs to the input method and outlives the row, so a banner left in it
            // would be counted again in the next one.
            delete banner;
        }
    }
    inputMethod.withSceneWindow = false;
    ToolkitEvents events;
    context->ShowTip(QStringLiteral("Slide to type"), 1);
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(events.Count("banner"), 0) << "no scene, no banner";
}

TEST_F(AppContextOrilaTest, TheWindowsAndThePanelComeFromTheInputMethod) {
    Start();
    EXPECT_EQ(context->GetKeyboardZValue(0), FakeInputMethod::kSceneWindowZ);
    // The argument is an offset that is added to the z value of the scene window.
    EXPECT_EQ(context->GetZValue(2), FakeInputMethod::kSceneWindowZ + 2);
    EXPECT_EQ(context->GetScene(), inputMethod.window.scene());
    EXPECT_EQ(context->GetKeyboardPanelRoot(), inputMethod.panel);
    EXPECT_EQ(context->GetPanel(), inputMethod.panel);
    const ZvLayoutContextRef layout = context->GetLayoutContext();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetScene(), inputMethod.window.scene());
    // The screen rectangle is the panel's own rectangle mapped to global coordinates by the layout
    // context and cut to whole pixels, so the expected value takes the same path.
    const ZVRect rect = context->GetKeyboardScreenRect(0);
    const QRectF expected = layout->MapRectToGlobal(inputMethod.panel, inputMethod.panel->rect());
    EXPECT_EQ(rect.left, int(expected.x()));
    EXPECT_EQ(rect.top, int(expected.y()));
    EXPECT_EQ(rect.right - rect.left, 854);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    EXPECT_TRUE(context->CreateTraceSurface());

    // The scene window is still there, yet without a panel the keyboard's z value falls to 0, the
    // root is null and the screen rectangle has no width.
    inputMethod.withPanel = false;
    EXPECT_EQ(context->GetKeyboardZValue(0), 0);
    EXPECT_EQ(context->GetKeyboardPanelRoot(), nullptr);
    const ZVRect none = context->GetKeyboardScreenRect(0);
    EXPECT_EQ(none.right - none.left, 0);
    // The layout context needs the scene window, so without one both the context and the scene are
    // null.
    inputMethod.withSceneWindow = false;
    EXPECT_FALSE(context->CreateLayoutContext());
    EXPECT_EQ(context->GetScene(), nullptr);
}

// The order of the calls is checked as well: the input method is reset, then hidden, then told
// that the user hid it. A missing setting counts as switched off.
TEST_F(AppContextOrilaTest, TheCloseGestureHidesTheKeyboardOnlyWhenSwitchedOn) {
    const struct {
        const char* settings;
        std::vector<std::string> calls;
    } rows[] = {
        {"zorvo.gesture.close.enabled=true\n", {"reset", "hide", "user hide"}},
        {"zorvo.gesture.close.enabled=false\n", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        Load(row.settings);
        // The input method is shared by the rows, so calls from earlier ones are dropped before
        // the gesture.
        inputMethod.calls.clear();
        context->HandleCloseGesture();
        EXPECT_EQ(inputMethod.calls, row.calls);
    }
    context->SetInputMethod(nullptr);
    context->HandleCloseGesture();
}

TEST_F(AppContextOrilaTest, AKeyboardChangeRefreshesTheSwitchGestureAndTellsTheEditor) {
    Load();
    std::vector<std::string> editorCalls;
    auto* editor = new zorvo::test::StringEditor;
    // The editor writes into a vector local to this test, so the log is set before the context can
    // call it.
    editor->log = &editorCalls;
    context->SetEditor(ZvAppEditorRef(editor));
    context->OnKeyboardChanged();
    EXPECT_THAT(inputMethod.calls, ElementsAre("refresh switch gesture"));
    EXPECT_THAT(editorCalls, ElementsAre("OnImeNotice"));

    context->SetInputMethod(nullptr);
    // Taking the editor away also keeps the context, which outlives this test body, from reaching
    // the local log. The change that follows finds neither an input method nor an editor, and the
    // log stays at one entry.
    context->SetEditor(ZvAppEditorRef());
    context->OnKeyboardChanged();
    EXPECT_EQ(editorCalls.size(), 1u);
}

TEST_F(AppContextOrilaTest, TheLocaleNamesAreTheToolkitDefaultsMadeDefaultAgain) {
    Load();
    // The default locale is shared by the whole process, so its name is kept here and restored at
    // the end.
    const QString before = MLocale().name();
    MLocale::setDefault(MLocale(QStringLiteral("fr_CA")));
    // Made after the test's own setDefault, so the single event expected below is the one that
    // GetLocaleNames causes. The name fr_CA is split at the underscore into language and country.
    ToolkitEvents events;
    EXPECT_THAT(context->GetLocaleNames(), ElementsAre("fr", "CA"));
    EXPECT_EQ(events.events, std::vector<std::string>{"locale fr_CA"});
    MLocale::setDefault(MLocale(before));
}

TEST_F(AppContextOrilaTest, TheVersionTextNamesTheEngineVersionAndBuild) {
    Load();
    const QString text = context->GetVersionText();
    // The pattern fixes the form, a version that starts with a digit and has no spaces, then the
    // build in brackets, as in "1.2 (Release)". The two checks after it tie both parts to what the
    // engine functions return.
    EXPECT_TRUE(QRegularExpression("^[0-9][^ ]* \\([A-Za-z]+\\)$").match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.startsWith(GetEngineVersion()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("(%1)").arg(GetEngineBuildType())));
}

// The editor and dialog faces have to answer from this very context, so values set or read on the
// context are compared with what each face returns.
TEST_F(AppContextOrilaTest, TheEditorAndDialogFacesReachTheContext) {
    Start();
    const ZvEditorAppContextRef editor = context->GetEditorAppContext();
    EXPECT_EQ(editor->GetConfig(), context->GetConfig());
    EXPECT_EQ(editor->GetEngine(), context->GetEngine());
    context->SetInputMode(1);
    EXPECT_EQ(editor->GetInputMode(), 1);
    EXPECT_EQ(editor->ShowWarnEffect(), 1);
    // No choice list has been made at this point, so the call has to cope with having nothing to
    // destroy.
    editor->DestroyChoiceListControl();

    const ZvDialogContextRef dialogs = context->GetDialogContext();
    EXPECT_EQ(dialogs->GetAppContext().Get(), context.Get());
    EXPECT_EQ(dialogs->IsTraceVisible(), context->IsTraceVisible());
    // The language list and the about dialog are made (ContextDialogsTest shows them); never
    // shown, their toolkit dialogs go with their wrappers.
    const ZvDialogRef made[] = {dialogs->CreateLangListDialog(), dialogs->CreateAboutDialog(),
                                dialogs->CreateSettingsDialog()};
    for (const ZvDialogRef& dialog : made) {
        auto* wrapper = dynamic_cast<ZvDialogOrila*>(dialog.Get());
        ASSERT_TRUE(wrapper);
        EXPECT_TRUE(wrapper->Dialog());
    }
    EXPECT_TRUE(
        dynamic_cast<SettingsDialogOrila*>(dynamic_cast<ZvDialogOrila*>(made[2].Get())->Dialog()));
    // The message boxes are the toolkit's, on this context, and the state is the platform's.
    const ZvDialogRef notice = dialogs->CreateOkBox(Str(L"Zorvo"), Str(L"Saved."));
    const ZvDialogRef question =
        dialogs->CreateYesNoBox(Str(L"Zorvo"), Str(L"Delete?"), RefPtr<DispatchArg1<void, int>>());
    ASSERT_TRUE(dynamic_cast<ZvMessageBoxOrila*>(notice.Get()));
    ASSERT_TRUE(dynamic_cast<ZvMessageBoxOrila*>(question.Get()));
    // The concrete class was checked by the casts above; this one only reaches GetKind on the
    // message box type.
    EXPECT_EQ(static_cast<ZvMessageBox&>(*notice).GetKind(), ZvMessageBox::kOk);
    EXPECT_EQ(static_cast<ZvMessageBox&>(*question).GetKind(), ZvMessageBox::kYesNo);
    EXPECT_EQ(notice->GetAppContext().Get(), context.Get());
    ASSERT_TRUE(context->GetDialogStateOrila());
    EXPECT_EQ(context->GetDialogStateOrila()->GetAppContext().Get(), context.Get());
}

TEST_F(AppContextOrilaTest, ThePageDialogFactoriesMakeTheWebViewDialogs) {
    Start();
    const ZvDialogContextRef dialogs = context->GetDialogContext();
    // The page dialogs come in two wrapper classes, each with an inner object that holds the
    // toolkit dialog. The HTML wrapper is tried first, then the tutorial one; null means neither
    // matched, and the casts in the loop then fail the row.
    const auto viewOf = [](const ZvDialogRef& made) -> MDialog* {
        if (auto* html = dynamic_cast<ZvHtmlDialogOrila*>(made.Get())) {
            return html->Inner()->Dialog();
        }
        auto* tutorial = dynamic_cast<ZvTutorialDialogOrila*>(made.Get());
        return tutorial != nullptr ? tutorial->Inner()->Dialog() : nullptr;
    };
    // The factories return different reference types, so some results are rewrapped to share one
    // table. The markup page is an HTML view of kind kTutorial, while the tutorial itself is
    // another class, marked by -1.
    const struct {
        const char* name;
        ZvDialogRef made;
        int kind;  // of the HTML view; -1: the tutorial view
        bool placed;
    } rows[] = {
        {"help", ZvDialogRef(dialogs->CreateHelpDialog(3).Get()), HtmlViewDialogOrila::kHelp,
         false},
        {"tips", ZvDialogRef(dialogs->CreateTipsDialog().Get()), HtmlViewDialogOrila::kTips, false},
        {"markup", ZvDialogRef(context->CreateMarkupDialog().Get()), HtmlViewDialogOrila::kTutorial,
         true},
        {"tutorial", dialogs->CreateTutorialDialog(2), -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.made);
        MDialog* view = viewOf(row.made);
        if (row.kind < 0) {
            auto* tutorial = dynamic_cast<TutorialViewDialogOrila*>(view);
            ASSERT_NE(tutorial, nullptr);
            // The 2 passed to CreateTutorialDialog comes back as the mode.
            EXPECT_EQ(tutorial->GetMode(), 2);
        } else {
            auto* html = dynamic_cast<HtmlViewDialogOrila*>(view);
            ASSERT_NE(html, nullptr);
            EXPECT_EQ(html->GetKind(), row.kind);
        }
        EXPECT_EQ(static_cast<bool>(row.made->GetLayoutStrategy()), row.placed)
            << "the toolkit places all but the markup page";
    }
}

TEST_F(AppContextOrilaTest, TheKeyboardPanelWidgetJoinsTheInputMethodsPanel) {
    // Stored before the context is loaded, so that the context finds it when the keyboard widget
    // is made.
    MGConfItem(ZvAppContextOrila::kMultitouchKey).set(true);
    Load();
    EXPECT_FALSE(context->CreateWarnEffect()) << "no keyboard panel widget yet";
    // Loads a second context in place of the one above, this time with the UI.
    KeyboardPanelWidget* panel = StartWithPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(context->IsMultitouch());
    EXPECT_THAT(inputMethod.calls, testing::Contains("attach keyboard panel widget"));
    EXPECT_EQ(panel->parentItem(), inputMethod.panel);
    const RefPtr<ZvQGraphicsWidgetAdapter> adapter = panel->GetKeyboardAdapter();
    EXPECT_TRUE(adapter->IsTouchMode());
    // Qt gives an item with ItemIsPanel an activation of its own; the keyboard has to remain part
    // of the input method's panel.
    EXPECT_FALSE(adapter->flags() & QGraphicsItem::ItemIsPanel);
    EXPECT_EQ(context->GetKeyboardPanelRoot(), inputMethod.panel);
    EXPECT_TRUE(context->CreateWarnEffect());
}

// The list is a top-level item of the input method's scene, with no parent, and its z value is two
// above the scene window's.
TEST_F(AppContextOrilaTest, TheChoiceListLiesAboveTheKeyboardTransparentAndInTheRegion) {
    StartWithPanel();
    const RefPtr<ZvChoiceListControl> control = context->GetChoiceListControl(true);
    ASSERT_TRUE(control);
    auto* adapter = dynamic_cast<ZvMSceneWindowAdapter*>(control->GetWidget().Get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->zValue(), FakeInputMethod::kSceneWindowZ + 2);
    EXPECT_EQ(adapter->scene(), inputMethod.window.scene());
    EXPECT_EQ(adapter->parentItem(), nullptr);
    EXPECT_FALSE(adapter->IsTouchMode());
    EXPECT_TRUE(InScreenRegion(adapter));
    EXPECT_EQ(control->GetWindowId(), ZvChoiceListControl::kWindowId);

    // Transparent and cleared: a painted surface shows what lies below it.
    adapter->setGeometry(QRectF(0, 0, 40, 20));
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    // An opaque colour is stored unchanged in a premultiplied format, so the pixel can be compared
    // exactly after painting.
    image.fill(QColor(0, 0, 255));
    {
        // The block ends the painter before the pixel is read.
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        adapter->paint(&painter, &option, nullptr);
    }
    EXPECT_EQ(image.pixel(20, 10), QColor(0, 0, 255).rgb());
}

TEST_F(AppContextOrilaTest, ATipBubbleStandsThreeMillimetresAboveTheVisibleBars) {
    // Pixels per millimetre are cut to a whole number before they are multiplied by three. At 254
    // dpi that is 10 and a gap of 30, at 127 it is 5 and 15; at 100 the 3.94 becomes 3 and the gap
    // 9, where rounding at the end would give 11.
    const struct {
        float dpi;
        int gap;
    } rows[] = {{254, 30}, {127, 15}, {100, 9}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dpi);
        KeyboardPanelWidget* panel = StartWithPanel();
        ASSERT_NE(panel, nullptr);
        // Changed after the start but before the bubble is made, as its position is worked out
        // from the metrics at that time.
        context->dpi = row.dpi;
        // Moves the panel off the origin, so that the bubble's position has to include the panel's
        // own.
        panel->setPos(0, 50);
        const ZvTextBubbleRef tip = context->GetTipBubble(QStringLiteral("Slide to type"));
        ASSERT_TRUE(tip);
        auto* widget = qobject_cast<QGraphicsWidget*>(tip->QueryBubble()->GetQObject());
        ASSERT_NE(widget, nullptr);
        const QSizeF size = widget->effectiveSizeHint(Qt::PreferredSize);
        const QRectF bounds = panel->boundingRect();
        const int barsTop = int(panel->GetVisibleBarsRect().top());
        EXPECT_EQ(widget->parentItem(), inputMethod.panel);
        EXPECT_EQ(widget->zValue(), FakeInputMethod::kSceneWindowZ + 2);
        EXPECT_EQ(widget->size(), size);
        // Centred over the panel, whose x position is 0 here.
        EXPECT_DOUBLE_EQ(widget->pos().x(), (bounds.width() - size.width()) * 0.5);
        // Counts down from the parent's top: the panel's 50, the top of its bounds and the top of
        // the visible bars, then back up by the gap and the bubble's height, so the bubble's lower
        // edge ends at the gap.
        EXPECT_DOUBLE_EQ(widget->pos().y(), 50 + bounds.top() + barsTop - row.gap - size.height());
        EXPECT_TRUE(InScreenRegion(widget));
        // The bubble is hidden while its context is still running; the next row starts a new
        // context with another panel widget.
        context->HideTipBubble();
        context->Shutdown();
        started = false;
    }
}

}  // namespace

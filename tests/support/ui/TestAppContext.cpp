/*
 * Gives UI tests an application context kept apart from the real user's folders and settings. The
 * constructor writes a data and a user folder into platform settings that were first redirected to
 * a process-wide temporary folder. The overrides then answer from the public fields a test sets,
 * some falling back to the base class, and several count or log what was asked for. Graphics items
 * live in the context's own scene, so popups must be taken out before the scene or the panel
 * deletes them.
 */
#include "support/ui/TestAppContext.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>

#include "support/ui/RecordingWidgetHost.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/panel/Bubble.h"

namespace zorvo::test {
namespace {

// File names are appended by plain concatenation, so "/a/b" becomes "/a/b/"; "/a/b/" and an empty
// string come back unchanged.
std::string AsFolder(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The process's settings folder and HOME: made once, so that no context of a test, nor anything
// that outlives one, reaches the real ones.
const TempDir& ProcessFolders() {
    // The lambda runs on the first call only, and the object is never deleted, so it is still
    // there for static destructors at exit.
    static const TempDir* folders = [] {
        auto* made = new TempDir();
        std::filesystem::create_directories(made->File("home"));
        setenv("HOME", made->File("home").c_str(), 1);
        // QSettings::setPath has no effect on QSettings objects that already exist, so this has to
        // run before the first one is made.
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
                QSettings::setPath(format, scope, QString::fromStdString(made->File("settings")));
            }
        }
        return made;
    }();
    return *folders;
}

}  // namespace

// Answers the scripted result without running the base class's Start; a result of 0 is logged as
// "engine start 0".
int ScriptedEngine::Start(const ZvEngineContextRef& /*context*/) {
    if (log != nullptr) {
        log->push_back("engine start " + std::to_string(startResult));
    }
    return startResult;
}

void ScriptedEngine::Stop() {
    if (log != nullptr) {
        log->push_back("engine stop");
    }
    ZvEngine::Stop();
}

TestAppContext::TestAppContext(const std::string& data, const std::string& user) {
    ProcessFolders();
    if (data.empty() || user.empty()) {
        temp = std::make_unique<TempDir>();
    }
    dataFolder = AsFolder(data.empty() ? temp->File("data") : data);
    userFolder = AsFolder(user.empty() ? temp->File("user") : user);
    std::filesystem::create_directories(dataFolder);
    // The settings file is shared by the process, so a context made later replaces the folders
    // written here.
    SetPlatformSetting("appdata", QString::fromStdString(dataFolder));
    SetPlatformSetting("userdata", QString::fromStdString(userFolder));
    SetConfigFileWaitInterval(0);
}

TestAppContext::~TestAppContext() {
    // Popups still held by the context (no shut-down) are counted: the scene must not delete them.
    if (panelRoot) {
        for (QGraphicsItem* child : panelRoot->childItems()) {
            if (child != keyboardItem) {
                child->setParentItem(nullptr);
                // removeItem hands ownership to the caller, so the scene's destructor no longer
                // deletes the popup.
                scene.removeItem(child);
            }
        }
    }
    ReleasePopupsOf(madePanel.data());
    if (destroyed != nullptr) {
        *destroyed = true;
    }
}

void TestAppContext::ReleasePopupsOf(QGraphicsItem* item) {
    if (item == nullptr) {
        return;
    }
    for (QGraphicsItem* child : item->childItems()) {
        if (dynamic_cast<IZvBubble*>(child) != nullptr) {
            child->setParentItem(nullptr);
            // Cutting the parent leaves the child in the scene as a top-level item, hence this
            // second step; a panel outside a scene needs only the first.
            if (child->scene() != nullptr) {
                child->scene()->removeItem(child);
            }
        }
    }
}

QGraphicsItem* TestAppContext::GetKeyboardPanelRoot() {
    return panelRoot ? panelRoot : ZvAppContext::GetKeyboardPanelRoot();
}

QGraphicsItem* TestAppContext::GetKeyboardPanelItem() {
    return keyboardItem ? keyboardItem : ZvAppContext::GetKeyboardPanelItem();
}

IZvKeyboardPanel* TestAppContext::GetKeyboardPanel() {
    return keyboardPanel ? keyboardPanel : ZvAppContext::GetKeyboardPanel();
}

KeyboardPanelWidget* TestAppContext::CreateKeyboardPanel() {
    ++keyboardPanelsMade;
    KeyboardPanelWidget* panel = ZvAppContext::CreateKeyboardPanel();
    scene.addItem(panel);
    panel->setPos(0, 0);
    // The scene owns the panel from addItem on; this QPointer only watches it and turns null when
    // it is deleted.
    madePanel = panel;
    return panel;
}

RefPtr<ZvChoiceListControl> TestAppContext::CreateChoiceListControl() {
    if (!makeChoiceList) {
        return RefPtr<ZvChoiceListControl>();
    }
    ++choiceListsMade;
    const RefPtr<RecordingWidgetHost> host = new RecordingWidgetHost();
    RefPtr<ZvChoiceListControl> control =
        new ZvChoiceListControl(ZvPanelContextRef(static_cast<IZvPanelContext*>(this)), host.Get());
    return control;
}

void TestAppContext::OnShutdownComplete() {
    if (KeyboardPanelWidget* panel = madePanel.data()) {
        // Deleting a graphics item deletes its children too, so the popups have to leave the panel
        // first.
        ReleasePopupsOf(panel);
        delete panel;
    }
}

void TestAppContext::SetPlatformSetting(const QString& key, const QString& value) {
    // A static call may come before a context exists, so the redirection is ensured before the
    // QSettings object is built.
    ProcessFolders();
    QSettings settings(QStringLiteral("Zorvo"), QStringLiteral("InputMethod"));
    if (value.isEmpty()) {
        settings.remove(key);
    } else {
        settings.setValue(key, value);
    }
    settings.sync();
}

std::string TestAppContext::WriteFactoryCopy(const std::string& text) const {
    return TempDir::WriteAt(dataFolder + "ZorvoConfig.ini", text);
}

std::string TestAppContext::Home() {
    return ProcessFolders().File("home");
}

ZvOverlayRef TestAppContext::CreateTraceSurface() {
    ++traceSurfacesMade;
    return traceSurface;
}

ZvLayoutContextRef TestAppContext::CreateLayoutContext() {
    return layoutContext;
}

RefPtr<ZvWarnEffect> TestAppContext::CreateWarnEffect() {
    ++warnEffectsMade;
    QGraphicsItem* root = GetKeyboardPanelRoot();
    return root ? new ZvWarnEffect(root, GetConfig()) : nullptr;
}

RefPtr<ZvIdleEffect> TestAppContext::CreateIdleEffect(double fromOpacity, double toOpacity,
                                                      int durationMs) {
    // Logged before the root is checked, so a request answered with null is listed as well.
    // QString::number drops trailing zeros: 1.0, 0.5 and 300 give "1 0.5 300".
    idleEffectsAsked.push_back(QString::number(fromOpacity).toStdString() + " " +
                               QString::number(toOpacity).toStdString() + " " +
                               std::to_string(durationMs));
    QObject* root = panelRoot ? static_cast<QObject*>(panelRoot)
                              : static_cast<QObject*>(GetKeyboardPanelWidget());
    if (!root) {
        return nullptr;
    }
    return new ZvIdleEffect(root, "opacity", fromOpacity, toOpacity, durationMs);
}

ZVRect TestAppContext::GetKeyboardRect() {
    if (!keyboardItem || !IsUiOn()) {
        return ZvAppContext::GetKeyboardRect();
    }
    const QRect rect = keyboardItem->sceneBoundingRect().toRect();
    // QRect::right() is left + width - 1, so the edges are computed: the item from MakePanelItems
    // gives {0, 60, 480, 300}, not 479 and 299.
    return ZVRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void TestAppContext::MakePanelItems() {
    if (panelRoot) {
        return;
    }
    panelRoot = new QGraphicsWidget();
    panelRoot->setGeometry(0, 0, 480, 300);
    scene.addItem(panelRoot);
    keyboardItem = new QGraphicsWidget(panelRoot);
    keyboardItem->setGeometry(0, 60, 480, 240);
}

ZvFaceRef<IZvEngine> TestAppContext::NewEngine() {
    return engineFactory ? engineFactory() : ZvAppContext::NewEngine();
}

void TestAppContext::OnTearDownStep(int step, const char* name) {
    log.push_back(std::to_string(step) + " " + name);
    if (onTearDownStep) {
        onTearDownStep(step, name);
    }
}

}  // namespace zorvo::test

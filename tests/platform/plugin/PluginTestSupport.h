#pragma once

// The plugin tests' folders and fakes: HOME and the platform settings of the process in
// temporary folders, a data and user folder pair per test, an input method that records what the
// context asks of it, and an engine whose languages and texts the test sets.

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QSet>
#include <QSettings>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/plugin/InputMethodFace.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MWidget.h"
#include "platform/sdk/touch/MWindow.h"
#include "ui/context/Resource.h"
#include "ui/effects/IdleEffect.h"
#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/util/Strings.h"

namespace zorvo::test::plugin {

// HOME and the settings files of QSettings in one temporary folder of the process, made once, so
// that neither the context nor a loaded plugin reaches the real ones.
inline const TempDir& ProcessFolders() {
    static const TempDir* folders = [] {
        auto* made = new TempDir();
        std::filesystem::create_directories(made->File("home"));
        setenv("HOME", made->File("home").c_str(), 1);
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
                QSettings::setPath(format, scope, QString::fromStdString(made->File("settings")));
            }
        }
        return made;
    }();
    return *folders;
}

// A fresh data folder with the factory configuration and a fresh user folder, named to the
// keyboard as the platform names them: "/zorvo/appdata" and the settings' "userdata". The
// destructor forgets both names.
class KeyboardFolders {
public:
    explicit KeyboardFolders(const std::string& settings = std::string()) {
        ProcessFolders();
        std::filesystem::create_directories(Data());
        std::filesystem::create_directories(User());
        // An empty file is no configuration.
        TempDir::WriteAt(Data() + "/ZorvoConfig.ini", settings + "choice.max.items=50\n");
        MGConfItem(QStringLiteral("/zorvo/appdata")).set(QString::fromStdString(Data()));
        SetUserData(QString::fromStdString(User()));
    }
    ~KeyboardFolders() {
        MGConfItem(QStringLiteral("/zorvo/appdata")).unset();
        SetUserData(QString());
    }
    KeyboardFolders(const KeyboardFolders&) = delete;
    KeyboardFolders& operator=(const KeyboardFolders&) = delete;

    std::string Data() const { return temp.File("data"); }
    std::string User() const { return temp.File("user"); }
    // An empty database file: the scan goes by names only.
    void AddDatabase(const std::string& fileName) const {
        TempDir::WriteAt(Data() + "/" + fileName, std::string());
    }

private:
    static void SetUserData(const QString& folder) {
        QSettings settings(QStringLiteral("Zorvo"), QStringLiteral("InputMethod"));
        if (folder.isEmpty()) {
            settings.remove(QStringLiteral("userdata"));
        } else {
            settings.setValue(QStringLiteral("userdata"), folder);
        }
        settings.sync();
    }

    TempDir temp;
};

// The toolkit's events ("banner", "feedback", "locale") while it exists.
class ToolkitEvents {
public:
    ToolkitEvents() {
        MComponentData::setEventObserver([this](const QString& event, const QString& name) {
            events.push_back((event + " " + name).toStdString());
        });
    }
    ~ToolkitEvents() { MComponentData::setEventObserver(nullptr); }
    ToolkitEvents(const ToolkitEvents&) = delete;
    ToolkitEvents& operator=(const ToolkitEvents&) = delete;

    int Count(const std::string& event) const {
        int count = 0;
        for (const std::string& entry : events) {
            count += entry.rfind(event + " ", 0) == 0;
        }
        return count;
    }

    std::vector<std::string> events;
};

// An input method with a plain window of 854 x 480, a manually managed scene window at z 40 and
// in it a panel of 854 x 300 at (0, 180). It records what it is asked to do.
class FakeInputMethod final : public zorvo::InputMethodFace {
public:
    static constexpr int kSceneWindowZ = 40;

    FakeInputMethod() : sceneWindow(new MSceneWindow), panel(new MWidget(sceneWindow)) {
        window.resize(854, 480);
        window.setSceneRect(0, 0, 854, 480);
        sceneWindow->setManagedManually(true);
        sceneWindow->setZValue(kSceneWindowZ);
        sceneWindow->setGeometry(QRectF(0, 0, 854, 480));
        window.scene()->addItem(sceneWindow);
        panel->setGeometry(QRectF(0, 180, 854, 300));
    }

    MWindow* GetPlainWindow() override { return &window; }
    MSceneWindow* GetSceneWindow() override { return withSceneWindow ? sceneWindow : nullptr; }
    QGraphicsWidget* GetPanelItem() override { return withPanel ? panel : nullptr; }
    void AttachKeyboardPanelWidget(KeyboardPanelWidget* widget) override {
        calls.push_back("attach keyboard panel widget");
        widget->setParentItem(panel);
    }
    void WatchForIdle(const RefPtr<ZvIdleEffect>& effect) override {
        calls.push_back("watch for idle");
        watched = effect.Get();
    }
    void RefreshSwitchGesture() override { calls.push_back("refresh switch gesture"); }
    void reset() override { calls.push_back("reset"); }
    void hide() override { calls.push_back("hide"); }
    void OnUserHideRequest() override { calls.push_back("user hide"); }

    // Owns the scene and with it the scene window and the panel.
    MWindow window;
    MSceneWindow* sceneWindow;
    MWidget* panel;
    bool withSceneWindow = true;
    bool withPanel = true;
    std::vector<std::string> calls;
    const ZvIdleEffect* watched = nullptr;
};

// Installed languages with codes; the default is index 0. Records what is enabled and committed.
class FakeLanguages : public IZvLang, public RefCounted {
public:
    explicit FakeLanguages(QStringList codes) : codes(std::move(codes)) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override { ++loads; }
    void Commit() override { ++commits; }
    int GetCount() override { return codes.size(); }
    bool IsEnabled(int index) override { return enabled.contains(index); }
    QString GetTitleAt(int index) override { return codes.value(index); }
    QString GetNameAt(int index) override { return codes.value(index); }
    QString GetCodeAt(int index) override { return codes.value(index); }
    QString GetEnglishNameAt(int index) override { return codes.value(index); }
    int GetDefaultIndex() override { return defaultIndex; }
    int IndexOfCode(const QString& code) override { return codes.indexOf(code); }
    int IndexOfNativeName(const QString& name) override { return codes.indexOf(name); }
    int IndexOfEnglishName(const QString& name) override { return codes.indexOf(name); }
    QStringList GetNames() override { return codes; }
    QStringList GetLocales() override { return codes; }
    QStringList GetCountries(const QString&) override { return {}; }
    QSet<int> GetEnabledSet() override { return enabled; }
    QList<int> GetEnabledOrder() override { return enabled.values(); }
    void SetEnabledSet(const QSet<int>& set) override {
        enabled = set;
        ++enabledSets;
    }
    void SetEnabled(int index, bool on) override {
        if (on) {
            enabled.insert(index);
        } else {
            enabled.remove(index);
        }
    }
    QStringList GetEnabledNames() override { return {}; }
    int GetCurrentIndex() override { return 0; }
    void SetCurrentIndex(int) override {}
    int PositionInOrder(int) override { return -1; }
    int EnabledAt(int) override { return -1; }

    QStringList codes;
    int defaultIndex = 0;
    QSet<int> enabled;
    int loads = 0;
    int commits = 0;
    int enabledSets = 0;
};

// Texts "text <id>".
class FakeResource : public IZvResource, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    Str GetString(int id) override { return zorvo::ToStr(QStringLiteral("text %1").arg(id)); }
};

// An engine that starts at once and answers the languages and texts above.
class FakeEngine : public ZvEngine {
public:
    explicit FakeEngine(const RefPtr<FakeLanguages>& languages) : languages(languages) {}

    int Start(const ZvEngineContextRef& /*context*/) override {
        started = true;
        return kStarted;
    }
    void Stop() override {
        started = false;
        ZvEngine::Stop();
    }
    bool IsStarted() override { return started; }
    ZvFaceRef<IZvLang> GetLanguages() override { return ZvFaceRef<IZvLang>(languages.Get()); }
    ZvFaceRef<IZvResource> GetResource() override {
        return ZvFaceRef<IZvResource>(new FakeResource);
    }

    RefPtr<FakeLanguages> languages;
    bool started = false;
};

}  // namespace zorvo::test::plugin

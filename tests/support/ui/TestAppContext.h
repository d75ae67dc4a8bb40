#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGraphicsScene>
#include <QGraphicsWidget>

#include "support/TempDir.h"
#include "ui/context/AppContext.h"
#include "ui/engine/Engine.h"
#include "ui/keyboard/KeyboardPanelWidget.h"

namespace zorvo::test {

// An engine facade that starts with a given answer and writes its start and stop into a log.
class ScriptedEngine : public ZvEngine {
public:
    ScriptedEngine(int startResult, std::vector<std::string>* log)
        : startResult(startResult), log(log) {}

    int Start(const ZvEngineContextRef& context) override;
    void Stop() override;

private:
    int startResult;
    std::vector<std::string>* log;
};

// The application context for tests, on folders no real user has: a data folder and a user
// folder (fresh temporary "data" and "user" unless given) named to the context through its
// platform settings, whose file lies in a temporary folder of the process, as does HOME.
//
// The platform's operations answer what the test sets: no trace surface, a desktop layout context
// on a fixed screen, the z values of the layers and the keyboard's screen rectangle. The keyboard
// panel the context makes goes into the context's scene at the origin; the shut-down deletes it,
// since its parts hold the context. NewEngine
// gives the engine factory's engine when one is set, else the real facade. Every tear-down step
// and what the engine does are written into the log, in order.
class TestAppContext : public ZvAppContext {
public:
    explicit TestAppContext(const std::string& dataFolder = std::string(),
                            const std::string& userFolder = std::string());
    ~TestAppContext() override;

    ZVRect GetKeyboardScreenRect(int /*area*/) override { return keyboardScreenRect; }
    int GetKeyboardZValue(int layer) override { return zValues.value(layer); }
    ZvOverlayRef CreateTraceSurface() override;
    ZvLayoutContextRef CreateLayoutContext() override;
    // The real effects, on the panel root.
    RefPtr<ZvWarnEffect> CreateWarnEffect() override;
    RefPtr<ZvIdleEffect> CreateIdleEffect(double fromOpacity, double toOpacity,
                                          int durationMs) override;
    // The scene's root and keyboard items once MakePanelItems ran; else the keyboard panel's.
    QGraphicsItem* GetKeyboardPanelRoot() override;
    QGraphicsItem* GetKeyboardPanelItem() override;
    // The keyboard item's scene rectangle with the UI on, as the keyboard control would answer;
    // without the items, the keyboard control's.
    ZVRect GetKeyboardRect() override;
    KeyboardPanelWidget* CreateKeyboardPanel() override;
    // The dialog state the test sets (null: none).
    ZvDialogStateRef CreateDialogState() override { return dialogs; }
    // A choice-list control on a recording host when makeChoiceList is set; else null.
    RefPtr<ZvChoiceListControl> CreateChoiceListControl() override;
    void OnShutdownComplete() override;

    // A scene owning a panel root of 480 x 300 at (0, 0) and in it the keyboard item of
    // 480 x 240 at (0, 60), standing for the keyboard panel and its keyboard.
    void MakePanelItems();
    QGraphicsScene& Scene() { return scene; }
    IZvKeyboardPanel* GetKeyboardPanel() override;

    // Sets a value of the platform settings file (an empty value removes the key).
    static void SetPlatformSetting(const QString& key, const QString& value);
    // The HOME of the process while a test context exists.
    static std::string Home();

    // Writes the data folder's factory "ZorvoConfig.ini" (a load needs one); returns its path.
    std::string WriteFactoryCopy(const std::string& text = "choice.max.items=50\n") const;

    // Folders ending in "/".
    const std::string& DataFolder() const { return dataFolder; }
    const std::string& UserFolder() const { return userFolder; }

    // What the platform's operations answer.
    ZVRect keyboardScreenRect{};
    QHash<int, int> zValues;
    ZvOverlayRef traceSurface;
    // Not owned; null: no keyboard panel.
    IZvKeyboardPanel* keyboardPanel = nullptr;
    // Null makes initialisation use its own desktop layout context.
    ZvLayoutContextRef layoutContext;
    std::function<ZvFaceRef<IZvEngine>()> engineFactory;
    // Runs after the tear-down step was logged.
    std::function<void(int step, const char* name)> onTearDownStep;
    std::vector<std::string> log;
    int traceSurfacesMade = 0;
    // What CreateIdleEffect was asked for, one "from to duration" each.
    std::vector<std::string> idleEffectsAsked;
    int warnEffectsMade = 0;
    int keyboardPanelsMade = 0;
    bool makeChoiceList = false;
    ZvDialogStateRef dialogs;
    int choiceListsMade = 0;
    QGraphicsWidget* panelRoot = nullptr;
    QGraphicsWidget* keyboardItem = nullptr;
    // Set to true by the destructor.
    bool* destroyed = nullptr;

protected:
    ZvFaceRef<IZvEngine> NewEngine() override;
    void OnTearDownStep(int step, const char* name) override;

private:
    // Takes the context's popups, counted elsewhere, out of the item before it goes.
    void ReleasePopupsOf(QGraphicsItem* item);

    // Owns the panel items; the destructor takes the context's popups out of it first.
    QGraphicsScene scene;
    QPointer<KeyboardPanelWidget> madePanel;
    std::unique_ptr<TempDir> temp;
    std::string dataFolder;
    std::string userFolder;
};

}  // namespace zorvo::test

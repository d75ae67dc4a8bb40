#pragma once

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include "platform/im/PanelOwner.h"
#include "platform/im/PlainWindow.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/plugin/InputMethodFace.h"
#include "platform/sdk/Namespace.h"
#include "platform/sdk/im/MAbstractInputMethod.h"
#include "ui/runtime/RefCounted.h"

class MSceneWindow;
class ZorvoKeyboardPanel;
class ZvOrilaEditor;
class ZvShowHideEffect;

// The input method the server drives: it owns the keyboard's window, the scene
// window with the keyboard panel in it and the slide that moves the panel in
// and out; on the first show it makes the editor bridge on the host and starts
// the UI framework and the engine through the context. It reports the
// keyboard's region to the host, switches plugins on request and tells the host
// when the user closed the keyboard. UI thread only.
class ZorvoInputMethod : public MAbstractInputMethod,
                         public zorvo::InputMethodFace,
                         public zorvo::KeyboardPanelOwner {
    Q_OBJECT

public:
    static constexpr const char* kSubView = "Zorvo";
    static constexpr const char* kLandscapeSizeKey = "landscape.keyboard.size";

    ZorvoInputMethod(const RefPtr<ZvAppContextOrila>& context, MAbstractInputMethodHost* host,
                     QWidget* mainWindow);
    ~ZorvoInputMethod() override;

    // --- the framework's requests ---
    void show() override;
    void hide() override;
    void setPreedit(const QString& preeditString, int cursorPos) override;
    void update() override;
    void reset() override;
    void handleMouseClickOnPreedit(const QPoint& pos, const QRect& preeditRect) override;
    void handleFocusChange(bool focusIn) override;
    void handleVisualizationPriorityChange(bool priority) override;
    void handleAppOrientationAboutToChange(int angle) override;
    void handleAppOrientationChanged(int angle) override;
    void setToolbar(QSharedPointer<const MToolbarData> toolbar) override;
    void processKeyEvent(const QKeyEvent& event) override;
    void setState(const QSet<MInputMethod::HandlerState>& state) override;
    void handleClientChange() override;
    void switchContext(MInputMethod::SwitchDirection direction, bool enableAnimation) override;
    QList<MInputMethodSubView> subViews(
        MInputMethod::HandlerState state = MInputMethod::OnScreen) const override;
    void setActiveSubView(const QString& subViewId,
                          MInputMethod::HandlerState state = MInputMethod::OnScreen) override;
    QString activeSubView(MInputMethod::HandlerState state = MInputMethod::OnScreen) const override;
    void setKeyOverrides(const QMap<QString, QSharedPointer<MKeyOverride>>& overrides) override;
    bool imExtensionEvent(MImExtensionEvent* event) override;
    void handleHint(int hint) override;

    // --- the panel's and the context's ---
    int GetLandscapeKeyboardSize() override { return landscapeKeyboardSize; }
    void SetLandscapeKeyboardSize(int size) override;
    int GetInputMethodMode() override { return inputMethodMode; }
    MSceneWindow* GetSceneWindow() override { return sceneWindow; }
    ZorvoPlainWindow* GetPlainWindow() override { return plainWindow; }
    RefPtr<ZvAppContext> GetPanelContext() override;
    bool IsPluginSwitchAllowed() override;
    QGraphicsWidget* GetPanelItem() override;
    void AttachKeyboardPanelWidget(KeyboardPanelWidget* widget) override;
    void WatchForIdle(const RefPtr<ZvIdleEffect>& effect) override;
    void RefreshSwitchGesture() override;

    RefPtr<ZvAppContextOrila> GetAppContext() const { return context; }
    ZorvoKeyboardPanel* GetPanel() const { return panel; }
    ZvShowHideEffect* GetShowHideEffect() const { return showHideEffect.Get(); }
    RefPtr<ZvOrilaEditor> GetEditorBridge() const;
    int GetHandlerState() const { return handlerState; }
    int GetOrientationAngle() const { return orientationAngle; }
    int GetEnabledPlugins() const { return enabledPlugins; }

public slots:
    void SwitchInputMethod(MInputMethod::SwitchDirection direction) override;
    void OnUserHideRequest() override;
    void handleZorvoKeyboardLayoutChanged(const QString& layout);
    void HandleImPluginsChange();
    void HandleShowHideAnimationFinished(bool showing);
    void HandleSetScreenRegion(const QRegion& region);
    void HandleSetInputMethodArea(const QRegion& region);
    void FinalizeOrientationChange(M::Orientation orientation);
    int ChangeMOrientationToScreenOrientation(M::Orientation orientation);

private:
    void EnsureEditor();
    void UpdateRegions();
    void ClearRegions();
    void PublishLanguage();

    RefPtr<ZvAppContextOrila> context;
    MSceneWindow* sceneWindow = nullptr;
    QPointer<ZorvoPlainWindow> plainWindow;
    ZorvoKeyboardPanel* panel = nullptr;
    int inputMethodMode = 0;
    int handlerState = 0;
    RefPtr<ZvShowHideEffect> showHideEffect;
    int orientationAngle = 90;
    RefPtr<ZvOrilaEditor> editor;
    int landscapeKeyboardSize = 0;
    int enabledPlugins = 1;
    // The toolkit's component data this input method made, if it made one.
    bool madeComponentData = false;
};

#pragma once

#include <QGraphicsWidget>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QSizeF>
#include <QString>

#include "platform/im/PanelOwner.h"
#include "platform/sdk/im/MInputMethod.h"
#include "platform/sdk/touch/MWidget.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/runtime/RefCounted.h"

class MImToolbarZorvo;
class MSceneWindow;
class MToolbarData;
class QGraphicsLinearLayout;
class SharedHandleArea;
class ZorvoKeyboardPanel;
class ZorvoPanNotification;
class ZvAppContext;
class ZvIdleEffect;
class ZvPanEffect;

// The transparent item over the visible bars and the keyboard: the region tracker reads the
// keyboard's screen region and input-method area from its geometry. It paints nothing.
class ZvKeyboardPanelGlass : public QGraphicsWidget {
public:
    explicit ZvKeyboardPanelGlass(ZorvoKeyboardPanel* panel);

    ZorvoKeyboardPanel* GetPanel() const { return panel; }

private:
    ZorvoKeyboardPanel* panel;
};

// The toolkit widget of the input method's scene window that hosts the keyboard panel widget:
// it keeps the keyboard at the bottom of the visible scene, centred, keeps the keyboard sizes per
// orientation when resizing is on, and turns the keyboard's horizontal pan into a plugin switch
// through the host. It makes the application's toolbar in its handle area, which becomes the
// keyboard's "toolbar" bar, and carries the toolbar's requests to the editor. UI thread only.
class ZorvoKeyboardPanel : public MWidget {
    Q_OBJECT

public:
    // Gesture modes of the keyboard's adapter.
    enum GestureMode { kHoldGesture = 0, kSwipeGesture = 1, kNoGesture = 2 };
    static constexpr int kGlassZValue = 10;
    // The engine's event of a new keyboard size (value width, argument height).
    static constexpr int kKeyboardSizeEvent = 174;
    static constexpr int kToastBandHeight = 80;
    static constexpr int kMaxWidth = 16777215;

    ZorvoKeyboardPanel(zorvo::KeyboardPanelOwner* inputMethod, MSceneWindow* sceneWindow);
    ~ZorvoKeyboardPanel() override;

    // --- called by the input method ---
    void AttachToolbarBar();
    void SetToolbarData(const QSharedPointer<const MToolbarData>& data);
    void SetSelectionStatus(bool hasSelection);
    QPointF ComputePosition() const;
    QPointF GetHiddenPosition() const;
    void OnShown();
    void OnHidden();
    void RelayoutAndRepaint();
    void RefreshOrientation();
    void Relayout();
    void ResetPan();
    void ShowPanToast(const QString& text);
    // The pan toast fades out after its delay, or at once.
    void StartPanToastHideTimer(bool hideNow);
    // The framework's hints are not used.
    void HandleHint(int hint) { Q_UNUSED(hint); }

    // --- called by the application context ---
    void AttachKeyboardPanelWidget(KeyboardPanelWidget* widget);
    void UpdateGestureMode();
    int GetZValue() const;
    void WatchForIdle(ZvIdleEffect* effect);

    int GetGestureMode() const;
    QRectF GetGlassRect() const;
    QRectF GetRegionRect() const;
    void RequestPanSwitch(int direction);

    // For the input method and the tests.
    KeyboardPanelWidget* GetKeyboardPanelWidget() const { return panelWidget; }
    ZvKeyboardPanelGlass* GetGlass() const { return glass; }
    ZorvoPanNotification* GetPanToast() const { return panToast; }
    ZvPanEffect* GetPanEffect() const { return panEffect.Get(); }
    QSharedPointer<const MToolbarData> GetToolbarData() const { return toolbarData; }
    MImToolbarZorvo* GetToolbar() const;
    SharedHandleArea* GetHandleArea() const;
    bool IsToolbarShown() const { return toolbarShown; }
    bool IsResizable() const { return resizable; }
    bool HasSeveralKeyboards() const { return severalKeyboards; }
    bool IsLargeLandscapeKeyboard() const { return largeLandscape; }
    QSizeF GetLandscapeSize() const { return QSizeF(landscapeWidth, landscapeHeight); }
    QSizeF GetPortraitSize() const { return QSizeF(portraitWidth, portraitHeight); }
    int GetXOffset() const { return xOffset; }

signals:
    void OnUserInitiatedHide();

public slots:
    void OnToolbarSendKeyEvent(const QKeyEvent& event);
    void OnToolbarSendCopyPaste(int state);
    void OnToolbarSendText(const QString& text);
    void OnToolbarHideKeyboard();
    void HandleKeyboardDragBegin(const ZvDragInfo& info);
    void HandleKeyboardDrag(const ZvDragInfo& info);
    void HandleKeyboardDragRelease(const ZvDragInfo& info);
    void HandleKeyboardHold(QPointF pos);
    void HandleKeyboardHoldCancel();
    void HandleKeyboardPanelDragRequest(QPointF pos);
    void HandleKeyboardPanelLayoutChanged(QSizeF size, QPointF fixed);
    void HandleResizeButtonClick();
    void HandlePeekABooComplete(QString name, bool isShow);
    void HandlePanHomeComplete();
    void HandlePanDestComplete();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    RefPtr<ZvAppContext> Context() const;
    QSizeF VisibleSceneSize() const;
    void SyncEngineKeyboard(ZvAppContext& context);
    void ApplyKeyboardSize(ZvAppContext& context);
    void SaveKeyboardDims(ZvAppContext& context);
    void ShowToolbarBar(bool show);
    void CreateToolbar();

    zorvo::KeyboardPanelOwner* inputMethod;
    MSceneWindow* sceneWindow;
    QGraphicsLinearLayout* verticalLayout = nullptr;
    QPointer<KeyboardPanelWidget> panelWidget;
    QPointer<SharedHandleArea> handleArea;
    QPointer<MImToolbarZorvo> toolbar;
    QSharedPointer<const MToolbarData> toolbarData;
    int xOffset = 0;
    bool severalKeyboards = false;
    bool resizable = false;
    qreal landscapeWidth = -1;
    qreal landscapeHeight = -1;
    qreal landscapeRatio = -1;
    qreal portraitWidth = -1;
    qreal portraitHeight = -1;
    qreal portraitRatio = -1;
    ZorvoPanNotification* panToast = nullptr;
    bool largeLandscape = false;
    bool toolbarShown = false;
    ZvKeyboardPanelGlass* glass = nullptr;
    bool inLayoutRequest = false;
    bool geometryValid = true;
    bool layoutRunning = false;
    RefPtr<ZvPanEffect> panEffect;
    int panDirection = 4;
};

#pragma once

#include <QGraphicsWidget>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "ui/panel/PanelContext.h"
#include "ui/panel/SwitchWidget.h"
#include "ui/panel/TopPanel.h"
#include "ui/runtime/RefCounted.h"

class ZvButtWidget;
class ZvChoiceItemStyle;
class ZvChoiceWidget;
class ZvKeyboardControl;
class ZvPeekABooEffect;
class ZvQGraphicsWidgetAdapter;
class ZvWingWidget;

// Everything the user sees of the keyboard: the top panel with its bars (the bar "choice" holds
// the word choice list), below it the keyboard between two optional wings that carry the hide and
// resize buttons, and an optional frame around it all. It lays out by hand and lazily: the size is
// cached, every change marks the layout dirty, and a hidden panel keeps it pending. UI thread only.
class KeyboardPanelWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kWingWidth = 40;
    static constexpr qreal kButtonOpacity = 0.8;
    static constexpr qreal kFrameOpacity = 0.8;

    explicit KeyboardPanelWidget(const ZvPanelContextRef& context, QGraphicsItem* parent = nullptr);
    ~KeyboardPanelWidget() override;

    // Makes the parts; once, right after construction.
    void Setup();
    // The application context's tear-down: the adapter leaves the scene, the control closes now.
    void DestroyKeyboardControl();

    RefPtr<ZvQGraphicsWidgetAdapter> GetKeyboardAdapter() const;
    RefPtr<ZvKeyboardControl> GetKeyboardControl() const;
    // The resize button; the platform panel connects its click to a handler of its own.
    ZvButtWidget* GetPanelObject() const { return resizeButton; }
    QRectF GetVisibleBarsRect() const;
    // The switcher's current widget when it is a choice widget.
    ZvChoiceWidget* GetChoiceWidget() const;
    ZvTopPanel* GetTopPanel() const { return topPanel; }
    ZvSwitchWidget* GetChoiceBarSwitcher() const { return choiceBarSwitcher; }
    ZvWingWidget* GetLeftWing() const { return leftWing; }
    ZvWingWidget* GetRightWing() const { return rightWing; }
    ZvButtWidget* GetHideButton() const { return hideButton; }
    bool IsFrameVisible() const { return frameShown; }
    bool AreWingsVisible() const { return leftWingShown; }
    int GetFrameWidth() const { return frameWidth; }
    bool IsLayoutDirty() const { return layoutDirty; }

    void InvalidateLayout(bool applyNow, bool updateGeometry);
    // Lays out only while visible and dirty.
    void ApplyPendingLayout();
    void SetFrameVisible(bool show, bool applyNow);
    void SetWingsVisible(bool show, bool applyNow);

    // A null widget removes the bar; the widget already in the bar changes nothing.
    void SetBarWidget(const QString& name, QGraphicsWidget* widget, bool applyNow);
    void RemoveBar(const QString& name, bool applyNow) { SetBarWidget(name, nullptr, applyNow); }
    QGraphicsWidget* GetBarWidget(const QString& name) const;
    bool IsBarShown(const QString& name) const;
    bool IsChoiceBarShown() const { return IsBarShown(kChoiceBar); }
    void ShowBar(const QString& name, bool show, bool immediately);
    void ShowChoiceBar(bool show, bool immediately) { ShowBar(kChoiceBar, show, immediately); }
    void CancelBarAutoHide(const QString& name);
    void CancelChoiceBarAutoHide() { CancelBarAutoHide(kChoiceBar); }
    void RestartChoiceBarAutoHide();

    ZvChoiceWidget* CreateChoiceWidget();
    // The switcher owns the widget from now on.
    void ShowInChoiceBar(ZvChoiceWidget* widget, bool immediately);

    void DrawChoiceBarBackground(ZvSwitchWidget::DrawInfo& info);
    void DrawTopPanelFrame(ZvTopPanel::DrawInfo& info);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;
    void setGeometry(const QRectF& rect) override;

    static const QString kChoiceBar;

signals:
    void OnKeyboardPanelLayoutChanged(QSizeF size, QPointF ptFixed);
    void OnDrag(QPointF posScene);
    void OnPeekABooComplete(QString name, bool isShow);

public slots:
    void HandleWingPress(const QPointF& pos, const QPointF& posScene);
    void HandleWingDblClick(const QPointF& pos, const QPointF& posScene);
    void HandleWingMove(const QPointF& pos, const QPointF& posScene);
    void HandleWingRelease(const QPointF& pos, const QPointF& posScene);
    void HandleCloseButtonClick();
    void HandleResizeButtonClick();
    void HandleChoiceSelect(int idItem);
    void HandleChoiceLongPress(int idItem);
    void HandleBarHideComplete();
    void HandleBarShowComplete();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    enum class OpenSide { kTop, kBottom };

    ZvWingWidget* CreateWing(const QString& name);
    ZvButtWidget* CreateButton(const QString& name);
    void ConnectChoiceWidget(ZvChoiceWidget* widget);
    void ConnectBarEffect(const QString& name);
    void UpdateTopPanelMargins();
    // Computes the cached size when it is not computed.
    void EnsureSize() const;
    void ComputeSize();
    void SizeChoiceBar(ZvChoiceWidget* widget, qreal width);
    void Layout();
    void DrawFrame(QPainter* painter, const QRectF& rect, OpenSide open, const QColor& fill) const;

    ZvPanelContextRef context;
    ZvSwitchWidget* choiceBarSwitcher = nullptr;
    ZvTopPanel* topPanel = nullptr;
    RefPtr<ZvQGraphicsWidgetAdapter> keyboardAdapter;
    RefPtr<ZvKeyboardControl> keyboardControl;
    ZvWingWidget* leftWing = nullptr;
    ZvWingWidget* rightWing = nullptr;
    QPointF wingPressPos;
    QPointF panelPosAtPress;
    ZvWingWidget* draggedWing = nullptr;
    bool frameShown = false;
    int32_t frameWidth = kFrameWidth;
    bool layoutDirty = true;
    mutable float cachedWidth = -1;
    mutable float cachedHeight = -1;
    bool computingSize = false;
    ZvButtWidget* hideButton = nullptr;
    ZvButtWidget* resizeButton = nullptr;
    bool leftWingShown = false;
    bool rightWingShown = false;
    RefPtr<ZvChoiceItemStyle> panelStyle;
};

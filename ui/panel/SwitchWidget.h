#pragma once

#include <QGraphicsWidget>
#include <QHash>
#include <QPointer>

#include "ui/panel/PanelContext.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class QPropertyAnimation;
class ZvSwitchWidget;
class ZvToggleEffect;

// The switcher's companion of one child it has shown: the child's fade effect on "opacity", the
// child kept at the switcher's size, and the child deleted when the item goes, if owned.
class SwitchWidgetItem : public QObject, public RefCounted {
    Q_OBJECT

public:
    SwitchWidgetItem(ZvSwitchWidget* switcher, QGraphicsWidget* child, bool owned);
    ~SwitchWidgetItem() override;
    SwitchWidgetItem(const SwitchWidgetItem&) = delete;
    SwitchWidgetItem& operator=(const SwitchWidgetItem&) = delete;

    // Makes the effect and connects its completions and the switcher's geometry.
    void Init();
    void SetShown(bool show, bool immediate);
    // Drops the effect, hides the child, deletes it when owned and forgets it.
    void Release();

    void SetOwned(bool value) { owned = value; }
    bool IsOwned() const { return owned; }
    QGraphicsWidget* GetChild() const { return child; }
    ZvToggleEffect* GetEffect() const { return effect.Get(); }

    virtual QPropertyAnimation* CreateAnimation();
    // Not called by the system.
    virtual QPropertyAnimation* CreateSecondAnimation();
    virtual RefPtr<ZvToggleEffect> CreateEffect();

public slots:
    void HandleSwitcherGeometryChanged();

private:
    ZvSwitchWidget* switcher;
    // Guarded: a child that is not owned may be deleted by its maker.
    QPointer<QGraphicsWidget> child;
    RefPtr<ZvToggleEffect> effect;
    bool owned;
};

// Shows one of its children at a time and cross-fades between them. Children it has shown stay
// kept (hidden, out of the layout) until an animated fade-out of theirs ends. UI thread only.
class ZvSwitchWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    struct DrawInfo {
        QPainter* painter;
        QRectF rect;
    };
    using DrawCallback = DispatchArg1<void, DrawInfo&>;

    explicit ZvSwitchWidget(const ZvPanelContextRef& context, QGraphicsItem* parent = nullptr);
    ~ZvSwitchWidget() override;

    // Animated: the current child fades out while the new one fades in. A null child is ignored.
    void SwitchTo(QGraphicsWidget* child, bool owned);
    // Without animation; kept children stay kept.
    void SwitchToNow(QGraphicsWidget* child, bool owned);
    QGraphicsWidget* GetCurrentWidget() const;
    // Null flags the switcher as having no contents.
    void SetDrawCallback(const RefPtr<DrawCallback>& callback);

    ZvPanelContextRef GetContext() const { return context; }
    // The item kept for the child, null when there is none.
    SwitchWidgetItem* FindItem(QGraphicsWidget* child) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // The end of a fade of one item's effect; a gone effect does nothing.
    void HandleToggleTransitionComplete(ZvToggleEffect* effect, bool isFirstToSecond);

signals:
    void OnSwitchInComplete(QGraphicsWidget* pWidget);
    void OnSwitchOutComplete(QGraphicsWidget* pWidget);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    RefPtr<SwitchWidgetItem> FindOrCreate(QGraphicsWidget* child, bool owned);

    ZvPanelContextRef context;
    QHash<QGraphicsWidget*, RefPtr<SwitchWidgetItem>> items;
    RefPtr<SwitchWidgetItem> current;
    RefPtr<DrawCallback> drawCallback;
    bool beingDestroyed = false;
};

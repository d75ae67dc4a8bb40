#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QVector>

#include "ui/choice/ChoiceItem.h"
#include "ui/choice/PanWidget.h"
#include "ui/engine/Ime.h"
#include "ui/panel/PanelContext.h"

class QGraphicsLinearLayout;
class QGraphicsSceneResizeEvent;

// The word choice bar: a kinetic row of items, one per candidate, filled at
// once or two screens first and the rest in timed batches, scrolled to an item
// on request, a tap on a word clicking it (a word cut off by the view's edge is
// first scrolled into view) and a vertical swipe over a word picking it (up) or
// the default candidate (down). Items are reused across lists; their styles
// come from the process-wide table by candidate kind. UI thread only.
class ZvChoiceWidget : public ZvPanWidget, public IZvChoiceItemOwner {
    Q_OBJECT

public:
    static constexpr int kDefaultMaxVisible = 5;
    static constexpr int kBatchIntervalMs = 300;
    static constexpr int kDefaultScrollMs = 500;
    static constexpr int kFastScrollMs = 80;
    static constexpr int kPickReturnMs = 200;
    // Friction falls from the most to the least over the first 200 items.
    static constexpr float kMostFriction = 0.01f;
    static constexpr float kLeastFriction = 0.004f;
    static constexpr float kFrictionItems = 200.0f;
    static constexpr float kTapStopVelocity = 0.05f;
    enum Timing { kDefaultTime = 0, kFastTime = 1, kGivenTime = 2 };

    ZvChoiceWidget(const ZvPanelContextRef& context, Qt::Orientation orientation,
                   QGraphicsItem* parent = nullptr);
    ~ZvChoiceWidget() override;

    bool event(QEvent* event) override;

    void SetItems(const ZvCandidateItems& list);
    void ScrollToItem(int index, int timing, int ms);
    void ScrollToItemEnd(int index, int timing, int ms);
    // True when it scrolled.
    bool EnsureItemVisible(int index, int timing, int ms);
    void SetScrollTime(int which, int ms);
    int GetScrollTime(int which, int ms) const;
    void SetMaxVisibleCount(int count);
    int GetMaxVisibleCount() const { return maxVisibleCount; }
    void SetFillEnabled(bool on);
    bool IsFillEnabled() const { return fill; }
    void SetBatchAddingEnabled(bool on) { batchAdding = on; }
    bool IsBatchAddingEnabled() const { return batchAdding; }
    void SetItemCount(int n);
    void ApplyItemDims(const QSizeF& reference);
    void UpdateSizeHints(const QSizeF& size);

    int GetShownCount() const { return shownCount; }
    bool IsPressAnimating() const { return pressedItem != nullptr; }
    bool IsVerticalPickActive() const override { return verticalPickActive; }
    int GetItemCount() const { return items.size(); }
    ZvChoiceItem* ItemAt(int index) const;
    int GetOrientation() const { return orientation; }
    QList<QPointF> GetItemPositions() const;
    ZvChoiceItemStyleRef GetStyle(int kind) const;

    ZvChoiceItem* GetDefaultItem() const { return defaultItem; }
    ZvChoiceItem* GetHighlightedItem() const { return highlightedItem; }
    ZvChoiceItem* GetPressedItem() const { return pressedItem; }
    int GetSavedScrollPosition() const { return savedScrollPosition; }
    int GetAddedCount() const { return addedCount; }
    int GetPendingCount() const { return pending.size(); }
    int GetItemExtent() const { return itemExtent; }
    int GetExtentRemainder() const { return extentRemainder; }
    QSizeF GetMinimumItemSize() const { return minimumItemSize; }
    QSizeF GetMaximumItemSize() const { return maximumItemSize; }
    int GetListWidth() const { return listWidth; }
    // The friction last set for the item count.
    float GetItemFriction() const { return itemFriction; }
    const QTimer& GetBatchTimer() const { return batchTimer; }

    // --- IZvChoiceItemOwner ---
    ZvPanelContextRef GetItemContext() override { return context; }
    void HandleItemTap(ZvChoiceItem* item, ZvTapGesture* gesture) override;
    void HandleItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* gesture) override;
    void FinishItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* gesture,
                       bool vertical) override;
    // HandleItemTap by the tap state (0 none, 1 pressed, 2 tapped, 3 held, 4
    // released after hold) without a gesture object.
    void HandleItemTapState(ZvChoiceItem* item, int tapState);

signals:
    void OnClickItem(int idItem);
    void OnLongPressItem(int idItem);

public slots:
    void AddBatchTimer();
    void HandlePressAnim(bool isInProgress);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void RefreshStyleColours();
    void AddBatch(int k);
    void StartBatchTimer();
    void AddItem();
    void LayoutItems(const QSizeF& size, int n);
    void Highlight(ZvChoiceItem* item);
    void ClearHighlight() { Highlight(nullptr); }
    void Click(ZvChoiceItem* item);
    // The item's rectangle in the widget's coordinates.
    QRectF ItemRectInView(const ZvChoiceItem* item) const;

    ZvPanelContextRef context;
    QVector<ZvChoiceItem*> items;
    ZvChoiceItem* defaultItem = nullptr;
    ZvChoiceItem* pressedItem = nullptr;
    int maxVisibleCount = kDefaultMaxVisible;
    int spacing = 0;
    QGraphicsLinearLayout* layout = nullptr;
    bool tapScrollsFirst = true;
    Qt::Orientation orientation;
    int defaultScrollTime = kDefaultScrollMs;
    int fastScrollTime = kFastScrollMs;
    int savedScrollPosition = -1;
    bool verticalPickActive = false;
    bool fill = false;
    int shownCount = 0;
    ZvChoiceItem* highlightedItem = nullptr;
    int itemExtent = 1;
    int extentRemainder = 0;
    QSizeF minimumItemSize{0, 0};
    QSizeF maximumItemSize{0, 0};
    int listWidth = 0;
    QTimer batchTimer;
    ZvCandidateItems pending;
    int addedCount = 0;
    int batchInterval = kBatchIntervalMs;
    bool batchAdding = false;
    float itemFriction = kMostFriction;
};

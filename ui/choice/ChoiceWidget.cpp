/*
 * Shows a list of candidates as a scrolling row or column of items and turns taps and pans on them
 * into highlights, scrolls and picks. SetItems stores the list and AddBatch copies it onto item
 * widgets, at once or in batches that a timer continues after a press. SetItemCount creates and
 * deletes the widgets, and UpdateSizeHints then shares the visible extent among them. Items report
 * gestures back through the owner calls, which end in Click and its OnClickItem signal. The
 * highlighted, pressed and default items are plain pointers into the item list, so they must be
 * cleared whenever their item is deleted.
 */
#include "ui/choice/ChoiceWidget.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsWidget>
#include <algorithm>

#include "ui/config/Config.h"
#include "ui/config/ConfigValues.h"
#include "ui/panel/Gestures.h"

namespace {

const char* const kMaxVisibleKey = "choice.max.visible.count";
const char* const kFillKey = "choice.fill.enable";
const char* const kBatchKey = "choice.batch.add.enable";
const char* const kMinDimsKey = "choice.item.dims.min";
const char* const kMaxDimsKey = "choice.item.dims.max";
constexpr int kOpaque = 255;
// The orientation the item dimensions are read for without a keyboard:
// landscape.
constexpr int kLandscape = 0;

}  // namespace

ZvChoiceWidget::ZvChoiceWidget(const ZvPanelContextRef& context, Qt::Orientation orientation,
                               QGraphicsItem* parent)
    : ZvPanWidget(parent), context(context), orientation(orientation) {
    setAcceptTouchEvents(true);
    SetScrollDirections(orientation);
    SetOvershootMode(0);
    SetFlickEnabled(true);
    SetFriction(kLeastFriction);
    SetTapStopVelocity(kTapStopVelocity);
    SetSizeHintFromContent(false);
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    // A missing setting gives 0, which SetMaxVisibleCount raises to 1; later divisions rely on a
    // count of at least one.
    SetMaxVisibleCount(config ? config->GetInt(QLatin1String(kMaxVisibleKey), 0) : 0);
    SetFillEnabled(config ? config->GetBool(QLatin1String(kFillKey), false) : false);
    batchAdding = config ? config->GetBool(QLatin1String(kBatchKey), false) : false;
    batchTimer.setInterval(batchInterval);
    connect(&batchTimer, &QTimer::timeout, this, &ZvChoiceWidget::AddBatchTimer);
    // Runs after the fill switch is read, because that decides whether an empty bar holds blank
    // items up to the visible count or one inert item. It also replaces the friction set above
    // with the value for zero items.
    SetItemCount(0);
}

ZvChoiceWidget::~ZvChoiceWidget() {
    batchTimer.stop();
    pending.clear();
    // The items go with the content widget; nothing may point at them meanwhile.
    defaultItem = highlightedItem = pressedItem = nullptr;
    items.clear();
}

bool ZvChoiceWidget::event(QEvent* event) {
    return ZvPanWidget::event(event);
}

QSizeF ZvChoiceWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    return ZvPanWidget::sizeHint(which, constraint);
}

void ZvChoiceWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    ZvPanWidget::resizeEvent(event);
    // The new extent changes the share of each item, so the minimum sizes are computed again.
    UpdateSizeHints(event->newSize());
}

ZvChoiceItem* ZvChoiceWidget::ItemAt(int index) const {
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QList<QPointF> ZvChoiceWidget::GetItemPositions() const {
    QList<QPointF> positions;
    for (const ZvChoiceItem* item : items) {
        positions.append(item->pos());
    }
    return positions;
}

ZvChoiceItemStyleRef ZvChoiceWidget::GetStyle(int kind) const {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    const ZvFaceRef<IZvFontLoader> fonts =
        context ? context->GetFontLoader() : ZvFaceRef<IZvFontLoader>();
    return ZvChoiceItemStyles::Instance().Get(kind, config, fonts);
}

// --- filling ---

void ZvChoiceWidget::SetMaxVisibleCount(int count) {
    if (count < 1) {
        count = 1;
    }
    if (count == maxVisibleCount) {
        return;
    }
    maxVisibleCount = count;
    // Surplus items are dropped from the end. The size hints are refreshed below even when nothing
    // is dropped, since the share of an item depends on this count.
    if (items.size() > count) {
        SetItemCount(count);
    }
    UpdateSizeHints(size());
}

void ZvChoiceWidget::SetFillEnabled(bool on) {
    if (on == fill) {
        return;
    }
    fill = on;
    // Switching fill on pads the bar to the visible count. Switching it off keeps the blank items
    // already there, because the current size is passed as the wanted count.
    SetItemCount(items.size());
}

void ZvChoiceWidget::SetItemCount(int n) {
    n = std::max(n, 0);
    shownCount = n;
    // Friction falls linearly as the list grows: the most at 0 items, midway at half of
    // kFrictionItems, the least from kFrictionItems on, where the clamp holds it.
    itemFriction =
        std::clamp(kMostFriction - (kMostFriction - kLeastFriction) * float(n) / kFrictionItems,
                   kLeastFriction, kMostFriction);
    SetFriction(itemFriction);
    // Made on the first call and then kept. The content widget takes ownership of the layout, and
    // AddItem depends on it being there.
    if (!layout) {
        layout = new QGraphicsLinearLayout(orientation);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        if (!GetContentWidget()) {
            SetContentWidget(new QGraphicsWidget());
        }
        GetContentWidget()->setLayout(layout);
    }
    // Items leave from the end, so the index given to an item at creation stays equal to its place
    // in the list. The pointers are cleared before the delete so that none is left dangling.
    while (items.size() > n) {
        ZvChoiceItem* item = items.takeLast();
        layout->removeItem(item);
        if (item == defaultItem) {
            defaultItem = nullptr;
        }
        if (item == highlightedItem) {
            highlightedItem = nullptr;
        }
        // A removed item's press never reports its end: the bar must not wait for
        // it.
        if (item == pressedItem) {
            pressedItem = nullptr;
        }
        delete item;
    }
    while (items.size() < n) {
        AddItem();
    }
    // Padding comes after the surplus is deleted, so the added items are blank. With a visible
    // count of 5 and n = 2, three blanks follow. Without fill, n = 0 leaves one inert item, which
    // keeps the list non-empty for UpdateSizeHints; AddBatch later reuses it and overwrites its
    // flags.
    if (fill) {
        while (items.size() < maxVisibleCount) {
            AddItem();
        }
    } else if (items.isEmpty()) {
        AddItem();
        items.last()->SetFlags(ZvChoiceItem::kInert);
    }
    UpdateSizeHints(size());
}

// The item starts without text and in the style of kind 0 until AddBatch fills it. Adding it to
// the layout also makes it a child of the content widget, which then owns it.
void ZvChoiceWidget::AddItem() {
    auto* item = new ZvChoiceItem(this, items.size(), QString(), GetStyle(0));
    item->SetSizeLimits(minimumItemSize, maximumItemSize);
    layout->addItem(item);
    items.append(item);
}

void ZvChoiceWidget::SetItems(const ZvCandidateItems& list) {
    // A batch still due from the previous list must not run against the new one.
    batchTimer.stop();
    pending = list;
    // Done before the batches, so the items are given styles that already carry the current
    // colour.
    RefreshStyleColours();
    ClearHighlight();
    addedCount = 0;
    // Item widgets are reused between lists, so the old default item may soon show an ordinary
    // candidate.
    defaultItem = nullptr;
    if (list.isEmpty()) {
        SetItemCount(0);
        AdjustContentSize();
        updateGeometry();
        return;
    }
    if (!batchAdding) {
        AddBatch(list.size());
    } else {
        // Two batches are loaded up front, one to show and one to scroll into. With 23 candidates
        // and a visible count of 5, 10 are added here; the rest wait until a press starts the
        // timer, which brings the total to 15, 20 and 23.
        AddBatch(maxVisibleCount);
        AddBatch(maxVisibleCount);
    }
}

void ZvChoiceWidget::RefreshStyleColours() {
    QColor color = context ? context->GetTraceColor() : QColor();
    if (!color.isValid()) {
        return;
    }
    color.setAlpha(kOpaque);
    // Asking for the default style creates it if needed, so the loop below finds it in the table.
    // The styles are shared across the process, so the change reaches other bars using them too.
    GetStyle(ZvChoiceItemStyle::kDefaultCandidateKind)->textColor = color;
    for (const ZvChoiceItemStyleRef& style : ZvChoiceItemStyles::Instance().All()) {
        if (style) {
            style->pressColor = color;
        }
    }
}

void ZvChoiceWidget::AddBatch(int k) {
    // Stops at the end of the list: with 10 added, k = 5 and 12 pending, end is 12. A negative k
    // counts as 0, and nothing happens when no candidate is left.
    const int end = std::min(addedCount + std::max(k, 0), int(pending.size()));
    if (end <= addedCount) {
        return;
    }
    // The widgets must exist before the loop, which writes candidate i to item i.
    SetItemCount(end);
    for (int i = addedCount; i < end; ++i) {
        const RefPtr<ZvCandidateItem>& candidate = pending[i];
        ZvChoiceItem* item = items[i];
        item->SetText(candidate->GetText());
        item->SetStyle(GetStyle(candidate->GetKind()));
        item->SetFlags(candidate->GetFlags());
        // If several candidates have this kind, the last one becomes the default item.
        if (candidate->GetKind() == ZvChoiceItemStyle::kDefaultCandidateKind) {
            defaultItem = item;
        }
    }
    addedCount = end;
    AdjustContentSize();
    updateGeometry();
}

void ZvChoiceWidget::AddBatchTimer() {
    AddBatch(maxVisibleCount);
    StartBatchTimer();
}

void ZvChoiceWidget::StartBatchTimer() {
    // Run after each timed batch, so the timer stops itself once the list is used up.
    if (addedCount < pending.size()) {
        batchTimer.start(batchInterval);
    } else {
        batchTimer.stop();
    }
}

// --- layout ---

void ZvChoiceWidget::ApplyItemDims(const QSizeF& reference) {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (!config) {
        return;
    }
    int keyboardOrientation = kLandscape;
    if (const ZvFaceRef<IZvEngine> engine = context->GetEngine()) {
        if (const ZvFaceRef<IZvKeyboard> keyboard = engine->GetKeyboard()) {
            // A negative orientation is read as landscape.
            keyboardOrientation = std::max(keyboard->GetOrientation(), kLandscape);
        }
    }
    ZvDims dims;
    // A size missing from the configuration leaves the previous limit in place. The limits are
    // only stored here; items receive them in AddItem or at the next LayoutItems.
    if (config->GetOrientationDims(QLatin1String(kMinDimsKey), keyboardOrientation, dims)) {
        minimumItemSize = dims.Resolve(int(reference.width()), int(reference.height()));
    }
    dims = ZvDims();
    if (config->GetOrientationDims(QLatin1String(kMaxDimsKey), keyboardOrientation, dims)) {
        maximumItemSize = dims.Resolve(int(reference.width()), int(reference.height()));
    }
}

void ZvChoiceWidget::UpdateSizeHints(const QSizeF& size) {
    if (items.isEmpty()) {
        return;
    }
    const int n = std::min(int(items.size()), maxVisibleCount);
    // The items get their minimum sizes first, because the content hint read next is derived from
    // them. The check for an empty list above keeps n at 1 or more.
    LayoutItems(size, n);
    QGraphicsWidget* content = GetContentWidget();
    const QSizeF contentHint =
        content ? content->effectiveSizeHint(Qt::PreferredSize, QSizeF(-1, -1)) : QSizeF();
    // Along the scroll direction the bar prefers the size it was given and lets its content
    // overflow; across it, the size is fixed to what the content needs.
    if (orientation == Qt::Horizontal) {
        setPreferredWidth(size.width());
        setPreferredHeight(contentHint.height());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        setPreferredWidth(contentHint.width());
        setPreferredHeight(size.height());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    updateGeometry();
}

void ZvChoiceWidget::LayoutItems(const QSizeF& size, int n) {
    listWidth = int(size.width());
    const int extent = int(orientation == Qt::Horizontal ? size.width() : size.height());
    // For a width of 322, three items and a spacing of 1, the share is 320: 106 for each item and
    // a remainder of 2, which makes the first one 108. With the two gaps that fills 322 exactly.
    // An extent too small for the gaps gives 0.
    const int share = extent - (n - 1) * spacing;
    itemExtent = std::max(share / n, 0);
    extentRemainder = std::max(share - itemExtent * n, 0);
    // Items beyond the first n get the same minimum, so they extend past the visible part and are
    // reached by scrolling.
    for (int i = 0; i < items.size(); ++i) {
        ZvChoiceItem* item = items[i];
        const int minimum =
            i == 0 && extentRemainder > 0 ? itemExtent + extentRemainder : itemExtent;
        if (orientation == Qt::Horizontal) {
            item->setMinimumWidth(minimum);
        } else {
            item->setMinimumHeight(minimum);
        }
        item->SetSizeLimits(minimumItemSize, maximumItemSize);
        item->SetMaxTextWidth(listWidth);
    }
    layout->invalidate();
}

// --- scrolling ---

void ZvChoiceWidget::SetScrollTime(int which, int ms) {
    if (which == kDefaultTime) {
        defaultScrollTime = ms;
    } else if (which == kFastTime) {
        fastScrollTime = ms;
    }
}

int ZvChoiceWidget::GetScrollTime(int which, int ms) const {
    switch (which) {
        case kDefaultTime:
            return defaultScrollTime;
        case kFastTime:
            return fastScrollTime;
        case kGivenTime:
            return ms;
        default:
            return 0;
    }
}

void ZvChoiceWidget::ScrollToItem(int index, int timing, int ms) {
    // A negative index means the first item; one past the end does nothing.
    const ZvChoiceItem* item = ItemAt(std::max(index, 0));
    if (!item) {
        return;
    }
    const int time = GetScrollTime(timing, ms);
    if (orientation == Qt::Horizontal) {
        ScrollToX(int(item->pos().x()), time);
    } else {
        ScrollToY(int(item->pos().y()), time);
    }
}

void ZvChoiceWidget::ScrollToItemEnd(int index, int timing, int ms) {
    const ZvChoiceItem* item = ItemAt(std::max(index, 0));
    if (!item) {
        return;
    }
    const int time = GetScrollTime(timing, ms);
    const QRectF rect = item->geometry();
    if (orientation == Qt::Horizontal) {
        // Aligns the item's far edge with the view's: an item ending at 500 in a view 320 wide
        // scrolls to 180. An item that already ends within the first view would give a negative
        // position, hence the 0.
        ScrollToX(std::max(int(rect.right() - size().width()), 0), time);
    } else {
        ScrollToY(std::max(int(rect.bottom() - size().height()), 0), time);
    }
}

QRectF ZvChoiceWidget::ItemRectInView(const ZvChoiceItem* item) const {
    const QGraphicsWidget* content = GetContentWidget();
    // Item geometry is relative to the content widget, so adding that widget's position gives
    // coordinates comparable with the bar's own rectangle.
    return item->geometry().translated(content ? content->pos() : QPointF());
}

// Returns true when a scroll was started, which the tap handling uses to hold back a click. In a
// view from 0 to 320, an item at -20 to 60 is aligned at its start, one at 250 to 330 at its end,
// and one at 100 to 500, too long to fit, at its start.
bool ZvChoiceWidget::EnsureItemVisible(int index, int timing, int ms) {
    const ZvChoiceItem* item = ItemAt(index);
    if (!item) {
        return false;
    }
    const QRectF rect = ItemRectInView(item);
    const QRectF view = boundingRect();
    const bool horizontal = orientation == Qt::Horizontal;
    const qreal start = horizontal ? rect.left() : rect.top();
    const qreal end = horizontal ? rect.right() : rect.bottom();
    const qreal viewStart = horizontal ? view.left() : view.top();
    const qreal viewEnd = horizontal ? view.right() : view.bottom();
    if (start < viewStart) {
        ScrollToItem(index, timing, ms);
        return true;
    }
    if (end <= viewEnd) {
        return false;
    }
    if (end - start <= viewEnd - viewStart) {
        ScrollToItemEnd(index, timing, ms);
        return true;
    }
    // An overlong item already at the start cannot be shown any better. Reporting a scroll here
    // would keep a tap from ever clicking it when taps scroll first.
    if (start == viewStart) {
        return false;
    }
    ScrollToItem(index, timing, ms);
    return true;
}

// --- taps and picks ---

void ZvChoiceWidget::HandleItemTap(ZvChoiceItem* item, ZvTapGesture* gesture) {
    // Without a gesture the state counts as idle, which ends in clearing the highlight.
    HandleItemTapState(item, gesture ? gesture->GetTapState() : ZvTapGesture::kIdle);
}

void ZvChoiceWidget::HandleItemTapState(ZvChoiceItem* item, int tapState) {
    switch (tapState) {
        case ZvTapGesture::kPressed:
            StartBatchTimer();
            break;
        case ZvTapGesture::kTapped:
            // In this mode a tap on a partly hidden item just brings it into view, and a further
            // tap picks it. Otherwise one tap does both.
            if (tapScrollsFirst) {
                if (!EnsureItemVisible(item->GetIndex(), kDefaultTime, 0)) {
                    Click(item);
                }
            } else {
                EnsureItemVisible(item->GetIndex(), kFastTime, 0);
                Click(item);
            }
            break;
        case ZvTapGesture::kHeld:
            Highlight(item);
            emit OnLongPressItem(item->GetIndex());
            break;
        default:
            ClearHighlight();
            break;
    }
}

// Keeps at most one item highlighted; passing null turns the current highlight off.
void ZvChoiceWidget::Highlight(ZvChoiceItem* item) {
    if (highlightedItem && highlightedItem != item) {
        highlightedItem->SetHighlighted(false);
        highlightedItem = nullptr;
    }
    if (item) {
        item->SetHighlighted(true);
        highlightedItem = item;
    }
}

void ZvChoiceWidget::Click(ZvChoiceItem* item) {
    if (highlightedItem && highlightedItem != item) {
        highlightedItem->SetHighlighted(false);
        highlightedItem = nullptr;
    }
    if (pressedItem && pressedItem != item) {
        disconnect(pressedItem, &ZvChoiceItem::OnPressAnim, this, &ZvChoiceWidget::HandlePressAnim);
    }
    pressedItem = item;
    // Connected before the animation starts so that its signals are not missed. The unique
    // connection keeps repeated clicks on one item from stacking up handlers.
    connect(item, &ZvChoiceItem::OnPressAnim, this, &ZvChoiceWidget::HandlePressAnim,
            Qt::UniqueConnection);
    item->AnimatePress();
    // Emitted last, because a listener that sets a new list can delete this item; nothing here
    // touches it afterwards.
    emit OnClickItem(item->GetIndex());
}

void ZvChoiceWidget::HandlePressAnim(bool isInProgress) {
    if (isInProgress) {
        return;
    }
    // The item that reported it: a second press may have replaced the pressed
    // item meanwhile.
    auto* item = qobject_cast<ZvChoiceItem*>(sender());
    if (item) {
        disconnect(item, &ZvChoiceItem::OnPressAnim, this, &ZvChoiceWidget::HandlePressAnim);
    }
    // An older item finishing its fade must not clear a newer press.
    if (!item || item == pressedItem) {
        pressedItem = nullptr;
    }
}

void ZvChoiceWidget::HandleItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* /*gesture*/) {
    if (direction == zorvo::kNoDirection) {
        return;
    }
    verticalPickActive = true;
    if (direction == zorvo::kDown) {
        Highlight(defaultItem ? defaultItem : item);
        // The position is saved once per downward move, with -1 meaning none saved. Starting at
        // 400, the first downward report stores 400; later ones must not replace it with a
        // position from the middle of the scroll. Moving up again returns to 400 and resets the
        // marker.
        if (defaultItem && defaultItem != item && savedScrollPosition == -1) {
            savedScrollPosition = int(GetScrollPosition().x());
            ScrollToItem(defaultItem->GetIndex(), kDefaultTime, 0);
        }
    } else if (direction == zorvo::kUp) {
        Highlight(item);
        if (savedScrollPosition != -1) {
            ScrollToX(savedScrollPosition, kPickReturnMs);
            savedScrollPosition = -1;
        }
    }
}

void ZvChoiceWidget::FinishItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* /*gesture*/,
                                   bool vertical) {
    // The saved position is dropped without scrolling back. Both fields are reset before Click, so
    // its listeners see the pan as finished.
    savedScrollPosition = -1;
    verticalPickActive = false;
    if (vertical) {
        // Ending downward picks the default candidate if there is one; otherwise the item under
        // the gesture is picked.
        Click(direction == zorvo::kDown && defaultItem ? defaultItem : item);
    } else {
        ClearHighlight();
    }
}

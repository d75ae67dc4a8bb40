/*
 * Turns a toolbar description into live widgets and keeps their layout current. setToolbarData()
 * swaps the description, rebuilds the widgets and shows the toolbar; hideToolbar() undoes that.
 * Changes that affect geometry end in arrangeWidgets(), which lays the bars out while the toolbar
 * is visible and then emits regionUpdated(). Batches of visibility changes are wrapped in
 * suspendArrangement() so that they cost one layout instead of one per item. Clicks arrive in
 * handleButtonClick(), which changes item groups directly and passes the other actions on as
 * signals.
 */
#include "platform/toolbar/Toolbar.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QKeySequence>
#include <QtDebug>

#include "platform/im/PlainWindow.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MTheme.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/toolbar/ToolbarWidgets.h"
#include "platform/toolbar/WidgetBar.h"

// A null item, or one that is in no scene yet, skips the view search and gets the active window.
MWindow* ToolbarWindow(const QGraphicsItem* item) {
    if (ZorvoPlainWindow* keyboard = ZorvoPlainWindow::Instance()) {
        return keyboard;
    }
    if (item && item->scene()) {
        for (QGraphicsView* view : item->scene()->views()) {
            // A scene can also be shown by plain graphics views; the cast yields null for those
            // and the search goes on.
            if (auto* window = qobject_cast<MWindow*>(view)) {
                return window;
            }
        }
    }
    return MComponentData::activeWindow();
}

MImToolbarZorvo::MImToolbarZorvo(QGraphicsItem* parent)
    : MStylableWidget(parent),
      leftBar_(new WidgetBarZorvo(this)),
      rightBar_(new WidgetBarZorvo(this)),
      centerBar_(new WidgetBarZorvo(this)) {
    setObjectName(QStringLiteral("MImToolbarZorvo"));
    leftBar_->setObjectName(QStringLiteral("VirtualKeyboardToolbarLeft"));
    rightBar_->setObjectName(QStringLiteral("VirtualKeyboardToolbarRight"));
    centerBar_->setObjectName(QStringLiteral("VirtualKeyboardToolbarCenter"));
    setupLayout();
    // arrangeWidgets() does no layout while the toolbar is hidden, so becoming visible has to
    // trigger the layout that was skipped.
    connect(this, &QGraphicsObject::visibleChanged, this, &MImToolbarZorvo::arrangeWidgets);
    connect(MTheme::instance(), &MTheme::themeChangeCompleted, this,
            &MImToolbarZorvo::updateFromStyle);
    connect(this, &MWidget::displayEntered, &GetSignaler(),
            &ReactionMapPaintableSignaler::requestRepaint);
}

MImToolbarZorvo::~MImToolbarZorvo() {
    // The graphics item's own teardown hides the toolbar when it is taken from its parent.
    disconnect(this, &QGraphicsObject::visibleChanged, this, &MImToolbarZorvo::arrangeWidgets);
}

void MImToolbarZorvo::setupLayout() {
    // Passing this as parent installs the layout on the toolbar, which then owns it.
    layout_ = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Bars start hidden; createCustomWidget() shows a bar when it receives its first widget.
    for (WidgetBarZorvo* bar : {leftBar_, centerBar_, rightBar_}) {
        bar->hide();
    }
    layout_->addItem(leftBar_);
    // The two equal stretches share the spare width, so the center bar is centered between its
    // neighbors, not on the toolbar. With a width of 854 and bars of 200, 100 and 54, each gap is
    // 250 and the center bar spans 450 to 550, although the toolbar's middle is 427.
    layout_->addStretch(1);
    layout_->addItem(centerBar_);
    layout_->addStretch(1);
    layout_->addItem(rightBar_);
    layout_->setAlignment(leftBar_, Qt::AlignLeft | Qt::AlignBottom);
    layout_->setAlignment(centerBar_, Qt::AlignHCenter | Qt::AlignBottom);
    layout_->setAlignment(rightBar_, Qt::AlignRight | Qt::AlignBottom);
    for (WidgetBarZorvo* bar : {leftBar_, centerBar_, rightBar_}) {
        connect(bar, &WidgetBarZorvo::regionUpdated, this, &MImToolbarZorvo::arrangeWidgets);
        // Maximum lets a bar shrink but not grow past its size hint, which leaves the spare width
        // to the stretches; Fixed holds the height at the hint.
        bar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Only the height follows the content; the width is kept as it is.
    resize(geometry().width(), PreferredLayoutSize().height());
}

QSizeF MImToolbarZorvo::PreferredLayoutSize() const {
    return layout_->effectiveSizeHint(Qt::PreferredSize, QSizeF(-1, -1));
}

// Setting the description already held does nothing, not even show(). A null one in place of a
// held one empties the bars and still ends in show().
void MImToolbarZorvo::setToolbarData(const QSharedPointer<const MToolbarData>& data) {
    if (data == data_) {
        return;
    }
    unloadCustomWidgets();
    data_ = data;
    loadCustomWidgets();
    updateVisibility();
    requestRepaint();
    // On a hidden toolbar this only emits regionUpdated(); the layout itself then comes from
    // show(), through visibleChanged.
    arrangeWidgets();
    show();
}

void MImToolbarZorvo::hideToolbar() {
    // Hiding first means that nothing below triggers a layout. Dropping data_ lets the same
    // description be set again later, since setToolbarData() would otherwise take it as unchanged.
    hide();
    data_.reset();
    unloadCustomWidgets();
    arrangeWidgets();
}

void MImToolbarZorvo::reloadCustomWidgets() {
    unloadCustomWidgets();
    loadCustomWidgets();
    if (isVisible()) {
        // Keeps this layout pass from emitting regionUpdated(). The earlier blocking state is put
        // back, so a caller that had already blocked signals stays blocked.
        const bool blocked = blockSignals(true);
        arrangeWidgets();
        blockSignals(blocked);
    }
}

QRegion MImToolbarZorvo::widgetRegion(QGraphicsWidget* widget) {
    if (!widget || !widget->isVisible()) {
        return QRegion();
    }
    const QRectF scene = widget->mapRectToScene(QRectF(QPointF(0, 0), widget->size()));
    // toRect() rounds to the nearest pixel, not outward, so a partly covered edge pixel can fall
    // outside the region.
    return QRegion(scene.toRect());
}

// Appends to whatever the bars hold, so callers run unloadCustomWidgets() first; otherwise each
// item would get a second widget.
void MImToolbarZorvo::loadCustomWidgets() {
    if (!data_) {
        return;
    }
    MWindow* window = ToolbarWindow(this);
    // Landscape is assumed when no window can be found.
    const M::Orientation orientation = window ? window->orientation() : M::Landscape;
    const QSharedPointer<const MToolbarLayout> layout = data_->layout(orientation);
    if (!layout) {
        qWarning() << "void MImToolbarZorvo::loadCustomWidgets()"
                   << "Could not find layout in current toolbar. Orientation was:"
                   << int(orientation);
        return;
    }
    for (const QSharedPointer<MToolbarItem>& item : layout->items()) {
        createCustomWidget(item);
    }
}

void MImToolbarZorvo::createCustomWidget(const QSharedPointer<MToolbarItem>& item) {
    if (!item) {
        return;
    }
    // The comparison is exact: any other value, including left or right combined with a vertical
    // flag, goes to the center bar.
    WidgetBarZorvo* bar = centerBar_;
    if (item->alignment() == Qt::AlignLeft) {
        bar = leftBar_;
    } else if (item->alignment() == Qt::AlignRight) {
        bar = rightBar_;
    }
    // Must come before the widget is built, because its constructor and the append() below both
    // read the item's visibility.
    updateItemVisibility(*item);
    MWidget* widget = nullptr;
    if (item->type() == MToolbarItem::ItemButton) {
        auto* button = new MToolbarZorvoButton(item, bar);
        connect(button, &MToolbarZorvoButton::clicked, this, &MImToolbarZorvo::handleButtonClick);
        widget = button;
    } else {
        widget = new MToolbarZorvoLabel(item, bar);
    }
    // The list holds guarded pointers, so a widget destroyed elsewhere reads as null in
    // unloadCustomWidgets() and deleting it there does nothing.
    customWidgets_.append(widget);
    ReactionMapPaintableSignaler* signaler = &GetSignaler();
    // A widget that moves, resizes, appears or disappears makes the painted reaction map outdated,
    // so each of these events requests a repaint.
    connect(widget, &QGraphicsWidget::geometryChanged, signaler,
            &ReactionMapPaintableSignaler::requestRepaint, Qt::UniqueConnection);
    connect(widget, &MWidget::displayEntered, signaler,
            &ReactionMapPaintableSignaler::requestRepaint, Qt::UniqueConnection);
    connect(widget, &MWidget::displayExited, signaler,
            &ReactionMapPaintableSignaler::requestRepaint, Qt::UniqueConnection);
    if (bar->count() == 0) {
        bar->show();
    }
    bar->append(widget, item->isVisible());
}

void MImToolbarZorvo::unloadCustomWidgets() {
    for (const QPointer<MWidget>& widget : customWidgets_) {
        delete widget.data();
    }
    customWidgets_.clear();
    // Runs after the deletions, since the bars drop the entries whose widgets are gone.
    for (WidgetBarZorvo* bar : {leftBar_, rightBar_, centerBar_}) {
        bar->removeDeletedWidgets();
    }
}

// Example: an item with showOn VisibleAlways and hideOn VisibleWhenSelectingText is set visible
// and then hidden while text is selected, and is visible otherwise. An item whose rules match no
// branch keeps its present visibility, which is how group changes survive on it.
void MImToolbarZorvo::updateItemVisibility(MToolbarItem& item) const {
    const int showOn = item.showOn();
    const int hideOn = item.hideOn();
    // Every write counts; the last one wins.
    if (hasSelection_) {
        if (showOn == MToolbarItem::VisibleWhenSelectingText ||
            showOn == MToolbarItem::VisibleAlways) {
            item.setVisible(true, false);
        }
        if (hideOn == MToolbarItem::VisibleWhenSelectingText) {
            item.setVisible(false, false);
        }
    } else {
        if (showOn == MToolbarItem::VisibleAlways) {
            item.setVisible(true, false);
        } else if (hideOn == MToolbarItem::VisibleWhenSelectingText) {
            item.setVisible(true, false);
        }
        if (showOn == MToolbarItem::VisibleWhenSelectingText) {
            item.setVisible(false, false);
        }
    }
}

void MImToolbarZorvo::updateVisibility() {
    // Each changed item can make its bar ask for a new arrangement; suspending merges those
    // requests into one at the end.
    suspendArrangement(true);
    if (data_) {
        for (const QSharedPointer<MToolbarItem>& item : data_->items()) {
            if (item) {
                updateItemVisibility(*item);
            }
        }
    }
    suspendArrangement(false);
}

void MImToolbarZorvo::setSelectionStatus(bool hasSelection) {
    if (hasSelection == hasSelection_) {
        return;
    }
    hasSelection_ = hasSelection;
    // While hidden only the flag is stored; setToolbarData() applies it to the items when it next
    // loads a description.
    if (isVisible()) {
        updateVisibility();
    }
}

// Writes only to items whose state differs. The result is not permanent for items with selection
// rules: the next updateVisibility() applies those rules again.
void MImToolbarZorvo::setGroupVisible(const QString& group, bool visible) {
    if (!data_) {
        return;
    }
    suspendArrangement(true);
    for (const QSharedPointer<MToolbarItem>& item : data_->items()) {
        if (item && item->group() == group && item->isVisible() != visible) {
            item->setVisible(visible, false);
        }
    }
    suspendArrangement(false);
}

void MImToolbarZorvo::showGroup(const QString& group) {
    setGroupVisible(group, true);
}

void MImToolbarZorvo::hideGroup(const QString& group) {
    setGroupVisible(group, false);
}

void MImToolbarZorvo::handleButtonClick(MToolbarItem* item) {
    if (!item || item->type() != MToolbarItem::ItemButton) {
        return;
    }
    // Actions run in list order, so a button with Copy followed by Close requests the copy before
    // the keyboard's closing.
    for (const QSharedPointer<MToolbarItemAction>& action : item->actions()) {
        if (!action) {
            continue;
        }
        switch (action->type()) {
            case MToolbarItemAction::SendKeySequence:
                sendKeySequence(action->keys());
                break;
            case MToolbarItemAction::SendString:
                emit sendStringRequest(action->text());
                break;
            case MToolbarItemAction::Copy:
                emit copyPasteRequest(InputMethodCopy);
                break;
            case MToolbarItemAction::Paste:
                emit copyPasteRequest(InputMethodPaste);
                break;
            case MToolbarItemAction::ShowGroup:
                showGroup(action->group());
                break;
            case MToolbarItemAction::HideGroup:
                hideGroup(action->group());
                break;
            case MToolbarItemAction::Close:
                emit closeKeyboardRequest();
                break;
            default:
                break;
        }
    }
}

// "Ctrl+K, Ctrl+C" holds two keys and so gives four events: press and release of K, then of C. An
// empty sequence emits nothing.
void MImToolbarZorvo::sendKeySequence(const QString& keys) {
    const QKeySequence sequence(keys, QKeySequence::PortableText);
    const int taken = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    for (int i = 0; i < sequence.count(); ++i) {
        // Each entry packs modifiers and key code into one integer. Shift+A is 0x02000041, which
        // splits into ShiftModifier and code 0x41 and carries the text "A"; Ctrl+C splits the same
        // way but carries no text.
        const int value = sequence[uint(i)];
        const auto modifiers = Qt::KeyboardModifiers(value & taken);
        const int code = value & ~taken;
        QString text;
        // Special keys (End, Enter, ...) have codes from 0x01000000 on and no text.
        if ((modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) && code > 0 &&
            code < Qt::Key_Escape) {
            const uint character = uint(code);
            text = QString::fromUcs4(&character, 1);
        }
        emit sendKeyEventRequest(QKeyEvent(QEvent::KeyPress, code, modifiers, text, false, 1));
        emit sendKeyEventRequest(QKeyEvent(QEvent::KeyRelease, code, modifiers, text, false, 1));
    }
}

void MImToolbarZorvo::suspendArrangement(bool suspend) {
    if (suspend) {
        if (suspensionCount_ == 0) {
            // The flag is not cleared when a suspension ends, so the outermost start resets it; a
            // leftover request would otherwise cause a needless layout.
            arrangementPending_ = false;
        }
        ++suspensionCount_;
        return;
    }
    // A resume without a matching suspend is ignored, which keeps the count from going negative.
    if (suspensionCount_ == 0) {
        return;
    }
    --suspensionCount_;
    if (suspensionCount_ == 0 && arrangementPending_) {
        arrangeWidgets();
    }
}

void MImToolbarZorvo::arrangeWidgets() {
    if (suspensionCount_ > 0) {
        arrangementPending_ = true;
        return;
    }
    if (isVisible()) {
        if (layout_) {
            // Forces the layout to recompute at once, so that the size hint read for the resize
            // reflects the current widgets.
            layout_->invalidate();
            layout_->activate();
            resize(geometry().width(), PreferredLayoutSize().height());
        } else {
            qCritical() << "void MImToolbarZorvo::arrangeWidgets()"
                        << "Layout does not exist";
        }
    }
    // Emitted for a hidden toolbar too, so listeners also learn that its region has gone.
    emit regionUpdated();
}

void MImToolbarZorvo::updateFromStyle() {
    // boundingRect() includes the style's margins, so a theme change can alter the bounds and the
    // scene has to be told.
    prepareGeometryChange();
}

QRectF MImToolbarZorvo::boundingRect() const {
    // The cast relies on createStyleContainer() returning this container type; change the two
    // together.
    const MImToolbarZorvoStyle& own =
        *static_cast<const MImToolbarZorvoStyleContainer&>(style()).operator->();
    const QSizeF size = this->size();
    // With left and right margins of 10 and a width of 854, the rectangle starts at -10 and is 874
    // wide.
    return QRectF(-own.marginLeft(), -own.marginTop(),
                  own.marginLeft() + size.width() + own.marginRight(),
                  own.marginTop() + size.height() + own.marginBottom());
}

MWidgetStyleContainer* MImToolbarZorvo::createStyleContainer() const {
    return new MImToolbarZorvoStyleContainer;
}

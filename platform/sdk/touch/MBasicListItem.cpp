/*
 * Arranges a row's labels and image in a layout picked by style. Parts are created by their
 * accessors on demand, so text can be set long before anything is placed. Entering a scene or
 * being polished runs ApplyLayout once, with laidOut_ as the guard; later style and image changes
 * run it again. It empties the old grid, gets a layout from createLayout and matches the
 * visibility of the parts to what that layout holds.
 */
#include "platform/sdk/touch/MBasicListItem.h"

#include <QGraphicsGridLayout>
#include <QGraphicsSceneMouseEvent>

#include "platform/sdk/touch/MImageWidget.h"
#include "platform/sdk/touch/MLabel.h"

namespace {

// Searches nested layouts too, so a part that an overriding createLayout puts in a sub-layout
// still counts as held.
bool Holds(const QGraphicsLayout* layout, const QGraphicsLayoutItem* item) {
    if (!layout) {
        return false;
    }
    for (int i = 0; i < layout->count(); ++i) {
        const QGraphicsLayoutItem* at = layout->itemAt(i);
        if (at == item ||
            (at && at->isLayout() && Holds(static_cast<const QGraphicsLayout*>(at), item))) {
            return true;
        }
    }
    return false;
}

}  // namespace

MBasicListItem::MBasicListItem(ItemStyle style, QGraphicsItem* parent)
    : MWidgetController(parent), style_(style) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MBasicListItem::~MBasicListItem() = default;

void MBasicListItem::setItemStyle(ItemStyle style) {
    if (style == style_) {
        return;
    }
    style_ = style;
    if (laidOut_) {
        ApplyLayout();
    }
}

QString MBasicListItem::title() const {
    // Reads through the pointer instead of titleLabelWidget(), so asking for the title doesn't
    // create a label.
    return titleLabel_ ? titleLabel_->text() : QString();
}

void MBasicListItem::setTitle(const QString& title) {
    titleLabelWidget()->setText(title);
}

QString MBasicListItem::subtitle() const {
    return subtitleLabel_ ? subtitleLabel_->text() : QString();
}

void MBasicListItem::setSubtitle(const QString& subtitle) {
    subtitleLabelWidget()->setText(subtitle);
}

MLabel* MBasicListItem::titleLabelWidget() {
    if (!titleLabel_) {
        titleLabel_ = new MLabel(this);
        titleLabel_->setObjectName("CommonTitle");
        // A label first requested after layout starts hidden unless the layout holds it. One
        // created from within createLayout is hidden here as well, and ApplyLayout shows it at the
        // end.
        titleLabel_->setVisible(!laidOut_ || Holds(layout(), titleLabel_));
    }
    return titleLabel_;
}

MLabel* MBasicListItem::subtitleLabelWidget() {
    if (!subtitleLabel_) {
        subtitleLabel_ = new MLabel(this);
        subtitleLabel_->setObjectName("CommonSubTitle");
        QFont small = subtitleLabel_->font();
        // Scales the label's own font, so 10 points becomes 8.
        small.setPointSizeF(small.pointSizeF() * 0.8);
        subtitleLabel_->setFont(small);
        subtitleLabel_->setVisible(!laidOut_ || Holds(layout(), subtitleLabel_));
    }
    return subtitleLabel_;
}

MImageWidget* MBasicListItem::imageWidget() {
    if (!image_) {
        setImageWidget(new MImageWidget);
    }
    return image_;
}

void MBasicListItem::setImageWidget(MImageWidget* widget) {
    if (widget == image_) {
        return;
    }
    delete image_;
    // Must be set before ApplyLayout below: createLayout calls imageWidget(), which would come
    // back here for as long as image_ is null. When the icon style creates its image during a
    // layout, this gives one nested ApplyLayout and then stops.
    image_ = widget;
    if (image_) {
        image_->setParentItem(this);
        image_->setVisible(!laidOut_);
    }
    // The new part takes the old one's place.
    if (laidOut_) {
        ApplyLayout();
    }
}

QGraphicsLayout* MBasicListItem::createLayout() {
    // The grid is kept and refilled across style changes; ApplyLayout resets grid_ when another
    // layout has replaced it.
    if (!grid_) {
        grid_ = new QGraphicsGridLayout;
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(0);
    }
    switch (style_) {
        case SingleTitle:
            grid_->addItem(titleLabelWidget(), 0, 0);
            break;
        case TitleWithSubtitle:
            grid_->addItem(titleLabelWidget(), 0, 0);
            grid_->addItem(subtitleLabelWidget(), 1, 0);
            break;
        case IconWithTitleAndSubtitle:
            grid_->addItem(imageWidget(), 0, 0, 2, 1, Qt::AlignCenter);
            grid_->addItem(titleLabelWidget(), 0, 1);
            grid_->addItem(subtitleLabelWidget(), 1, 1);
            break;
    }
    return grid_;
}

void MBasicListItem::clearLayout() {
    if (!grid_) {
        return;
    }
    // Runs from the end because removeAt shifts the later indexes down.
    for (int i = grid_->count() - 1; i >= 0; --i) {
        grid_->removeAt(i);
    }
}

void MBasicListItem::ApplyLayout() {
    laidOut_ = true;
    clearLayout();
    // Noted before createLayout, since afterwards the grid may already be deleted and grid_ can
    // then be compared but not dereferenced.
    const bool ownGridSet = grid_ && layout() == grid_;
    QGraphicsLayout* made = createLayout();
    // A layout made with the item as parent replaces (and deletes) the one before at once.
    if (ownGridSet && layout() != grid_) {
        grid_ = nullptr;
    }
    if (made != layout()) {
        // setLayout deletes the layout it replaces. If that is the grid, the pointer is dropped
        // first so that a later clearLayout doesn't use it.
        if (grid_ && layout() == grid_) {
            grid_ = nullptr;
        }
        setLayout(made);
    }
    for (QGraphicsWidget* part :
         {static_cast<QGraphicsWidget*>(titleLabel_), static_cast<QGraphicsWidget*>(subtitleLabel_),
          static_cast<QGraphicsWidget*>(image_)}) {
        if (part) {
            part->setVisible(Holds(made, part));
        }
    }
}

QVariant MBasicListItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    // Laid out on entering a scene already, so that a dialog measuring itself as it appears
    // finds the parts in place.
    if (change == ItemSceneHasChanged && !laidOut_ && scene()) {
        // The scene() test skips the same notification when it reports removal from a scene.
        ApplyLayout();
    }
    return MWidgetController::itemChange(change, value);
}

void MBasicListItem::polishEvent() {
    MWidgetController::polishEvent();
    if (!laidOut_) {
        ApplyLayout();
    }
}

void MBasicListItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Accepting the press makes the row the mouse grabber, so the release arrives here even when
    // it happens outside, where the rect test then drops it.
    event->accept();
}

void MBasicListItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (rect().contains(event->pos())) {
        emit clicked();
    }
}

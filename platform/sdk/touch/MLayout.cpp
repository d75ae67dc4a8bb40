/*
 * Ties a linear layout to the one policy that fills it. The layout deletes its policy, so a policy
 * must be made with new; making another for the same layout deletes the one before.
 */
#include "platform/sdk/touch/MLayout.h"

MLayout::MLayout(QGraphicsLayoutItem* parent) : QGraphicsLinearLayout(Qt::Vertical, parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

MLayout::~MLayout() {
    delete policy_;
}

MLinearLayoutPolicy::MLinearLayoutPolicy(MLayout* layout, Qt::Orientation orientation)
    : layout_(layout) {
    delete layout_->policy_;
    layout_->policy_ = this;
    layout_->setOrientation(orientation);
}

MLinearLayoutPolicy::~MLinearLayoutPolicy() {
    // Clears the layout's pointer, so deleting a policy directly does not lead the layout to
    // delete it again.
    if (layout_->policy_ == this) {
        layout_->policy_ = nullptr;
    }
}

void MLinearLayoutPolicy::addItem(QGraphicsLayoutItem* item, Qt::Alignment alignment) {
    // QGraphicsLinearLayout appends on a negative index.
    insertItem(-1, item, alignment);
}

void MLinearLayoutPolicy::insertItem(int index, QGraphicsLayoutItem* item,
                                     Qt::Alignment alignment) {
    layout_->insertItem(index, item);
    if (alignment) {
        layout_->setAlignment(item, alignment);
    }
}

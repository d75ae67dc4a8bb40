/*
 * Keeps a row of widgets in two parallel orders: the full list of guarded pointers, and a
 * horizontal layout that holds the shown ones. insert fills both, and a widget's
 * availabilityChanged signal then drives updateLayout, which finds the sender in the list and
 * works out its layout place from the widgets after it. Entries of deleted widgets turn null but
 * still count in count() and the indices until removeDeletedWidgets runs.
 */
#include "platform/toolbar/WidgetBar.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsSceneMouseEvent>
#include <QtDebug>

#include "platform/sdk/touch/MTheme.h"

namespace {

const MWidgetNullCreator<WidgetBarZorvo> widgetBarCreator("WidgetBarZorvo", "libzorvo-keyboard");

}  // namespace

WidgetBarZorvo::WidgetBarZorvo(QGraphicsItem* parent)
    : MStylableWidget(parent), layout_(new QGraphicsLinearLayout(Qt::Horizontal, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

WidgetBarZorvo::~WidgetBarZorvo() = default;

void WidgetBarZorvo::insert(int index, MWidget* widget, bool available) {
    if (index < 0 || index > count()) {
        qWarning() << "Invalid index given when inserting a widget to WidgetBarZorvo.";
        return;
    }
    widgets_.insert(index, widget);
    // The first widget ends the bar's empty (0, 0) hint.
    updateGeometry();
    if (available) {
        // The index counts hidden widgets, which the layout lacks, so it is clamped: appending at
        // 3 with one widget laid out gives layout position 1.
        layout_->insertItem(qMin(index, layout_->count()), widget);
        layout_->setAlignment(widget, Qt::AlignVCenter);
    }
    // Looked up by name, because the button and the label each declare this signal themselves; a
    // widget without it is accepted but never re-laid by the bar.
    if (widget->metaObject()->indexOfSignal("availabilityChanged()") >= 0) {
        connect(widget, SIGNAL(availabilityChanged()), this, SLOT(updateLayout()));
    }
}

void WidgetBarZorvo::removeDeletedWidgets() {
    // A guarded pointer to a deleted widget equals a default one, so this drops just the dead
    // entries.
    if (widgets_.removeAll(QPointer<MWidget>()) > 0) {
        updateGeometry();
    }
}

MWidget* WidgetBarZorvo::widgetAt(int index) const {
    return index < 0 || index >= count() ? nullptr : widgets_.at(index).data();
}

int WidgetBarZorvo::indexOf(MWidget* widget) const {
    for (int i = 0; i < widgets_.count(); ++i) {
        if (widgets_.at(i) == widget) {
            return i;
        }
    }
    return -1;
}

int WidgetBarZorvo::layoutIndexOf(QGraphicsLayoutItem* item) const {
    for (int i = 0; i < layout_->count(); ++i) {
        if (layout_->itemAt(i) == item) {
            return i;
        }
    }
    return layout_->count();
}

void WidgetBarZorvo::updateLayout() {
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    auto* widget = qobject_cast<MWidget*>(sender());
    const int index = widget ? indexOf(widget) : -1;
    if (index < 0) {
        return;
    }
    // Taken out first, so that a widget laid out already is not there twice.
    layout_->removeItem(widget);
    if (widget->isVisible()) {
        int at = layout_->count();
        // The nearest visible successor marks the place: in A B C D with C hidden, a B that
        // becomes visible goes before D. With no such successor it goes last.
        for (int i = index + 1; i < widgets_.count(); ++i) {
            MWidget* next = widgets_.at(i);
            if (next && next->isVisible()) {
                at = layoutIndexOf(next);
                break;
            }
        }
        layout_->insertItem(at, widget);
    }
    emit regionUpdated();
}

QSizeF WidgetBarZorvo::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    // Tests the list and not the layout, so a bar whose widgets are all hidden keeps its styled
    // hint.
    if (widgets_.isEmpty()) {
        return QSizeF(0, 0);
    }
    return MStylableWidget::sizeHint(which, constraint);
}

void WidgetBarZorvo::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
}

MWidgetStyleContainer* WidgetBarZorvo::createStyleContainer() const {
    return new WidgetBarZorvoStyleContainer;
}

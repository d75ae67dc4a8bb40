/*
 * Holds a stock of hidden, parentless widgets per class name for reuse. Widgets enter through
 * recycle, which takes ownership, and leave through take, which gives it up; the limit is applied
 * on entry and whenever it is lowered.
 */
#include "platform/sdk/touch/MWidgetRecycler.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include "platform/sdk/touch/MWidget.h"

namespace {
MWidgetRecycler* recycler = nullptr;
}  // namespace

MWidgetRecycler* MWidgetRecycler::instance() {
    if (!recycler) {
        recycler = new MWidgetRecycler;
        // Kept widgets must go while the application still stands.
        qAddPostRoutine(&MWidgetRecycler::DeleteInstance);
    }
    return recycler;
}

void MWidgetRecycler::DeleteInstance() {
    delete recycler;
    recycler = nullptr;
}

MWidgetRecycler::~MWidgetRecycler() {
    clear();
}

void MWidgetRecycler::recycle(MWidget* widget) {
    if (!widget) {
        return;
    }
    QList<MWidget*>& kept = stock_[QString::fromLatin1(widget->metaObject()->className())];
    // This must come before the limit check: recycling a kept widget again while its list is full
    // would otherwise delete it and leave its pointer in the list.
    if (kept.contains(widget)) {
        return;
    }
    if (kept.size() >= maxItemsPerClass_) {
        delete widget;
        return;
    }
    widget->hide();
    widget->setParentItem(nullptr);
    // Detaching from the parent leaves the widget in the scene, which would still own it;
    // removeItem hands it over.
    if (QGraphicsScene* scene = widget->scene()) {
        scene->removeItem(widget);
    }
    kept.append(widget);
}

MWidget* MWidgetRecycler::take(const QString& className) {
    auto found = stock_.find(className);
    if (found == stock_.end() || found->isEmpty()) {
        return nullptr;
    }
    MWidget* widget = found->takeLast();
    widget->show();
    return widget;
}

void MWidgetRecycler::setMaxItemsPerClass(int count) {
    // A negative count becomes 0, which empties the stock and makes recycle delete what it gets.
    maxItemsPerClass_ = qMax(0, count);
    for (QList<MWidget*>& kept : stock_) {
        while (kept.size() > maxItemsPerClass_) {
            delete kept.takeLast();
        }
    }
}

int MWidgetRecycler::count(const QString& className) const {
    return stock_.value(className).size();
}

void MWidgetRecycler::clear() {
    // The stock is moved out first, so a widget whose destructor calls back here finds it empty.
    const auto stock = std::move(stock_);
    stock_.clear();
    for (const QList<MWidget*>& kept : stock) {
        qDeleteAll(kept);
    }
}

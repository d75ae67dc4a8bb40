#include "ui/bubbles/BubbleManager.h"

ZvBubbleManager::ZvBubbleManager(int maxShown) : maxShown(maxShown) {}

ZvBubbleManager::~ZvBubbleManager() {
    Clear();
    // The pooled bubbles go with their last reference.
    pool.Release();
}

void ZvBubbleManager::AddBubble(const ZvBubbleRef& bubble) {
    if (!bubble) {
        return;
    }
    QString name = bubble->GetName();
    if (name.isEmpty()) {
        name = QString::number(quintptr(bubble.Get()), 16);
        bubble->SetName(name);
    }
    const RefPtr<Info> present = bubbles.value(name);
    if (present && present->bubble == bubble) {
        // The same bubble again: it must not go into the pool while it is in use.
        QObject::disconnect(bubble->GetQObject(), nullptr, this, nullptr);
        Forget(name, bubble);
    } else {
        RemoveBubble(name);
    }
    const int excess = order.size() - maxShown + 1;
    if (maxShown > 0 && excess > 0) {
        // Hides complete through the event queue: the list does not change under the loop.
        const QList<ZvBubbleRef> oldest = order.mid(0, excess);
        for (const ZvBubbleRef& old : oldest) {
            old->Hide();
        }
    }
    bubbles.insert(name, RefPtr<Info>(new Info(bubble)));
    if (maxShown > 0) {
        order.append(bubble);
    }
    connect(bubble->GetQObject(), SIGNAL(OnComplete(IZvBubble*)), this,
            SLOT(HandleBubbleComplete(IZvBubble*)));
}

ZvBubbleRef ZvBubbleManager::FindBubble(const QString& name) const {
    const RefPtr<Info> info = bubbles.value(name);
    return info ? info->bubble : ZvBubbleRef();
}

void ZvBubbleManager::RemoveBubble(const QString& name) {
    const RefPtr<Info> info = bubbles.value(name);
    if (!info) {
        return;
    }
    // Held here: the bubble may be deleted once it is neither pooled nor registered.
    const ZvBubbleRef bubble = info->bubble;
    RecycleOrDestroy(bubble);
    Forget(name, bubble);
}

void ZvBubbleManager::Forget(const QString& name, const ZvBubbleRef& bubble) {
    bubbles.remove(name);
    order.removeAll(bubble);
}

void ZvBubbleManager::RecycleOrDestroy(const ZvBubbleRef& bubble) {
    const bool pooled = RecycleBubble(bubble);
    QObject::disconnect(bubble->GetQObject(), nullptr, this, nullptr);
    if (!pooled) {
        bubble->RemoveFromScene();
        QObject::disconnect(bubble->GetQObject(), nullptr, this, nullptr);
    }
}

void ZvBubbleManager::HideAll() {
    QList<ZvBubbleRef> all;
    for (const RefPtr<Info>& info : qAsConst(bubbles)) {
        all.append(info->bubble);
    }
    for (const ZvBubbleRef& bubble : all) {
        bubble->Hide();
    }
}

void ZvBubbleManager::Clear() {
    const QList<RefPtr<Info>> all = bubbles.values();
    for (const RefPtr<Info>& info : all) {
        RecycleOrDestroy(info->bubble);
    }
    bubbles.clear();
    order.clear();
}

ZvBubbleRef ZvBubbleManager::AcquireBubble() {
    if (!pool || pool->IsEmpty()) {
        return {};
    }
    return pool->TakeOldest();
}

bool ZvBubbleManager::RecycleBubble(const ZvBubbleRef& bubble) {
    if (!bubble) {
        return false;
    }
    if (!pool) {
        pool = new Pool(poolSize, ZvBubbleRef());
        pool->SetOverwrite(false);
    }
    return pool->Push(bubble);
}

void ZvBubbleManager::HandleBubbleComplete(IZvBubble* pBubble) {
    if (pBubble == nullptr || !pBubble->IsAutoRelease()) {
        return;
    }
    const QString name = pBubble->GetName();
    // Only the bubble registered under the name leaves, not one that took the name over.
    const RefPtr<Info> info = bubbles.value(name);
    if (info && info->bubble.Get() == pBubble) {
        RemoveBubble(name);
    }
}

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "ui/panel/Bubble.h"
#include "ui/runtime/RefCounted.h"
#include "ui/util/RingBuffer.h"

// Keeps the bubbles in use by name, limits how many show at once by hiding the oldest, lets a
// bubble go when it finished hiding with auto-release, and keeps finished bubbles in a pool for
// reuse. A bubble that does not fit the pool is taken out of its scene and deleted with its last
// reference. Pooled bubbles stay children of their parent item: clear and release a manager
// before that item goes. UI thread only.
class ZvBubbleManager : public QObject, public RefCounted {
    Q_OBJECT

public:
    static constexpr int kDefaultPoolSize = 10;

    struct Info : RefCounted {
        explicit Info(const ZvBubbleRef& bubble) : bubble(bubble) {}
        ZvBubbleRef bubble;
    };
    using Pool = RingBuffer<ZvBubbleRef>;

    // maxShown 0: no limit.
    explicit ZvBubbleManager(int maxShown);
    ~ZvBubbleManager() override;
    ZvBubbleManager(const ZvBubbleManager&) = delete;
    ZvBubbleManager& operator=(const ZvBubbleManager&) = delete;

    // 0 or below: no limit.
    void SetMaxShown(int value) { maxShown = value; }
    int GetMaxShown() const { return maxShown; }
    // A negative size counts as 0; it takes effect when the pool is first made.
    void SetPoolSize(int value) { poolSize = value < 0 ? 0 : value; }
    int GetPoolSize() const { return poolSize; }

    // Registers the bubble under its name (an unnamed one under its address in lower-case hex,
    // which it is given), after the bubble of that name left; hides the oldest beyond the limit.
    // It does not show it.
    void AddBubble(const ZvBubbleRef& bubble);
    // Null when none is registered under the name.
    ZvBubbleRef FindBubble(const QString& name) const;
    // Unregisters the bubble of the name and pools or destroys it.
    void RemoveBubble(const QString& name);
    // Hides every registered bubble; they leave as their hides complete.
    void HideAll();
    // Pools or destroys every registered bubble and forgets them.
    void Clear();
    // The oldest pooled bubble, out of the pool; null when there is none.
    ZvBubbleRef AcquireBubble();
    // Into the pool as its newest entry; false when the pool is full (a pool of 0 always is).
    bool RecycleBubble(const ZvBubbleRef& bubble);

    int GetCount() const { return bubbles.size(); }
    // The bubbles of the limit, oldest first; kept only with a limit.
    const QList<ZvBubbleRef>& GetOrder() const { return order; }
    // Null before the first recycle.
    const RefPtr<Pool>& GetPool() const { return pool; }

public slots:
    // A bubble finished hiding: with auto-release it leaves.
    void HandleBubbleComplete(IZvBubble* pBubble);

private:
    // Out of the table and the order list, without pooling.
    void Forget(const QString& name, const ZvBubbleRef& bubble);
    void RecycleOrDestroy(const ZvBubbleRef& bubble);

    QHash<QString, RefPtr<Info>> bubbles;
    QList<ZvBubbleRef> order;
    int maxShown;
    RefPtr<Pool> pool;
    int poolSize = kDefaultPoolSize;
};

#pragma once

#include <cstdint>

#include "runtime/Array.h"

class ZVDbm;
class ZVUserDb;

// Told whenever a help tip's pending bit is written. ZVDbm::CshListener.
class ZVCshListener {
public:
    virtual ~ZVCshListener() = default;
    virtual void OnCshChanged(ZVDbm* dbm) = 0;
};

// Context-sensitive help tips: which are waiting to be shown and which were shown, kept as two
// 128-bit sets in the user database so that a tip appears once, across restarts. Ids 0 to 31 are
// flags that callers test directly; ids 32 to 127 are the queue that the help dialog serves.
class ZVCshFlags {
public:
    static constexpr int kIdCount = 128;
    static constexpr uint8_t kQueueFirstId = 32;
    // While this id is pending any id may be set pending; otherwise only the always-allowed ones.
    static constexpr uint8_t kMasterSwitchId = 1;
    static constexpr uint8_t kNeverDoneId = 65;
    static constexpr uint8_t kKeyHelpId = 5;
    // The tips that a new user database starts with.
    static constexpr uint8_t kNewDatabaseIds[] = {2, kKeyHelpId};
    static constexpr int kListenerCapacity = 10;

    // dbm is what the listeners are told about; udb holds the bits.
    ZVCshFlags(ZVUserDb& udb, ZVDbm* dbm);
    ZVCshFlags(const ZVCshFlags&) = delete;
    ZVCshFlags& operator=(const ZVCshFlags&) = delete;

    // Without a user database: false, 0, and writes do nothing.
    bool IsCshPending(uint8_t id) const;
    bool IsCshDone(uint8_t id) const;
    void SetCshPending(uint8_t id, bool set);
    void MarkCshDone(uint8_t id);
    bool HasPendingCsh() const;
    // The lowest pending queue id, 0 when none; with clear its pending bit is cleared. The
    // listeners are not told.
    uint8_t PopPendingCsh(bool clear);

    // Listeners are not owned; each is held once and told last-registered first.
    void AddCshListener(ZVCshListener* listener);
    void RemoveCshListener(ZVCshListener* listener);
    void NotifyCshListeners();

private:
    static bool IsAlwaysAllowed(uint8_t id);
    // Reports an id outside the sets; true when it is usable.
    static bool CheckId(uint8_t id);

    ZVUserDb& udb;
    ZVDbm* dbm;
    Array<ZVCshListener*> listeners;
};

// The help id of the key-help tip.
int GetKeyHelpCshId();

/*
 * Reads and changes the two bit sets of help tips in the user database image and tells the
 * listeners about changes. An id selects a 16-bit word by division and a bit by remainder.
 * SetCshPending decides whether a tip may wait at all, and MarkCshDone ends by calling it, which
 * also brings the notification.
 */
#include "dbm/HelpFlags.h"

#include "dbm/UserDb.h"
#include "runtime/EngineServices.h"

namespace {

constexpr int kBitsPerWord = 16;

// Id 37 lies in word 2 (37 / 16) at bit 5, so the mask is 0x0020.
uint16_t BitOf(uint8_t id) {
    return static_cast<uint16_t>(1u << (id % kBitsPerWord));
}

}  // namespace

ZVCshFlags::ZVCshFlags(ZVUserDb& udb, ZVDbm* dbm)
    : udb(udb), dbm(dbm), listeners(kListenerCapacity) {}

// An id is a byte and can reach 255, but the sets end at 127; a larger one would index past the
// words that 128 ids need.
bool ZVCshFlags::CheckId(uint8_t id) {
    if (id < kIdCount) {
        return true;
    }
    ReportAssertion(__FILE__, __LINE__, "static_cast<unsigned>(id) < 8 * 16");
    return false;
}

bool ZVCshFlags::IsAlwaysAllowed(uint8_t id) {
    return id == kMasterSwitchId || id == 2 || id == kKeyHelpId || id == 66;
}

bool ZVCshFlags::IsCshPending(uint8_t id) const {
    const UdbImage* image = udb.GetImage();
    if (!CheckId(id) || image == nullptr) {
        return false;
    }
    return (image->cshPending[id / kBitsPerWord] & BitOf(id)) != 0;
}

bool ZVCshFlags::IsCshDone(uint8_t id) const {
    const UdbImage* image = udb.GetImage();
    if (!CheckId(id) || image == nullptr) {
        return false;
    }
    return (image->cshDone[id / kBitsPerWord] & BitOf(id)) != 0;
}

void ZVCshFlags::SetCshPending(uint8_t id, bool set) {
    UdbImage* image = udb.GetImage();
    if (!CheckId(id) || image == nullptr) {
        return;
    }
    // Both refusals apply to setting alone; a pending bit can be cleared whatever the done bit and
    // the master switch say.
    if (set && IsCshDone(id)) {
        return;
    }
    if (set && !IsCshPending(kMasterSwitchId) && !IsAlwaysAllowed(id)) {
        return;
    }
    {
        ZVUserDb::Locker lock(udb);
        uint16_t* word = &image->cshPending[id / kBitsPerWord];
        uint16_t value = set ? (*word | BitOf(id)) : (*word & ~BitOf(id));
        udb.WriteU16(word, value);
    }
    NotifyCshListeners();
}

// The done bit is written first, so that from then on SetCshPending refuses to set the tip again.
// For kNeverDoneId the return comes before both steps, and its pending bit stays too.
void ZVCshFlags::MarkCshDone(uint8_t id) {
    UdbImage* image = udb.GetImage();
    if (!CheckId(id) || image == nullptr || id == kNeverDoneId) {
        return;
    }
    {
        ZVUserDb::Locker lock(udb);
        uint16_t* word = &image->cshDone[id / kBitsPerWord];
        udb.WriteU16(word, *word | BitOf(id));
    }
    SetCshPending(id, false);
}

bool ZVCshFlags::HasPendingCsh() const {
    const UdbImage* image = udb.GetImage();
    if (image == nullptr) {
        return false;
    }
    for (int w = kQueueFirstId / kBitsPerWord; w < zorvo::udb::kCshWords; ++w) {
        if (image->cshPending[w] != 0) {
            return true;
        }
    }
    return false;
}

uint8_t ZVCshFlags::PopPendingCsh(bool clear) {
    UdbImage* image = udb.GetImage();
    if (image == nullptr) {
        return 0;
    }
    for (int w = kQueueFirstId / kBitsPerWord; w < zorvo::udb::kCshWords; ++w) {
        uint16_t* word = &image->cshPending[w];
        if (*word == 0) {
            continue;
        }
        // The zero test above is needed, as __builtin_ctz is undefined for 0. Word 3 holding
        // 0x0014 gives bit 2 and so id 50. An answer of 0 cannot be a queue id, since these begin
        // at 32.
        int bit = __builtin_ctz(*word);
        if (clear) {
            ZVUserDb::Locker lock(udb);
            udb.WriteU16(word, static_cast<uint16_t>(*word & ~(1u << bit)));
        }
        return static_cast<uint8_t>(w * kBitsPerWord + bit);
    }
    return 0;
}

void ZVCshFlags::AddCshListener(ZVCshListener* listener) {
    if (listeners.Find(listener) < 0) {
        listeners.Append(listener);
    }
}

void ZVCshFlags::RemoveCshListener(ZVCshListener* listener) {
    int index = listeners.Find(listener);
    if (index >= 0) {
        listeners.RemoveAt(index);
    }
}

void ZVCshFlags::NotifyCshListeners() {
    // A listener may remove itself while it is told.
    for (int i = listeners.GetCount() - 1; i >= 0; --i) {
        // Going backwards, a listener that removes itself shifts down entries that were told
        // already. The count is read again because a call may have removed several.
        if (i < listeners.GetCount()) {
            listeners[i]->OnCshChanged(dbm);
        }
    }
}

int GetKeyHelpCshId() {
    return ZVCshFlags::kKeyHelpId;
}

#pragma once

#include "runtime/Geometry.h"

// Stand-in for the choice-list controller until it lands: the operations the state machine
// calls, answering as a controller that shows nothing. The factory creates none yet; a derived
// factory may hand one out (it keeps ownership of it then).
class ZVChoiceListController {
public:
    virtual ~ZVChoiceListController() = default;

    // Bound at the state machine's start; false refuses.
    virtual bool Bind() { return true; }
    virtual void Unbind() {}
    virtual bool IsActive() const { return false; }
    // How many entries the first page shows for that many entries: 5 for fewer than six in a
    // list of the large kind, else 4.
    virtual int GetFirstPageCount(int entries) const {
        return entries < 6 && IsLargeList() ? 5 : 4;
    }
    virtual bool IsLargeList() const { return false; }
    // The list mode: 0 nothing, 1 predictions, 2 word choice, ... 9 help text.
    virtual int GetMode() const { return 0; }
    virtual void SetMode(int /*mode*/) {}
    virtual bool IsLocked() const { return false; }
    virtual void EnterLockedState() {}
    virtual void LeaveLockedState() {}
    // The id of the n-th entry as the list counts it.
    virtual int GetChoiceId(int n) const { return n; }
    virtual void Close() {}
    virtual void Paint() {}
    virtual void OnPenDown(const ZVPoint& /*point*/, int /*time*/) {}
    virtual void OnPenMove(const ZVPoint& /*point*/, int /*time*/) {}
    virtual void OnPenUp(const ZVPoint& /*point*/, int /*time*/) {}
};

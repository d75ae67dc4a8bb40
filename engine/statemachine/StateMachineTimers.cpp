// What the engine timers' expiries do on the state machine (ZVOS::OnTimer dispatches them, on a
// started machine only).

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/Limits.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"
#include "trace/IPAnalyzer.h"

void ZVStateMachine::CommitDatabasesNow() {
    Report("CommitDatabasesNow");
    if (ZVDbm* dbm = GetDbm()) {
        dbm->CommitDatabases();
    }
}

// Timer 6: the stroke-join wait ran out.
void ZVStateMachine::PostTapTimeout() {
    Report("PostTapTimeout");
    if (joinKind != 0) {
        PostEvent(kEventTapTimeout, penUpTime, nullptr);
    }
}

// Timer 8: the hold guard ran out while the touch may still press its key.
void ZVStateMachine::PostPendingTap() {
    Report("PostPendingTap");
    const ZVCIPAnalyzer* analyzer = links.analyzer;
    if (GetOS() == nullptr || !IsAnalyzerRunning()) {
        return;
    }
    const bool analyzerFlag = analyzer->IsTapPending() || analyzer->GetTraceStateFlag() ||
                              analyzer->IsKeyPressed() || analyzer->IsKeyHeld();
    if (analyzerFlag || keyDownFresh.load() != 0 || keyHeld.load() != 0 ||
        keyDeferred.load() != 0) {
        PostEvent(kEventPendingTap, currentKey.load(), nullptr);
    }
}

// Timer 9: the long press of the key the pen rests on.
void ZVStateMachine::OnLongPressTimer() {
    Report("OnLongPressTimer");
    if (GetOS() == nullptr || GetApplicationIntegration() == nullptr || GetDbm() == nullptr) {
        return;
    }
    const int key = penOnKey ? currentKey.load() : kNoKey;
    TellKeyPressed(key, 0);
    RequestKeyUiAction(key, true);
    PostEvent(kEventLongPress, key, nullptr);
}

/*
 * Prepares the shared host state for one engine run, clears it afterwards and moves its virtual
 * time. Advance fires the timers that fall due within a step, and PumpEvents hands out queued
 * events. Neither calls the other, so the driver pumps after it advances.
 */
#include "DriveHost.h"

#include <utility>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/qt/host/EditorModel.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineTimerTable.h"
#include "runtime/qt/host/HostBridge.h"

namespace zorvo {

namespace {

constexpr int kStartTimeOfDayMs = 9 * 60 * 60 * 1000;

}  // namespace

void DriveOS::Sleep(int ms) {
    AdvanceHostVirtualClock(ms);
}

ZVOS* DriveFactory::CreateOS() {
    return new DriveOS();
}

DriveHost::DriveHost(ZVStateMachine::FactoryMaker maker) {
    EditorModel::Instance().Reset();
    UseHostVirtualClock(kStartTimeOfDayMs);
    if (!maker) {
        maker = [] { return new DriveFactory(); };
    }
    ZVStateMachine::SetFactoryMaker(std::move(maker));
}

DriveHost::~DriveHost() {
    ZVStateMachine::SetFactoryMaker(nullptr);
    EngineEventQueue::Instance().Clear();
    EngineTimerTable::Instance().Clear();
}

void DriveHost::Advance(int ms) {
    const int64_t from = GetEngineTickMs();
    const int64_t to = from + (ms > 0 ? ms : 0);
    // A timer due at 1004 in a step from 1000 to 1010 raises the clock to 1004 before its handler
    // runs.
    EngineTimerTable::Instance().FireDue(from, to, [](int id, int64_t due) {
        SetHostVirtualTickAtLeast(due);
        if (ZVOS* os = GetOS()) {
            os->OnTimer(id);
        }
    });
    SetHostVirtualTickAtLeast(to);
}

int DriveHost::PumpEvents() {
    return EngineEventQueue::Instance().Pump();
}

}  // namespace zorvo

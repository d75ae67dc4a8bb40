#pragma once

#include "DriveScript.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/StateMachine.h"

namespace zorvo {

// The Qt build's host services whose Sleep costs no real time: the virtual clock moves on, and
// timers fire only between the driver's steps.
class DriveOS : public OSImplQt {
public:
    void Sleep(int ms) override;
};

class DriveFactory : public ObjectFactoryImplQt {
public:
    ZVOS* CreateOS() override;
};

// The tools' host as the driver runs the engine on it, for the host's lifetime: an empty text
// field, a virtual clock from nine in the morning that only the driver moves, the host's timer
// table fired on it and the host's event queue pumped, and state machines made with the given
// factory (a DriveFactory by default). Afterwards the default factory is back and the queue and
// the timers are empty. UI thread only; one at a time.
class DriveHost : public DriveClock {
public:
    explicit DriveHost(ZVStateMachine::FactoryMaker maker = nullptr);
    ~DriveHost() override;
    DriveHost(const DriveHost&) = delete;
    DriveHost& operator=(const DriveHost&) = delete;

    void Advance(int ms) override;
    int PumpEvents() override;
};

}  // namespace zorvo

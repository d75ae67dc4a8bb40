#pragma once

// One engine event as the fakes record it: the id (101 to 179), the value and the pointer.
namespace FakeBridge {

struct Event {
    int id;
    int value;
    void* pointer;
    // Posted on another thread than the one that last reset the fakes.
    bool offThread = false;
};

}  // namespace FakeBridge

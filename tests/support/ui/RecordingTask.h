#pragma once

#include <atomic>
#include <thread>

#include "ui/runtime/Dispatch.h"

// A task that counts how it ended and on which thread.
class RecordingTask : public Task {
public:
    void Run() override {
        runThread = std::this_thread::get_id();
        runs.fetch_add(1);
    }
    void Cancel() override {
        cancelThread = std::this_thread::get_id();
        cancels.fetch_add(1);
    }

    std::atomic<int> runs{0};
    std::atomic<int> cancels{0};
    std::thread::id runThread;
    std::thread::id cancelThread;
};

/*
 * Checks the waiting helpers against real time and a second thread, where a file changes while the
 * caller sleeps.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

#include "support/TempDir.h"
#include "ui/util/Files.h"
#include "ui/util/Time.h"

namespace {

TEST(FilesThreadsTest, WaitForNonEmptyFileSeesAFileAnotherThreadFills) {
    TempDir temp;
    const std::string path = temp.Write("config", "");
    QElapsedTimer clock;
    clock.start();
    std::thread filler([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        TempDir::WriteAt(path, "filled");
    });
    // 100 ms and 5 tries, as the configuration store waits: the third look sees the file.
    const bool seen = WaitForNonEmptyFile(QString::fromStdString(path), 100, 5);
    // Taken before the join, so waiting for the thread is not counted.
    const qint64 elapsed = clock.elapsed();
    // The thread uses path by reference and must end before path does.
    filler.join();
    EXPECT_TRUE(seen);
    EXPECT_GE(elapsed, 250) << "seen only once filled";
}

TEST(FilesThreadsTest, SleepMsBlocksItsThreadForTheWholeTime) {
    qint64 slept = 0;
    std::thread sleeper([&] {
        QElapsedTimer clock;
        clock.start();
        SleepMs(120);
        slept = clock.elapsed();
    });
    // After the join, slept can be read without a lock.
    sleeper.join();
    EXPECT_GE(slept, 120);
}

}  // namespace

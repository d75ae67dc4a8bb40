#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <thread>

#include "runtime/Bridge.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/EngineEvents.h"
#include "support/TempDir.h"

namespace {

// The tools' engine without an event loop: an event of another thread waits in the queue and
// goes, payload and all, with the engine (the leak check sees the payload freed).
TEST(HostEventsThreadsTest, AnEventOfAnotherThreadWithoutAnEventLoopIsFreedWithTheEngine) {
    TempDir folders;
    std::filesystem::create_directory(folders.File("data"));
    std::filesystem::create_directory(folders.File("user"));
    zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(folders.File("data")),
                                                 QString::fromStdString(folders.File("user")));
    auto engine = std::make_unique<zorvo::HostEngine>();
    std::thread analyzer([] {
        DeliverSMUIEvent(kEventSearchResult, 0, new EngineSearchResult{{1, 2, 3}});
    });
    analyzer.join();
    EXPECT_EQ(zorvo::EngineEventQueue::Instance().GetWaitingCount(), 1);
    engine.reset();
    EXPECT_EQ(zorvo::EngineEventQueue::Instance().GetWaitingCount(), 0);
    zorvo::EngineFileHost::Instance().Reset();
}

}  // namespace

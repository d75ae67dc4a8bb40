#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/OSImpl.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "support/TempDir.h"

namespace {

// Host services whose timer entry notes the ids it receives.
class RecordingOS : public OSImplQt {
public:
    explicit RecordingOS(std::vector<int>* fired) : fired(fired) {}
    bool OnTimer(int id) override {
        fired->push_back(id);
        if (id == 1) {
            StartEngineTimer(1, 0);  // restarts itself at once: the event loop still runs
        }
        return true;
    }

private:
    std::vector<int>* fired;
};

class RecordingFactory : public ObjectFactoryImplQt {
public:
    explicit RecordingFactory(std::vector<int>* fired) : fired(fired) {}
    ZVOS* CreateOS() override { return new RecordingOS(fired); }

private:
    std::vector<int>* fired;
};

// The tools' engine on empty temp folders, in a Qt application whose event loop drives the
// engine timers.
class HostTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folders.File("data"));
        std::filesystem::create_directory(folders.File("user"));
        zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(folders.File("data")),
                                                     QString::fromStdString(folders.File("user")));
    }
    void TearDown() override { zorvo::EngineFileHost::Instance().Reset(); }

    // Runs the event loop for ms milliseconds.
    static void RunFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    TempDir folders;
    int argc = 1;
    char name[8] = "timers";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

TEST_F(HostTimersTest, TimersFireOnTheEventLoopInDueOrder) {
    std::vector<int> fired;
    zorvo::HostEngine engine(new RecordingFactory(&fired));
    StartEngineTimer(5, 60);
    StartEngineTimer(4, 20);
    StartEngineTimer(6, 40);
    KillEngineTimer(6);
    StartEngineTimer(7, 10);
    StartEngineTimer(7, 30);  // replaces the first start
    EXPECT_TRUE(fired.empty());
    RunFor(200);
    EXPECT_EQ(fired, (std::vector<int>{4, 7, 5}));
}

TEST_F(HostTimersTest, ATimerRestartingItselfAtOnceLeavesTheLoopRunning) {
    std::vector<int> fired;
    zorvo::HostEngine engine(new RecordingFactory(&fired));
    StartEngineTimer(1, 0);
    RunFor(50);  // returns: each restart waits for the next pass of the loop
    KillEngineTimer(1);
    EXPECT_GT(fired.size(), 1u);
}

}  // namespace

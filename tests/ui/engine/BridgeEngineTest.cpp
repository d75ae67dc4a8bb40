#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "support/FakeResets.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/engine/StateMachineAccess.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestBridgeContext.h"

namespace {

namespace fs = std::filesystem;
using zorvo::test::TestBridgeContext;

// Every file of a folder tree with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        }
    }
    return files;
}

// "NAME MODE" of every file of the user folder, sorted, joined with ", ".
std::string UserFiles(const std::string& user) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(user)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        lines.push_back(fs::relative(entry.path(), user).string() + " " + mode);
    }
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : ", ") + line;
    }
    return joined;
}

// The real engine on the generated data folder over the UI's bridge, with a fresh user folder.
class BridgeEngineTest : public testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        data = zorvo::test::GeneratedDataDir();
        user = temp.File("user");
        before = Snapshot(data);
    }

    // Starts the engine on a new context, as the application context does, and lets the events
    // of its start run.
    void Start() {
        context = new TestBridgeContext(data, user);
        context->SetScreenRect(QRect(0, 0, 480, 320));
        context->Install();
        ASSERT_EQ(CreateEngineInstance(0, Str()), 1);
        NotifyKeyboardShown();
        ASSERT_TRUE(zorvo::SpinPastPostedEvents());
    }

    void Stop() {
        NotifyKeyboardHidden();
        zorvo::SpinPastPostedEvents();
        DestroyEngineInstance();
        context->TearDown();
        context.Release();
    }

    void TearDown() override {
        if (context) {
            Stop();
        }
    }

    FakeBridgeScope fakes;
    TempDir temp;
    std::string data;
    std::string user;
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> before;
    RefPtr<TestBridgeContext> context;
};

TEST_F(BridgeEngineTest, TheEngineWritesOnlyTheUserFolderOwnerOnlyAndReadsItBack) {
    Start();
    Stop();
    const std::string files = UserFiles(user);
    std::printf("user files: %s\n", files.c_str());
    for (const char* name :
         {"settings.ini 0600", "UserData.udb 0600", "data/EnglishUS.qdb.le 0600"}) {
        EXPECT_NE(files.find(name), std::string::npos) << name;
    }
    for (const auto& entry : fs::recursive_directory_iterator(user)) {
        if (entry.is_regular_file()) {
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            EXPECT_EQ(info.st_mode & 0077, 0u) << entry.path() << " is the owner's only";
        }
    }
    EXPECT_TRUE(Snapshot(data) == before) << "the data folder is unchanged";

    // A second start reads the user's files back and leaves them as they were.
    Start();
    EXPECT_TRUE(HasEngineInstance());
    Stop();
    EXPECT_EQ(UserFiles(user), files);
    EXPECT_TRUE(Snapshot(data) == before);
    std::printf("second start: user files: %s\n", UserFiles(user).c_str());
}

// A dialog's answer returns to the engine as its user-words event: yes (0) confirms, no (1) and
// anything else decline.
TEST_F(BridgeEngineTest, ADialogsAnswerReachesTheEngineAsEvent159) {
    Start();
    struct Case {
        int answer;
        intptr_t confirmed;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.answer);
        std::vector<std::pair<int, intptr_t>> seen;
        zorvo::test::StateMachineAccess::SetEventObserver([&](int id, int value, void* pointer) {
            if (id == kEventUserWordsChanged) {
                seen.emplace_back(value, reinterpret_cast<intptr_t>(pointer));
            }
        });
        ShowEngineDialog(Str(L"Zorvo"), Str(L"Delete the word?"), 0);
        ASSERT_TRUE(context->Dialogs().Answer(c.answer));
        zorvo::SpinPastPostedEvents();
        zorvo::test::StateMachineAccess::SetEventObserver(nullptr);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, 0) << "the cookie";
        EXPECT_EQ(seen[0].second, c.confirmed);
    }
}

}  // namespace

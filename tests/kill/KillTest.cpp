// Kill tests of the user-file writes: a child process (zorvo-kill-writer) writes versions of one
// user file through the engine's real paths in a loop, and is killed with SIGKILL at a random
// moment, again and again. After each kill the file must be exactly the version the child last
// reported or the one it was writing, the engine must reopen it without keeping it aside, and no
// temporary may be left beside it after that open.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cpe/CpMgrFileSystem.h"
#include "cpe/CpMgrLog.h"
#include "cpe/FileLoader.h"
#include "dbm/Dbm.h"
#include "dbm/UserDb.h"
#include "kill/KillVersions.h"
#include "runtime/Array.h"
#include "runtime/LanguageList.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/FileReplacement.h"
#include "search/SearchDB.h"
#include "support/TempDir.h"
#include "support/Utf8.h"
#include "support/engine/TestEngine.h"
#include "ui/config/Config.h"
#include "ui/runtime/RefCounted.h"

// POSIX leaves this declaration to the program. Spawn hands it to posix_spawn so that the child
// runs with the environment of the test.
extern char** environ;

namespace {

using namespace zorvo::kill;
using Clock = std::chrono::steady_clock;

// Bounds of one writer's run: kills, time, and the most a kill waits after the child's first
// completed write (a write takes well under this, so kills land all over it).
constexpr int kMaxKills = 40;
// The fewest kills that let a run pass, so a slow machine can fail here without any damaged file:
// at 2.5 s a round, the 20 s limit ends the loop after 8 kills.
constexpr int kMinKills = 10;
// Tested only between rounds. A round that has begun is finished, so a run may last longer than
// this by a whole child start, kill and check.
constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr int kMaxDelayMicroseconds = 4000;
// Covers the time from the spawn to the first whole report line. A child that is still silent
// after it is killed and recorded as a fault, not as a kill.
constexpr int kStartTimeoutMs = 30000;

// One generator serves the whole process and is seeded at its first use. The seed is printed so
// that a failing run can be repeated with the same delays. The tests draw from one sequence, so
// running a subset of them gives a test other delays than the full run, even with an equal seed.
std::mt19937& Random() {
    static std::mt19937 random = [] {
        const char* seed = std::getenv("ZORVO_KILL_SEED");
        const unsigned value =
            seed != nullptr ? unsigned(std::strtoul(seed, nullptr, 10)) : std::random_device()();
        std::printf("kill tests: ZORVO_KILL_SEED=%u\n", value);
        return std::mt19937(value);
    }();
    return random;
}

std::string ReadAll(const std::string& path) {
    return TempDir::ReadAt(path);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Files of the folder whose names start with name and go on: what a save left beside it.
std::vector<std::string> LeftBeside(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, which the callers read as nothing left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string entryName = entry.path().filename().string();
        // The length test leaves out the file itself and rfind at position 0 accepts only a
        // prefix: for "UserData.udb", the name "UserData.udb.bad-1" is found, while "UserData.udb"
        // and "old-UserData.udb" are not.
        if (entryName.size() > name.size() && entryName.rfind(name, 0) == 0) {
            found.push_back(entryName);
        }
    }
    return found;
}

// One writer and what must hold after a kill. check gets the last version the child reported,
// reopens the file through the engine and returns what is wrong ("" when nothing), and the
// version it found.
struct Writer {
    const char* writer;
    // Must be set before KillRepeatedly runs, because calling an empty function throws. Where a
    // check returns before it has set found, the caller's 0 stands and the next round goes on from
    // last.
    std::function<std::string(uint32_t last, uint32_t* found)> check;
};

// kills counts the rounds in which the child had reported a write before it was killed. faults
// also takes failures of the harness itself, such as a child that did not start.
struct Outcome {
    int kills = 0;
    std::vector<std::string> faults;
};

struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts the writer with its standard output on a pipe. In the result, pid is -1 on failure;
// otherwise the caller has to reap the process and close output, the read end of the pipe.
Child Spawn(const char* writer, uint32_t first) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child. The duplicate made on its standard
    // output does not inherit the flag, so that is the one end the child holds, and its death
    // closes it.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string data = FakeBridge::DataDir();
    const std::string user = FakeBridge::UserDir();
    const std::string version = std::to_string(first);
    // The writer's arguments in order: which file to write, the data folder, the user folder and
    // the first version. The strings they point into must live until posix_spawn returns.
    const char* argv[] = {ZORVO_KILL_WRITER, writer,          data.c_str(),
                          user.c_str(),      version.c_str(), nullptr};
    Child child;
    if (posix_spawn(&child.pid, ZORVO_KILL_WRITER, &actions, nullptr,
                    const_cast<char* const*>(argv), environ) != 0) {
        child.pid = -1;
    }
    // The parent's own write end is closed along with the actions. While it stayed open, a read
    // would not see the end of the output, and the draining loop after the kill would block for
    // good.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.output = fds[0];
    return child;
}

// Reads what the child printed, waiting at most timeoutMs for it; false at the end of the output.
bool ReadReports(int fd, std::string& text, int timeoutMs) {
    pollfd poller{fd, POLLIN, 0};
    // A timeout and an interrupted wait both count as "nothing yet", so the caller asks again
    // until its own deadline. Once poll reports the descriptor ready, the read below does not
    // block.
    if (::poll(&poller, 1, timeoutMs) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    text.append(buffer, size_t(got));
    return true;
}

// The last version on a whole line; 0 when there is none.
uint32_t LastReported(const std::string& text) {
    // A read or the kill may cut the last line, so text after the final newline is ignored. For
    // "1\n2\n3", end is 3 and the newline before it is at 1, so parsing starts at 2 and gives 2;
    // the unfinished 3 does not count.
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) {
        return 0;
    }
    const size_t start = text.rfind('\n', end - 1);
    return uint32_t(
        std::strtoul(text.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr, 10));
}

// Kills the writer at random moments until the bounds are reached (or the first fault, when
// asked), checking the file after each kill.
Outcome KillRepeatedly(const Writer& writer, bool stopAtFault) {
    Outcome outcome;
    // Versions start at 1 because LastReported uses 0 for "no report yet".
    uint32_t next = 1;
    const Clock::time_point end = Clock::now() + kTimeLimit;
    while (outcome.kills < kMaxKills && Clock::now() < end) {
        Child child = Spawn(writer.writer, next);
        if (child.pid < 0) {
            outcome.faults.push_back("the writer could not be started");
            break;
        }
        std::string reports;
        const Clock::time_point started = Clock::now();
        bool open = true;
        // Waits for the first completed write, in slices of 100 ms so that the deadline is looked
        // at even while the child is silent. The loop also ends when the child closes its output
        // by exiting early.
        while (open && LastReported(reports) == 0 &&
               Clock::now() - started < std::chrono::milliseconds(kStartTimeoutMs)) {
            open = ReadReports(child.output, reports, 100);
        }
        const bool writing = LastReported(reports) != 0;
        if (writing) {
            // The delay is counted from the first report, not from the spawn, so the kill falls
            // among the writes that follow and not into the child's start-up.
            std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(Random())));
        }
        ::kill(child.pid, SIGKILL);
        // Waiting for the child does more than reap it: once waitpid has returned, the process can
        // no longer touch the file, so the check does not race with a write.
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        // The writer is gone: the rest of its output is in the pipe, up to its end.
        char buffer[4096];
        // These late reports must count. If only version 5 had been read while 6 and 7 were still
        // in the pipe, a file rightly holding 7 would be judged against 5 and rejected, since only
        // 5 or 6 would be allowed.
        for (ssize_t got; (got = ::read(child.output, buffer, sizeof buffer)) > 0;) {
            reports.append(buffer, size_t(got));
        }
        ::close(child.output);
        // Judged by the state before the kill. The status is waitpid's raw value, which tells a
        // child that ended by itself from one killed at the deadline. Another round would most
        // likely end alike, so the run stops.
        if (!writing) {
            outcome.faults.push_back("the writer wrote nothing (exit status " +
                                     std::to_string(status) + ")");
            break;
        }
        ++outcome.kills;
        uint32_t found = 0;
        const std::string fault = writer.check(LastReported(reports), &found);
        if (!fault.empty()) {
            outcome.faults.push_back("kill " + std::to_string(outcome.kills) + ": " + fault);
            if (stopAtFault) {
                break;
            }
        }
        // The file may be one version ahead of the reports. With 7 reported and 8 found, the next
        // child starts at 9; starting at 8 would write the version already there, and the check
        // could not tell the old file from the new one.
        next = std::max(found, LastReported(reports)) + 1;
    }
    return outcome;
}

// The file must hold version last or last + 1.
std::string CheckVersion(uint32_t version, uint32_t last, bool exact) {
    // exact says whether the whole file equals the version rebuilt from the number found in it. It
    // is tested first because a number read from a half-written file proves nothing.
    if (!exact) {
        // KillInPlaceTest searches for the words "not a version the writer wrote" in this message,
        // so the two must be changed together.
        return "the file is not a version the writer wrote (found " + std::to_string(version) +
               ", last written " + std::to_string(last) + ")";
    }
    // last + 1 is right when the child had put the new file in place and died before printing its
    // number. With 7 reported, 7 and 8 pass; 6 would be a lost write and 9 a write nobody began.
    if (version != last && version != last + 1) {
        return "the file holds version " + std::to_string(version) + ", last written " +
               std::to_string(last);
    }
    return "";
}

// The writer of each test is its parameter.
class KillTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        WriteConfig({});
        WriteDataFile("languages.lst", "EnglishUS");
        WriteDataFile("helplanguages.lst", "EnglishUS");
        StartEngine();
        // SettingsText needs the default of each setting to build the expected file, and the store
        // can be asked for them only once the engine has started.
        for (int i = 0; i < kSettingCount; ++i) {
            defaults[i] = GetSettingsStore()->GetDefault(i);
        }
        // The user database the writer opens and commits to: a new one, as the engine creates it.
        {
            // The inner scope ends this object before its file is read as the base image and
            // before a child opens the same database.
            ZVUserDb udb;
            ASSERT_EQ(udb.Open(Str(L"UserData")), zorvo::UdbOpenResult::kCreated);
        }
        // The image from which UdbVersion builds each expected database. The size is asserted here
        // so that a bad base stops the test in SetUp and does not show up later as damage done by
        // a kill.
        base = Bytes(ReadAll(FakeBridge::UserDir() + "UserData.udb"));
        ASSERT_EQ(base.size(), zorvo::udb::kImageSize);
    }
    void TearDown() override { StopEngine(); }

    Writer WriterOf(const std::string& name) {
        // check stays empty for a name that none of the branches knows, so a new writer needs a
        // branch here as well as an entry in the test's value list.
        Writer writer{GetParam(), nullptr};
        if (name == kUserDatabase) {
            writer.check = [this](uint32_t last, uint32_t* found) {
                return CheckUserDatabase(last, found);
            };
        } else if (name == kSettings || name == kSettingsInPlace) {
            writer.check = [this](uint32_t last, uint32_t* found) {
                return CheckSettings(last, found);
            };
        } else if (name == kInstalledLanguages) {
            writer.check = CheckInstalledLanguages;
        } else if (name == kStatsPeriods) {
            writer.check = CheckStatsPeriods;
        } else if (name == kLanguageEdits) {
            writer.check = CheckLanguageEdits;
        } else if (name == kInactiveLanguages) {
            writer.check = CheckInactiveLanguages;
        } else if (name == kDynamicModel) {
            writer.check = CheckDynamicModel;
        } else if (name == kUiConfig) {
            writer.check = CheckUiConfig;
        } else if (name == kUdbConversion) {
            writer.check = CheckUdbConversion;
        } else if (name == kTypingStatistics) {
            writer.check = CheckTypingStatistics;
        } else if (name == kStatsRecords) {
            writer.check = CheckStatsRecords;
        }
        return writer;
    }

    std::string CheckUserDatabase(uint32_t last, uint32_t* found) {
        const std::string path = FakeBridge::UserDir() + "UserData.udb";
        const std::vector<uint8_t> file = Bytes(ReadAll(path));
        *found = UdbVersionOf(file);
        // The version comes from the file itself, then the complete image for that version is
        // built and compared, so a file mixed from two versions fails even if its number is
        // plausible. The bytes are taken before the open below, which may itself change the
        // folder.
        std::string fault = CheckVersion(*found, last, file == UdbVersion(base, *found));
        if (!fault.empty()) {
            return fault;
        }
        // Only kOpened will do: a created or converted database would mean that the engine did not
        // accept the file as it stood. The leftovers are listed after the open because a temporary
        // of the killed write is allowed until then.
        ZVUserDb udb;
        if (udb.Open(Str(L"UserData")) != zorvo::UdbOpenResult::kOpened) {
            return "the engine did not reopen it as it is";
        }
        udb.Close();
        const std::vector<std::string> beside = LeftBeside(FakeBridge::UserDir(), "UserData.udb");
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    std::string CheckSettings(uint32_t last, uint32_t* found) {
        const std::string text = ReadAll(FakeBridge::UserDir() + kSettingsFileName);
        *found = SettingsVersionOf(text);
        std::string fault = CheckVersion(*found, last, text == SettingsText(*found, defaults));
        if (!fault.empty()) {
            return fault;
        }
        // A store of its own is made for each check instead of asking the one that has been
        // running since SetUp, so that the value reflects what this kill left behind.
        const SettingsStore store;
        if (store.Get(kSettingDisplayTrace) != SettingsDisplayTrace(*found)) {
            return "the engine reads another value back";
        }
        const std::vector<std::string> beside =
            LeftBeside(FakeBridge::UserDir(), kSettingsFileName);
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    static std::string CheckInstalledLanguages(uint32_t last, uint32_t* found) {
        const std::string text = ReadAll(FakeBridge::UserDataDir() + "languages.lst");
        *found = ListVersionOf(text);
        std::string fault = CheckVersion(*found, last, text == ListText(*found));
        if (!fault.empty()) {
            return fault;
        }
        Array<Str*> items;
        const int count = ReadListFile(Str(L"languages.lst"), items);
        // The count is compared first and so guards the access to items[0]. The result is kept in
        // a variable so that the strings are freed on both outcomes.
        const bool same = count == kListItems && Utf8Of(*items[0]) == "V" + std::to_string(*found);
        items.DeleteAll();
        if (!same) {
            return "the engine reads another list back";
        }
        const std::vector<std::string> beside =
            LeftBeside(FakeBridge::UserDataDir(), "languages.lst");
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    static std::vector<std::string> ListOf(const wchar_t* name) {
        Array<Str*> items;
        ReadListFile(Str(name), items);
        std::vector<std::string> texts;
        for (int i = 0; i < items.GetCount(); ++i) {
            texts.push_back(Utf8Of(*items[i]));
        }
        items.DeleteAll();
        // Sorted so that two lists with the same languages compare equal whatever order the edits
        // left them in.
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // After the restart that follows the kill the two lists hold the same languages: the last
    // edit's, or the next one's, or both while it was between its addition and its removal.
    static std::string CheckLanguageEdits(uint32_t last, uint32_t* found) {
        { ZVDbm started; }  // the start of the engine
        // Both lists are read only after the database manager above has been built and destroyed,
        // since it is that start which has to settle an edit the kill interrupted.
        const std::vector<std::string> installed = ListOf(L"languages.lst");
        const std::vector<std::string> help = ListOf(L"helplanguages.lst");
        const auto joined = [](const std::vector<std::string>& items) {
            std::string text;
            for (const std::string& item : items) {
                text += (text.empty() ? "" : ",") + item;
            }
            return text;
        };
        if (installed != help) {
            return "the lists disagree after a restart: installed " + joined(installed) +
                   ", help " + joined(help);
        }
        *found = EditVersionOf(installed);
        if (*found != last && *found != last + 1) {
            return "the lists hold edit " + std::to_string(*found) + ", last made " +
                   std::to_string(last);
        }
        // SetUp put EnglishUS into both lists and the edits concern other languages, so its
        // absence means that an edit or its recovery dropped an entry it had no business with.
        if (std::find(installed.begin(), installed.end(), "EnglishUS") == installed.end()) {
            return "a language the edits never touched is gone: " + joined(installed);
        }
        for (const char* name : {"languages.lst", "helplanguages.lst"}) {
            const std::vector<std::string> beside = LeftBeside(FakeBridge::UserDataDir(), name);
            if (!beside.empty()) {
                return "left beside it after the next start: " + beside[0];
            }
        }
        if (!ReadAll(FakeBridge::UserDir() + "languagelists.edit").empty()) {
            return "the note of the edit is left after the next start";
        }
        return "";
    }

    static std::string CheckInactiveLanguages(uint32_t last, uint32_t* found) {
        const std::string text = ReadAll(FakeBridge::UserDir() + "inactivelang.txt");
        *found = ListVersionOf(text);
        std::string fault = CheckVersion(*found, last, text == ListText(*found));
        if (!fault.empty()) {
            return fault;
        }
        // The caller owns the returned string. It is compared with the same text as the file, so
        // the reader must give the list back unchanged.
        const std::unique_ptr<Str> list(LoadInactiveLanguages());
        if (Utf8Of(*list) != ListText(*found)) {
            return "the engine reads another list back";
        }
        const std::vector<std::string> beside =
            LeftBeside(FakeBridge::UserDir(), "inactivelang.txt");
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    static std::string CheckDynamicModel(uint32_t last, uint32_t* found) {
        const std::string path = FakeBridge::UserDir() + kDynamicModelFile;
        const std::vector<uint8_t> file = Bytes(ReadAll(path));
        *found = ModelVersionOf(file);
        CpMgrLog log;
        CpMgrFileSystem files;
        CPE::FileLoader loader({&log, &files, nullptr});
        // Version found as the writer writes it, for comparison.
        CPE::LM expected(nullptr, 4096);
        // The expected bytes come from the engine's own save routine, written to a second file in
        // the user folder. That file is removed as soon as it has been read, before any of the
        // returns below, so it does not stay for the next round.
        FillModelVersion(expected, *found);
        const std::string expectedPath = FakeBridge::UserDir() + "expected.bin";
        loader.SaveNgramList(expected, Str(expectedPath.c_str()).GetBufferPointer(), kModelIdentity,
                             32);
        const bool same = file == Bytes(ReadAll(expectedPath));
        std::remove(expectedPath.c_str());
        std::string fault = CheckVersion(*found, last, same);
        if (!fault.empty()) {
            return fault;
        }
        CPE::LM model(nullptr, 4096);
        // Loaded into an empty model, so the count can come only from the file. The expected count
        // follows the version's low 15 bits plus one: version 3 gives 4, version 32767 gives 32768
        // and version 32768 starts over at 1.
        if (!loader.LoadNgramList(model, Str(path.c_str()).GetBufferPointer(), kModelIdentity, 32,
                                  true, 0) ||
            model.GetCount(1, 1, 5, true) != (*found & 0x7FFF) + 1) {
            return "the engine reads another model back";
        }
        const std::vector<std::string> beside =
            LeftBeside(FakeBridge::UserDir(), kDynamicModelFile);
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    static std::string CheckUiConfig(uint32_t last, uint32_t* found) {
        const std::string path = FakeBridge::UserDir() + kUiConfigFile;
        const std::string text = ReadAll(path);
        *found = UiConfigVersionOf(text);
        std::string fault = CheckVersion(*found, last, text == UiConfigText(*found));
        if (!fault.empty()) {
            return fault;
        }
        RefPtr<ZvConfig> config;
        // The order of the two tests matters: config is used only after the load has returned kOk,
        // since a failed load may leave it null.
        if (ZvConfig::LoadFromFile(
                QString::fromStdString(path), config, QString::fromStdString(FakeBridge::DataDir()),
                QString::fromStdString(FakeBridge::UserDir())) != ZvConfig::kOk ||
            config->GetValue(kUiConfigVersionKey) != QString::number(*found)) {
            return "the UI reads another configuration back";
        }
        const std::vector<std::string> beside = LeftBeside(FakeBridge::UserDir(), kUiConfigFile);
        return beside.empty() ? "" : "left beside it after the next load: " + beside[0];
    }

    static std::string CheckTypingStatistics(uint32_t last, uint32_t* found) {
        const std::string path = FakeBridge::UserDir() + kStatsFile;
        const std::vector<uint8_t> file = Bytes(ReadAll(path));
        *found = StatsVersionOf(file);
        std::string fault = CheckVersion(*found, last, file == StatsVersion(*found));
        if (!fault.empty()) {
            return fault;
        }
        ZVBackEndLinks links;
        ZVCSearchDB search(&links);
        std::vector<uint8_t> block(zorvo::search::kTypingStatisticsSize);
        zorvo::search::TypingStatistics state;
        // DecodeState returns true on failure, hence no negation here. Comparing the block with
        // the file also catches a file of another length, since the block has the fixed state
        // size.
        if (!search.LoadSavedStats(block.data(), int(block.size())) ||
            zorvo::search::DecodeState(zorvo::ByteView(block.data(), block.size()), state) ||
            block != file) {
            return "the word search reads another state back";
        }
        // Decoding and encoding again must give the same bytes; a field dropped or altered on the
        // way would otherwise be lost at the engine's next save.
        std::vector<uint8_t> again(block.size());
        zorvo::search::EncodeState(state, again.data());
        if (again != file) {
            return "the state read back writes other bytes";
        }
        const std::vector<std::string> beside = LeftBeside(FakeBridge::UserDir(), kStatsFile);
        return beside.empty() ? "" : "left beside it after the next open: " + beside[0];
    }

    // Each copy holds the records up to the last or the next version; the next append (here one
    // without a record) brings the shorter copy up to the longer one.
    static std::string CheckStatsRecords(uint32_t last, uint32_t* found) {
        // The copies are judged one by one because the kill may fall between their writes. With 7
        // reported, one may hold 7 and the other 8; longest is then 8, and after the append below
        // both must hold 8.
        const std::string copies[] = {FakeBridge::UserDataDir(), FakeBridge::UserDir()};
        uint32_t longest = 0;
        for (const std::string& folder : copies) {
            const std::vector<uint8_t> file = Bytes(ReadAll(folder + kRecordFile));
            const uint32_t version = RecordsVersionOf(file);
            std::string fault = CheckVersion(version, last, file == RecordsVersion(version));
            if (!fault.empty()) {
                return folder + ": " + fault;
            }
            longest = std::max(longest, version);
        }
        *found = longest;
        ZVBackEndLinks links;
        ZVCSearchDB search(&links);
        search.AppendStatsRecord(nullptr, 0);
        for (const std::string& folder : copies) {
            if (Bytes(ReadAll(folder + kRecordFile)) != RecordsVersion(longest)) {
                return folder + ": the copies were not brought into step";
            }
            const std::vector<std::string> beside = LeftBeside(folder, kRecordFile);
            if (!beside.empty()) {
                return "left beside it after the next append: " + beside[0];
            }
        }
        // The records belong in the two user folders only, so a record file with content in the
        // data folder is a fault.
        if (!ReadAll(FakeBridge::DataDir() + kRecordFile).empty()) {
            return "written into the data folder";
        }
        return "";
    }

    // Each copy of the record file holds whole records of the periods 1, 2, 3, ... each once (one
    // copy may be a record behind the other), and the saved state has closed the last of them or
    // the one before it.
    static std::string CheckStatsPeriods(uint32_t last, uint32_t* found) {
        // The version is not judged for this writer: found simply repeats last. What is tested is
        // whether the records and the saved state agree with each other.
        constexpr size_t kRecord = zorvo::search::kTypingStatisticsRecordSize;
        *found = last;
        size_t longest = 0;
        for (const std::string& folder : {FakeBridge::UserDataDir(), FakeBridge::UserDir()}) {
            const std::vector<uint8_t> file = Bytes(ReadAll(folder + kRecordFile));
            if (file.size() % kRecord != 0) {
                return folder + ": a cut record (" + std::to_string(file.size()) + " bytes)";
            }
            for (size_t i = 0; i < file.size() / kRecord; ++i) {
                // A record starts with its period number, and the record at index i must be of
                // period i + 1. A period written twice or skipped therefore shows at once: with 1,
                // 2, 2 the third record is expected to be 3.
                const uint32_t period = zorvo::ReadU32(file.data() + i * kRecord);
                if (period != i + 1) {
                    return folder + ": record " + std::to_string(i + 1) + " is of period " +
                           std::to_string(period);
                }
            }
            longest = std::max(longest, file.size() / kRecord);
        }
        const std::vector<uint8_t> state = Bytes(ReadAll(FakeBridge::UserDir() + kStatsFile));
        zorvo::search::TypingStatistics saved;
        if (zorvo::search::DecodeState(zorvo::ByteView(state.data(), state.size()), saved)) {
            return "the saved state does not load";
        }
        // A kill between appending a record and saving the state leaves the state one behind. With
        // five records, 5 and 4 pass, while 6 would mean a closed period whose record is missing.
        if (saved.periodNumber != longest && saved.periodNumber + 1 != longest) {
            return "the state closed period " + std::to_string(saved.periodNumber) + ", the " +
                   "records end at " + std::to_string(longest);
        }
        return "";
    }

    // The database is the last converted version, or the next one, old or converted. A copy
    // kept aside is the next version's old file, which a conversion cut short kept aside; the
    // reopen converts an old file, keeping it aside once more.
    static std::string CheckUdbConversion(uint32_t last, uint32_t* found) {
        const std::string folder = FakeBridge::UserDir();
        const std::string path = folder + "UserData.udb";
        const std::vector<uint8_t> file = Bytes(ReadAll(path));
        const std::vector<uint8_t> next = OldUdbVersion(last + 1);
        // True when the kill came before the converted file had replaced the old one. It decides
        // what the reopen below has to answer.
        const bool old = file == next;
        if (file == ConvertedUdbVersion(last)) {
            *found = last;
        } else if (old || file == ConvertedUdbVersion(last + 1)) {
            *found = last + 1;
        } else {
            return "the file is not a version the writer wrote (" + std::to_string(file.size()) +
                   " bytes, last written " + std::to_string(last) + ")";
        }
        // Before the reopen a killed replacement's temporary may still lie there; the reopen
        // removes it.
        const auto checkAside = [&](bool reopened) -> std::string {
            for (const std::string& name : LeftBeside(folder, "UserData.udb")) {
                if (!reopened && zorvo::IsReplacementTemporaryName(QString::fromStdString(name),
                                                                   "UserData.udb")) {
                    continue;
                }
                // Besides such a temporary, only kept-aside copies may lie here, and each must
                // equal the old file byte for byte.
                if (name.rfind("UserData.udb.bad-", 0) != 0) {
                    return "left beside it: " + name;
                }
                if (Bytes(ReadAll(folder + name)) != next) {
                    return "kept aside, but not the old file: " + name;
                }
                // Each accepted copy is deleted, so the second call sees only what the reopen kept
                // aside and the next round does not meet a copy of an earlier version.
                std::remove((folder + name).c_str());
            }
            return "";
        };
        std::string fault = checkAside(false);
        if (!fault.empty()) {
            return fault;
        }
        ZVUserDb udb;
        const zorvo::UdbOpenResult opened = udb.Open(Str(L"UserData"));
        udb.Close();
        // An old file must be converted now, and a converted one must open without a second
        // conversion. In both cases the bytes on disk must then be the converted version, so an
        // interrupted conversion ends like a complete one.
        if (opened != (old ? zorvo::UdbOpenResult::kConverted : zorvo::UdbOpenResult::kOpened) ||
            Bytes(ReadAll(path)) != ConvertedUdbVersion(*found)) {
            return "the engine did not reopen it as the converted version " +
                   std::to_string(*found);
        }
        return checkAside(true);
    }

    int defaults[kSettingCount] = {};
    std::vector<uint8_t> base;
};

using KillWriterTest = KillTest;

TEST_P(KillWriterTest, TheFileIsWholeAfterAKillAtAnyMoment) {
    // Runs on after a fault so that one run gathers all of them.
    const Outcome outcome = KillRepeatedly(WriterOf(GetParam()), false);
    for (const std::string& fault : outcome.faults) {
        ADD_FAILURE() << fault;
    }
    // Without this bound, a run in which hardly any kill took place would pass while showing
    // nothing.
    EXPECT_GE(outcome.kills, kMinKills);
    std::printf("kill tests: %s: %d kills\n", GetParam(), outcome.kills);
}

INSTANTIATE_TEST_SUITE_P(UserFiles, KillWriterTest,
                         ::testing::Values(kUserDatabase, kSettings, kInstalledLanguages,
                                           kLanguageEdits, kInactiveLanguages, kDynamicModel,
                                           kUiConfig, kUdbConversion, kTypingStatistics,
                                           kStatsRecords, kStatsPeriods),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so other characters become underscores: "a-b.c" turns into
                             // "a_b_c". Two writers whose names differ only in such characters
                             // would collide. The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string name;
                             for (const char* c = info.param; *c != 0; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The harness must catch the writer it exists to catch: one that empties the file and writes it
// anew in place.
using KillInPlaceTest = KillTest;

TEST_P(KillInPlaceTest, AWriterThatTruncatesAndRewritesInPlaceIsCaught) {
    const Outcome outcome = KillRepeatedly(WriterOf(GetParam()), true);
    // An assertion and not an expectation, because the next lines read faults[0].
    ASSERT_FALSE(outcome.faults.empty()) << "no kill in " << outcome.kills << " caught it";
    // The kind of fault matters too: a child that failed to start would also fill the list, but
    // would not show that a half-written file is recognized.
    EXPECT_NE(outcome.faults[0].find("not a version the writer wrote"), std::string::npos)
        << outcome.faults[0];
    std::printf("kill tests: %s: caught at kill %d: %s\n", GetParam(), outcome.kills,
                outcome.faults[0].c_str());
}

// Kept in a suite of its own, because this writer is expected to fail the check that the writers
// of the other suite must pass.
INSTANTIATE_TEST_SUITE_P(TestOnly, KillInPlaceTest, ::testing::Values(kSettingsInPlace));

}  // namespace

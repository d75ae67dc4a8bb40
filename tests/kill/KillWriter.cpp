// zorvo-kill-writer WRITER DATA USER FIRST: starts the engine on the tools' host over the data
// folder DATA and the user folder USER, then writes versions FIRST, FIRST + 1, ... of one user
// file through the engine's own paths or the UI configuration's store (KillVersions.h), and after
// each completed write prints its version on a line of its own. It runs until it is killed, which
// is what the kill tests do; it dies with its parent, and stops by itself after a while in any
// case.

#include <sys/prctl.h>
#include <unistd.h>

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cpe/CpMgrFileSystem.h"
#include "cpe/CpMgrLog.h"
#include "cpe/FileLoader.h"
#include "dbm/UserDb.h"
#include "kill/KillVersions.h"
#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageList.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/OSImpl.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "runtime/qt/host/HostUtility.h"
#include "search/SearchDB.h"
#include "ui/config/Config.h"
#include "ui/runtime/RefCounted.h"

namespace {

using namespace zorvo::kill;

constexpr auto kLifetime = std::chrono::seconds(60);

class WriterOS : public OSImplQt {
public:
    int GetThreadIndex() override { return -1; }
    void GetLocalTime(ZVTimeRecord& time) override { time = {2026, 1, 2, 3, 4, 5, 6}; }
    const Str& GetBuildText() const override { return buildText; }

private:
    Str buildText{L"Jan  1 2026 00:00:00"};
};

class WriterFactory : public ObjectFactoryImplQt {
public:
    ZVOS* CreateOS() override { return new WriterOS(); }
    ZVUtility* CreateUtility() override { return new zorvo::HostUtility(); }
};

// Written with one call, so that a line is in the pipe whole or not at all.
void Report(uint32_t version) {
    const std::string line = std::to_string(version) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) {
        std::exit(1);
    }
}

template <typename Write>
int Loop(uint32_t first, Write write) {
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    for (uint32_t version = first; std::chrono::steady_clock::now() < end; ++version) {
        if (!write(version)) {
            std::fprintf(stderr, "zorvo-kill-writer: version %u was not written\n", version);
            return 1;
        }
        Report(version);
    }
    return 0;
}

int WriteUserDatabase(uint32_t first) {
    ZVUserDb udb;
    if (udb.Open(Str(L"UserData")) != zorvo::UdbOpenResult::kOpened) {
        std::fprintf(stderr, "zorvo-kill-writer: the user database did not open\n");
        return 1;
    }
    return Loop(first, [&udb](uint32_t version) {
        {
            ZVUserDb::Locker lock(udb);
            uint8_t* image = reinterpret_cast<uint8_t*>(udb.GetImage());
            for (size_t field : kUdbFields) {
                udb.WriteU32(image + field, UdbFieldValue(field, version));
            }
        }
        return udb.Commit();
    });
}

int WriteSettings(uint32_t first) {
    SettingsStore* store = GetSettingsStore();
    return Loop(first, [store](uint32_t version) {
        SettingsStore::Editor editor(store);
        editor.Set(kSettingDisplayTrace, SettingsDisplayTrace(version));
        editor.Set(kSettingShowWCW, SettingsShowWcw(version));
        return true;
    });
}

// The test-only writer that the kill tests must catch: the file is emptied, then written line
// by line.
int WriteSettingsInPlace(uint32_t first) {
    int defaults[kSettingCount];
    for (int i = 0; i < kSettingCount; ++i) {
        defaults[i] = GetSettingsStore()->GetDefault(i);
    }
    const Str path = GetUserDirectory() + kSettingsFileName;
    return Loop(first, [&](uint32_t version) {
        EngineFile* file = OpenEngineFile(path, kEngineFileWrite, true, true);
        if (file == nullptr) {
            return false;
        }
        const std::string text = SettingsText(version, defaults);
        bool written = true;
        for (size_t at = 0; at < text.size() && written;) {
            const size_t end = text.find('\n', at) + 1;
            written = WriteEngineFile(file, text.data() + at, int(end - at),
                                      kEngineFileCurrentPosition) == int(end - at);
            at = end;
        }
        CloseEngineFile(file);
        return written;
    });
}

int WriteInstalledLanguages(uint32_t first) {
    return Loop(first, [](uint32_t version) {
        Array<Str*> items;
        for (const std::string& item : ListItems(version)) {
            items.Append(new Str(item.c_str()));
        }
        const int written = WriteListFile(Str(L"languages.lst"), items);
        items.DeleteAll();
        return written == 1;
    });
}

// The edits of the language pages: a language added, the one before it removed. What a kill
// between an edit's two writes leaves is repaired at the next start, which this process is too.
int EditInstalledLanguages(uint32_t first) {
    return Loop(first, [](uint32_t version) {
        AddInstalledLanguage(Str(EditedLanguage(version).c_str()));
        if (version > 1) {
            RemoveInstalledLanguage(Str(EditedLanguage(version - 1).c_str()));
        }
        return true;
    });
}

int WriteInactiveLanguages(uint32_t first) {
    return Loop(first, [](uint32_t version) {
        Str(ListText(version).c_str()).SaveInactiveLanguages();
        return true;
    });
}

int WriteDynamicModel(uint32_t first) {
    CpMgrLog log;
    CpMgrFileSystem files;
    CPE::FileLoader loader({&log, &files, nullptr});
    const Str path = GetUserDirectory() + Str(kDynamicModelFile);
    return Loop(first, [&](uint32_t version) {
        CPE::LM model(nullptr, 4096);
        FillModelVersion(model, version);
        return loader.SaveNgramList(model, path.GetBufferPointer(), kModelIdentity, 32);
    });
}

// The word search saving its typing-statistics state, as its period close does.
int WriteTypingStatistics(uint32_t first) {
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    return Loop(first, [&search](uint32_t version) {
        const std::vector<uint8_t> block = StatsVersion(version);
        return search.SaveStats(block.data(), int(block.size()));
    });
}

// The word search appending period records to both copies of the record file.
int WriteStatsRecords(uint32_t first) {
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    return Loop(first, [&search](uint32_t version) {
        const std::vector<uint8_t> record = StatsRecord(version);
        return search.AppendStatsRecord(record.data(), int(record.size())) >= 0;
    });
}

// The word search closing one period after the other, each child resuming the saved state as
// the engine's start does.
int ClosePeriods(uint32_t first, const std::string& user) {
    const std::string settings = user + "settings.ini";
    if (::access(settings.c_str(), F_OK) != 0) {
        // A kept device speed: the calibration then runs no benchmark.
        std::FILE* file = std::fopen(settings.c_str(), "w");
        if (file == nullptr) {
            return 1;
        }
        std::fputs("CPUSpeedTestTime = 6\n", file);
        std::fclose(file);
    }
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    links.searchDB = &search;
    search.Calibrate();
    return Loop(first, [&search](uint32_t) {
        search.ClosePeriod();
        return true;
    });
}

// The UI's configuration store saving its table, as the settings pages do.
int WriteUiConfig(uint32_t first, const std::string& user) {
    RefPtr<ZvConfig> config(new ZvConfig(QString::fromStdString(user + kUiConfigFile)));
    return Loop(first, [&config](uint32_t version) {
        for (int i = 0; i < kUiConfigKeys; ++i) {
            config->SetValue(QString::fromStdString(UiConfigKey(i)),
                             QString::fromStdString(UiConfigValue(i, version)));
        }
        config->SetValue(kUiConfigVersionKey, QString::number(version));
        return config->Save() == ZvConfig::kOk;
    });
}

// An older release's database put in place whole, then opened, which converts it; the copy the
// conversion keeps aside goes, so that they do not pile up over the loop.
int ConvertUserDatabases(uint32_t first, const std::string& user) {
    const std::string path = user + "UserData.udb";
    const std::string staged = user + "old-image.tmp";
    return Loop(first, [&](uint32_t version) {
        const std::vector<uint8_t> old = OldUdbVersion(version);
        {
            std::ofstream out(staged, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
            if (!out) {
                return false;
            }
        }
        if (std::rename(staged.c_str(), path.c_str()) != 0) {
            return false;
        }
        ZVUserDb udb;
        if (udb.Open(Str(L"UserData")) != zorvo::UdbOpenResult::kConverted) {
            return false;
        }
        const Str aside = udb.GetKeptAsideName();
        udb.Close();
        DeleteEngineFile(aside);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 5) {
        std::fprintf(stderr, "usage: zorvo-kill-writer WRITER DATA USER FIRST\n");
        return 2;
    }
    const std::string writer = argv[1];
    zorvo::EngineFileHost::Instance().SetFolders(QString::fromLocal8Bit(argv[2]),
                                                 QString::fromLocal8Bit(argv[3]));
    const uint32_t first = uint32_t(std::strtoul(argv[4], nullptr, 10));
    zorvo::HostEngine engine(new WriterFactory());
    if (writer == kUserDatabase) {
        return WriteUserDatabase(first);
    }
    if (writer == kSettings) {
        return WriteSettings(first);
    }
    if (writer == kSettingsInPlace) {
        return WriteSettingsInPlace(first);
    }
    if (writer == kInstalledLanguages) {
        return WriteInstalledLanguages(first);
    }
    if (writer == kLanguageEdits) {
        return EditInstalledLanguages(first);
    }
    if (writer == kInactiveLanguages) {
        return WriteInactiveLanguages(first);
    }
    if (writer == kDynamicModel) {
        return WriteDynamicModel(first);
    }
    if (writer == kTypingStatistics) {
        return WriteTypingStatistics(first);
    }
    if (writer == kStatsRecords) {
        return WriteStatsRecords(first);
    }
    const std::string user = zorvo::EngineFileHost::Instance().UserFolder().toStdString();
    if (writer == kStatsPeriods) {
        return ClosePeriods(first, user);
    }
    if (writer == kUiConfig) {
        return WriteUiConfig(first, user);
    }
    if (writer == kUdbConversion) {
        return ConvertUserDatabases(first, user);
    }
    std::fprintf(stderr, "zorvo-kill-writer: no writer %s\n", writer.c_str());
    return 2;
}

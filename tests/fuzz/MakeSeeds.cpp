// zorvo-fuzz-seeds DATA TEXT OUT: the seed corpora of the fuzz targets, one folder per reader
// under OUT. They come from the generated data folder DATA, from the small text cases under TEXT
// (one folder per reader), and from files that the engine itself writes here: a user database
// with languages interned, a saved "settings.ini", small "config.dat" and language databases,
// saved typing-statistics blocks.
// Nothing binary is kept in the sources.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cpe/CpMgrFileSystem.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"
#include "dbm/Dbm.h"
#include "dbm/UserDbFormat.h"
#include "engine/dbm/QdbFixtures.h"
#include "runtime/ConfigDatFormat.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"
#include "search/TypingStatisticsFormat.h"
#include "support/OldUserDatabase.h"
#include "support/WordListDatabase.h"

using namespace zorvo::fuzz;
namespace fs = std::filesystem;

namespace {

const char* const kReaders[] = {"config-dat",     "keyboard-database",  "language-database",
                                "language-lists", "screen-description", "settings-ini",
                                "user-database",  "ui-config",          "model-image",
                                "help-page",      "typing-statistics"};

// Words of 32 bytes that leave 4 bytes between the entries and their texts.
constexpr unsigned kFullDatabaseWords = 1489;

// The generated files each reader starts from: reader and a file name pattern's suffix.
struct GeneratedSeed {
    const char* reader;
    const char* suffix;
};
const GeneratedSeed kGenerated[] = {
    {"keyboard-database", ".qkb.le"}, {"screen-description", "ZorvoScreen.ini"},
    {"config-dat", "config.dat"},     {"language-lists", "languages.lst"},
    {"ui-config", "ZorvoConfig.ini"}, {"help-page", ".htm"},
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Copy(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void CopyGenerated(const fs::path& data, const fs::path& out) {
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        for (const GeneratedSeed& seed : kGenerated) {
            if (EndsWith(name, seed.suffix)) {
                Copy(entry.path(), out / seed.reader / name);
            }
        }
    }
}

void CopyTextCases(const fs::path& text, const fs::path& out) {
    for (const char* reader : kReaders) {
        const fs::path folder = text / reader;
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            Copy(entry.path(), out / reader / entry.path().filename());
        }
    }
}

void Write(const fs::path& path, const Bytes& bytes) {
    WriteFile(path.string(), bytes);
}

void MakeLanguageDatabases(const fs::path& out) {
    QdbFixture single = qdbtest::SingleSection();
    QdbFixture compound = qdbtest::TwoSections(1);
    for (auto& [fixture, name] : {std::pair{&single, "single-section.qdb.le"},
                                  std::pair{&compound, "two-sections.qdb.le"}}) {
        const Bytes image = fixture->Build();
        Write(out / name, WithLanes(image.data(), image.size()));
    }
    WriteFixtureLanguage("OneWord", "OneWord-XX");
    Copy(DataPath("OneWord.qdb.le"), out / "one-word.qdb.le");
}

void MakeConfig(const fs::path& out) {
    std::vector<ZVCSettingsManager::Entry> entries(4);
    entries[0].type = kConfigBoolean;
    entries[0].value = 1;
    entries[1].type = kConfigInteger;
    entries[1].value = -200;
    entries[2].type = kConfigText;
    entries[2].text = L"EnglishUS";
    const uint8_t identifier[zorvo::cfg::kIdentifierBytes] = {1, 2, 3, 4, 5, 6, 7, 8};
    Write(out / "four-entries.dat", ZVCSettingsManager::BuildImage(entries, identifier));
}

// What the engine writes: a new database, and one with two languages interned, help tips, a
// speed history and edit-history records.
void MakeUserDatabases(const fs::path& out) {
    WriteText(DataPath("languages.lst"), "French,German");
    WriteFixtureLanguage("French", "French-FR");
    WriteFixtureLanguage("German", "German-DE");
    ClearUserFolder();
    FreshDbm().GetUserDb().Open(Str(L"UserData"));
    ReleaseDbm();
    Copy(UserPath("UserData.udb"), out / "new.udb");

    ZVDbm& dbm = FreshDbm();
    dbm.OpenUserDatabase();
    dbm.SetLanguage(Str(L"German"), false);
    dbm.SetCurrentLanguageName(Str(L"de"));
    dbm.SetPreviousLanguageName(Str(L"fr"));
    dbm.MarkCshDone(2);
    uint16_t mean = 0;
    uint16_t deviation = 0;
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    for (uint8_t sample : {uint8_t(30), uint8_t(12), uint8_t(90)}) {
        dbm.UpdateSpeedHistory(sample, mean, deviation, minimum, maximum);
    }
    {
        // A few edit-history records for the walks.
        ZVMutexLocker lock(dbm.GetMutex());
        const uint32_t ids[zorvo::eh::kSlots] = {1, 2};
        const uint16_t seconds[zorvo::eh::kSlots] = {};
        for (const char* word : {"I", "am", "here"}) {
            dbm.AddEditHistoryEntry(2, ids, seconds, 0, 0, 0, 0, ByteString(word), ByteString(word),
                                    0, 8);
        }
    }
    ReleaseDbm();
    Copy(UserPath("UserData.udb"), out / "two-languages.udb");

    // A full database: the next word needs room from eviction and compaction.
    std::vector<UserWordSpec> full;
    for (unsigned k = 0; k < kFullDatabaseWords; ++k) {
        std::string text(32, 'a');
        text[0] = 'w';
        for (unsigned d = 0, v = k; d < 4; ++d, v /= 26) {
            text[1 + d] = char('a' + v % 26);
        }
        full.push_back({text, uint8_t(k % 3 == 0 ? 0x43 : 0x03)});
    }
    const std::string fullImage = BuildUserDatabase(full);
    Write(out / "full.udb", Bytes(fullImage.begin(), fullImage.end()));

    // The header of an older version, which its conversion refuses and keeps aside.
    Bytes old(zorvo::udb::kHeaderSize, 0);
    old[zorvo::udb::kEndianOffset] = 1;
    old[zorvo::udb::kVersionOffset] = zorvo::udb::kVersion3F;
    Write(out / "older-version.udb", old);
    // Databases of every older version that convert: words of every kind a purge tells apart,
    // chained, and a free entry; word areas just large enough, under the inputs' length limit.
    for (uint16_t version : OldUdbVersions()) {
        OldUdbContent content;
        content.version = version;
        content.words = {{"keep", 9, 0x03, 4, 0, 11},   {"once", 1, 0x03, 2, 0, 12},
                         {"kin", 9, 0x43, 1, 0, 13},    {"kith", 2, 0x80, 0, 0, 14},
                         {"gone", 4, 0x03, 0, 255, 15}, {"zero", 9, 0x00, 0, 0, 16}};
        content.wordAreaSize = 160;
        const std::string image = BuildOldUserDatabase(content);
        char name[32];
        std::snprintf(name, sizeof name, "version-%02X.udb", unsigned(version));
        Write(out / name, Bytes(image.begin(), image.end()));
    }
    RemoveFile(DataPath("languages.lst"));
}

void MakeSettings(const fs::path& out) {
    ClearUserFolder();
    {
        SettingsStore store;
        store.Set(kSettingQuietMode, 1);
        store.Set(kSettingDisplayTrace, -5);
        store.Set(kSettingCurrentKeyboardHPos, 123456);
        store.Save();
    }
    Copy(UserPath(kSettingsFileName), out / "saved.ini");
}

// Images the engine's own writer makes: an empty model, and one of small and large nodes with
// an invalidated word.
void MakeModelImages(const fs::path& out) {
    const uint8_t identity[33] = "fuzz-model-identity-0123456789ab";
    struct QuietLog : CPE::ILog {
        void Log(int, const char*, ...) override {}
    } log;
    CpMgrFileSystem files;
    CPE::FileLoader loader({&log, &files, nullptr});
    CPE::LM empty(nullptr, 16);
    CPE::LM words(nullptr, 256);
    for (uint32_t w = 4; w < 40; ++w) {
        words.AddNgram(CPE::kMissingWordId, 4 + w % 3, w, false, uint16_t(w));
    }
    for (uint32_t w = 100; w < 400; w += 7) {
        words.AddNgram(CPE::kMissingWordId, 10, w, false, 1);  // keeps the table under 3/4
    }
    words.InvalidateWord(6);
    for (auto& [model, name] : {std::pair{&empty, "empty.cpe.bin"}, {&words, "words.cpe.bin"}}) {
        const Str path(UserPath(name).c_str());
        loader.SaveImage(*model, path.GetBufferPointer(), identity, 32);
        Copy(UserPath(name), out / name);
    }
}

// States the word search saves: a fresh one; one in the middle of a period with tracking on and
// histograms filled; the same with its period begun before midnight; the latter under another
// magic and at level 9, which the load refuses whole.
void MakeTypingStatistics(const fs::path& out) {
    namespace st = zorvo::search;
    ClearUserFolder();
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    st::TypingStatistics& block = search.stats;
    const auto save = [&](const char* name) {
        std::vector<uint8_t> bytes(st::kTypingStatisticsSize);
        st::EncodeState(block, bytes.data());
        search.SaveStats(bytes.data(), int(bytes.size()));
        Copy(UserPath("Zorvo_Saved_Data.bin"), out / name);
    };
    search.ResetTypingStats();
    block.magic = st::kStatsMagic;
    block.formatWordA = st::kFreshFormatWordA;
    save("fresh.bin");
    block.periodStart = 1000;
    block.periodEnd = 4000;
    block.periodLevel = 3;
    block.countedWords = 7;
    block.typingTime = 2500;
    block.trackingEnabled = block.trackingActive = block.savedTracking = 1;
    block.meanGap = 350;
    block.searchSecondsPerSearch = 0.02f;
    for (int i = 0; i < st::kHistogramCounters; ++i) {
        block.firstChoiceHistogram[i] = uint32_t(i);
        block.correctedHistogram[i] = uint32_t(2 * i);
    }
    save("running.bin");
    block.periodStart = 86000000;
    save("across-midnight.bin");
    block.periodLevel = 9;
    save("level-9.bin");
    block.periodLevel = 3;
    block.magic = st::kStatsMagic + 1;
    save("other-magic.bin");
    ClearUserFolder();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zorvo-fuzz-seeds DATA TEXT OUT\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path text = argv[2];
    const fs::path out = argv[3];
    for (const char* reader : kReaders) {
        fs::create_directories(out / reader);
    }
    StartEngine();
    CopyGenerated(data, out);
    CopyTextCases(text, out);
    MakeLanguageDatabases(out / "language-database");
    MakeConfig(out / "config-dat");
    MakeUserDatabases(out / "user-database");
    MakeSettings(out / "settings-ini");
    MakeModelImages(out / "model-image");
    MakeTypingStatistics(out / "typing-statistics");
    ReleaseDbm();
    return 0;
}

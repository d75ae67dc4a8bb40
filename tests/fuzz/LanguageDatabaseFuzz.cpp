// Language databases (".qdb.le"): the input is bound on a block of its exact size, then written
// into the data folder and switched to by the dictionary manager as the engine switches
// languages. A bound database is walked entry by entry with its texts, queried, and changed as
// the engine changes it (frequency classes, mark bits), walked again, and committed. The checksum
// lanes are set so that mutations reach past them.
//
// Besides the sanitizers: the verdicts of both bindings agree, the walk yields every word, the
// factory file in the data folder is never written, a refused database is not changed, and what
// the engine commits into the user's copy differs from the file only in the bytes it wrote.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "dbm/BitBuffer.h"
#include "dbm/Dbm.h"
#include "dbm/QdbImage.h"
#include "runtime/Array.h"

using namespace zorvo::fuzz;
using zorvo::QdbEntry;
using zorvo::QdbImage;

namespace {

constexpr char kFileName[] = "Fuzz.qdb.le";
// Entries whose class the engine changes in each input; enough to reach a few columns.
constexpr size_t kChangedEntries = 64;

// Reads everything the engine reads; with checkCounts the walk must also yield every word, which
// holds for a database as it was bound.
void ReadDatabase(const QdbImage& qdb, bool checkCounts) {
    qdb.GetName();
    qdb.GetFirstLetterRanges();
    for (int s = 0; s < qdb.GetSectionCount(); ++s) {
        const QdbImage::Section& section = qdb.GetSection(s);
        for (int i = 0; i <= zorvo::qdb::kLengthClassCount; ++i) {
            qdb.GetLengthClassBound(s, i);
        }
        for (uint32_t col = 0; col < section.columnCount; ++col) {
            qdb.ColumnFirstLetter(s, col);
            qdb.ColumnSecondLetter(s, col);
            qdb.GetPairWordIndex(s, col);
        }
        uint8_t text[zorvo::qdb::kMaxWordLetters * 2 + 2];
        if (qdb.GetSectionCount() == 1) {
            for (uint32_t root = 0; root <= section.rootCount; ++root) {
                int length = 0;
                qdb.AppendRootText(s, uint16_t(root), text, &length, int(sizeof text));
            }
            for (uint32_t suffix = 0; suffix <= section.suffixCount; ++suffix) {
                int length = 0;
                qdb.AppendSuffixText(s, uint16_t(suffix), text, &length, int(sizeof text));
            }
        }
        uint32_t next = 1;
        qdb.ForEachEntry(s, [&](const QdbEntry& entry) {
            FUZZ_CHECK(entry.id == next, "entry " + std::to_string(entry.id) + " out of order");
            FUZZ_CHECK(entry.letterCount <= zorvo::qdb::kMaxWordLetters, "a word too long");
            ++next;
            return true;
        });
        FUZZ_CHECK(!checkCounts || next == section.wordCount + 1,
                   "the walk and the word count disagree");
    }
}

// The bytes the engine may change in the image: the mark bits, and bits 3 to 5 (the frequency
// class) of the class bytes it writes; the lanes follow.
struct Changes {
    uint32_t markBits = 0;
    uint32_t markBytes = 0;
    std::vector<uint32_t> classBytes;
};

Changes QueryAndChange(ZVDbm& dbm) {
    const QdbImage& qdb = dbm.GetQdbImage();
    ReadDatabase(qdb, true);
    ByteString identity;
    dbm.GetQdbIdentity(identity);
    uint32_t words = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    dbm.GetQdbVersionInfo(&words, &continuations, &groups);
    dbm.GetQdbLanguageCode();
    dbm.GetExtraSections();
    for (int s = 0; s < ZVDbm::kSections; ++s) {
        for (int i = 0; i < 9; ++i) {
            dbm.GetSectionValue(i, s);
        }
    }
    if (qdb.GetSectionCount() == 2) {
        BitBuffer single;
        single.Resize(qdb.GetGroupCount());
        dbm.MarkSingleMemberGroups(single);
        for (int g = 0; g < qdb.GetGroupCount(); ++g) {
            const uint8_t* members = nullptr;
            uint16_t count = 0;
            dbm.GetOffsetTableSlice(g, &members, &count);
        }
    }
    const uint32_t wordCount = qdb.GetSection(0).wordCount;
    for (uint32_t id = 0; id <= wordCount + 1 && id < 4096; ++id) {
        dbm.IsWordMarked(id, false);
    }
    Changes changes;
    changes.markBits = qdb.GetSection(0).tables[zorvo::qdb::kTableMarkBits];
    changes.markBytes = wordCount / 8 + 1;
    std::vector<QdbEntry> entries;
    qdb.ForEachEntry(0, [&](const QdbEntry& entry) {
        entries.push_back(entry);
        return entries.size() < kChangedEntries;
    });
    dbm.SetWordMarkBit(wordCount, false);
    dbm.ClearWordMarkBit(1, false);
    dbm.SetWordMarkBit(wordCount + 1, false);
    for (const QdbEntry& entry : entries) {
        dbm.StoreQdbFrequencyClass(qdb.Data() + entry.classOffset, entry.freqClass,
                                   (entry.freqClass + 1) & zorvo::qdb::kClassMask);
        changes.classBytes.push_back(entry.classOffset);
    }
    // What the engine reads after its own writes stays inside the image too.
    ReadDatabase(qdb, false);
    dbm.CommitDatabases();
    return changes;
}

// Where the committed copy differs from the file: only the lanes and the bytes the engine wrote.
std::string UnexpectedChange(const Bytes& file, const Bytes& committed, const Changes& changes) {
    std::vector<uint8_t> allowed(file.size(), 0);
    for (size_t i = 0; i < file.size() && i < zorvo::qdb::kChecksumOffset + 4; ++i) {
        allowed[i] = 0xFF;
    }
    for (uint32_t i = 0; i < changes.markBytes; ++i) {
        allowed[changes.markBits + i] = 0xFF;
    }
    for (uint32_t at : changes.classBytes) {
        allowed[at] |= zorvo::qdb::kFrequencyClassBits;
    }
    for (size_t i = 0; i < file.size(); ++i) {
        if (((file[i] ^ committed[i]) & ~allowed[i]) != 0) {
            return "byte " + std::to_string(i) + " changed";
        }
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const Bytes file = WithLanes(data, size);

    const ExactCopy exact(file.data(), file.size());
    QdbImage image;
    const bool sound = !image.Bind(zorvo::ByteView(exact.Data(), exact.Size()));
    if (sound) {
        ReadDatabase(image, true);
    }

    RemoveFile(UserDataPath(kFileName));
    WriteFile(DataPath(kFileName), file);
    ZVDbm& dbm = FreshDbm();
    const int result = dbm.SetLanguage(Str(L"Fuzz"), false);
    FUZZ_CHECK((result == ZVDbm::kLanguageSwitched) == sound,
               "the switch and the binding disagree: " + std::string(dbm.GetBindFailure()));
    FUZZ_CHECK(dbm.IsLanguageDatabaseBound() == sound, "");
    Changes changes;
    if (sound) {
        changes = QueryAndChange(dbm);
    }
    ReleaseDbm();

    FUZZ_CHECK(ReadFile(DataPath(kFileName)) == file, "the factory database was written");
    if (FileExists(UserDataPath(kFileName))) {
        const Bytes committed = ReadFile(UserDataPath(kFileName));
        if (!sound) {
            FUZZ_CHECK(committed == file, "a refused database was changed");
            return 0;
        }
        FUZZ_CHECK(committed.size() == file.size(), "the committed copy changed its size");
        const std::string change = UnexpectedChange(file, committed, changes);
        FUZZ_CHECK(change.empty(), "the engine wrote where it writes nothing: " + change);
        FUZZ_CHECK(WithLanes(committed.data(), committed.size()) == committed,
                   "the committed copy's checksum is wrong");
    }
    return 0;
}

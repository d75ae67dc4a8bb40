// The user database ("UserData.udb" in the user folder): opened through the dictionary manager as
// the engine opens it, so that the language switch it makes interns the language in the name
// table; then its language codes, help tips and speed history are read and written as the engine
// does, its edit history is walked and a record added, another language is switched to; then, on
// the generated main keyboard, its user words are listed, added (finding room by eviction and
// compaction when it is full), deleted, hidden and counted; and the database is committed and
// closed.
//
// Besides the sanitizers, what the engine must never do to a user's file: whatever the open
// decided, the input's word area survives the open, byte for byte. A file that is kept aside is
// kept whole and exactly once; a file that is opened keeps its words through everything but the
// user-word operations; only a file of zero bytes alone may be replaced outright. A converted
// older file keeps its words at their indexes (all of them unless its version purges the
// little-used ones). What the engine committed opens again as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/UserDb.h"
#include "dbm/UserDbFormat.h"
#include "runtime/Array.h"
#include "runtime/Word.h"
#include "support/OldUserDatabase.h"

using namespace zorvo::fuzz;

namespace {

constexpr char kFileName[] = "UserData.udb";
constexpr char kAsidePrefix[] = "UserData.udb.bad-";
constexpr size_t kWordArea = offsetof(UdbImage, wordArea);

bool IsBlank(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            return false;
        }
    }
    return true;
}

// Every word of the converted image is the old entry's text at the same index, read by the
// old layouts' own table; without a purge every old word is there.
void CheckConvertedWords(const UdbImage& udb, const uint8_t* old, size_t size, uint16_t version) {
    const OldUdbOffsets& o = OldUdbOffsetsOf(version);
    const unsigned oldCount = unsigned(old[8] | old[9] << 8);
    const bool purged = version <= zorvo::udb::kLastPurgedVersion;
    for (unsigned i = 1; i < std::max<unsigned>(udb.idxLimit, oldCount); ++i) {
        const size_t was = OldEntryOffset(version, i);
        const bool oldUsed = i < oldCount && old[was + 10] != zorvo::udb::kFreeCharset;
        const UdbWordEntry* entry = zorvo::udb::EntryAt(&udb, i);
        const bool newUsed = i < udb.idxLimit && entry->charset != zorvo::udb::kFreeCharset;
        FUZZ_CHECK(oldUsed || !newUsed, "converted entry " + std::to_string(i) + " was no word");
        FUZZ_CHECK(purged || oldUsed == newUsed,
                   "converted entry " + std::to_string(i) + " lost its word");
        if (!oldUsed || !newUsed) {
            continue;
        }
        const size_t length = old[was + 4];
        const size_t offset = size_t(old[was + 2] | old[was + 3] << 8);
        const size_t text = o.textFromFile ? offset : o.entryTable + offset;
        FUZZ_CHECK(text + length <= size, "a converted word's old text past the input");
        FUZZ_CHECK(entry->charCount == length && std::equal(old + text, old + text + length,
                                                            zorvo::udb::EntryText(&udb, *entry)),
                   "converted entry " + std::to_string(i) + " changed its text");
    }
}

void UseDatabase(ZVDbm& dbm) {
    dbm.GetCurrentLanguageName();
    dbm.GetPreviousLanguageName();
    dbm.GetHelpLanguageName();
    dbm.GetInitialLanguageName();
    for (unsigned slot = 0; slot <= EHLANG_COUNT; ++slot) {
        dbm.GetUdbLanguageName(slot);
    }
    for (int id = 0; id < ZVCshFlags::kIdCount; ++id) {
        dbm.IsCshPending(uint8_t(id));
        dbm.IsCshDone(uint8_t(id));
    }
    dbm.HasPendingCsh();
    dbm.PopPendingCsh(true);
    dbm.SetCshPending(40, true);
    dbm.MarkCshDone(41);
    dbm.GetSpeedMean();
    dbm.GetSpeedDeviation();
    uint16_t mean = 0;
    uint16_t deviation = 0;
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    for (uint8_t sample : {uint8_t(5), uint8_t(200), uint8_t(40)}) {
        dbm.UpdateSpeedHistory(sample, mean, deviation, minimum, maximum);
    }
    // The edit history: walks over the ring as read, then a record written and picked again.
    {
        ZVMutexLocker lock(dbm.GetMutex());
        dbm.PickUdbLanguageSlot();
        int start = 0;
        int end = 0;
        const uint16_t found = dbm.FindRecordWord(Str(L"Iamhere"), 2, &start, &end, false);
        ByteString input;
        dbm.GetRecordText(found, input);
        dbm.GetRecordText(dbm.GetUdbImage()->ringHead, input);
        dbm.IsRecordActive(dbm.GetUdbImage()->ringHead);
        dbm.GetRecordLanguageName(dbm.GetUdbImage()->ringHead);
        const uint32_t ids[zorvo::eh::kSlots] = {1, 2, 3};
        const uint16_t seconds[zorvo::eh::kSlots] = {};
        dbm.AddEditHistoryEntry(3, ids, seconds, 0x01, 0, 0, 0, ByteString("here"),
                                ByteString("hwre"), 0, 6);
        ZVWordBase word;
        word.letters.Assign("hero");
        dbm.UpdateWordRecord(2, word);
        dbm.FindRecordWord(Str(L"Iamhero"), 5, &start, &end, true);
    }
    dbm.SetPreviousLanguageName(dbm.GetCurrentLanguageName());
    dbm.SetLanguage(Str(L"German"), false);
    dbm.SetCurrentLanguageName(Str(L"de"));
    dbm.SetLanguage(Str(L"French"), false);
}

// The generated American English main keyboard, on which every Latin letter has a key.
const Bytes& MainKeyboard() {
    static const Bytes image =
        ReadFile(std::string(ZORVO_FUZZ_DATA_DIR) + "/EnglishUS-LS-Latin1.qkb.le");
    return image;
}

// The user-word walks, under the dictionary mutex as the state machine holds it: the listing,
// the chain lookups and insertions of new, learned, contact and gesture words (with eviction and
// compaction when the database is full), deletions and hidings, and the use counts.
void UseUserWords(ZVDbm& dbm) {
    ZVDbm::Keyboard& main = dbm.GetKeyboard(ZVDbm::kMainKeyboard);
    if (!main.LoadImage(MainKeyboard().data(), MainKeyboard().size())) {
        Fail("the generated main keyboard loads", main.GetLoadError());
    }
    dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    ZVMutexLocker lock(dbm.GetMutex());
    Array<Str*> listed;
    dbm.ListUserWords(Str(), listed);
    dbm.ListUserWords(Str(L"a"), listed);
    listed.DeleteAll();
    // Each stored answer commits the whole image, so most are only tried.
    const struct {
        const wchar_t* word;
        uint8_t flags;
        bool learned;
        bool contact;
        bool store;
    } additions[] = {
        {L"zorvo", 3, false, false, true},
        {L"swipe\x1B"
         L"x",
         0x23, false, false, true},
        {L"Quixotic", 5, true, false, false},
        {L"Ada", 2, false, true, false},
        {L"zz", 7, false, false, false},
    };
    for (const auto& addition : additions) {
        Str word(addition.word);
        dbm.AddUserWord(word, addition.learned, addition.flags, addition.contact, addition.store);
    }
    const UdbImage& udb = *dbm.GetUdbImage();
    for (unsigned i = 1; i < std::min<unsigned>(udb.idxLimit, 6); ++i) {
        dbm.DeleteUserWord(i, i % 2 == 0);
    }
    ZVWordBase used;
    used.kind = ZVWordBase::kKindUser;
    used.wordId = int32_t(udb.idxLimit) - 1;
    dbm.IncrementWordUseCount(&used);
    dbm.CompactUserStrings();
    Str again(L"zorvo");
    dbm.AddUserWord(again, false, 3, false, true);
}

bool WordAreaIs(const UdbImage& udb, const uint8_t* data) {
    return std::equal(udb.wordArea, udb.wordArea + zorvo::udb::kWordAreaSize, data + kWordArea);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteText(DataPath("languages.lst"), "French,German");
    WriteFixtureLanguage("French", "French-FR");
    WriteFixtureLanguage("German", "German-DE");
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    ClearUserFolder();
    WriteFile(UserPath(kFileName), data, size);
    {
        ZVDbm& dbm = FreshDbm();
        dbm.OpenUserDatabase();
        const ZVUserDb& opened = dbm.GetUserDb();
        const uint16_t converted = opened.GetConvertedVersion();
        if (converted != 0 && dbm.GetUdbImage() != nullptr) {
            CheckConvertedWords(*dbm.GetUdbImage(), data, size, converted);
        }
        // Bound as it was: neither kept aside, converted nor made anew over zero bytes.
        const bool asItWas = dbm.GetUdbImage() != nullptr && converted == 0 &&
                             opened.GetKeptAsideName().IsEmpty() && !IsBlank(data, size);
        if (asItWas) {
            FUZZ_CHECK(WordAreaIs(*dbm.GetUdbImage(), data), "the open changed the word area");
        }
        if (dbm.GetUdbImage() != nullptr) {
            UseDatabase(dbm);
            if (asItWas) {
                FUZZ_CHECK(WordAreaIs(*dbm.GetUdbImage(), data),
                           "the word area changed outside the user-word operations");
            }
            UseUserWords(dbm);
        }
        ReleaseDbm();
    }

    std::vector<std::string> aside;
    for (const std::string& name : FilesIn(UserPath(""))) {
        if (name.rfind(kAsidePrefix, 0) == 0) {
            aside.push_back(name);
        } else {
            FUZZ_CHECK(name == kFileName, "left in the user folder: " + name);
        }
    }
    FUZZ_CHECK(aside.size() <= 1,
               "the file was kept aside " + std::to_string(aside.size()) + " times");
    const Bytes input(data, data + size);
    if (aside.size() == 1) {
        FUZZ_CHECK(ReadFile(UserPath(aside[0])) == input, "the kept-aside file is not the input");
        return 0;
    }
    if (IsBlank(data, size)) {
        return 0;
    }
    FUZZ_CHECK(size >= zorvo::udb::kImageSize, "a short file neither kept aside nor blank");
    const Bytes now = ReadFile(UserPath(kFileName));
    FUZZ_CHECK(now.size() == size, "the opened file changed its size");
    ZVUserDb reopened;
    FUZZ_CHECK(reopened.Open(Str(L"UserData")) == zorvo::UdbOpenResult::kOpened,
               "what the engine committed is not opened as it is");
    return 0;
}

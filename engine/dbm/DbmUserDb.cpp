// The dictionary manager's user database: opening and committing it, the language codes it
// records and its table of language names.

#include "dbm/Dbm.h"

#include <cstring>

#include "dbm/UdbLanguageCodes.h"
#include "dbm/UdbLanguageNames.h"
#include "runtime/Charset.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"

namespace {

constexpr int kCodeBytes = zorvo::udb::kLanguageCodeSize - 1;  // the last byte stays NUL

// Lets InternLanguageName change the language table without knowing the database: each byte it
// stores goes through WriteU8 of the user database.
class UserDbByteWriter : public zorvo::UdbByteWriter {
public:
    explicit UserDbByteWriter(ZVUserDb& udb) : udb(udb) {}
    void WriteByte(uint8_t* at, uint8_t value) override { udb.WriteU8(at, value); }

private:
    ZVUserDb& udb;
};

// The UTF-8 bytes of one character; 0 for one that has none.
int EncodeUtf8(wchar_t c, char* out) {
    const uint32_t u = uint32_t(c);
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    // Two bytes carry 11 bits. U+00E9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    // Three bytes carry 16 bits: U+20AC splits into 2, 0x02 and 0x2C and gives E2 82 AC.
    if (u < 0x10000) {
        out[0] = char(0xE0 | (u >> 12));
        out[1] = char(0x80 | ((u >> 6) & 0x3F));
        out[2] = char(0x80 | (u & 0x3F));
        return 3;
    }
    if (u < 0x110000) {
        out[0] = char(0xF0 | (u >> 18));
        out[1] = char(0x80 | ((u >> 12) & 0x3F));
        out[2] = char(0x80 | ((u >> 6) & 0x3F));
        out[3] = char(0x80 | (u & 0x3F));
        return 4;
    }
    return 0;
}

Str DefaultLanguageCode() {
    return LanguageCodeFromEnglishName(GetDefaultLanguageName());
}

}  // namespace

void ZVDbm::InitUserDatabase() {
    OpenUserDatabase();
}

// The mutex covers the open and the rebuilding of what depends on the image, and is released
// before the listeners and SetLanguage are called. It is taken again for the word sets.
void ZVDbm::OpenUserDatabase() {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return;
    }
    zorvo::UdbOpenResult result = zorvo::UdbOpenResult::kNone;
    {
        ZVMutexLocker lock(dbmMutex);
        result = userDb.Open(utility->GetUserDataName());
        // The history object is built over the image pointer, so the one from before the open
        // cannot be kept. Without an image there is no history at all.
        editHistory.reset();
        resolvedRecord = zorvo::eh::kNoRecord;
        if (userDb.GetImage() != nullptr) {
            editHistory = std::make_unique<ZVEditHist>(userDb.GetImage(), &userDb);
        }
        // This has to follow the rebuilding of the history, because deleting a word also clears
        // its id from the history records. The purge opens its own DictionaryWrite on the mutex
        // already held here.
        if (result == zorvo::UdbOpenResult::kConvertedPurge) {
            PurgeConvertedUserWords();
        }
    }
    if (result == zorvo::UdbOpenResult::kCreated) {
        cshFlags.NotifyCshListeners();
    }
    SetLanguage(GetUdbCurrentLanguageName(kLanguageColumnEnglish, true), true);
    // The word sets are the enumeration's: a trace search reads them under the mutex.
    ZVMutexLocker lock(dbmMutex);
    AllocateUserWordSets();
}

bool ZVDbm::CommitUserDatabase() {
    return userDb.Commit();
}

// Without a language database nothing is committed, the user database included. The language file
// is committed only when the database in use is that file's own data.
void ZVDbm::CommitDatabases() {
    if (qdbPtr == nullptr) {
        return;
    }
    if (qdbFile && qdbPtr == qdbFile->GetData()) {
        qdbFile->Lock();
        qdbFile->Commit();
        qdbFile->Unlock();
    }
    userDb.Commit();
}

// The table points straight into the image, so a new name is written in place. Returns kNoUdbSlot
// when no database is open.
int ZVDbm::InternUdbLanguage(const Str& name) {
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return kNoUdbSlot;
    }
    zorvo::UdbLanguageTable table;
    table.slots = udb->languageSlots;
    table.names = udb->languageNames;
    UserDbByteWriter writer(userDb);
    // A slot that an edit-history record names keeps its name.
    const uint16_t historyUse = HistoryLanguageUse();
    ZVUserDb::Locker lock(userDb);
    return zorvo::InternLanguageName(table, name, historyUse, writer);
}

// The field may be null when there is no image, since it is read only after that test. The length
// is bounded by the field size, so a code that fills the field without a NUL does not run into the
// next one. An empty code yields the default language's.
Str ZVDbm::ReadLanguageCode(const char* field) const {
    Str code;
    if (userDb.GetImage() != nullptr) {
        code.SetUtf8(field, int(strnlen(field, zorvo::udb::kLanguageCodeSize)));
    }
    return code.IsEmpty() ? DefaultLanguageCode() : code;
}

void ZVDbm::StoreLanguageCode(char* field, const Str& code) {
    if (userDb.GetImage() == nullptr) {
        return;
    }
    // Whole characters only, as many as fit.
    char bytes[zorvo::udb::kLanguageCodeSize] = {};
    int used = 0;
    for (int i = 0; i < code.GetLength(); ++i) {
        char one[4];
        const int n = EncodeUtf8(code.GetAt(i), one);
        // Stopping before the character that does not fit keeps a multi-byte sequence from being
        // cut in half, and leaves the last byte NUL.
        if (n == 0 || used + n > kCodeBytes) {
            break;
        }
        std::memcpy(bytes + used, one, size_t(n));
        used += n;
    }
    {
        ZVUserDb::Locker lock(userDb);
        // The whole field is written, zeros included, so that no tail of a longer earlier code
        // remains behind a shorter one.
        for (int i = 0; i < zorvo::udb::kLanguageCodeSize; ++i) {
            userDb.WriteU8(field + i, uint8_t(bytes[i]));
        }
    }
    userDb.Commit();
}

Str ZVDbm::GetCurrentLanguageName() const {
    UdbImage* udb = userDb.GetImage();
    return ReadLanguageCode(udb != nullptr ? udb->currentLanguage : nullptr);
}

Str ZVDbm::GetPreviousLanguageName() const {
    UdbImage* udb = userDb.GetImage();
    return ReadLanguageCode(udb != nullptr ? udb->previousLanguage : nullptr);
}

Str ZVDbm::GetHelpLanguageName() const {
    UdbImage* udb = userDb.GetImage();
    return ReadLanguageCode(udb != nullptr ? udb->helpLanguage : nullptr);
}

// The order of preference is the current language if its character set is Latin, then the code
// stored in the database, then the configured one. The current language is also the last resort,
// so a non-Latin code can still be returned.
Str ZVDbm::GetInitialLanguageName() const {
    const Str current = GetCurrentLanguageName();
    if (IsLatinCharset(CharsetIdFromLanguageCode(current))) {
        return current;
    }
    UdbImage* udb = userDb.GetImage();
    // The field is tested here because ReadLanguageCode would turn an empty one into the default
    // code, and the configured language would not get its turn.
    if (udb != nullptr && udb->initialLanguage[0] != '\0') {
        return ReadLanguageCode(udb->initialLanguage);
    }
    ZVCSettingsManager* settings = GetSettingsManager();
    Str configured;
    if (settings != nullptr && settings->GetString(kConfigInitialLanguage, configured) &&
        !configured.IsEmpty()) {
        return configured;
    }
    return current;
}

void ZVDbm::SetInitialLanguageName(const Str& code) {
    UdbImage* udb = userDb.GetImage();
    if (udb != nullptr) {
        StoreLanguageCode(udb->initialLanguage, code);
    }
}

void ZVDbm::SetPreviousLanguageName(const Str& code) {
    UdbImage* udb = userDb.GetImage();
    if (udb != nullptr) {
        StoreLanguageCode(udb->previousLanguage, code);
    }
}

void ZVDbm::SetCurrentLanguageName(const Str& code) {
    UdbImage* udb = userDb.GetImage();
    if (udb != nullptr) {
        StoreLanguageCode(udb->currentLanguage, code);
    }
}

void ZVDbm::SetHelpLanguageName(const Str& code) {
    UdbImage* udb = userDb.GetImage();
    if (udb != nullptr) {
        StoreLanguageCode(udb->helpLanguage, code);
        // The help-text store reloads its texts in the new language once it exists.
    }
}

Str ZVDbm::GetUdbLanguageName(unsigned index) const {
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr || index >= unsigned(zorvo::UdbLanguageTable::kSlots)) {
        return Str();
    }
    // A slot holds the offset of its name in the shared name buffer; offset 0 marks a slot without
    // a name.
    const uint8_t offset = udb->languageSlots[index];
    Str name;
    if (offset == 0) {
        return name;
    }
    // The name ends at a zero byte or at the end of the buffer. Each byte becomes one character,
    // with no UTF-8 decoding.
    for (int i = offset; i < zorvo::UdbLanguageTable::kBufferSize && udb->languageNames[i] != 0;
         ++i) {
        name += wchar_t(udb->languageNames[i]);
    }
    return name;
}

#pragma once

#include <cstdint>

#include "cpe/DictLookup.h"
#include "runtime/Str.h"

namespace CPE {
class ILog;
}
class ZVDbm;
struct ZVWordBase;

// The prediction's word ids over the dictionary manager: 0 no word, 1 a missing history word,
// 2 a sentence start, 3 a number, qdbBase + i language-database word i, udbBase + j user word j.
class CpMgrDictLookup final : public CPE::IDictLookup {
public:
    static constexpr uint32_t kQdbBase = 4;
    static constexpr uint32_t kInitialUdbBase = 1000004;

    // Looks words up in dictionaryManager, or the engine's (GetDbm) when it is null.
    explicit CpMgrDictLookup(CPE::ILog* log, ZVDbm* dictionaryManager = nullptr)
        : log(log), fixedDbm(dictionaryManager) {}

    int LookupWord(const wchar_t* text, uint32_t* ids, int maxCount) override;
    int GetFrequencyClass(uint32_t id) override;
    // The dictionary word of an id into word (letters decoded through the active character set,
    // the word's id); false for a special or unknown id.
    bool GetWordById(uint32_t id, ZVWordBase& word);
    // One id at ids[index] for a word of either dictionary (trying lower case and a capital
    // initial) or a number; false with id 0 otherwise.
    bool MulticaseDatabaseLookup(Str word, ZVDbm* dbm, uint32_t* ids, int index);

    uint32_t GetQdbBase() const { return qdbBase; }
    uint32_t GetUdbBase() const { return udbBase; }
    // After a language database binds: its word count + qdbBase + 1.
    void SetUdbBase(uint32_t base) { udbBase = base; }

private:
    bool FetchWord(uint32_t id, ZVDbm* dbm, ZVWordBase& word);
    ZVDbm* Dbm() const;

    CPE::ILog* log;
    ZVDbm* fixedDbm;
    uint32_t qdbBase = kQdbBase;
    uint32_t udbBase = kInitialUdbBase;
};

/*
 * Connects the prediction engine to the keyboard's dictionaries, settings, editor and candidate
 * lists. Enable loads the models of one language and sets languageName only on success, and that
 * name is the switch the other operations test. Before predicting, and before rescoring on the UI
 * thread, ContextChangeHandler refreshes the typing context and passes a replaced paragraph to the
 * engine for learning. Public operations call each other while holding the locks, so both mutexes
 * must allow the same thread to lock again.
 */
#include "cpe/CpManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpe/ContextManager.h"
#include "cpe/CpeParameters.h"
#include "cpe/Engine.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"

// The trace power weighs the path match against the model: a trace score is a product of four
// path terms, so its spread across a list is wide, and against our English model the model needs
// the larger say. American English takes 0.75 rather than 2.2: tuned on the first half of the
// recorded development traces (zorvo-lab decode with the generated model: top-1 61.9% against
// 60.8% at 0.5 and 56.4% at 2.2) and checked on the second (61.9% against 58.9% at 2.2).
const CpLanguageRow CpLanguageTable[10] = {
    {"Default", 2.2, 0.0, true}, {"EnglishUS", 0.75, 65.0, true}, {"EnglishUK", 2.2, 0.0, true},
    {"French", 2.2, 0.0, true},  {"FrenchCA", 2.2, 0.0, true},   {"FrenchCH", 2.2, 0.0, true},
    {"German", 2.2, 0.0, true},  {"Italian", 2.2, 0.0, true},    {"ItalianCH", 2.2, 0.0, true},
    {"Spanish", 2.2, 0.0, true},
};

namespace {

constexpr int kTraceRescoring = 0;
constexpr int kTapRescoring = 1;
constexpr int kNextWordPrediction = 2;
constexpr int kConfigNextWordPrediction = 17;
constexpr int kPredictionCount = 8;
constexpr int kPredictionListKind = 2;
// Must equal the length of CpLanguageTable, because the loops over the table are bounded by it.
constexpr int kLanguageRows = 10;

// ToUtf8 hands over a buffer that is released with free, so it is copied into the string first; a
// null result becomes an empty string.
std::string Utf8(const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    std::string out = utf8 != nullptr ? utf8 : "";
    std::free(utf8);
    return out;
}

std::wstring Wide(const Str& text) {
    return std::wstring(text.GetBufferPointer(), size_t(text.GetLength()));
}

// An exact, case-sensitive comparison. The cast through unsigned char keeps a byte of 0x80 or more
// from turning negative before it is widened.
bool SameName(const Str& language, const char* name) {
    const int n = int(std::char_traits<char>::length(name));
    if (language.GetLength() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (language.GetAt(i) != wchar_t(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

// A NaN score sorts last rather than breaking the order of the others.
float SortKey(const ZVWord* word) {
    return std::isnan(word->pathScore) ? -HUGE_VALF : word->pathScore;
}

}  // namespace

// The dictionary mutex (when there is a dictionary manager), then the manager's.
class CpManager::Lock {
public:
    // The manager pointer is kept for the destructor, so the mutex released is the one that was
    // taken even if GetDbm() would answer differently by then.
    explicit Lock(CpManager& manager) : dbm(GetDbm()), own(manager.mutex) {
        if (dbm != nullptr) {
            dbm->GetMutex().Lock();
        }
        own.Lock();
    }
    ~Lock() {
        own.Unlock();
        if (dbm != nullptr) {
            dbm->GetMutex().Unlock();
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    ZVDbm* dbm;
    ZVMutex& own;
};

CpManager::CpManager(bool enabled) : enabled(enabled) {
    if (!enabled) {
        return;
    }
    // The adapters come first because the context manager and the engine are built on raw pointers
    // to them.
    log = std::make_unique<CpMgrLog>();
    fileSystem = std::make_unique<CpMgrFileSystem>();
    dictLookup = std::make_unique<CpMgrDictLookup>(log.get());
    services = {log.get(), fileSystem.get(), dictLookup.get()};
    contextManager = std::make_unique<CPE::ContextManager>(dictLookup.get(), log.get());
    engine = std::make_unique<CPE::Engine>(services, contextManager.get());
}

// Tears down in the reverse order of construction, so the engine goes while the context manager
// and adapters it was given still exist. The lock is a local and is released before the mutex
// member is destroyed.
CpManager::~CpManager() {
    Lock lock(*this);
    engine.reset();
    contextManager.reset();
    dictLookup.reset();
    fileSystem.reset();
    log.reset();
}

Str CpManager::GetDynamicModelName(const Str& language) {
    // The data folder is read-only and names only files it has: what is learned is the user's.
    return GetUserDirectory() + language + L".cpe.dynamic.bin";
}

Str CpManager::GetLanguageName() {
    ZVMutexLocker lock(mutex);
    return languageName;
}

const CpLanguageRow& CpManager::GetLanguageRow() {
    ZVMutexLocker lock(mutex);
    return *row;
}

void CpManager::Enable(const Str& language) {
    if (!enabled) {
        return;
    }
    Lock lock(*this);
    // Clearing the name first means that each early return below, and a failed load, leaves
    // prediction off rather than tied to the previous language.
    languageName.Empty();
    engine->UnloadModels();
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    // The language's name comes from the user database: it names files only when it is a plain
    // name.
    if (os == nullptr || dbm == nullptr ||
        !zorvo::CheckPlainFileName(language + L".cpe.bin", L"CpManager")) {
        return;
    }
    const Str staticName = GetDataDirPrefix() + language + L".cpe.bin";
    const Str dynamicName = GetDynamicModelName(language);
    const bool staticExists = os->FileExists(staticName);
    // The search starts at row 1, so a language without a row of its own keeps the default
    // parameters in row 0.
    row = &CpLanguageTable[0];
    for (int i = 1; i < kLanguageRows; ++i) {
        if (SameName(language, CpLanguageTable[i].name)) {
            row = &CpLanguageTable[i];
            break;
        }
    }
    // A language needs a static model file or a row of its own. One with a row but no file goes
    // on, and the engine gets a null static name.
    if (!staticExists && row == &CpLanguageTable[0]) {
        return;
    }
    log->Log(1, "Attempting to Enable %s for CPE\n", Utf8(language).c_str());
    uint32_t wordCount = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    dbm->GetQdbVersionInfo(&wordCount, &continuations, &groups);
    // User words are numbered after the main dictionary's. With 50000 words and a main base of 10,
    // the user base is 50011, just above 50010, the id of index 50000. The base depends on the
    // word count, so it is set anew at each language switch, before the models load.
    dictLookup->SetUdbBase(wordCount + dictLookup->GetQdbBase() + 1);
    ByteString identity;
    dbm->GetQdbIdentity(identity);
    const bool dynamicExists = os->FileExists(dynamicName);
    if (engine->LoadModels(staticExists ? staticName.GetBufferPointer() : nullptr,
                           dynamicName.GetBufferPointer(), dynamicExists,
                           identity.GetLength() > 0 ? identity.GetData() : nullptr,
                           identity.GetLength())) {
        languageName = language;
    }
}

void CpManager::ClearDynamicModels() {
    if (!enabled) {
        return;
    }
    Lock lock(*this);
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return;
    }
    // Works without a loaded language, as there is no IsOn() test. Memory is cleared before the
    // files are deleted.
    engine->ClearDynamicData();
    for (int i = 1; i < kLanguageRows; ++i) {
        const Str name = GetDynamicModelName(Str(CpLanguageTable[i].name));
        if (os->FileExists(name)) {
            engine->DeleteModelFile(name.GetBufferPointer());
        }
    }
}

void CpManager::InvalidateUdbWord(unsigned index) {
    if (!enabled) {
        return;
    }
    Lock lock(*this);
    if (!IsOn()) {
        return;
    }
    // Must be the same sum that RescoreCandidates forms for user words, or the engine would
    // invalidate a different word.
    const uint32_t id = uint32_t(index) + dictLookup->GetUdbBase();
    log->Log(1, "Invalidating UDB word with ID = %d/%d\n", int(index), int(id));
    engine->InvalidateWord(id);
}

void CpManager::ContextChangeHandler() {
    if (!enabled) {
        return;
    }
    Lock lock(*this);
    ZVTypingField* field = GetTypingField();
    if (!IsOn() || field == nullptr) {
        return;
    }
    Str text;
    int highlightStart = 0;
    int otherEnd = 0;
    // What is typed where nothing may be learned is never kept, so no later edit learns it.
    const bool learning = field->IsLearningField();
    // In a field that forbids learning the text stays empty. Passing that on still matters: it
    // replaces the kept paragraph, and if that one had words the change counts as cleared, so the
    // earlier paragraph is learned on leaving it.
    if (learning) {
        field->GetTextAroundCursor(text, highlightStart, otherEnd);
    }
    log->Log(1, "In ContextChangeHandler, textStrCp: %s, textStrCp.GetLength() == %d\n",
             Utf8(text).c_str(), text.GetLength());
    // What was learned before a rest is written before the next edit is learned.
    engine->SaveUnsaved(true);
    // UpdateContext writes these two only on a significant change, so they need their starting
    // values. The text to learn is the paragraph before the edit; the new one waits until a later
    // edit replaces it.
    bool changed = false;
    std::wstring oldText;
    contextManager->UpdateContext(Wide(text), highlightStart, otherEnd, &changed, &oldText);
    if (changed) {
        log->Log(1, "Context change, training model on: %s \n", Utf8(Str(oldText.c_str())).c_str());
        engine->UpdateDynamicModel(oldText);
    }
}

void CpManager::SaveLearnedModel() {
    if (!enabled) {
        return;
    }
    Lock lock(*this);
    if (IsOn()) {
        engine->SaveUnsaved(false);
    }
}

bool CpManager::IsAvailable(int type) {
    if (!enabled) {
        return false;
    }
    // Takes only the manager's mutex, since no dictionary is consulted.
    ZVMutexLocker lock(mutex);
    if (!IsOn()) {
        return false;
    }
    switch (type) {
        case kTraceRescoring:
            return row->tracePower > 0;
        case kTapRescoring:
            // In the table only EnglishUS has a tap power above 0, so tap rescoring is off for the
            // other rows.
            return row->tapPower > 0;
        // Both the stored setting and the configuration flag must be on, and the language's row
        // must allow it; a missing store or settings manager counts as off.
        case kNextWordPrediction: {
            SettingsStore* store = GetSettingsStore();
            ZVCSettingsManager* settings = GetSettingsManager();
            return store != nullptr && settings != nullptr &&
                   store->Get(kSettingNextWordPrediction) != 0 &&
                   settings->GetBool(kConfigNextWordPrediction, false) && row->nextWord;
        }
        default:
            return true;
    }
}

bool CpManager::PredictNextWords(WordArray& out, bool capitaliseFirst, bool capitaliseAll) {
    if (!enabled) {
        return false;
    }
    Lock lock(*this);
    if (!IsAvailable(kNextWordPrediction) || !IsOn()) {
        return false;
    }
    // Brings the context up to the present cursor before the engine predicts from it. This reads
    // the editor, so the call belongs on the UI thread.
    ContextChangeHandler();
    CPE::Prediction records[kPredictionCount];
    const int n = engine->PredictWords(records, kPredictionCount);
    // Predictions whose ids no dictionary resolves are dropped, so the engine may return some and
    // the answer still be false.
    return n > 0 && ConvertPredictions(records, n, out, capitaliseFirst, capitaliseAll) > 0;
}

int CpManager::ConvertPredictions(const CPE::Prediction* records, int n, WordArray& out,
                                  bool capitaliseFirst, bool capitaliseAll) {
    if (!IsAvailable(kNextWordPrediction)) {
        return 0;
    }
    out.listKind = kPredictionListKind;
    log->Log(1, "NEXT WORD PREDICTION**********\n");
    ZVEngineHost* host = GetEngineHost();
    WordPool* pool = host != nullptr ? host->GetWordPool() : nullptr;
    int appended = 0;
    for (int i = 0; i < n; ++i) {
        ZVWord* word = pool != nullptr ? pool->GetWord() : nullptr;
        // A failed lookup skips only this record. The pool word goes back at once, because it
        // never reaches the output list.
        if (word == nullptr || !dictLookup->GetWordById(records[i].wordId, *word)) {
            if (pool != nullptr) {
                pool->ReturnWord(word, false);
            }
            log->Log(0, "convertPredictions(): Word NOT FOUND: %5d\n", int(records[i].wordId));
            continue;
        }
        // A one-letter word is filed with a space after its letter, which is no part of it.
        if (word->letters.GetLength() == 2 && word->letters.GetAt(1) == ' ') {
            word->letters.SetLength(1);
            word->text.DropRight(1);
        }
        log->Log(1, "\t%-10s (%5d) %10f\n", Utf8(word->text).c_str(), int(records[i].wordId),
                 records[i].probability);
        // Full capitals win when both flags are set.
        if (capitaliseAll) {
            word->text.ChangeCase(true);
        } else if (capitaliseFirst && word->text.GetLength() > 0) {
            Str first = word->text.Mid(0, 1);
            first.ChangeCase(true);
            word->text = first + word->text.Mid(1);
        }
        out.Append(word);
        ++appended;
    }
    return appended;
}

int CpManager::RescoreCandidates(WordArray& candidates, int mode, const uint16_t* pathMatches) {
    if (!enabled) {
        return 0;
    }
    Lock lock(*this);
    if (!IsAvailable(mode) || !IsOn()) {
        return 0;
    }
    double power = 0;
    if (mode == kTraceRescoring) {
        power = row->tracePower;
    } else if (mode == kTapRescoring) {
        power = row->tapPower;
    } else {
        return 0;
    }
    const int count = candidates.GetCount();
    // Tap mode reads pathMatches[i] for each candidate, so a null array is accepted only with an
    // empty list.
    if (power < 0 || (mode == kTapRescoring && pathMatches == nullptr && count > 0)) {
        return 0;
    }
    // The analyzer thread never reads the editor.
    ZVEngineHost* host = GetEngineHost();
    // Without a host the caller is taken to be on the UI thread.
    if (host == nullptr || host->IsUiThread()) {
        ContextChangeHandler();
    }
    const uint32_t qdbBase = dictLookup->GetQdbBase();
    const uint32_t udbBase = dictLookup->GetUdbBase();
    // Word indexes are local to their dictionary; adding the base makes them distinct across both.
    // Source 0 is the main dictionary and other sources take the user base.
    auto idOf = [&](const ZVWord* word) {
        return uint32_t(word->wordId) + (word->source == 0 ? qdbBase : udbBase);
    };
    log->Log(1, "BEFORE RESCORE**********************************************\n");
    for (int i = 0; i < count; ++i) {
        const ZVWord* word = candidates[i];
        log->Log(1, "\t%-10s (%5u),  FinalScore: %.2e,  CombinedScore: %.2e\n",
                 Utf8(word->text).c_str(), idOf(word), double(word->pathScore),
                 double(word->score));
    }
    // The lowest plainScore is the best path match, and a tie keeps the earlier candidate. Its
    // letter count decides for the whole list, so that all candidates are weighed with one power
    // and their scores stay comparable.
    if (mode == kTraceRescoring && count > 0) {
        const ZVWord* best = candidates[0];
        for (int i = 1; i < count; ++i) {
            if (candidates[i]->plainScore < best->plainScore) {
                best = candidates[i];
            }
        }
        const int letters =
            best->letters.GetLength() > 0 ? best->letters.GetLength() : best->text.GetLength();
        if (letters <= CPE::kShortTraceLetters) {
            power *= CPE::kShortTracePowerShare;
        }
    }
    const float enginePower = float(power);
    for (uint16_t i = 0; i < uint16_t(count); ++i) {
        ZVWord* word = candidates[i];
        CPE::WordScoreInput input;
        // Trace mode has no tap value; -1 lies outside what a uint16_t can hold, so it cannot be
        // mistaken for one.
        input.tapPathMatch = mode == kTapRescoring ? double(pathMatches[i]) : -1.0;
        input.tracePathMatch = double(word->plainScore);
        // Read as a signed byte: a stored 0xFF becomes -1, not 255.
        input.frequencyClass = int(int8_t(word->storedClass));
        input.reserved = 0.0;
        input.wordId = idOf(word);
        const double score = engine->ScoreWord(mode, input, i == 0, enginePower);
        // The logarithm keeps the order of positive scores. A score of 0 becomes minus infinity
        // and a negative one NaN, which SortKey places level with it at the end.
        word->pathScore = float(std::log(score));
    }
    // Sorting moves the pointers in place, so the old order is copied for the log. It has to
    // follow the scoring loop, where pathMatches is indexed by the incoming order; that array is
    // not rearranged, so afterwards its entries no longer line up with the candidates. Equal
    // scores keep their incoming order.
    std::vector<ZVWord*> before(candidates.GetData(), candidates.GetData() + count);
    std::stable_sort(candidates.GetData(), candidates.GetData() + count,
                     [](const ZVWord* a, const ZVWord* b) { return SortKey(a) > SortKey(b); });
    log->Log(1, "LIST CHANGES**********************************************\n");
    log->Log(1, "\t%-10s %-10s\n", "BEFORE", "AFTER");
    for (int i = 0; i < count; ++i) {
        log->Log(1, "\t%-10s %-10s\n", Utf8(before[size_t(i)]->text).c_str(),
                 Utf8(candidates[i]->text).c_str());
    }
    log->Log(1, "AFTER RESCORE**********************************************\n");
    for (int i = 0; i < count; ++i) {
        const ZVWord* word = candidates[i];
        log->Log(1, "\t%-10s (%5u),  Score: %.2e,  CombinedScorePathMatch: %.2e\n",
                 Utf8(word->text).c_str(), idOf(word), double(word->pathScore),
                 double(word->plainScore));
    }
    return count;
}

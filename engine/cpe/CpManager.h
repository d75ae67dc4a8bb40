#pragma once

#include <cstdint>
#include <memory>

#include "cpe/CpMgrDictLookup.h"
#include "cpe/CpMgrFileSystem.h"
#include "cpe/CpMgrLog.h"
#include "cpe/EngineServices.h"
#include "dbm/DbmServices.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"

class WordArray;
namespace CPE {
class ContextManager;
class IContextPredictionEngine;
struct Prediction;
}  // namespace CPE

// How the rest of the engine reaches the context prediction. This base is prediction switched
// off: it answers every call with nothing, false or 0.
class ICpManager : public ZVPredictionSwitch, public ZVPredictionWords {
public:
    virtual ~ICpManager() = default;
    // Called at the end of every successful language switch with the language name.
    void Enable(const Str& /*language*/) override {}
    void ClearDynamicModels() override {}
    void InvalidateUdbWord(unsigned /*index*/) override {}
    // Reads the paragraph around the cursor (UI thread) and learns the previous text when the
    // edit changed it significantly.
    virtual void ContextChangeHandler() {}
    // Writes what was learned and not yet saved (the keyboard is hidden: the process may be
    // killed before it shows again).
    virtual void SaveLearnedModel() {}
    // Whether the prediction serves a use: 0 the trace search's rescoring, 1 the tap search's,
    // 2 next-word predictions.
    virtual bool IsAvailable(int /*type*/) { return false; }
    // Appends the words predicted after the cursor (list kind 2); whether it appended any.
    virtual bool PredictNextWords(WordArray& /*out*/, bool /*capitaliseFirst*/,
                                  bool /*capitaliseAll*/) {
        return false;
    }
    // Rescores and re-sorts the candidates in place by the words before the cursor; mode 1
    // reads one path-match value per candidate. The number of candidates rescored.
    virtual int RescoreCandidates(WordArray& /*candidates*/, int /*mode*/,
                                  const uint16_t* /*pathMatches*/) {
        return 0;
    }
};

// The parameters of a language.
struct CpLanguageRow {
    const char* name;
    double tracePower;
    double tapPower;
    bool nextWord;
};
extern const CpLanguageRow CpLanguageTable[10];

// The prediction manager over the prediction engine, the typing context and the adapters to the
// engine's log, files and dictionaries. One mutex serialises every public operation (the trace
// search rescores on the analyzer thread); an operation that may reach the dictionaries takes
// the dictionary mutex first, so that both threads take the two in the same order.
class CpManager : public ICpManager {
public:
    // A manager that is not enabled owns nothing and does nothing.
    explicit CpManager(bool enabled);
    // Saves the learned model of the current language.
    ~CpManager() override;
    CpManager(const CpManager&) = delete;
    CpManager& operator=(const CpManager&) = delete;

    void Enable(const Str& language) override;
    // Forgets everything learned, in memory and the learned files of every language.
    void ClearDynamicModels() override;
    void InvalidateUdbWord(unsigned index) override;
    void ContextChangeHandler() override;
    void SaveLearnedModel() override;
    bool IsAvailable(int type) override;
    bool PredictNextWords(WordArray& out, bool capitaliseFirst, bool capitaliseAll) override;
    // On the UI thread the context is read from the editor first; elsewhere the context the UI
    // thread read last serves.
    int RescoreCandidates(WordArray& candidates, int mode, const uint16_t* pathMatches) override;

    // The learned model's file: GetUserDirectory() + language + ".cpe.dynamic.bin".
    static Str GetDynamicModelName(const Str& language);
    // The language whose models are loaded; empty while prediction is off.
    Str GetLanguageName();
    const CpLanguageRow& GetLanguageRow();

private:
    class Lock;

    bool IsOn() const { return enabled && !languageName.IsEmpty(); }
    int ConvertPredictions(const CPE::Prediction* records, int n, WordArray& out,
                           bool capitaliseFirst, bool capitaliseAll);

    bool enabled;
    std::unique_ptr<CpMgrLog> log;
    std::unique_ptr<CpMgrFileSystem> fileSystem;
    std::unique_ptr<CpMgrDictLookup> dictLookup;
    CPE::EngineServices services;
    std::unique_ptr<CPE::ContextManager> contextManager;
    std::unique_ptr<CPE::IContextPredictionEngine> engine;
    const CpLanguageRow* row = &CpLanguageTable[0];
    Str languageName;
    ZVMutex mutex;
};

// What the prediction manager asks of the editor integration, on the UI thread.
class ZVTypingField {
public:
    // The paragraph around the cursor, where the highlighted text (or the cursor) begins in it
    // and the highlight's other end.
    virtual void GetTextAroundCursor(Str& text, int& highlightStart, int& otherEnd) = 0;
    // False for a password field and a field that asks for no learning.
    virtual bool IsLearningField() = 0;

protected:
    ~ZVTypingField() = default;
};
// Null without an editor integration.
ZVTypingField* GetTypingField();

#pragma once

#include <cstdint>

#include "dbm/DbmServices.h"
#include "runtime/PropertiesController.h"
#include "runtime/Str.h"

// The usage reports: a few figures of the running engine (words committed by trace and by tap,
// their characters and pace, user words added and removed) and the settings, language and help
// views, each turned into one key-value text for ZVOS::ReportStatistics (the flag, "1" for the
// session summary and "0" otherwise, goes as its second text). Made by the object factory only
// when "config.dat" switches usage reports on (GetStatsReporter); nothing is saved. UI thread.
class ZVStatsReporter : public ZVCPropertiesController::OnSettingsChangeListener,
                        public ZVLanguageReports,
                        public ZVUserWordReports {
public:
    // Kinds of CountCommittedWord.
    static constexpr int kTraceWord = 1;
    static constexpr int kPickedTapWord = 2;
    static constexpr int kTypedTapWord = 3;
    // Two pen-downs this far apart or more break the pace of the next word.
    static constexpr uint32_t kPaceBreakMs = 3000;

    // Registers as settings listener with the properties controller.
    ZVStatsReporter();
    // Unregisters while the properties controller is still there.
    ~ZVStatsReporter() override;
    ZVStatsReporter(const ZVStatsReporter&) = delete;
    ZVStatsReporter& operator=(const ZVStatsReporter&) = delete;

    void ClearCounters();
    void CountUserWordAdded(const Str& word, bool gesture, bool contact) override;
    void CountUserWordRemoved(const Str& word, bool gesture, bool contact) override;
    // At every pen-down: the longest gap between two pen-downs since the last counted word.
    virtual void MarkPenDown();
    // A committed word: kind 1 traced, 2 picked from the tap candidates, 3 typed text settled
    // as a word; any other kind only breaks the pace. wordKind and userFlag are the word's kind
    // and user-dictionary source.
    virtual void CountCommittedWord(int kind, const Str& text, int wordKind, int userFlag);
    // The session summary (nothing without a counted word), then the counters start again.
    void ReportSession();
    void OnSettingsChanged(const EngineProperties& properties) override;
    void ReportHelpViewed(const Str& helpTag);
    void ReportLanguageChanged(const Str& message) override;

    // --- the counters ---

    struct Inputs {
        uint32_t words = 0;
        uint32_t characters = 0;
        uint32_t gapCount = 0;
        uint32_t gapSum = 0;
    };
    uint32_t userWordsAdded[3] = {};    // plain, gesture, contact
    uint32_t userWordsRemoved[3] = {};  // plain, gesture, contact
    uint32_t words = 0;
    uint32_t languageWords = 0;
    uint32_t userWords = 0;
    uint32_t lastWordTime = 0;  // 0 none, or after a commit of another kind
    uint32_t lastPenDownTime = 0;
    uint32_t longestPenDownGap = 0;
    Inputs trace;
    Inputs tap;

private:
    static void Send(const Str& report, int flag);
};

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Decides from typing events when a context-sensitive help tip is due: it counts what the user
// does that a tip explains and asks the host services for the tip (ZVOS::HandleCommandKey) on
// set occasions. One is embedded in the state machine and lives as long as it; nothing is
// stored, so a new engine starts counting anew.
//
// UI thread, except: ResetLanguageTipCount and ClearFlag7 run on the trace analysis's thread,
// and OnLanguageTip may be asked there at the end of a shifted trace, when it hands itself to
// the UI thread. The capital-trace count, which both threads touch, is atomic.
class CSHManager {
public:
    // A tip at the 6th, 12th and 18th occasion; from the 19th on the count stands still.
    static constexpr uint8_t kTipCountLimit = 18;

    CSHManager() = default;
    virtual ~CSHManager() = default;
    CSHManager(const CSHManager&) = delete;
    CSHManager& operator=(const CSHManager&) = delete;

    // Events 122 and 148: tip 'N' the first time the field is a password field.
    void OnEditorReset();
    // After an automatic space, with the character typed before it: '.', '?', '!' and ','
    // count tip 'H'.
    void OnPunctuation(int character);
    // A first candidate of word kind 4 went into the edit history: tip 'H' counts anew.
    void ResetPunctuationCount(int character);
    // The first choice was picked: counts tip 'F' while word suggestion is on.
    void OnWordChoice(bool candidateReport);
    // A suggested choice was picked: tip 'S' at the first qualifying pick, then every third.
    // While the candidate report is on the count grows and the tip waits.
    void OnSuggestionPick(bool candidateReport);
    // A trace or a traced candidate taken with shift: counts tip 'E' in a language with letter
    // case, except Chinese and Japanese. Any thread: off the UI thread it is posted there.
    void OnLanguageTip();
    // The capitalising gesture was traced: tip 'E' counts anew. Any thread.
    void ResetLanguageTipCount();
    // A cut, copy, paste or select-all key: the caps tip may follow.
    void OnClipboardUse();
    // The layer-2 key: tip '$' once the clipboard keys were used, in a Latin character set.
    void OnCapsTip();
    // Clears the per-trace tip flag. Any thread.
    void ClearFlag7();

    // Called where their occasions are; they count nothing.
    void OnControlPressed() {}
    void OnControlReleased() {}
    void OnWordCommitted() {}
    void OnLockedListPick() {}

    // Hands the tip to the host services (their HandleCommandKey), after the observer.
    void AskForTip(int kind, int tip);

    // Every tip asked for (kind, code), before the host services take it (tests, tools).
    using TipObserver = std::function<void(int kind, int code)>;
    void SetTipObserver(TipObserver observer) { tipObserver = std::move(observer); }

    uint8_t GetPunctuationCount() const { return punctuationCount; }
    uint8_t GetLanguageTipCount() const { return languageTipCount.load(); }
    uint8_t GetFirstChoiceCount() const { return firstChoiceCount; }
    uint32_t GetSuggestionCount() const { return suggestionCount; }
    bool IsPasswordTipDue() const { return passwordTipDue; }
    bool HasClipboardUse() const { return clipboardUsed; }
    bool GetTraceTipFlag() const { return traceTipFlag.load() != 0; }

private:
    // Counts the occasion while the count is at most kTipCountLimit and asks for the tip when
    // the count reaches 6, 12 or 18. Needs the host services.
    void ShowTipAfterCount(int tip, uint8_t& count, int kind);
    void ShowTipAfterCount(int tip, std::atomic<uint8_t>& count, int kind);

    uint8_t punctuationCount = 0;
    std::atomic<uint8_t> languageTipCount{0};
    uint8_t firstChoiceCount = 0;
    uint32_t suggestionCount = 2;
    bool passwordTipDue = true;
    bool clipboardUsed = false;
    std::atomic<uint8_t> traceTipFlag{0};
    TipObserver tipObserver;
};

#pragma once

#include <cstdint>

#include "runtime/Str.h"

class ZVCHelpDlgHandler;

// The engine side of the help dialog and the context-help tips: it takes a section's text from
// the help-text store and hands it to the platform's handler, made on first need. One per
// object factory.
class ZVCHelpDlg {
public:
    static constexpr wchar_t kGeneralHelp = L'A';
    static constexpr wchar_t kLanguageMessage = L's';

    ZVCHelpDlg() = default;
    virtual ~ZVCHelpDlg();
    ZVCHelpDlg(const ZVCHelpDlg&) = delete;
    ZVCHelpDlg& operator=(const ZVCHelpDlg&) = delete;

    void ShowHelp();
    // The insertion may be null.
    void ShowTip(uint8_t id, const Str* insertion);
    // The next pending tip's text; empty, and the current tip kept, when none is pending.
    Str PopPendingTip();
    void MarkCurrentTipDone();
    void ReleaseHandler();

    uint8_t GetCurrentTip() const { return currentTip; }

private:
    bool EnsureHandler();
    // Releases the handler that accepted an empty text.
    void Shown(bool accepted, const Str& text);

    uint8_t currentTip = 0;
    ZVCHelpDlgHandler* handler = nullptr;
};

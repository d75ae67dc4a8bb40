/*
 * Fetches help texts by a one-character section id from the shared help-text store and passes them
 * to a platform handler that is created when first needed. ShowHelp and ShowTip display a text
 * through the handler, while PopPendingTip only returns one. All three record the id as the
 * current tip, which MarkCurrentTipDone later marks as done in the user database.
 */
#include "statemachine/HelpDlg.h"

#include "dbm/Dbm.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StatsReporter.h"

ZVCHelpDlg::~ZVCHelpDlg() {
    ReleaseHandler();
}

void ZVCHelpDlg::ReleaseHandler() {
    if (handler != nullptr) {
        handler->Release();
        // Cleared so that a second release does nothing and EnsureHandler can create a new
        // handler.
        handler = nullptr;
    }
}

bool ZVCHelpDlg::EnsureHandler() {
    ZVObjectFactory* factory = GetObjectFactory();
    if (handler == nullptr && factory != nullptr) {
        handler = factory->CreateHelpDlgHandler();
    }
    return handler != nullptr && GetHelpTextStore() != nullptr;
}

void ZVCHelpDlg::Shown(bool accepted, const Str& text) {
    if (accepted && text.IsEmpty()) {
        ReleaseHandler();
    }
}

void ZVCHelpDlg::ShowHelp() {
    if (!EnsureHandler()) {
        return;
    }
    if (ZVStatsReporter* reporter = GetStatsReporter()) {
        reporter->ReportHelpViewed(Str(L"A"));
    }
    // Recording the general page as current keeps MarkCurrentTipDone from marking an earlier tip
    // as done.
    currentTip = static_cast<uint8_t>(kGeneralHelp);
    const Str text = GetHelpTextStore()->GetTextForChar(kGeneralHelp, nullptr, false);
    Shown(handler->ShowHelp(text), text);
}

void ZVCHelpDlg::ShowTip(uint8_t id, const Str* insertion) {
    if (!EnsureHandler()) {
        return;
    }
    HelpTextStore& store = *GetHelpTextStore();
    currentTip = id;
    const Str filled = insertion != nullptr && !insertion->IsEmpty() ? *insertion : Str();
    Str text = store.GetTextForChar(id, &filled, false);
    if (text.IsEmpty() && id == kLanguageMessage) {
        // A language whose help lacks the message shows the default language's.
        const Str kept = store.GetLanguage();
        // The store's language is shared with its other users, so it is changed for this one
        // lookup and then put back.
        store.SetLanguage(GetDefaultLanguageName());
        text = store.GetTextForChar(id, insertion != nullptr ? &filled : nullptr, false);
        store.SetLanguage(kept);
    }
    if (ZVStatsReporter* reporter = GetStatsReporter()) {
        // The id becomes a one-character text, so 115 is reported as "s"; id 0 is reported as an
        // empty text.
        const wchar_t tag[2] = {wchar_t(id), 0};
        reporter->ReportHelpViewed(id == 0 ? Str() : Str(tag));
    }
    Shown(handler->ShowTip(text), text);
}

Str ZVCHelpDlg::PopPendingTip() {
    HelpTextStore* store = GetHelpTextStore();
    ZVDbm* dbm = GetDbm();
    if (store == nullptr || dbm == nullptr) {
        return Str();
    }
    const uint8_t id = dbm->PopPendingCsh(true);
    // Id 0 means that nothing is pending; returning before the assignment keeps the previous tip
    // current.
    if (id == 0) {
        return Str();
    }
    currentTip = id;
    return store->GetTextForChar(id, nullptr, false);
}

void ZVCHelpDlg::MarkCurrentTipDone() {
    ZVDbm* dbm = GetDbm();
    if (dbm != nullptr && currentTip != kGeneralHelp) {
        dbm->MarkCshDone(currentTip);
    }
}

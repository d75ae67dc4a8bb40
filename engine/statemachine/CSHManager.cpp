/*
 * Turns typing events into requests for help tips. A handler checks its own conditions, then
 * either asks at once or raises a counter that asks on set occasions; both ways end in AskForTip,
 * which tells the observer first and the host services second. The counters live as long as the
 * manager, and the reset handlers set theirs back to zero so that a tip can come round again. The
 * language-tip count is atomic because its reset may run on another thread while the UI thread
 * counts.
 */
#include "statemachine/CSHManager.h"

#include "dbm/Dbm.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"

namespace {

// The tip kind every counter here asks with, and the one of the caps tip.
constexpr int kKeyTipKind = 0;
constexpr int kBannerTipKind = 1;
// Above this the suggestion count asks for its tip.
constexpr uint32_t kSuggestionTipCount = 2;
// Languages whose traces never count the capital tip, by the start of their names.
constexpr wchar_t kChinese[] = L"Chinese";
constexpr wchar_t kJapanese[] = L"Japanese";

// Takes the count after its increment. Equality makes each step ask once per run: 6 asks, 7 to 11
// stay silent.
bool IsTipOccasion(int count) {
    return count == 6 || count == 12 || count == CSHManager::kTipCountLimit;
}

bool StartsWith(const Str& text, const wchar_t* prefix) {
    for (int i = 0; prefix[i] != L'\0'; ++i) {
        if (i >= text.GetLength() || text[i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CSHManager::AskForTip(int kind, int tip) {
    if (tipObserver) {
        tipObserver(kind, tip);
    }
    if (ZVOS* os = GetOS()) {
        os->HandleCommandKey(kind, tip, Str());
    }
}

void CSHManager::ShowTipAfterCount(int tip, uint8_t& count, int kind) {
    // A count of 18 still rises to 19 and then stays there, so the byte cannot wrap round to 6 and
    // ask again. Without host services the occasion is not counted.
    if (GetOS() == nullptr || count > kTipCountLimit) {
        return;
    }
    ++count;
    if (IsTipOccasion(count)) {
        AskForTip(kind, tip);
    }
}

// The analysis may reset the count between the read and the write: the increment only lands on
// the value it read.
void CSHManager::ShowTipAfterCount(int tip, std::atomic<uint8_t>& count, int kind) {
    if (GetOS() == nullptr) {
        return;
    }
    uint8_t current = count.load();
    do {
        if (current > kTipCountLimit) {
            // A failed exchange loads the present value into current, so the limit is tested
            // again. If a reset lands after 5 was read, the retry writes 1, not 6.
            return;
        }
    } while (!count.compare_exchange_weak(current, uint8_t(current + 1)));
    // Judges the value this call wrote; reading the count again could see a later reset.
    if (IsTipOccasion(current + 1)) {
        AskForTip(kind, tip);
    }
}

void CSHManager::OnEditorReset() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || GetOS() == nullptr || !passwordTipDue) {
        return;
    }
    if (integration->QueryFieldAttribute(ZVApplicationIntegration::kFieldPassword) != 0) {
        AskForTip(kKeyTipKind, 'N');
        // Cleared only once the tip was asked for, so other fields leave it due.
        passwordTipDue = false;
    }
}

void CSHManager::OnPunctuation(int character) {
    if (ZVStateMachine::GetInstance() == nullptr || GetDbm() == nullptr) {
        return;
    }
    if (character == '.' || character == '?' || character == '!' || character == ',') {
        ShowTipAfterCount('H', punctuationCount, kKeyTipKind);
    }
}

void CSHManager::ResetPunctuationCount(int /*character*/) {
    punctuationCount = 0;
}

void CSHManager::OnWordChoice(bool candidateReport) {
    if (candidateReport || ZVStateMachine::GetInstance() == nullptr) {
        return;
    }
    SettingsStore* store = GetSettingsStore();
    if (store != nullptr && store->Get(kSettingEnableWordSuggestion) != 0) {
        ShowTipAfterCount('F', firstChoiceCount, kKeyTipKind);
    }
}

void CSHManager::OnSuggestionPick(bool candidateReport) {
    // The count starts at 2, so the first pick makes 3 and asks; from 0 it then takes three more.
    // Picks during a candidate report add up, and the next ordinary pick can ask at once.
    ++suggestionCount;
    if (suggestionCount <= kSuggestionTipCount || candidateReport) {
        return;
    }
    suggestionCount = 0;
    if (GetOS() != nullptr) {
        AskForTip(kKeyTipKind, 'S');
    }
}

void CSHManager::OnLanguageTip() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    ZVDbm* dbm = GetDbm();
    if (machine == nullptr || dbm == nullptr) {
        return;
    }
    if (!machine->IsUiThread()) {
        // The tip reads the dictionary's language and reaches the host services: UI-thread work.
        machine->PostToUiThread(ZVStateMachine::kUiWorkLanguageTip, 0, 0);
        return;
    }
    if (!CurrentCharsetHasCase()) {
        return;
    }
    const Str& language = dbm->GetLanguageName();
    if (StartsWith(language, kChinese) || StartsWith(language, kJapanese)) {
        return;
    }
    ShowTipAfterCount('E', languageTipCount, kKeyTipKind);
}

void CSHManager::ResetLanguageTipCount() {
    languageTipCount.store(0);
}

void CSHManager::OnClipboardUse() {
    clipboardUsed = true;
}

void CSHManager::OnCapsTip() {
    // The clipboard mark is not cleared here, so each later call that passes these tests asks
    // again.
    if (!clipboardUsed || GetOS() == nullptr || !IsLatinCharset(CurrentCharset)) {
        return;
    }
    AskForTip(kBannerTipKind, '$');
}

void CSHManager::ClearFlag7() {
    traceTipFlag.store(0);
}

/*
 * Sends the word choice list to one of two places: the framed list drawn by the base class, or the
 * host's candidate bar, filled through SetCandidateList. UsesEngineDrawing picks the side from the
 * list mode and a setting read at construction, and pen and paint calls reach the base class only
 * when it says yes. On the host side, Redraw builds the entries together with hostIndexMap, which
 * GetChoiceId later uses to turn a picked entry into a choice number. While lockedState is set,
 * Redraw leaves the host's entries alone. Hiding or closing the list also ends a prompt or
 * help-text mode.
 */
#include "statemachine/ChoiceListControllerHWCL.h"

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/HelpTextStore.h"

namespace {

// config.dat boolean 41: the word lists go to the host's bar as well.
constexpr int kConfigHostWordLists = 41;

// The help-text mode is not among these. Callers that treat both alike test it separately, because
// its text is choice 0 itself while a prompt's text comes from the help text store.
bool IsPromptMode(int mode) {
    return mode == ZVChoiceListController::kModeAddWord ||
           mode == ZVChoiceListController::kModeAddWords ||
           mode == ZVChoiceListController::kModeDeleteWord;
}

}  // namespace

ChoiceListControllerHWCL::ChoiceListControllerHWCL(ChoiceManager* manager)
    : ChoiceListControllerDelux(manager), lockText(L"lock"), lockHelpText(L"?") {
    const ZVCSettingsManager* settings = GetSettingsManager();
    // Read once here, so a later change of the setting does not reach this controller. Without a
    // settings manager the value is 0 and the word lists stay with the engine's drawing.
    hostWordLists = settings != nullptr && settings->GetBool(kConfigHostWordLists, false) ? 1 : 0;
    // The prompts and the help text look like the prediction list when the engine draws them.
    for (int row : {kModeAddWord, kModeAddWords, kModeHelpText}) {
        for (int field = 0; field < kColorFields; ++field) {
            colourRows[row][field] = colourRows[kModePredictions][field];
        }
    }
}

ChoiceListControllerHWCL::~ChoiceListControllerHWCL() = default;

// The two modes named here stay with the engine even when the host takes the word lists. For a
// prediction list the setting decides: on, IsActive(0) is true and the host shows it; off, the
// engine draws it.
bool ChoiceListControllerHWCL::UsesEngineDrawing() const {
    if (listMode == kModeSingleKey || listMode == kModeAlternatives) {
        return true;
    }
    return !IsActive(0);
}

bool ChoiceListControllerHWCL::IsActive(int /*argument*/) const {
    if (IsPromptMode(listMode) || listMode == kModeHelpText) {
        return true;
    }
    // This answers for the setting, not for the list now on screen. With the setting on it is true
    // in kModeSingleKey as well, although UsesEngineDrawing is also true there.
    return hostWordLists != 0;
}

bool ChoiceListControllerHWCL::IsVisible() const {
    // An empty model counts as not visible, even if a bar or window is still open.
    if (choiceManager == nullptr || choiceManager->IsEmpty()) {
        return false;
    }
    if (choiceListHandler != nullptr && choiceListHandler->IsBarShown()) {
        return true;
    }
    return IsWindowVisible();
}

// Puts the two lock entries in the host's bar without touching hostIndexMap or defaultHostIndex,
// so GetChoiceId goes on answering from the last word list or prompt.
void ChoiceListControllerHWCL::EnterLockedState() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || !IsActive(0)) {
        return;
    }
    lockedState = 1;
    const Str texts[] = {lockText, lockHelpText};
    const CandidateAttributes attributes[] = {{kKindPlain, kFlagsLock}, {kKindPreselected, 0}};
    integration->SetCandidateList(texts, attributes, 2);
}

void ChoiceListControllerHWCL::LeaveLockedState() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // Only a locked controller clears the bar, so a stray call cannot wipe a word list. The
    // earlier list is not put back here; that takes a Redraw.
    if (integration == nullptr || lockedState == 0) {
        return;
    }
    lockedState = 0;
    integration->SetCandidateList(nullptr, nullptr, 0);
}

void ChoiceListControllerHWCL::OnPenDown(const ZVPoint& point, int time) {
    if (UsesEngineDrawing()) {
        ChoiceListControllerDelux::OnPenDown(point, time);
    }
}

void ChoiceListControllerHWCL::OnPenUp(const ZVPoint& point, int time) {
    if (UsesEngineDrawing()) {
        ChoiceListControllerDelux::OnPenUp(point, time);
    }
}

void ChoiceListControllerHWCL::OnPenMove(const ZVPoint& point, int time) {
    if (UsesEngineDrawing()) {
        ChoiceListControllerDelux::OnPenMove(point, time);
    }
}

void ChoiceListControllerHWCL::Redraw() {
    // Without an integration even an engine-drawn list is not redrawn.
    if (GetApplicationIntegration() == nullptr) {
        return;
    }
    if (UsesEngineDrawing()) {
        ChoiceListControllerDelux::Redraw();
        return;
    }
    // An engine-drawn list may still be open.
    ChoiceListControllerDelux::HideList();
    // Tested after the framed list is closed: the lock protects only the host's entries, not the
    // engine's window.
    if (lockedState != 0) {
        return;
    }
    if (IsPromptMode(listMode)) {
        ShowHostPrompt();
    } else if (listMode == kModeHelpText) {
        ShowHostHelpText();
    } else {
        ShowHostCandidates();
    }
}

// Fills texts, attributes and map in step, so entry k of each describes the same choice. Take
// "the" (type 1), "then" (type 2), "the" (type 1): "then" goes first, choice 0 follows, and the
// last is dropped as a repeat. The map is {1, 0}, defaultHostIndex is 1, and "the" is preselected.
void ChoiceListControllerHWCL::ShowHostCandidates() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    const int n = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    std::vector<Str> texts;
    std::vector<CandidateAttributes> attributes;
    std::vector<int> map;
    texts.reserve(static_cast<size_t>(n));
    attributes.reserve(static_cast<size_t>(n));
    map.reserve(static_cast<size_t>(n));
    defaultHostIndex = 0;
    // The type of choice 0 speaks for the whole list. A prediction list gets no preselected entry.
    const bool predictions =
        n > 0 && choiceManager->GetChoiceType(0) == ChoiceManager::kChoicePrediction;

    int first = -1;
    for (int i = 0; i < n && first < 0; ++i) {
        if (choiceManager->GetChoiceType(static_cast<unsigned>(i)) ==
            ChoiceManager::kChoiceCandidateKind) {
            first = i;
        }
    }
    if (first >= 0) {
        texts.push_back(*choiceManager->GetChoice(static_cast<unsigned>(first)));
        attributes.push_back({kKindFirstOfKindTwo, 0});
        map.push_back(first);
        // The entry put in front pushes choice 0 back to entry 1, and choice 0 is the one to
        // preselect. When the type 2 choice is itself choice 0, the default stays 0.
        if (first > 0 && n > 1) {
            defaultHostIndex = 1;
        }
    }
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<unsigned>(i);
        if (i == first ||
            choiceManager->GetChoiceType(index) == ChoiceManager::kChoiceEmoticonImage) {
            continue;
        }
        const Str& text = *choiceManager->GetChoice(index);
        // The first of kind 2 stands in front: a choice of its text is no second entry, and
        // when that is choice 0, its entry is the one preselected.
        if (first >= 0 && *choiceManager->GetChoice(static_cast<unsigned>(first)) == text) {
            // For "so" (type 1) followed by "so" (type 2), entry 0 carries the text of both, so
            // the default moves from 1 back to 0.
            if (i == 0) {
                defaultHostIndex = 0;
            }
            continue;
        }
        bool repeated = false;
        // Compares with every earlier choice, so the first of several equal texts keeps its place.
        // The work grows with the square of the count.
        for (int earlier = 0; earlier < i && !repeated; ++earlier) {
            repeated = *choiceManager->GetChoice(static_cast<unsigned>(earlier)) == text;
        }
        if (repeated) {
            continue;
        }
        texts.push_back(text);
        attributes.push_back({predictions ? kKindPrediction : kKindPlain, 0});
        map.push_back(i);
    }
    // Images and repeats left out may leave no entry behind the first of kind 2.
    if (defaultHostIndex >= static_cast<int>(texts.size())) {
        defaultHostIndex = 0;
    }
    // This replaces the kind set above, including kKindFirstOfKindTwo when the default is entry 0.
    if (listMode != kModeAlternatives && !predictions && !attributes.empty()) {
        attributes[static_cast<size_t>(defaultHostIndex)].value = kKindPreselected;
    }
    // The map is stored before the host is called, so it already matches the entries the host
    // receives.
    hostIndexMap = std::move(map);
    hasHostList = true;
    integration->SetCandidateList(texts.data(), attributes.data(), static_cast<int>(texts.size()));
}

void ChoiceListControllerHWCL::ShowHostPrompt() {
    HelpTextStore* store = GetHelpTextStore();
    if (store == nullptr) {
        return;
    }
    const Str* first = choiceManager != nullptr ? choiceManager->GetChoice(0) : nullptr;
    const Str choice = first != nullptr ? *first : Str();
    Str text;
    if (listMode == kModeAddWord) {
        text = store->GetTextForCode(Str(L"GL"), &choice);
    } else if (listMode == kModeAddWords) {
        text = store->GetTextForCode(Str(L"GM"));
    } else {
        text = store->GetTextForCode(Str(L"HR"), &choice);
    }
    ShowSingleEntry(text, {kKindPreselected, kFlagsPrompt});
}

void ChoiceListControllerHWCL::ShowHostHelpText() {
    if (GetOS() == nullptr || GetHelpTextStore() == nullptr) {
        return;
    }
    const Str* first = choiceManager != nullptr ? choiceManager->GetChoice(0) : nullptr;
    ShowSingleEntry(first != nullptr ? *first : Str(), {kKindPlain, kFlagsHelpText});
}

// The integration is used without a null test: the callers are reached from Redraw, which has made
// sure there is one.
void ChoiceListControllerHWCL::ShowSingleEntry(const Str& text, CandidateAttributes attributes) {
    hostIndexMap.assign(1, 0);
    hasHostList = true;
    defaultHostIndex = 0;
    GetApplicationIntegration()->SetCandidateList(&text, &attributes, 1);
}

// Empties the bar but keeps hostIndexMap and hasHostList, so a pick that arrives afterwards still
// maps through the last list.
void ChoiceListControllerHWCL::ClearHostList() {
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->SetCandidateList(nullptr, nullptr, 0);
    }
}

void ChoiceListControllerHWCL::HideList() {
    if (GetApplicationIntegration() != nullptr) {
        // When the engine draws but has no window open, the host's bar is cleared instead, which
        // removes entries left there by an earlier mode.
        if (UsesEngineDrawing() && IsWindowVisible()) {
            ChoiceListControllerDelux::HideList();
        } else if (lockedState == 0) {
            ClearHostList();
        }
    }
    // This comes last because UsesEngineDrawing above depends on the list mode that may be reset
    // here.
    EndSingleEntryMode();
}

// Unlike HideList, this asks neither who draws nor whether the list is locked. lockedState itself
// stays set, so Redraw keeps off the host's bar until LeaveLockedState.
void ChoiceListControllerHWCL::Close() {
    ChoiceListControllerDelux::HideList();
    ClearHostList();
    EndSingleEntryMode();
}

void ChoiceListControllerHWCL::EndSingleEntryMode() {
    // A prompt or a help text is gone once its list closes. Its mode left standing would count
    // as an active host list for the next traced word: the word would stay open in the text,
    // and its commit, once the new list is no longer active, would write it a second time.
    if (IsPromptMode(listMode) || listMode == kModeHelpText) {
        ResetMode();
    }
}

void ChoiceListControllerHWCL::ClearHostCandidates() {
    ClearHostList();
}

void ChoiceListControllerHWCL::Paint() {
    if (UsesEngineDrawing()) {
        ChoiceListControllerDelux::Paint();
    }
}

// With the map {1, 0} and default 1, entry 0 gives choice 1, entry -1 gives choice 0 and entry 2
// gives -1. After an empty host list, entry -1 gives -1 too, outside kModeAlternatives.
int ChoiceListControllerHWCL::GetChoiceId(int entry) const {
    if (!hasHostList) {
        return 0;
    }
    if (entry == -1) {
        if (listMode == kModeAlternatives) {
            return 0;
        }
        entry = defaultHostIndex;
    }
    // The host hands back what it was given; anything else picks nothing.
    if (entry < 0 || entry >= static_cast<int>(hostIndexMap.size())) {
        return -1;
    }
    return hostIndexMap[static_cast<size_t>(entry)];
}

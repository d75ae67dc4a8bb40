#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/Str.h"
#include "statemachine/ChoiceListControllerDelux.h"

// The controller the engine normally uses: the prompts and help texts (list modes 6 to 9) go to
// the host's own candidate bar through ZVApplicationIntegration::SetCandidateList, the word
// lists too when config.dat boolean 41 is on; everything else is the framed list's. A pick in
// the host's bar comes back as an entry of the last host list, which GetChoiceId maps to the
// choice. Every host-list operation does nothing without an application integration.
class ChoiceListControllerHWCL : public ChoiceListControllerDelux {
public:
    // The kinds and flags of the attributes handed with the entries.
    static constexpr uint16_t kKindPlain = 0;
    static constexpr uint16_t kKindPreselected = 1;
    static constexpr uint16_t kKindFirstOfKindTwo = 2;
    static constexpr uint16_t kKindPrediction = 6;
    static constexpr uint16_t kFlagsLock = 7;
    static constexpr uint16_t kFlagsPrompt = 10;
    static constexpr uint16_t kFlagsHelpText = 20;

    explicit ChoiceListControllerHWCL(ChoiceManager* manager);
    ~ChoiceListControllerHWCL() override;

    // The key-choice and symbol lists always, the others while the host does not show them.
    bool UsesEngineDrawing() const;
    // The prompts and help texts always; the other lists by config.dat boolean 41.
    bool IsActive(int argument) const override;
    // Nothing to show, the host's bar, or the engine's window.
    bool IsVisible() const override;
    // The host list shows "lock" and "?" until LeaveLockedState.
    void EnterLockedState() override;
    void LeaveLockedState() override;
    bool IsLocked() const override { return lockedState != 0; }
    void OnPenDown(const ZVPoint& point, int time) override;
    void OnPenUp(const ZVPoint& point, int time) override;
    void OnPenMove(const ZVPoint& point, int time) override;
    // The framed list, or the host list (left alone while locked).
    void Redraw() override;
    // Both also end a help text: once it is off the host's bar, it is no active list.
    void HideList() override;
    // Closes both lists, the locked one too.
    void Close() override;
    void ClearHostCandidates() override;
    void Paint() override;
    // The choice of an entry of the last host list; -1 (the preselected entry) maps its entry,
    // or gives 0 in list mode 4. An entry the last list did not have gives -1; before any host
    // list, 0.
    int GetChoiceId(int entry) const override;

    // What the last host list mapped (tests).
    const std::vector<int>& GetHostIndexMap() const { return hostIndexMap; }
    int GetDefaultHostIndex() const { return defaultHostIndex; }

private:
    void ShowHostCandidates();
    void ShowHostPrompt();
    void ShowHostHelpText();
    // One entry that maps to choice 0.
    void ShowSingleEntry(const Str& text, CandidateAttributes attributes);
    void ClearHostList();
    // Leaves a prompt or help-text mode (the others stay until the next Configure).
    void EndSingleEntryMode();

    std::vector<int> hostIndexMap;
    bool hasHostList = false;
    int defaultHostIndex = 0;
    uint8_t lockedState = 0;
    Str lockText;
    Str lockHelpText;
    uint8_t hostWordLists = 0;
};

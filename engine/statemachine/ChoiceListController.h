#pragma once

#include <cstdint>

#include "runtime/Geometry.h"
#include "statemachine/ChoiceManager.h"

class ZVChoiceListHandler;

// What the pen did in an engine-drawn list, for ZVStateMachine::OnChoiceSelected. The index is
// the choice index for kPick and 0 otherwise.
struct ChoiceAction {
    enum : uint8_t {
        kClose = 0,     // pen up on the close area (the last polygon)
        kPick = 1,      // pen up on a choice cell
        kKeepPage = 2,  // the page-forward area while the state machine decides the paging
        kPenDown = 3,   // pen down in the list; a page turned
        kLeft = 4,      // the pen left the window; a pen up that never left it
    };
    uint8_t action = 0;
    uint8_t index = 0;
};

// The choice-list controller: turns the choice manager's contents into something the user picks
// from. This base draws nothing; ChoiceListControllerBasic draws the list itself through its
// ZVChoiceListHandler, ChoiceListControllerDelux frames it, ChoiceListControllerHWCL hands it to
// the host's bar. One per engine, made by the object factory (CreateChoiceListController);
// it registers itself with the choice manager. UI thread only.
class ZVChoiceListController : public ChoiceListManagerListener {
public:
    // List modes.
    static constexpr int kModeNone = 0;
    static constexpr int kModePredictions = 1;
    static constexpr int kModeWordChoice = 2;
    static constexpr int kModeSingleKey = 3;
    static constexpr int kModeAlternatives = 4;
    static constexpr int kModePopup = 5;
    static constexpr int kModeAddWord = 6;
    static constexpr int kModeAddWords = 7;
    static constexpr int kModeDeleteWord = 8;
    static constexpr int kModeHelpText = 9;
    static constexpr int kModeCount = 10;
    // Orientation overrides of Configure.
    static constexpr int kFollowOrientation = 0;
    static constexpr int kForcePortrait = 1;
    static constexpr int kForceLandscape = 2;
    static constexpr uint8_t kNoHighlight = 255;

    // Registers with the manager (none: a controller that hears of no list).
    explicit ZVChoiceListController(ChoiceManager* manager);
    // Releases the handler and unregisters from the manager, which must outlive it.
    ~ZVChoiceListController() override;
    ZVChoiceListController(const ZVChoiceListController&) = delete;
    ZVChoiceListController& operator=(const ZVChoiceListController&) = delete;

    int OnChoicesChanged(ChoiceManager* /*manager*/) override { return 0; }
    void OnChoicesUpdated(ChoiceManager* /*manager*/) override {}
    // The handler's window is visible; false without a handler.
    virtual bool IsVisible() const;
    virtual void EnterLockedState() {}
    virtual void LeaveLockedState() {}
    virtual bool IsLocked() const { return false; }
    // How many entries the first page of a list of count entries shows.
    virtual int GetLayoutKind(int count) const { return count; }
    // Touches of the list window in window coordinates; the time is not used.
    virtual void OnPenDown(const ZVPoint& /*point*/, int /*time*/) {}
    virtual void OnPenUp(const ZVPoint& /*point*/, int /*time*/) {}
    virtual void OnPenMove(const ZVPoint& /*point*/, int /*time*/) {}
    // Lays the list out and shows it.
    virtual void Redraw();
    virtual void HideList();
    virtual void Close() { HideList(); }
    virtual void ClearHostCandidates() {}
    virtual void Paint() {}
    // Whether the host's own list shows the choices.
    virtual bool IsActive(int /*argument*/) const { return false; }
    // The choice id of a picked entry.
    virtual int GetChoiceId(int entry) const { return entry; }

    // Called for every new list between ChoiceManager::Clear and NotifyListeners. Vertical style
    // for the single-key and offer modes, popup style for mode 5.
    void Configure(int mode, uint8_t perPage, uint8_t paging, uint8_t cancel, uint8_t highlight,
                   int orientationOverride, uint8_t keepPaging);
    // Keyboard-window coordinates; the list window goes above it.
    void SetAnchor(const ZVPoint& point) { anchorPoint = point; }
    const ZVPoint& GetAnchor() const { return anchorPoint; }
    int GetMode() const { return listMode; }
    void ResetMode() { listMode = kModeNone; }
    // A new handler from the object factory, kept; false when it makes none.
    bool AttachHandler();
    void DetachHandler();
    ZVChoiceListHandler* GetHandler() const { return choiceListHandler; }
    // The override says portrait, or it follows the host services' orientation.
    bool IsPortrait() const;

    uint8_t GetPerPage() const { return perPage; }
    bool IsPaging() const { return paging != 0; }
    bool HasCancelArea() const { return cancelArea != 0; }
    bool IsKeepPaging() const { return keepPaging != 0; }
    bool IsVerticalStyle() const { return verticalStyle != 0; }
    bool IsPopupStyle() const { return popupStyle != 0; }

protected:
    // The handler's slots under the names the controllers use for them, written once here.
    void ShowWindow();
    void CloseWindow();
    void RefreshWindow();
    void SetWindowRect(int left, int top, int right, int bottom);
    bool IsWindowVisible() const;
    void DrawPolygon(const ZVQ7Polygon& polygon, int colorId);

    ChoiceManager* GetManager() const { return choiceManager; }
    // The list mode as a row of per-mode tables: 0 for a mode outside 0 .. 9.
    int ModeRow() const;

    ZVChoiceListHandler* choiceListHandler = nullptr;
    ChoiceManager* choiceManager = nullptr;
    ZVPoint anchorPoint;
    uint8_t perPage = 0;
    uint8_t paging = 0;
    uint8_t cancelArea = 0;
    uint8_t highlight = kNoHighlight;
    uint8_t keepPaging = 0;
    uint8_t verticalStyle = 0;
    uint8_t popupStyle = 0;
    int listMode = kModeNone;
    int orientationOverride = kFollowOrientation;
};

// The host-list controller (ChoiceListControllerHWCL) while config.dat boolean 11 is on or
// missing, else the Basic list.
ZVChoiceListController* CreateChoiceListController(ChoiceManager* manager);

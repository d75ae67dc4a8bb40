/*
 * Holds what the choice-list controllers share: the link to the choice manager, the settings of
 * the current list and the UI handler that owns the window. The protected window methods forward
 * to that handler and do nothing while there is none, so derived classes can call them at any
 * time. Configure stores values without touching the handler; they take effect when a derived
 * class next lays out or paints. AttachHandler has to succeed before anything appears on screen.
 * The factory function at the end picks the concrete controller from the settings.
 */
#include "statemachine/ChoiceListController.h"

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "statemachine/ChoiceListControllerBasic.h"
#include "statemachine/ChoiceListControllerHWCL.h"

// Registration runs before the derived constructor's body, so a callback made from inside
// AddListener would reach this base's empty handlers, not the derived overrides.
ZVChoiceListController::ZVChoiceListController(ChoiceManager* manager) : choiceManager(manager) {
    if (manager != nullptr) {
        manager->AddListener(this);
    }
}

ZVChoiceListController::~ZVChoiceListController() {
    DetachHandler();
    if (choiceManager != nullptr) {
        choiceManager->RemoveListener(this);
    }
}

bool ZVChoiceListController::IsVisible() const {
    return IsWindowVisible();
}

void ZVChoiceListController::Redraw() {
    ShowWindow();
}

void ZVChoiceListController::HideList() {
    CloseWindow();
}

void ZVChoiceListController::Configure(int mode, uint8_t pageSize, uint8_t withPaging,
                                       uint8_t withCancel, uint8_t highlightIndex, int orientation,
                                       uint8_t keep) {
    listMode = mode;
    perPage = pageSize;
    paging = withPaging;
    cancelArea = withCancel;
    highlight = highlightIndex;
    orientationOverride = orientation;
    keepPaging = keep;
    verticalStyle = mode == kModeSingleKey || mode == kModeAddWord || mode == kModeAddWords ||
                            mode == kModeDeleteWord
                        ? 1
                        : 0;
    popupStyle = mode == kModePopup ? 1 : 0;
}

bool ZVChoiceListController::AttachHandler() {
    ZVObjectFactory* factory = GetObjectFactory();
    ZVChoiceListHandler* handler =
        factory != nullptr ? factory->CreateChoiceListHandler() : nullptr;
    if (handler == nullptr) {
        return false;
    }
    // The old handler goes only after the new one exists, so a failed creation leaves the
    // controller with the handler it had.
    DetachHandler();
    choiceListHandler = handler;
    return true;
}

void ZVChoiceListController::DetachHandler() {
    if (choiceListHandler != nullptr) {
        choiceListHandler->Release();
        // The null pointer makes a second call harmless and switches the window methods below to
        // doing nothing.
        choiceListHandler = nullptr;
    }
}

bool ZVChoiceListController::IsPortrait() const {
    if (orientationOverride == kForcePortrait) {
        return true;
    }
    // Anything other than the follow value counts as landscape here, not just kForceLandscape.
    // When following without host services the answer is landscape too.
    if (orientationOverride != kFollowOrientation) {
        return false;
    }
    ZVOS* os = GetOS();
    return os != nullptr && os->GetOrientation() == ZVOS::kPortrait;
}

// Keeps table lookups in range: mode 8 gives row 8, while -1 or 12 gives row 0.
int ZVChoiceListController::ModeRow() const {
    return listMode >= 0 && listMode < kModeCount ? listMode : kModeNone;
}

// The controllers' names for the handler's slots: ShowWindow is Update, CloseWindow Close,
// RefreshWindow Redraw, SetWindowRect InvalidateRect, IsWindowVisible QueryState, DrawPolygon
// FillPolygon.

void ZVChoiceListController::ShowWindow() {
    if (choiceListHandler != nullptr) {
        choiceListHandler->Update();
    }
}

void ZVChoiceListController::CloseWindow() {
    if (choiceListHandler != nullptr) {
        choiceListHandler->Close();
    }
}

void ZVChoiceListController::RefreshWindow() {
    if (choiceListHandler != nullptr) {
        choiceListHandler->Redraw();
    }
}

void ZVChoiceListController::SetWindowRect(int left, int top, int right, int bottom) {
    if (choiceListHandler != nullptr) {
        choiceListHandler->InvalidateRect(left, top, right, bottom);
    }
}

bool ZVChoiceListController::IsWindowVisible() const {
    return choiceListHandler != nullptr && choiceListHandler->QueryState();
}

void ZVChoiceListController::DrawPolygon(const ZVQ7Polygon& polygon, int colorId) {
    if (choiceListHandler == nullptr) {
        return;
    }
    // The handler takes a plain array, so the corners are copied out one by one. The buffer relies
    // on a polygon having at most kMaxCorners corners.
    ZVPoint corners[ZVQ7Polygon::kMaxCorners];
    const int count = polygon.GetCornerCount();
    for (int i = 0; i < count; ++i) {
        corners[i] = polygon.GetCorner(i);
    }
    choiceListHandler->FillPolygon(corners, count, colorId);
}

ZVChoiceListController* CreateChoiceListController(ChoiceManager* manager) {
    // config.dat boolean 11, on when missing: the host's bar with the framed list.
    const ZVCSettingsManager* settings = GetSettingsManager();
    // A missing settings manager counts as on, like a missing entry. The caller owns the object
    // returned.
    if (settings == nullptr || settings->GetBool(11, true)) {
        return new ChoiceListControllerHWCL(manager);
    }
    return new ChoiceListControllerBasic(manager);
}

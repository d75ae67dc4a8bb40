/*
 * Moves the user settings between the settings store and the EngineProperties record. One table of
 * fields drives both directions, while the speed field also passes through a conversion between
 * the stored Q7Operation and a slider position. SetProperties compares the record with a fresh
 * reading, stores the differences through one editor and then tells the listeners. The controller
 * also holds at most one dialog handler, which it releases before it asks the factory for another.
 */
#include "runtime/PropertiesController.h"

#include <algorithm>
#include <cmath>

#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"

namespace {

// The slider: positions 0 to 1000 with the default in the middle; positions this close to the
// middle (as a fraction of half the range) restore the default.
constexpr int kSpeedMiddle = 500;
constexpr int kSpeedMax = 1000;
constexpr float kSpeedSnap = 0.05f;
// Q7Operation runs from 0 to this value.
constexpr int kQ7OperationRange = 1000;

// One field of the record and its settings key, in the order the fields are written back.
struct Field {
    int key;
    // Each row sets exactly one of the two member pointers; ValueOf and Assign test flag first and
    // otherwise use number.
    bool EngineProperties::*flag;
    int EngineProperties::*number;
};

// The Q7Operation row shares the speed field, which therefore holds the raw value while the table
// is being read or written and a slider position in a finished snapshot.
constexpr Field kFields[] = {
    {kSettingDefaultWordTimeout, nullptr, &EngineProperties::DefaultWordTimeout},
    {kSettingQ7OperationDefault, nullptr, &EngineProperties::Q7OperationDefault},
    {kSettingQ7Operation, nullptr, &EngineProperties::speed},
    {kSettingShowWCW, nullptr, &EngineProperties::ShowWCW},
    {kSettingDisplayTrace, nullptr, &EngineProperties::DisplayTrace},
    {kSettingAutoSpaceFlag, &EngineProperties::AutoSpaceFlag, nullptr},
    {kSettingEnableWordSuggestion, &EngineProperties::EnableWordSuggestion, nullptr},
    {kSettingAutoCorrection, &EngineProperties::AutoCorrection, nullptr},
    {kSettingWordCompletion, &EngineProperties::WordCompletion, nullptr},
    {kSettingQuietMode, &EngineProperties::QuietMode, nullptr},
    {kSettingEnableRubbing, &EngineProperties::EnableRubbing, nullptr},
    {kSettingEnableTipIndicator, &EngineProperties::EnableTipIndicator, nullptr},
    {kSettingShowBlueChars, &EngineProperties::ShowBlueChars, nullptr},
    {kSettingTrackInputSpeed, &EngineProperties::TrackInputSpeed, nullptr},
    {kSettingEnableAutoCaps, &EngineProperties::EnableAutoCaps, nullptr},
    {kSettingEnableHapticFeedback, &EngineProperties::EnableHapticFeedback, nullptr},
    {kSettingCurrentActiveDisplay, nullptr, &EngineProperties::CurrentActiveDisplay},
    {kSettingShowSuggestedWordNonMGD, &EngineProperties::ShowSuggestedWordNonMGD, nullptr},
    {kSettingShowSuggestedWordMGD, &EngineProperties::ShowSuggestedWordMGD, nullptr},
    {kSettingShowToastTips, &EngineProperties::ShowToastTips, nullptr},
    {kSettingNextWordPrediction, &EngineProperties::NextWordPrediction, nullptr},
    {kSettingShowNavigationBar, &EngineProperties::ShowNavigationBar, nullptr},
};

int ValueOf(const EngineProperties& properties, const Field& field) {
    return field.flag != nullptr ? (properties.*field.flag ? 1 : 0) : properties.*field.number;
}

void Assign(EngineProperties& properties, const Field& field, int value) {
    if (field.flag != nullptr) {
        // Any nonzero value reads as true, so a stored 2 comes back from ValueOf as 1.
        properties.*field.flag = value != 0;
    } else {
        properties.*field.number = value;
    }
}

}  // namespace

ZVCPropertiesController::ZVCPropertiesController() = default;

ZVCPropertiesController::~ZVCPropertiesController() {
    ReleaseDialogHandler();
}

// Scales each side of the default onto its own half of the slider. With default 400, value 200
// gives 200 / 399 * 500, cut to 250, and value 700 gives 500 plus 300 / 599 * 500, cut to 750.
int ZVCPropertiesController::SpeedFromQ7Operation(int q7Operation, int q7OperationDefault) {
    const int d = q7OperationDefault;
    const int q = q7Operation;
    if (q == d) {
        return kSpeedMiddle;
    }
    // The default comes from a device measurement and may sit at either end of the range; the
    // divisors must stay positive.
    float speed;
    if (q < d) {
        float below = static_cast<float>(std::max(d - 1, 1));
        speed = std::trunc(static_cast<float>(q) / below * kSpeedMiddle);
    } else {
        float above = static_cast<float>(std::max(kQ7OperationRange - d - 1, 1));
        speed = kSpeedMiddle + std::trunc(static_cast<float>(q - d) / above * kSpeedMiddle);
    }
    // The divisors are one short of the full distance, and the value itself may lie outside its
    // range, so the result can pass an end: value 1500 with default 400 would give 1418 and
    // becomes 1000.
    return std::clamp(static_cast<int>(speed), 0, kSpeedMax);
}

// With default 400, position 250 gives 200 and position 750 gives 400 + 0.5 * 600 = 700.
// Truncation loses detail on the way: value 201 shows as position 251, which maps back to 200.
int ZVCPropertiesController::Q7OperationFromSpeed(int speed, int q7OperationDefault) {
    const int d = q7OperationDefault;
    const float fromMiddle = static_cast<float>(speed - kSpeedMiddle) / kSpeedMiddle;
    // Positions 476 to 524 restore the default; 475 and 525 are exactly 0.05 away and no longer
    // do.
    if (std::fabs(fromMiddle) < kSpeedSnap) {
        return d;
    }
    if (speed < kSpeedMiddle) {
        return static_cast<int>(std::trunc(static_cast<float>(speed) / kSpeedMiddle * d));
    }
    return d + static_cast<int>(std::trunc(fromMiddle * static_cast<float>(kQ7OperationRange - d)));
}

void ZVCPropertiesController::GetProperties(EngineProperties& properties) const {
    SettingsStore* store = GetSettingsStore();
    if (store == nullptr) {
        // The record keeps what the caller had in it, so a caller that may run without a store
        // must initialize it first.
        return;
    }
    for (const Field& field : kFields) {
        Assign(properties, field, store->Get(field.key));
    }
    properties.ShowBlueChars = true;
    // Replaces the raw Q7Operation that the loop has just put into this field.
    properties.speed = SpeedFromQ7Operation(store->Get(kSettingQ7Operation),
                                            store->Get(kSettingQ7OperationDefault));
}

void ZVCPropertiesController::SetProperties(EngineProperties& properties) {
    SettingsStore* store = GetSettingsStore();
    // What a snapshot would show now: a field that still shows it leaves its setting as stored,
    // so that writing a snapshot back changes nothing (the slider and the flags are lossy).
    EngineProperties current{};
    GetProperties(current);
    // The default is compared too, because the same position means another value under another
    // default: 750 is 700 with default 400 but 800 with default 600. This must run while both
    // speed fields still hold slider positions.
    const bool speedUnchanged = store != nullptr && properties.speed == current.speed &&
                                properties.Q7OperationDefault == current.Q7OperationDefault;
    // Keeping the stored value avoids the rounding and the snap. With default 400, a stored 410
    // shows as position 508, which would map back to 400.
    properties.speed = speedUnchanged
                           ? store->Get(kSettingQ7Operation)
                           : Q7OperationFromSpeed(properties.speed, properties.Q7OperationDefault);
    if (store != nullptr) {
        // From here on both records hold Q7Operation values in speed, so the loop below compares
        // like with like.
        current.speed = store->Get(kSettingQ7Operation);
        // The snapshot always shows it on, which says nothing about what is stored.
        current.ShowBlueChars = store->Get(kSettingShowBlueChars) != 0;
    }
    // The editor lives to the end of the function, so its destructor runs after the listeners have
    // been told.
    SettingsStore::Editor editor(store);
    for (const Field& field : kFields) {
        int value = ValueOf(properties, field);
        // A flag stored as 2 compares as 1 on both sides and keeps its stored 2. Without a store
        // there is nothing to compare with, so each field goes to the editor.
        if (store == nullptr || value != ValueOf(current, field)) {
            editor.Set(field.key, value);
        }
    }
    // Listeners receive the converted record: its speed is the Q7Operation value, not the slider
    // position.
    NotifySettingsChanged(properties);
}

void ZVCPropertiesController::AddSettingsChangeListener(OnSettingsChangeListener* listener) {
    // A listener added twice is kept once, so it is told once per change and one removal is
    // enough.
    if (listeners.Find(listener) < 0) {
        listeners.Append(listener);
    }
}

void ZVCPropertiesController::RemoveSettingsChangeListener(OnSettingsChangeListener* listener) {
    int found = listeners.Find(listener);
    if (found >= 0) {
        listeners.RemoveAt(found);
    }
}

void ZVCPropertiesController::NotifySettingsChanged(const EngineProperties& properties) {
    // By index from the end, so that a listener may remove itself while it is told.
    for (int i = listeners.GetCount(); i-- > 0;) {
        // A listener may remove others as well. If the last of three removes itself and one more,
        // the count drops to 1, index 1 is skipped and index 0 is still told.
        if (i < listeners.GetCount()) {
            listeners[i]->OnSettingsChanged(properties);
        }
    }
}

ZVCPropertiesDialogHandler* ZVCPropertiesController::NewDialogHandler() {
    ReleaseDialogHandler();
    ZVObjectFactory* factory = GetObjectFactory();
    // Without a factory the member becomes null, so no pointer to the released handler remains.
    // The returned pointer stays owned by the controller.
    dialogHandler = factory == nullptr ? nullptr : factory->CreatePropertiesDialogHandler();
    return dialogHandler;
}

int ZVCPropertiesController::ShowPropertiesDialog() {
    ZVCPropertiesDialogHandler* handler = NewDialogHandler();
    return handler == nullptr ? -1 : handler->ShowPage();
}

// The empty OpenDialog argument only selects this overload; unlike the other one, it does not
// report a missing handler.
void ZVCPropertiesController::ShowPropertiesDialog(OpenDialog) {
    ZVCPropertiesDialogHandler* handler = NewDialogHandler();
    if (handler != nullptr) {
        handler->Show();
    }
}

void ZVCPropertiesController::ReleaseDialogHandler() {
    if (dialogHandler != nullptr) {
        dialogHandler->Release();
        // Release has deleted the handler, so the pointer is cleared; a second call or the
        // destructor then does nothing.
        dialogHandler = nullptr;
    }
}

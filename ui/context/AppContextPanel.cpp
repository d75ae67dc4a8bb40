// The application context's keyboard side: the keyboard panel and the engine-drawn controls,
// orientation kept in step with the engine, the idle fading and the warning flash.
#include <QGraphicsScene>

#include "ui/choice/ChoiceListControl.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigValues.h"
#include "ui/context/AppContext.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/tracers/PathTracerManager.h"

// --- the keyboard panel ---

KeyboardPanelWidget* ZvAppContext::CreateKeyboardPanel() {
    // The configuration is used unchecked in this method; GetKeyboardControl makes sure of it and
    // of the engine before calling.
    auto* panel = new KeyboardPanelWidget(ZvPanelContextRef(static_cast<IZvPanelContext*>(this)));
    panel->Setup();
    if (engine && engine->GetSetting(0) != 0 && IsChoiceWidgetWanted()) {
        // Follows the rule of SetInputMode: a bar shown automatically starts hidden, any other is
        // shown and its auto-hide cancelled.
        if (config->GetBool(QStringLiteral("choice.show.auto"), false)) {
            panel->ShowChoiceBar(false, false);
        } else {
            panel->ShowChoiceBar(true, false);
            panel->CancelChoiceBarAutoHide();
        }
    }
    // False as the second argument puts off the layout, so frame and wings are laid out together
    // by ApplyPendingLayout below.
    panel->SetFrameVisible(config->GetBool(QStringLiteral("panel.show.frame"), false), false);
    panel->SetWingsVisible(config->GetBool(QStringLiteral("panel.show.wings"), false), false);
    panel->setOpacity(config->GetDouble(QStringLiteral("kb.transparency"), 1.0));
    panel->ApplyPendingLayout();
    return panel;
}

RefPtr<ZvControl> ZvAppContext::GetKeyboardControl(bool create) {
    if (!uiOn) {
        return RefPtr<ZvControl>();
    }
    // Only an initialised context makes the panel: one made after the shut-down would hold the
    // context for ever.
    if (!keyboardPanel && create && engine && config && !shuttingDown) {
        keyboardPanel = CreateKeyboardPanel();
        // The observed control is remembered by itself, so that ReleaseKeyboardPanel takes the
        // observer off the very control it was added to.
        observedControl = keyboardPanel ? RefPtr<ZvControl>(keyboardPanel->GetKeyboardControl())
                                        : RefPtr<ZvControl>();
        if (observedControl) {
            observedControl->AddObserver(this);
        }
    }
    return keyboardPanel ? RefPtr<ZvControl>(keyboardPanel->GetKeyboardControl())
                         : RefPtr<ZvControl>();
}

ZvKeyboardSurfaceRef ZvAppContext::GetKeyboardSurface(bool create) {
    // Called for its effect only: it makes the panel if asked to, and the surface is then read
    // from the panel.
    GetKeyboardControl(create);
    return keyboardPanel ? ZvKeyboardSurfaceRef(keyboardPanel->GetKeyboardControl().Get())
                         : ZvKeyboardSurfaceRef();
}

KeyboardPanelWidget* ZvAppContext::GetKeyboardPanelWidget() const {
    return keyboardPanel.data();
}

QGraphicsItem* ZvAppContext::GetKeyboardPanelRoot() {
    return keyboardPanel.data();
}

QGraphicsItem* ZvAppContext::GetKeyboardPanelItem() {
    return keyboardPanel ? keyboardPanel->GetKeyboardAdapter().Get() : nullptr;
}

IZvKeyboardPanel* ZvAppContext::GetKeyboardPanel() {
    // The face belongs to the context, not to the panel; it is handed out only while a panel
    // exists.
    return keyboardPanel ? &panelFace : nullptr;
}

void ZvAppContext::PanelFace::SetFrameVisible(bool show, bool applyNow) {
    // The panel is looked up at each call rather than stored, so a caller that kept the face after
    // the panel's release gets a call without effect instead of a dangling pointer.
    if (KeyboardPanelWidget* panel = owner.GetKeyboardPanelWidget()) {
        panel->SetFrameVisible(show, applyNow);
    }
}

ZvQGraphicsWidgetAdapter* ZvAppContext::PanelFace::GetKeyboardAdapter() {
    KeyboardPanelWidget* panel = owner.GetKeyboardPanelWidget();
    return panel ? panel->GetKeyboardAdapter().Get() : nullptr;
}

void ZvAppContext::ReleaseKeyboardPanel() {
    // The observer comes off before the control is destroyed, and the reference is dropped so that
    // it does not keep the control alive.
    if (observedControl) {
        observedControl->RemoveObserver(this);
        observedControl.Release();
    }
    if (KeyboardPanelWidget* panel = keyboardPanel.data()) {
        // Cleared before the control is destroyed: whatever that sets off already finds the
        // context without a panel. The local pointer carries on from here.
        keyboardPanel.clear();
        panel->DestroyKeyboardControl();
        // A panel that no scene window took has no other owner.
        if (panel->scene() == nullptr && panel->parentItem() == nullptr) {
            delete panel;
        }
    }
}

ZVRect ZvAppContext::GetKeyboardRect() {
    // Asking for the rectangle makes the panel if there is none yet. Where none can be made, as
    // without a user interface or an engine, the answer is all zeros.
    const RefPtr<ZvControl> control = GetKeyboardControl(true);
    return control ? control->GetScreenRect() : ZVRect{0, 0, 0, 0};
}

void ZvAppContext::OnOrientationChanged() {
    // This too makes a missing panel, then gives its control the layout size that now applies.
    if (const RefPtr<ZvControl> control = GetKeyboardControl(true)) {
        const QSize size = GetKeyboardLayoutSize();
        control->Resize(size.width(), size.height());
    }
}

void ZvAppContext::OnTouch(const RefPtr<ZvControl>& control, int type, const ZvTouchInfo& info) {
    // Every touch of the keyboard keeps the choice bar up a while, traced or not.
    if (keyboardPanel) {
        keyboardPanel->RestartChoiceBarAutoHide();
    }
    if (pathTracers) {
        // The tracers take a pointer to a touch they may change, so they get a copy and the
        // caller's const data stays as it was.
        ZvTouchInfo touch = info;
        pathTracers->OnTouch(control.Get(), type, &touch);
    }
}

bool ZvAppContext::IsKeyboardControl(const RefPtr<ZvControl>& control) {
    // Passing false keeps a mere question from making the panel. The null test comes first, since
    // a null control would otherwise equal a keyboard that does not exist.
    return control && control.Get() == GetKeyboardControl(false).Get();
}

void ZvAppContext::ShowChoiceBar(bool show, bool immediately) {
    if (keyboardPanel) {
        keyboardPanel->ShowChoiceBar(show, immediately);
    }
}

int ZvAppContext::IsChoiceBarShown() {
    return keyboardPanel && keyboardPanel->IsChoiceBarShown() ? 1 : 0;
}

// --- the choice-list control and the dialogs ---

RefPtr<ZvChoiceListControl> ZvAppContext::CreateChoiceListControl() {
    return RefPtr<ZvChoiceListControl>();
}

RefPtr<ZvChoiceListControl> ZvAppContext::GetChoiceListControl(bool create) {
    if (!uiOn) {
        return RefPtr<ZvChoiceListControl>();
    }
    // None after the shut-down: nothing would close it.
    if (!choiceListControl && create && engine && !shuttingDown) {
        // A null result leaves the member empty, so the next request with create set tries again.
        choiceListControl = CreateChoiceListControl();
    }
    return choiceListControl;
}

ZvChoiceListSurfaceRef ZvAppContext::GetChoiceListControl() {
    // The overload without an argument makes the control on demand; FindChoiceListControl only
    // reports one that exists.
    return ZvChoiceListSurfaceRef(GetChoiceListControl(true).Get());
}

ZvChoiceListSurfaceRef ZvAppContext::FindChoiceListControl() {
    return ZvChoiceListSurfaceRef(GetChoiceListControl(false).Get());
}

void ZvAppContext::DestroyChoiceListControl() {
    if (choiceListControl) {
        // The engine may be drawing into it now: it closes on the next deferred pass.
        const RefPtr<ZvChoiceListControl> closing = std::move(choiceListControl);
        // The member is already empty here, so a new control can be made while the old one is
        // still waiting to close.
        closing->Close(false);
    }
}

void ZvAppContext::CloseDialogs() {
    if (dialogState) {
        dialogState->CloseDialog();
    }
    DestroyChoiceListControl();
}

// --- orientation ---

void ZvAppContext::SetEngineOrientation(int orientation) {
    const ZvFaceRef<IZvKeyboard> keyboard = engine ? engine->GetKeyboard() : ZvFaceRef<IZvKeyboard>();
    if (keyboard) {
        keyboard->SetOrientation(orientation);
    }
}

void ZvAppContext::UpdateEngineOrientation() {
    SetEngineOrientation(GetOrientation());
}

void ZvAppContext::ToggleOrientation() {
    const ZvFaceRef<IZvKeyboard> keyboard = engine ? engine->GetKeyboard() : ZvFaceRef<IZvKeyboard>();
    if (!keyboard) {
        return;
    }
    const int current = keyboard->GetOrientation();
    // 0 becomes 1 and 1 becomes 0; any other value, such as 2, falls back to 0.
    const int next = current == 0 || current == 1 ? 1 - current : 0;
    // From now on the orientation is the user's, whatever the layout says.
    orientationSetting = next;
    // The user's setting is stored before this call, so code that reads it while the engine
    // changes over sees the new value.
    keyboard->SetOrientation(next);
}

// --- effects ---

void ZvAppContext::SetupIdleEffect() {
    if (!config) {
        return;
    }
    // This method may run again from OnPropChanged; the flag keeps the watchers from being added
    // twice. They are added before the enabled test below, so that an effect that is off at the
    // start can still be switched on later.
    if (engine && !watchingIdleProps) {
        if (const ZvFaceRef<IZvProps> props = engine->GetProps()) {
            const ZvPropRef<IZvPropWatcher> watcher(static_cast<IZvPropWatcher*>(this));
            props->AddWatcher(watcher, QStringLiteral("kb.idle.enable"));
            props->AddWatcher(watcher, QStringLiteral("kb.idle.timeout"));
            watchingIdleProps = true;
        }
    }
    const bool enabled = config->GetBool(QStringLiteral("kb.idle.enable"), false);
    const int timeout = config->GetInt(QStringLiteral("kb.idle.timeout"), 0);
    // A timeout under 1 counts as switched off. Any effect left from before is released, not just
    // paused.
    if (!enabled || timeout < 1) {
        idleEffect.Release();
        return;
    }
    // The store reads no "nan" or "inf" as a number; a huge duration is clamped into an int.
    const double faded = config->GetDouble(QStringLiteral("kb.idle.transparency"), 0.3);
    const double duration = config->GetDouble(QStringLiteral("kb.idle.duration"), 5000);
    idleEffect = CreateIdleEffect(1.0, faded, zorvo::TruncateToInt(duration));
    if (idleEffect) {
        idleEffect->SetIdleTimeout(timeout);
        idleEffect->OnActivity();
    }
}

void ZvAppContext::StopWatchingIdleProps() {
    // The flag makes repeated calls harmless, and it is cleared even when the engine has no
    // properties to offer. The engine must still be in its member for the watcher to be removed.
    if (!watchingIdleProps) {
        return;
    }
    watchingIdleProps = false;
    if (const ZvFaceRef<IZvProps> props = engine ? engine->GetProps() : ZvFaceRef<IZvProps>()) {
        props->RemoveWatcher(ZvPropRef<IZvPropWatcher>(static_cast<IZvPropWatcher*>(this)));
    }
}

void ZvAppContext::OnPropChanged(const ZvPropRef<IZvProp>& prop) {
    if (!prop) {
        return;
    }
    const QString name = prop->GetName();
    if (name == QLatin1String("kb.idle.enable")) {
        // With no effect yet, SetupIdleEffect decides from the configuration's switch and timeout,
        // not from this property's value. An existing effect is only switched on or off and keeps
        // its fading values.
        if (!idleEffect) {
            SetupIdleEffect();
        } else if (const auto value = prop->QueryBool()) {
            idleEffect->SetEnabled(value->Get());
        }
    } else if (name == QLatin1String("kb.idle.timeout")) {
        // Without an effect the new timeout needs no handling here: SetupIdleEffect reads the
        // timeout from the configuration when it makes one. A property that yields no integer
        // leaves the old timeout in force.
        if (idleEffect) {
            if (const auto value = prop->QueryInt()) {
                idleEffect->SetIdleTimeout(value->Get());
            }
        }
    }
}

void ZvAppContext::ShowWarnEffect() {
    // Made at the first warning and then reused; the setting is asked only while there is no
    // effect. TearDown releases it.
    if (!warnEffect && config && config->GetBool(QStringLiteral("effect.warn.enabled"), false)) {
        warnEffect = CreateWarnEffect();
    }
    // A flash in progress is not restarted.
    if (warnEffect && !warnEffect->IsRunning()) {
        warnEffect->Start();
    }
}

// The application context's keyboard side: orientation kept in step with the engine, the idle
// fading and the warning flash.
#include "ui/config/Config.h"
#include "ui/config/ConfigValues.h"
#include "ui/context/AppContext.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"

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
    const int next = current == 0 || current == 1 ? 1 - current : 0;
    // From now on the orientation is the user's, whatever the layout says.
    orientationSetting = next;
    keyboard->SetOrientation(next);
}

// --- effects ---

void ZvAppContext::SetupIdleEffect() {
    if (!config) {
        return;
    }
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
        if (!idleEffect) {
            SetupIdleEffect();
        } else if (const auto value = prop->QueryBool()) {
            idleEffect->SetEnabled(value->Get());
        }
    } else if (name == QLatin1String("kb.idle.timeout")) {
        if (idleEffect) {
            if (const auto value = prop->QueryInt()) {
                idleEffect->SetIdleTimeout(value->Get());
            }
        }
    }
}

void ZvAppContext::ShowWarnEffect() {
    if (!warnEffect && config && config->GetBool(QStringLiteral("effect.warn.enabled"), false)) {
        warnEffect = CreateWarnEffect();
    }
    // A flash in progress is not restarted.
    if (warnEffect && !warnEffect->IsRunning()) {
        warnEffect->Start();
    }
}

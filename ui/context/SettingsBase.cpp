/*
 * Gathers what a settings page works on: an engine, its property registry and a value model per
 * setting. The constructor only reads the visibility switches. Initialize then finds or starts an
 * engine, loads the registry, looks the models up by name and ends in the derived page's
 * BuildPage. Settings kept per trace style go into hashes and mostly also into switchable models
 * keyed by style name, which SelectTraceStyleModels points at the current tracer. The destructor
 * saves before it lets anything go.
 */
#include "ui/context/SettingsBase.h"

#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/context/Resource.h"
#include "ui/tracers/PathTracerManager.h"
#include "ui/util/Strings.h"

namespace {

bool ReadSwitch(const RefPtr<ZvAppContext>& context, const char* key) {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    return config ? config->GetBool(QString::fromLatin1(key), false) : false;
}

// The registry's model of the kind under the name, only when the name's model is of that kind.
ZvPropRef<IZvPropModelSelectable> FindSelectable(const IZvProps& props, const QString& name) {
    return props.IsModelKind(IZvPropModel::kSelectable, name) ? props.FindSelectableModel(name)
                                                              : nullptr;
}
ZvPropRef<IZvPropModelMultiSelectable> FindMultiSelectable(const IZvProps& props,
                                                           const QString& name) {
    return props.IsModelKind(IZvPropModel::kMultiSelectable, name)
               ? props.FindMultiSelectableModel(name)
               : nullptr;
}
ZvPropRef<IZvPropModelInt> FindInt(const IZvProps& props, const QString& name) {
    return props.IsModelKind(IZvPropModel::kInt, name) ? props.FindIntModel(name) : nullptr;
}
ZvPropRef<IZvPropModelBinary> FindBinary(const IZvProps& props, const QString& name) {
    return props.IsModelKind(IZvPropModel::kBinary, name) ? props.FindBinaryModel(name) : nullptr;
}

}  // namespace

// In these initialisers context names the parameter. The field of that name is declared after the
// switches, so it is not yet set when they are read.
ZvSettingsBase::ZvSettingsBase(const RefPtr<ZvAppContext>& context)
    : showDebug(ReadSwitch(context, "settings.show.debug")),
      showTracePath(ReadSwitch(context, "settings.show.tracepath")),
      showExtra(ReadSwitch(context, "settings.show.extra")),
      showGesture(ReadSwitch(context, "settings.show.gesture")),
      context(context) {}

ZvSettingsBase::~ZvSettingsBase() {
    // Inside a destructor a virtual call stays in this class, so a derived page's override of Save
    // is not reached here. Saving needs props and so precedes the shutdown and the releases.
    Save();
    if (ownsContext && context) {
        context->Shutdown();
    }
    // The models go first, then the registry, the engine and last the context, whatever the order
    // of declaration. A new model field belongs before props in this sequence.
    glowRotationModel.Release();
    idleFadeModel.Release();
    moveGlowModel.Release();
    gridLinesModel.Release();
    fileLogModel.Release();
    consoleLogModel.Release();
    opacitySwitch.Release();
    thicknessSwitch.Release();
    expirySwitch.Release();
    fadeOutSwitch.Release();
    colorSwitch.Release();
    colorModels.clear();
    opacityModels.clear();
    smoothingModels.clear();
    thicknessModels.clear();
    fadeOutModels.clear();
    expiryModels.clear();
    traceLengthModel.Release();
    traceStyleModel.Release();
    autoCorrectionModel.Release();
    showSuggestionModel.Release();
    predictionModel.Release();
    wordTimeoutModel.Release();
    operationModel.Release();
    tipIndicatorModel.Release();
    hapticsModel.Release();
    autoSpaceModel.Release();
    autoCapsModel.Release();
    enabledLangsModel.Release();
    langModel.Release();
    resource.Release();
    languages.Release();
    props.Release();
    tracerManager.Release();
    engine.Release();
    context.Release();
}

bool ZvSettingsBase::Save() {
    return props ? props->Save() : true;
}

// Only the registry's values are read again; the languages are not reloaded and the models found
// by Initialize stay as they are.
bool ZvSettingsBase::Reload() {
    if (props) {
        props->Load();
    }
    return true;
}

void ZvSettingsBase::SetItemText(IZvSwitchableKey& switchable, const QString& text) {
    switchable.SetCurrentKey(text);
}

bool ZvSettingsBase::EnsureEngine() {
    if (!context) {
        return false;
    }
    if (ZvAppContext::HasAppContext()) {
        return true;
    }
    // Set before the result of Init is known, so the destructor calls Shutdown after a failed
    // start as well.
    ownsContext = true;
    return context->Init(false) == 0;
}

bool ZvSettingsBase::Initialize() {
    if (engine) {
        return true;
    }
    if (!EnsureEngine()) {
        return false;
    }
    // Another context may run in the process while this one never started: no engine to use.
    const ZvFaceRef<IZvEngine> running = context->GetEngine();
    if (!running) {
        return false;
    }
    // From here on a further Initialize returns true at once, whatever BuildPage answers below.
    // The earlier returns leave the field null, which lets a later call try again.
    engine = running;
    props = engine->GetProps();
    languages = engine->GetLanguages();
    resource = engine->GetResource();
    tracerManager = context->GetPathTracerManager();

    if (props) {
        props->Load();
    }
    if (languages) {
        languages->Load();
    }
    if (props) {
        // The lookups come after both loads and UpdateModels, so they see the updated registry.
        props->UpdateModels();
        const IZvProps& registry = *props;
        langModel = FindSelectable(registry, QStringLiteral("lang"));
        enabledLangsModel = FindMultiSelectable(registry, QStringLiteral("lang.enabled"));
        autoCapsModel = FindBinary(registry, QStringLiteral("autocaps"));
        autoSpaceModel = FindBinary(registry, QStringLiteral("autospace"));
        hapticsModel = FindBinary(registry, QStringLiteral("haptics"));
        tipIndicatorModel = FindBinary(registry, QStringLiteral("tipindic"));
        operationModel = FindInt(registry, QStringLiteral("operation"));
        wordTimeoutModel = FindInt(registry, QStringLiteral("wordtimeout"));
        predictionModel = FindBinary(registry, QStringLiteral("prediction"));
        showSuggestionModel = FindBinary(registry, QStringLiteral("prediction.show.suggestion"));
        autoCorrectionModel = FindBinary(registry, QStringLiteral("prediction.auto.correction"));
        traceLengthModel = FindInt(registry, QStringLiteral("trace.pixels.max"));
        traceStyleModel = FindSelectable(registry, QStringLiteral("trace.style"));
    }

    // Created even without a registry or tracer manager; the switches then have no entries, but
    // from here on they are not null.
    colorSwitch = new ZvPropModelSwitchableSelectable();
    fadeOutSwitch = new ZvPropModelSwitchableBinary();
    expirySwitch = new ZvPropModelSwitchableBinary();
    thicknessSwitch = new ZvPropModelSwitchableInt();
    opacitySwitch = new ZvPropModelSwitchableInt();
    if (props && tracerManager) {
        const IZvProps& registry = *props;
        for (const QString& style : tracerManager->GetTracerNames()) {
            // Puts the style's name into the key: for a style called ink, trace.%1.expire becomes
            // trace.ink.expire. The lambda holds style by reference, so it must not outlive the
            // loop pass.
            const auto key = [&style](const char* pattern) {
                return QString::fromLatin1(pattern).arg(style);
            };
            const ZvPropRef<IZvPropModelBinary> expiry =
                FindBinary(registry, key("trace.%1.expire"));
            const ZvPropRef<IZvPropModelBinary> fadeOut =
                FindBinary(registry, key("trace.%1.fadeout"));
            const ZvPropRef<IZvPropModelSelectable> color =
                FindSelectable(registry, key("trace.%1.color"));
            const ZvPropRef<IZvPropModelInt> thickness =
                FindInt(registry, key("trace.%1.thickness"));
            const ZvPropRef<IZvPropModelBinary> smoothing =
                FindBinary(registry, key("trace.%1.smoothing"));
            const ZvPropRef<IZvPropModelInt> opacity = FindInt(registry, key("trace.%1.alpha"));
            // Null models are inserted too, so a setting the style lacks shows as a null value and
            // not as a missing key. Smoothing is kept in its hash only and has no switchable
            // model.
            expiryModels.insert(style, expiry);
            fadeOutModels.insert(style, fadeOut);
            colorModels.insert(style, color);
            thicknessModels.insert(style, thickness);
            smoothingModels.insert(style, smoothing);
            opacityModels.insert(style, opacity);
            expirySwitch->Insert(style, expiry);
            fadeOutSwitch->Insert(style, fadeOut);
            thicknessSwitch->Insert(style, thickness);
            opacitySwitch->Insert(style, opacity);
            colorSwitch->Insert(style, color);
        }
    }
    if (showDebug && props) {
        gridLinesModel = props->FindBinaryModel(QStringLiteral("kb.debug.gridlines"));
        moveGlowModel = props->FindBinaryModel(QStringLiteral("bubble.key.moveglow.enable"));
        idleFadeModel = props->FindBinaryModel(QStringLiteral("kb.idle.enable"));
        glowRotationModel =
            props->FindBinaryModel(QStringLiteral("bubble.key.effect.rotation.enable"));
    }
    // This call is pure virtual here, so Initialize must not be called from this class's
    // constructor.
    return BuildPage();
}

// All five switches get the same key, so they stay on one style. Before Initialize they are null
// and are skipped.
void ZvSettingsBase::SelectTraceStyleModels() {
    const ZvPathTracerRef tracer =
        tracerManager ? tracerManager->GetCurrentTracer() : ZvPathTracerRef();
    const QString name = tracer ? tracer->GetName() : QString();
    for (IZvSwitchableKey* switchable : {static_cast<IZvSwitchableKey*>(colorSwitch.Get()),
                                         static_cast<IZvSwitchableKey*>(fadeOutSwitch.Get()),
                                         static_cast<IZvSwitchableKey*>(expirySwitch.Get()),
                                         static_cast<IZvSwitchableKey*>(thicknessSwitch.Get()),
                                         static_cast<IZvSwitchableKey*>(opacitySwitch.Get())}) {
        if (switchable) {
            switchable->SetCurrentKey(name);
        }
    }
}

void ZvSettingsBase::SelectLanguage(int index) {
    // Qt's combo boxes report -1 when nothing is selected; such an index stops here and the model
    // keeps its choice.
    if (index >= 0 && langModel) {
        langModel->SetSelected(index);
    }
}

// Asks the context and not the engine field, so it does not depend on Initialize. One shared bit
// is enough: capabilities 5 with mask 3 share bit 1 and give true, while mask 2 shares none and
// gives false.
bool ZvSettingsBase::HasLanguageCapability(int mask) {
    const ZvFaceRef<IZvEngine> current = context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
    return current && (current->GetLanguageCapabilities() & mask) != 0;
}

QString ZvSettingsBase::GetLanguageTag() {
    return HasLanguageCapability(1) ? QStringLiteral("mgd") : QStringLiteral("nmgd");
}

QString ZvSettingsBase::GetResourceText(int id) {
    return resource ? zorvo::FromStr(resource->GetString(id)) : QString();
}

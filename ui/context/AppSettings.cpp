/*
 * Puts the UI's settings into the engine's property registry and applies changed values to the
 * running keyboard. Tables give the switches and numbers their key, default and label index;
 * registration makes a configuration-backed property, looks it up again and wraps it in a model.
 * The label index picks the model's texts and, for some settings, an action on the keyboard, the
 * panel, the trace styles or the shared swipe parameters. Models write through their base class
 * first and act afterwards. Engine, panel and trace manager are fetched from the context when
 * needed, and a missing one is skipped.
 */
#include "ui/context/AppSettings.h"

#include <QObject>
#include <QSize>

#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/context/KeyboardPanelFace.h"
#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/props/ConfigProps.h"
#include "ui/props/LangProps.h"
#include "ui/props/TraceStyleModel.h"
#include "ui/tracers/PathTracerManager.h"
#include "ui/util/Languages.h"
#include "ui/util/Strings.h"

namespace {

// --- the tables of the settings ---

struct TextRow {
    // Both texts are only marked for translation in the tables; InitTexts translates them, so they
    // follow the language in force at that call.
    const char* label;
    const char* description;
};

// The label index, not the row's place, ties a switch to its texts and action: "log.file.enable"
// uses index 3, the "File" row of kBinaryTexts.
struct BoolRow {
    const char* key;
    int labelIndex;
    bool defaultValue;
};

struct IntRow {
    const char* key;
    int labelIndex;
    ZvPropRange range;
    int defaultValue;
};

// By label index.
const TextRow kBinaryTexts[] = {
    {QT_TRANSLATE_NOOP("QObject", "Keyboard gridlines"),
     QT_TRANSLATE_NOOP("QObject", "Outline keyboard regions")},
    {QT_TRANSLATE_NOOP("QObject", "Keyboard draw regions"),
     QT_TRANSLATE_NOOP("QObject", "Outline keyboard draw regions (nine patch)")},
    {QT_TRANSLATE_NOOP("QObject", "Console"),
     QT_TRANSLATE_NOOP("QObject", "Enable console logging")},
    {QT_TRANSLATE_NOOP("QObject", "File"), QT_TRANSLATE_NOOP("QObject", "Enable file logging")},
    {QT_TRANSLATE_NOOP("QObject", "Show key glow on move"),
     QT_TRANSLATE_NOOP("QObject", "Show key highlight when finger moves over keys")},
    {QT_TRANSLATE_NOOP("QObject", "Enable idle fade"),
     QT_TRANSLATE_NOOP("QObject", "Fade out keyboard after inactivity")},
    {QT_TRANSLATE_NOOP("QObject", "Key glow rotation"),
     QT_TRANSLATE_NOOP("QObject", "Enables key glow rotation animation for key press effect")},
    {QT_TRANSLATE_NOOP("QObject", "Enable pan overshoot effect"),
     QT_TRANSLATE_NOOP("QObject", "Pan beyond viewport with snapback")},
    {QT_TRANSLATE_NOOP("QObject", "Enable auto-hide choice widget"),
     QT_TRANSLATE_NOOP("QObject", "Automatically empty choice bar after inactivity")},
    {QT_TRANSLATE_NOOP("QObject", "Choice init items animation"),
     QT_TRANSLATE_NOOP("QObject",
                       "Show transition effect when choice widget transitions from "
                       "empty to non-empty")},
    {QT_TRANSLATE_NOOP("QObject", "Choice clear items animation"),
     QT_TRANSLATE_NOOP("QObject",
                       "Show transition effect when choice widget transitions from "
                       "non-empty to empty")},
    {QT_TRANSLATE_NOOP("QObject", "Choice update items animation"),
     QT_TRANSLATE_NOOP("QObject",
                       "Show transition effect when choice widget transitions from "
                       "non-empty to non-empty")},
    {QT_TRANSLATE_NOOP("QObject", "Enable panel frame"),
     QT_TRANSLATE_NOOP("QObject", "Show border around keyboard panel")},
};

// The rows must stay in the order of ZvPropModelAppInt::Label, which differs from that of
// kIntSettings: kGlowShow is 6 and so takes the seventh row here, although it is registered first.
// A row put in the middle would shift the texts of the labels after it.
const TextRow kIntTexts[] = {
    {QT_TRANSLATE_NOOP("QObject", "Length"), QT_TRANSLATE_NOOP("QObject", "Length of finger path")},
    {QT_TRANSLATE_NOOP("QObject", "Total distance percentage threshold"),
     QT_TRANSLATE_NOOP("QObject", "Percent of widget width needed to complete gesture")},
    {QT_TRANSLATE_NOOP("QObject", "Init distance timeout"),
     QT_TRANSLATE_NOOP("QObject", "Time required to cross init distance threshold")},
    {QT_TRANSLATE_NOOP("QObject", "Init distance threshold"),
     QT_TRANSLATE_NOOP("QObject", "Distance to start threshold")},
    {QT_TRANSLATE_NOOP("QObject", "Edge threshold"),
     QT_TRANSLATE_NOOP("QObject", "Width of region along edge where gesture must begin")},
    {QT_TRANSLATE_NOOP("QObject", "Angle threshold"),
     QT_TRANSLATE_NOOP("QObject", "Max angle of movement")},
    {QT_TRANSLATE_NOOP("QObject", "Key glow show duration"),
     QT_TRANSLATE_NOOP("QObject", "Time for key glow bubble to appear")},
    {QT_TRANSLATE_NOOP("QObject", "Key glow hide duration"),
     QT_TRANSLATE_NOOP("QObject", "Time for key glow bubble to hide")},
};

// In registration order.
const BoolRow kBoolSettings[] = {
    {"kb.debug.gridlines", ZvPropModelAppBinary::kGridLines, false},
    {"kb.debug.draw.regions", ZvPropModelAppBinary::kDrawRegions, false},
    {"log.console.enable", ZvPropModelAppBinary::kConsoleLog, true},
    {"log.file.enable", ZvPropModelAppBinary::kFileLog, true},
    {"bubble.key.moveglow.enable", ZvPropModelAppBinary::kMoveGlow, false},
    {"kb.idle.enable", ZvPropModelAppBinary::kIdleFade, false},
    {"bubble.key.effect.rotation.enable", ZvPropModelAppBinary::kGlowRotation, true},
    {"choice.overshoot.enable", ZvPropModelAppBinary::kPanOvershoot, false},
    {"choice.show.auto", ZvPropModelAppBinary::kChoiceAutoHide, true},
    {"choice.switch.in.enable", ZvPropModelAppBinary::kChoiceSwitchIn, true},
    {"choice.switch.out.enable", ZvPropModelAppBinary::kChoiceSwitchOut, true},
    {"choice.switch.between.enable", ZvPropModelAppBinary::kChoiceSwitchBetween, true},
    {"panel.show.frame", ZvPropModelAppBinary::kPanelFrame, false},
};

// In registration order; the trace length comes with the trace settings.
const IntRow kIntSettings[] = {
    {"bubble.key.ms.show", ZvPropModelAppInt::kGlowShow, {0, 600}, 0},
    {"bubble.key.ms.hide", ZvPropModelAppInt::kGlowHide, {0, 2000}, 0},
    {"switch.gesture.thresh.finish", ZvPropModelAppInt::kSwipeFinish, {1, 100}, 80},
    // The swipe's own timeout, inside the range.
    {"switch.gesture.swipe.timeout", ZvPropModelAppInt::kSwipeTimeout, {100, 500}, 250},
    {"switch.gesture.swipe.thresh.init", ZvPropModelAppInt::kSwipeInit, {1, 100}, 20},
    {"switch.gesture.swipe.thresh.start", ZvPropModelAppInt::kSwipeStart, {1, 100}, 20},
    {"switch.gesture.swipe.thresh.angle", ZvPropModelAppInt::kSwipeAngle, {1, 45}, 15},
};
const IntRow kTraceLength = {"trace.pixels.max", ZvPropModelAppInt::kTraceLength, {0, 1000}, 800};

// The switch gesture's options: stored text and the adapter's gesture mode.
struct GestureRow {
    // Written to the configuration, so renaming one would leave stored choices without a matching
    // option; only the text is translated.
    const char* value;
    const char* text;
    int mode;
};
// The row's place is the option index for the stored values, the shown texts and the mode alike.
// Choosing the second option, index 1, stores "zorvo", shows "Hold and Drag" and sets kHoldMode.
const GestureRow kGestures[] = {
    {"swipe", QT_TRANSLATE_NOOP("QObject", "Swipe"), ZvQGraphicsWidgetAdapter::kSwipeMode},
    {"zorvo", QT_TRANSLATE_NOOP("QObject", "Hold and Drag"), ZvQGraphicsWidgetAdapter::kHoldMode},
    {"none", QT_TRANSLATE_NOOP("QObject", "None"), ZvQGraphicsWidgetAdapter::kNoGestureMode},
};

// Takes the size from the array's type at compile time, and as an int, so signed label indexes are
// compared without a sign conversion. A pointer does not compile here.
template <class T, size_t N>
constexpr int Count(const T (&)[N]) {
    return static_cast<int>(N);
}

// The swipe parameters of the process's swipe recognizer; null when none is registered.
ZvSwipeGestureParams* SwipeParams() {
    const ZvSwipeGestureRecognizer* swipe = ZvSwipeGestureRecognizer::GetInstance();
    return swipe ? swipe->GetParams().Get() : nullptr;
}

ZvFaceRef<IZvKeyboard> EngineKeyboard(ZvAppContext& context) {
    const ZvFaceRef<IZvEngine> engine = context.GetEngine();
    return engine ? engine->GetKeyboard() : ZvFaceRef<IZvKeyboard>();
}

}  // namespace

// --- the settings ---

ZvAppSettings::ZvAppSettings(const RefPtr<ZvAppContext>& context) : context(context) {
    // A null context leaves props and config empty, and Register then returns without touching the
    // context.
    if (!context) {
        return;
    }
    if (const ZvFaceRef<IZvEngine> engine = context->GetEngine()) {
        props = engine->GetProps();
    }
    config = context->GetConfig();
}

ZvAppSettings::~ZvAppSettings() {
    config.Release();
    props.Release();
    context.Release();
}

void ZvAppSettings::Register() {
    // The Add methods use props and config without testing them, so this test is their
    // precondition too when they are called directly.
    if (!props || !config) {
        return;
    }
    AddDebugSettings();
    AddLanguageSettings();
    AddTraceSettings();
    // A failed save is only logged: the settings stay registered for this run.
    if (config->Save() != ZvConfig::kOk) {
        qWarning("zorvo: the settings' defaults cannot be saved to '%s'",
                 qUtf8Printable(config->GetConfigFilePath()));
    }
}

void ZvAppSettings::AddConfigBool(const QString& key, int labelIndex, bool defaultValue) {
    props->AddProp(new ZvPropConfigBool(props, key, config, defaultValue));
    // The registry is asked under the lower-case key, and the model wraps the property it returns
    // rather than the object just made. If none is found, the setting gets no model.
    if (const ZvPropRef<IZvProp> prop = props->FindProp(key.toLower())) {
        // The constructor runs Commit, so the stored value acts on the keyboard during
        // registration already.
        props->AddBinaryModel(new ZvPropModelAppBinary(context, prop, labelIndex));
    }
}

void ZvAppSettings::AddConfigInt(const QString& key, int labelIndex, const ZvPropRange& range,
                                 int defaultValue) {
    // The range goes into the property, not the model, which is why ZvPropModelAppInt reads the
    // value back after a write.
    props->AddProp(new ZvPropConfigInt(props, key, config, range, defaultValue));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(key.toLower())) {
        props->AddIntModel(new ZvPropModelAppInt(context, prop, labelIndex));
    }
}

void ZvAppSettings::AddConfigChoice(const QString& key, int labelIndex,
                                    const QString& defaultText) {
    // The property holds plain text; the list of allowed values comes from the model, which picks
    // it by label index.
    props->AddProp(new ZvPropConfigString(props, key, config, defaultText));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(key.toLower())) {
        props->AddSelectableModel(new ZvPropModelAppSelectableString(context, prop, labelIndex));
    }
}

void ZvAppSettings::AddDebugSettings() {
    for (const BoolRow& row : kBoolSettings) {
        AddConfigBool(QString::fromLatin1(row.key), row.labelIndex, row.defaultValue);
    }
    for (const IntRow& row : kIntSettings) {
        AddConfigInt(QString::fromLatin1(row.key), row.labelIndex, row.range, row.defaultValue);
    }
    AddConfigChoice(QStringLiteral("switch.gesture"),
                    ZvPropModelAppSelectableString::kSwitchGesture, QStringLiteral("swipe"));
    // The empty default does not last when the engine is there and the property can be written:
    // the model's constructor puts the help language's code over it.
    AddConfigChoice(QStringLiteral("test.locale"), ZvPropModelAppSelectableString::kLocale,
                    QString());
}

void ZvAppSettings::AddLanguageSettings() {
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    const ZvLangRef languages = engine ? engine->GetLanguages() : ZvLangRef();
    // Without the engine's language list neither language setting is registered; the rest of
    // Register goes on.
    if (!languages) {
        return;
    }
    const QString lang = QStringLiteral("lang");
    props->AddProp(new ZvPropLang(props, languages, lang));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(lang)) {
        props->AddSelectableModel(new ZvPropModelLangCombo(languages, prop));
    }
    // This one takes several choices at once and so has a multi-selection model, while "lang" has
    // a single-selection one; both work on the same languages object.
    const QString enabled = QStringLiteral("lang.enabled");
    props->AddProp(new ZvPropEnabledLangs(props, languages, enabled));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(enabled)) {
        props->AddMultiSelectableModel(new ZvPropModelEnabledLangCombo(languages, prop));
    }
}

void ZvAppSettings::AddTraceSettings() {
    const RefPtr<ZvPathTracerManager> manager = context->GetPathTracerManager();
    const QString style = QStringLiteral("trace.style");
    // AddConfigChoice is not used here because this setting needs ZvPropModelTracePathStyle as its
    // model.
    props->AddProp(new ZvPropConfigString(props, style, config, QStringLiteral("line")));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(style)) {
        const bool noneOffered = config->GetBool(QStringLiteral("trace.enable.notrace"), true);
        props->AddSelectableModel(
            new ZvPropModelTracePathStyle(ZvTraceStylesRef(manager.Get()), prop, noneOffered));
    }
    AddConfigInt(QString::fromLatin1(kTraceLength.key), kTraceLength.labelIndex, kTraceLength.range,
                 kTraceLength.defaultValue);
    // The style and length settings are registered even without a manager; just the settings of
    // the single trace styles need it.
    if (!manager) {
        return;
    }
    for (const QString& name : manager->GetTracerNames()) {
        if (const ZvPathTracerRef tracer = manager->GetTracer(name)) {
            // Each trace style gets the same registry and configuration, and the save at the end
            // of Register comes after them too.
            tracer->RegisterSettings(props, config);
        }
    }
}

// --- switches ---

ZvPropModelAppBinary::ZvPropModelAppBinary(const RefPtr<ZvAppContext>& context,
                                           const ZvPropRef<IZvProp>& prop, int labelIndex)
    : ZvPropModelBinary(prop), context(context), labelIndex(labelIndex) {
    // Called here, not from the base constructor, because virtual calls made there would not reach
    // this class's overrides, and those need context and labelIndex to be set.
    Commit();
}

ZvPropModelAppBinary::~ZvPropModelAppBinary() = default;

void ZvPropModelAppBinary::InitTexts() {
    // The index arrives as a plain int, so both ends are tested: 0 to 12 are in the table, -1 and
    // 13 give empty texts. The On and Off texts are set in either case.
    if (labelIndex < 0 || labelIndex >= Count(kBinaryTexts)) {
        label.clear();
        description.clear();
    } else {
        label = QObject::tr(kBinaryTexts[labelIndex].label);
        description = QObject::tr(kBinaryTexts[labelIndex].description);
    }
    onText = QObject::tr("On");
    offText = QObject::tr("Off");
}

void ZvPropModelAppBinary::SetChecked(bool on) {
    ZvPropModelBinary::SetChecked(on);
    if (!context) {
        return;
    }
    // Read back because the property decides what is stored; the action has to follow that, not
    // the argument.
    const bool stored = IsChecked();
    switch (labelIndex) {
        case kGridLines:
            if (const ZvFaceRef<IZvKeyboard> keyboard = EngineKeyboard(*context)) {
                keyboard->SetGridLines(stored ? 1 : 0);
            }
            break;
        case kPanelFrame:
            if (IZvKeyboardPanel* panel = context->GetKeyboardPanel()) {
                panel->SetFrameVisible(stored, false);
            }
            break;
        default:
            break;
    }
}

// --- numbers ---

ZvPropModelAppInt::ZvPropModelAppInt(const RefPtr<ZvAppContext>& context,
                                     const ZvPropRef<IZvProp>& prop, int labelIndex)
    : ZvPropModelInt(prop), context(context), labelIndex(labelIndex) {
    Commit();
}

ZvPropModelAppInt::~ZvPropModelAppInt() = default;

void ZvPropModelAppInt::InitTexts() {
    if (labelIndex < 0 || labelIndex >= Count(kIntTexts)) {
        label.clear();
        description.clear();
        return;
    }
    label = QObject::tr(kIntTexts[labelIndex].label);
    description = QObject::tr(kIntTexts[labelIndex].description);
    // The trace length takes its end texts from the engine, through GetEngineText, and a fixed
    // number format; the other numbers use translatable ones.
    if (labelIndex == kTraceLength) {
        minText = ZvPropModel::GetEngineText(*this, 14);
        maxText = ZvPropModel::GetEngineText(*this, 13);
        valueFormat = QStringLiteral("%1");
    } else {
        minText = QObject::tr("Min");
        maxText = QObject::tr("Max");
        valueFormat = QObject::tr("%1");
    }
}

void ZvPropModelAppInt::SetValue(int value) {
    ZvPropModelInt::SetValue(value);
    if (!context) {
        return;
    }
    // The clamped value the store holds now, not the one asked for: an angle of 90 is 45 here.
    const int stored = GetValue();
    if (labelIndex == kTraceLength) {
        const RefPtr<ZvPathTracerManager> manager = context->GetPathTracerManager();
        const ZvFaceRef<IZvKeyboard> keyboard = EngineKeyboard(*context);
        if (manager && keyboard) {
            // The stored length is scaled by the keyboard before it reaches the trace styles, so
            // both objects are needed. The cast to short loses nothing, as the range ends at 1000.
            manager->SetMaxLengthAll(keyboard->ScaleX(static_cast<short>(stored)));
        }
        // Returns before the swipe lookup, so the trace length works without a swipe recognizer.
        return;
    }
    ZvSwipeGestureParams* swipe = SwipeParams();
    if (!swipe) {
        return;
    }
    // The new values go straight into the recognizer's shared parameters. The two glow durations
    // match no case and are just stored.
    switch (labelIndex) {
        case kSwipeFinish:
            swipe->finishThreshold = stored;
            break;
        case kSwipeTimeout:
            swipe->timeout = stored;
            break;
        case kSwipeInit:
            swipe->initThreshold = stored;
            break;
        case kSwipeStart:
            swipe->startThreshold = stored;
            break;
        case kSwipeAngle:
            swipe->SetAngle(stored);
            break;
        default:
            break;
    }
}

// --- choices ---

ZvPropModelAppSelectableString::ZvPropModelAppSelectableString(const RefPtr<ZvAppContext>& context,
                                                               const ZvPropRef<IZvProp>& prop,
                                                               int labelIndex)
    : ZvPropModelSelectableString(prop), context(context), labelIndex(labelIndex) {
    // Values first, Commit last: a stored text can be matched to an option only once the options
    // are there.
    if (labelIndex == kSwitchGesture) {
        QList<QString> values;
        for (const GestureRow& row : kGestures) {
            values.append(QString::fromLatin1(row.value));
        }
        SetOptionValues(values);
    } else if (labelIndex == kLocale) {
        SetOptionValues(Locales());
        const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr;
        const ZvPropRef<IZvPropSetterString> access = WriteString();
        if (engine && access) {
            // Replaces whatever locale the configuration held, each time the model is made with an
            // engine present; a locale picked by the user therefore does not carry over to the
            // next start.
            access->Set(EnglishNameToLanguageCode(zorvo::FromStr(engine->GetHelpLanguage())));
        }
    }
    Commit();
}

ZvPropModelAppSelectableString::~ZvPropModelAppSelectableString() = default;

// An index outside the table, such as -1 or 3, means no gesture instead of a read past the array.
int ZvPropModelAppSelectableString::GestureModeAt(int index) {
    return index >= 0 && index < Count(kGestures) ? kGestures[index].mode
                                                  : ZvQGraphicsWidgetAdapter::kNoGestureMode;
}

// Asks the engine each time, so the list can change between calls; without engine or languages it
// is empty.
QList<QString> ZvPropModelAppSelectableString::Locales() const {
    const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr;
    const ZvLangRef languages = engine ? engine->GetLanguages() : ZvLangRef();
    return languages ? languages->GetLocales() : QList<QString>();
}

void ZvPropModelAppSelectableString::InitTexts() {
    description.clear();
    if (labelIndex == kSwitchGesture) {
        label = QObject::tr("Switch Gesture");
        QList<QString> texts;
        for (const GestureRow& row : kGestures) {
            // Same loop order as in the constructor, so text n belongs to stored value n.
            texts.append(QObject::tr(row.text));
        }
        SetOptions(texts);
    } else if (labelIndex == kLocale) {
        label = QObject::tr("Locale");
        SetOptions(Locales());
    } else {
        label.clear();
    }
}

void ZvPropModelAppSelectableString::SetSelected(int index) {
    if (index < 0 || index >= GetOptionValueCount()) {
        return;
    }
    ZvPropModelSelectableString::SetSelected(index);
    if (!context) {
        return;
    }
    if (labelIndex == kSwitchGesture) {
        IZvKeyboardPanel* panel = context->GetKeyboardPanel();
        ZvQGraphicsWidgetAdapter* adapter = panel ? panel->GetKeyboardAdapter() : nullptr;
        if (adapter) {
            adapter->SetGestureMode(GestureModeAt(index));
        }
    } else if (labelIndex == kLocale) {
        const QList<QString> locales = Locales();
        const ZvFaceRef<IZvEngine> engine = context->GetEngine();
        // The list is read anew, so it may be shorter than the options that passed the first test;
        // the index is tested again before the read.
        if (engine && index < locales.size()) {
            engine->SetLocaleName(locales.at(index));
        }
    }
}

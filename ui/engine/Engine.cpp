/*
 * Turns the UI's calls into calls and events on the global engine, and keeps the state that the UI
 * side needs: the context, the orientation, the grid flag, the observers, the key objects, and the
 * language list and resource made on first use. Start creates the engine and brings its language
 * in line with the context's locale; until it succeeds, the queries that check the started flag
 * answer empty values. Changes of orientation, visibility and keyboard go on to the registered
 * observers. Stop destroys the engine and drops the references held here.
 */
#include "ui/engine/Engine.h"

#include <QRegularExpression>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/Geometry.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/engine/TouchInfo.h"
#include "ui/util/Strings.h"

namespace {

// The locale that Start last applied, kept in the configuration so that the next start can tell
// whether it has changed.
const QString kLocaleLanguageKey = QStringLiteral("zorvo.locale.lang");
const QString kLocaleCountryKey = QStringLiteral("zorvo.locale.country");

// GetSetting's kinds and the read-only configuration's booleans behind them.
constexpr int kSettingChoiceBar = 0;
constexpr int kSettingSecond = 1;
constexpr int kSettingImageKeyboard = 2;
constexpr int kChoiceBarBoolean = 41;
constexpr int kSecondBoolean = 43;

// Language capability bits.
constexpr int kCapabilitySecondSection = 1;
constexpr int kCapabilityChineseOrJapanese = 2;
constexpr int kCapabilitySpaceDelimited = 4;
constexpr int kCapabilityNotCjk = 8;

// Hong Kong Chinese falls back to the Taiwan variant when the help languages have no zh_HK.
const QString kChinese = QStringLiteral("zh");
const QString kHongKong = QStringLiteral("HK");
const QString kTaiwan = QStringLiteral("TW");

// AddWord's kind and flag of AddUserWord.
constexpr int kUserWordKind = 2;
constexpr int kUserWordFlag = 1;
// Kinds of number and phone fields, which get keyboard 1.
constexpr int kNumberField = 3;
constexpr int kPhoneField = 4;

constexpr int kKeyboardWindow = 0;
// GetKeySizeHint divides the scaled keyboard by these fixed counts; they are not read from the
// current layout.
constexpr int kKeyHintColumns = 6;
constexpr int kKeyHintRows = 4;
// SetOrientation's pointer argument: all bits set.
constexpr int kOrientationPointer = -1;

}  // namespace

ZvEngine::ZvEngine() = default;

// Releases the key objects, the resource, the languages, the context and the observer list, in this
// order; an engine still running is not stopped.
ZvEngine::~ZvEngine() {
    keyObjects.clear();
    resource.Release();
    languages.Release();
    context.Release();
    keyboardObservers.clear();
}

// --- life cycle ---

QStringList ZvEngine::InputLocale() {
    // The context's own names come first, and the system's are asked for only when it gives none.
    // A lone language gets an empty country, so "en" becomes ("en", "") and passes the two-part
    // checks of the callers.
    QStringList names = context ? context->GetLocaleNames() : QStringList();
    if (names.isEmpty() && context) {
        names = context->GetSystemLocaleNames();
    }
    if (names.size() == 1) {
        names.append(QString());
    }
    return names;
}

int ZvEngine::Start(const ZvEngineContextRef& newContext) {
    // The flag goes up again only at the very end, so both failure returns leave the guarded
    // queries answering empty values.
    started = false;
    if (!newContext) {
        return kNoContext;
    }
    context = newContext;
    // Remembered as well as passed to the new engine, so a later SetOrientation with the same
    // value counts as no change.
    orientation = context->GetOrientation();
    if (CreateEngineInstance(orientation, Str()) != 1) {
        return kNoEngine;
    }
    QStringList locale = InputLocale();
    const RefPtr<ZvConfig> config = context->GetConfig();
    // Without a configuration both stored values are empty, so each start then counts as a first
    // start and a locale with a language is applied again.
    const QString storedLanguage = config ? config->GetString(kLocaleLanguageKey, QString()) : "";
    const QString storedCountry = config ? config->GetString(kLocaleCountryKey, QString()) : "";
    const bool firstStart = storedLanguage.isEmpty();
    // A name of three or more parts names no locale the engine knows: the step is skipped.
    if (locale.size() == 2) {
        locale[0] = locale[0].toLower();
        locale[1] = locale[1].toUpper();
        // The engine is told only when the locale differs from the stored one: "PT" and "br" are
        // normalised to ("pt", "BR"), and a restart with that pair stored skips the step.
        if (storedLanguage != locale[0] || storedCountry != locale[1]) {
            SetLocale(locale[0], locale[1]);
            if (config) {
                // The locale is stored as requested, not with the Taiwan fallback that SetLocale
                // may use, so the comparison matches at the next start.
                config->SetValue(kLocaleLanguageKey, locale[0]);
                config->SetValue(kLocaleCountryKey, locale[1]);
                config->Save();
            }
        }
    }
    if (firstStart) {
        context->GetEnabledLayouts();
    }
    // The grid flag outlives Stop, so it is handed to each newly created engine.
    SetChoiceMode(gridLines);
    NotifyKeyboardShown();
    started = true;
    return kStarted;
}

// The language list holds a reference back to the engine: releasing it breaks the cycle.
void ZvEngine::Stop() {
    started = false;
    languages.Release();
    resource.Release();
    DestroyEngineInstance();
    // Released only after the engine is destroyed, so the context is still held here while the
    // engine shuts down.
    context.Release();
    keyboardObservers.clear();
    keyObjects.clear();
}

void ZvEngine::Hide() {
    NotifyKeyboardHidden();
}

void ZvEngine::Show() {
    if (!started || !context) {
        return;
    }
    // Held for the call: the registry's load reads it.
    const RefPtr<ZvConfig> config = context->GetConfig();
    ReloadUserDatabase();
    NotifyKeyboardShown();
}

int ZvEngine::GetSetting(int kind) {
    if (!started) {
        return 0;
    }
    if (kind == kSettingChoiceBar || kind == kSettingSecond) {
        const ZVCSettingsManager* settings = GetSettingsManager();
        // A missing settings manager gives 0 for both kinds, even for kind 1, whose own default is
        // true.
        if (settings == nullptr) {
            return 0;
        }
        return kind == kSettingChoiceBar ? settings->GetBool(kChoiceBarBoolean, false)
                                         : settings->GetBool(kSecondBoolean, true);
    }
    if (kind == kSettingImageKeyboard) {
        ZVObjectFactory* factory = GetObjectFactory();
        const ZVInputWindowController* controller =
            factory != nullptr ? factory->GetInputWindowController() : nullptr;
        return controller != nullptr && controller->IsImageKeyboard() ? 1 : 0;
    }
    return 0;
}

void ZvEngine::Reset() {
    DeliverSMUIEvent(kEventEndOfInput, 0, nullptr);
}

// The list holds the engine and Stop releases it: a stopped facade keeps none (it would never be
// released) and answers a list loaded from nothing.
ZvFaceRef<IZvLang> ZvEngine::GetLanguages() {
    if (!started) {
        const ZvLangRef empty = new ZvLangInfo(ZvFaceRef<IZvEngine>());
        empty->Load();
        return empty;
    }
    if (!languages) {
        // Stored before it loads, so a call back into GetLanguages during the load finds this list
        // and does not make a second one.
        languages = new ZvLangInfo(ZvFaceRef<IZvEngine>(this));
        languages->Load();
    }
    return languages;
}

// Needs no running engine. A resource made while stopped is kept until the next Stop or the
// destructor.
ZvFaceRef<IZvResource> ZvEngine::GetResource() {
    if (!resource) {
        resource = new ZvResource();
    }
    return resource;
}

// --- languages ---

Str ZvEngine::GetHelpLanguage() {
    return GetCurrentLanguageCode();
}

Str ZvEngine::GetLanguageName() {
    return GetCurrentLanguageName();
}

// Bits 1, 2 and 4 come from the dictionary, while bit 8 is decided by the English name in the
// language list, so 2 and 8 are separate tests. A space-delimited language with no extra section
// that is neither Chinese nor Japanese gives 4 + 8 = 12.
int ZvEngine::GetLanguageCapabilities() {
    const ZVDbm* dbm = started ? GetDbm() : nullptr;
    if (dbm == nullptr) {
        return 0;
    }
    int capabilities = 0;
    if (dbm->GetExtraSections() != 0) {
        capabilities |= kCapabilitySecondSection;
    }
    if (!dbm->IsNotChineseOrJapanese()) {
        capabilities |= kCapabilityChineseOrJapanese;
    }
    if (dbm->IsSpaceDelimitedLanguage()) {
        capabilities |= kCapabilitySpaceDelimited;
    }
    const ZvLangRef list = GetLanguages();
    if (!IsCjkLanguage(zorvo::ToStr(list->GetEnglishNameAt(list->GetCurrentIndex())))) {
        capabilities |= kCapabilityNotCjk;
    }
    return capabilities;
}

void ZvEngine::SetLocaleName(const QString& locale) {
    static const QRegularExpression separators(QStringLiteral("-|_"));
    const QStringList parts = locale.split(separators, Qt::KeepEmptyParts);
    // "zh-Hant-TW" splits into three parts and passes "zh" with no country. The case is passed on
    // as given: "pt-br" asks for "br", where Start would have made it "BR".
    SetLocale(parts.value(0), parts.size() == 2 ? parts[1] : QString());
}

void ZvEngine::SetLocale(const QString& language, const QString& requestedCountry) {
    QString country = requestedCountry;
    if (language == kChinese && country == kHongKong &&
        !GetLanguages()->GetCountries(kChinese).contains(kHongKong)) {
        country = kTaiwan;
    }
    SetLanguageForLocale(zorvo::ToStr(language), zorvo::ToStr(country));
    // GetLanguages loads the list only when it creates it, so an existing one has to be loaded
    // again after the switch.
    GetLanguages()->Load();
}

QString ZvEngine::GetDefaultLanguageName() {
    const QStringList locale = InputLocale();
    // InputLocale gives either nothing or at least two parts, so this means that the context names
    // no locale. Of a longer name the first two parts are used here, although Start skips such a
    // name.
    if (locale.size() < 2) {
        // The leading :: selects the engine's function; without it the method would call itself.
        return zorvo::FromStr(::GetDefaultLanguageName());
    }
    return FindLanguageForLocale(locale[0], locale[1]);
}

QString ZvEngine::FindLanguageForLocale(const QString& language, const QString& country) {
    return zorvo::FromStr(::FindLanguageForLocale(zorvo::ToStr(language), zorvo::ToStr(country)));
}

// --- observers ---

template <class Call>
void ZvEngine::TellObservers(Call call) {
    // The copy keeps the loop valid when an observer adds or removes entries during its call. An
    // observer removed in that way by an earlier one is still called in this round, so it must
    // stay alive until the round ends.
    const QList<IZvKeyboardObserver*> observers = keyboardObservers;
    for (IZvKeyboardObserver* observer : observers) {
        call(observer);
    }
}

void ZvEngine::NotifyKeyboardChanged() {
    TellObservers([](IZvKeyboardObserver* observer) { observer->OnKeyboardChanged(); });
}

void ZvEngine::NotifyOrientationChanged() {
    TellObservers([](IZvKeyboardObserver* observer) { observer->OnOrientationChanged(); });
}

// The engine is told before the observers. Show does nothing on a stopped engine, but the
// observers hear of the change all the same.
void ZvEngine::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
    TellObservers(
        [visible](IZvKeyboardObserver* observer) { observer->OnVisibilityChanged(visible); });
}

void ZvEngine::NotifyKeyboardEvent(intptr_t value) {
    TellObservers([value](IZvKeyboardObserver* observer) { observer->OnKeyboardEvent(value); });
}

// The list holds plain pointers and owns none of them, so an observer must be removed before it is
// deleted.
void ZvEngine::AddKeyboardObserver(IZvKeyboardObserver* observer) {
    keyboardObservers.removeAll(observer);
    keyboardObservers.append(observer);
}

void ZvEngine::RemoveKeyboardObserver(IZvKeyboardObserver* observer) {
    keyboardObservers.removeAll(observer);
}

// --- keyboard ---

int ZvEngine::GetKeyboardType() {
    const ZVStateMachine* machine = started ? ZVStateMachine::GetInstance() : nullptr;
    return machine != nullptr ? machine->GetKeyboardLayer() : 0;
}

void ZvEngine::SetKeyboardType(int type) {
    SetKeyboardLayer(type);
}

void ZvEngine::SetOrientation(int value) {
    if (value == orientation) {
        return;
    }
    // Stored before anyone is told, so GetOrientation already answers the new value inside the
    // callbacks.
    orientation = value;
    ::SetOrientation(value, kOrientationPointer);
    NotifyOrientationChanged();
}

int ZvEngine::GetShiftState() {
    const ZVStateMachine* machine = started ? ZVStateMachine::GetInstance() : nullptr;
    return machine != nullptr ? machine->GetShiftDisplayState() : 0;
}

int ZvEngine::ScaleX(short length) {
    const ZVOS* os = started ? GetOS() : nullptr;
    return os != nullptr ? os->ScaleX(length, true) : 0;
}

int ZvEngine::ScaleY(short length) {
    const ZVOS* os = started ? GetOS() : nullptr;
    return os != nullptr ? os->ScaleY(length, true) : 0;
}

QSize ZvEngine::GetKeyUnitSize() {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    return QSize(ScaleX(static_cast<short>(bounds.keyWidth8)),
                 ScaleY(static_cast<short>(bounds.keyHeight8)));
}

QSize ZvEngine::GetKeySizeHint() {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    // Scaling comes first, then whole-number division: a keyboard of 1080 by 800 screen units
    // gives 180 by 200.
    return QSize(ScaleX(static_cast<short>(bounds.keyboardWidth)) / kKeyHintColumns,
                 ScaleY(static_cast<short>(bounds.keyboardHeight)) / kKeyHintRows);
}

void ZvEngine::SetGridLines(int8_t on) {
    gridLines = on;
    SetChoiceMode(on);
    RefreshControl(kKeyboardWindow);
}

void ZvEngine::AddKeyObject(const RefPtr<ZvKey>& key) {
    if (key) {
        // Filed under the index the key has now; a later change of that index would not move the
        // entry.
        keyObjects.insert(static_cast<unsigned int>(key->GetIndex()), key);
    }
}

int ZvEngine::KeyAt(const QPoint& point) {
    if (!started) {
        return kNoKey;
    }
    // The engine takes 16-bit coordinates, so the point has to lie within -32768 to 32767 on both
    // axes.
    return GetKeyAtPoint(static_cast<int16_t>(point.x()), static_cast<int16_t>(point.y()));
}

ZVRect ZvEngine::GetKeyRect(int index) {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    // Only the low eight bits reach the engine: kNoKey stays 255, -1 also becomes 255, and 256
    // would ask for key 0.
    if (!started || ::GetKeyRect(index & 0xFF, left, top, width, height) == 0) {
        return ZVRect();
    }
    // The engine answers a corner and a size, while the rectangle holds edges: left 10, top 20,
    // width 30 and height 40 become 10, 20, 40, 60.
    return {left, top, left + width, top + height};
}

// --- touch ---

void ZvEngine::Touch(int window, int type, const ZvTouchInfo& sample) {
    TouchInput(window, type, static_cast<int16_t>(sample.x), static_cast<int16_t>(sample.y),
               sample.time, sample.id);
}

// --- user database ---

// The result of AddUserWord: 0 when nothing was posted.
int ZvEngine::AddWord(const Str& word) {
    return AddUserWord(word, kUserWordKind, kUserWordFlag);
}

QString ZvEngine::GetUserDatabasePath() {
    ZVUtility* utility = GetUtility();
    // The engine's utility object builds the name from prefix, name and suffix; without it the
    // fixed default name is used.
    const Str name =
        utility != nullptr
            ? utility->GetFileNamePrefix() + utility->GetUserDataName() + utility->GetUserDbSuffix()
            : Str(L"UserData.udb");
    // Folder and name are joined with nothing between them, so the user directory has to end in a
    // separator.
    return zorvo::FromStr(GetUserDirectory()) + zorvo::FromStr(name);
}

void ZvEngine::ReloadUserDatabase() {
    if (ZVDbm* dbm = started ? GetDbm() : nullptr) {
        dbm->OpenUserDatabase();
    }
}

// --- choice list ---

void ZvEngine::SelectChoiceItem(int id) {
    SelectChoiceType(id);
}

// --- editor ---

void ZvEngine::RefreshInput() {
    RefreshFromEditor();
    SyncKeyboardTypeWithEditor();
}

void ZvEngine::ResetInput() {
    ResetEditorState();
}

void ZvEngine::CommitInput() {
    DeliverSMUIEvent(kEventCommitAndClear, 0, nullptr);
}

void ZvEngine::SetEditorFlag() {
    DeliverSMUIEvent(kEventAutoSpaceOnce, 0, nullptr);
}

void ZvEngine::SyncKeyboardTypeWithEditor() {
    const ZvAppEditorRef editor = context ? context->GetEditor() : nullptr;
    // Without an editor the keyboard keeps its present type and is not put back to 0.
    if (!editor) {
        return;
    }
    const int kind = editor->GetContentType();
    GetKeyboard()->SetKeyboardType(kind == kNumberField || kind == kPhoneField ? 1 : 0);
}

void ZvEngine::OnEditorUpdate() {
    OnEditorTextChanged();
}

void ZvEngine::OnEditorActivate() {
    OnEditorFocus();
}

// This is the range of the composing word, not of text marked in the editor. The engine gives
// start and end, and the caller gets a length: 5 and 9 become start 5, length 4.
void ZvEngine::GetSelection(ZvTextRange& range) {
    int start = 0;
    int end = 0;
    if (GetComposingRange(start, end)) {
        range = {ZvTextRange::kRange, start, end - start};
    } else {
        range = {ZvTextRange::kNone, 0, 0};
    }
}

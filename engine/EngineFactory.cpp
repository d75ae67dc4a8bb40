// The engine's composition root: the object factory's creators and cached getters, and its
// destructor, which need every service's complete type. The only engine file that may include
// every subsystem.

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "dbm/DbmServices.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Utility.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "runtime/qt/UiHandlersImpl.h"
#include "runtime/qt/UtilityImpl.h"
#include "search/SearchServices.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/HelpDlg.h"
#include "statemachine/HelpPages.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StatsReporter.h"

namespace {

// The cached-getter rule: ask the creator while there is none, except while the factory is
// destroyed, when a service that reaches another from its destructor gets what is still held
// (the creators of a derived factory are gone by then).
template <typename T, typename Creator>
T* CachedOrCreated(bool destroying, std::unique_ptr<T>& field, Creator create) {
    if (!field && !destroying) {
        field.reset(create());
    }
    return field.get();
}

}  // namespace

ZVObjectFactory::ZVObjectFactory() = default;

ZVObjectFactory::~ZVObjectFactory() {
    destroying = true;
    // The order matters to services that reach others while they go.
    inputWindowController.reset();
    choiceListController.reset();
    choiceManager.reset();
    propertiesController.reset();
    settingsManager.reset();
    helpDlg.reset();
    helpPages.reset();
    dbm.reset();
    os.reset();
    applicationIntegration.reset();
    utility.reset();
    extension.reset();
    helpTextStore.reset();
    // Not saved here: every change was saved by the editor that made it.
    settingsStore.reset();
    statsReporter.reset();
    // The state machine releases the prediction manager when it stops; one left over goes last.
    cpManager.reset();
}

ZVInputWindowController* ZVObjectFactory::GetInputWindowController() {
    return CachedOrCreated(destroying, inputWindowController,
                           [] { return new ZVInputWindowController(); });
}

ZVChoiceListController* ZVObjectFactory::GetChoiceListController() {
    return CachedOrCreated(destroying, choiceListController,
                           [this] { return CreateChoiceListController(GetChoiceManager()); });
}

ZVCPropertiesController* ZVObjectFactory::GetPropertiesController() {
    return CachedOrCreated(destroying, propertiesController,
                           [] { return new ZVCPropertiesController(); });
}

ZVCSettingsManager* ZVObjectFactory::GetSettingsManager() {
    return CachedOrCreated(destroying, settingsManager, [] { return new ZVCSettingsManager(); });
}

ZVCHelpDlg* ZVObjectFactory::GetHelpDlg() {
    return CachedOrCreated(destroying, helpDlg, [] { return new ZVCHelpDlg(); });
}

HelpPageNavigator* ZVObjectFactory::GetHelpPages() {
    return CachedOrCreated(destroying, helpPages, [] { return new HelpPageNavigator(); });
}

ChoiceManager* ZVObjectFactory::GetChoiceManager() {
    return CachedOrCreated(destroying, choiceManager, [] { return new ChoiceManager(); });
}

ZVOS* ZVObjectFactory::GetOS() {
    return CachedOrCreated(destroying, os, [this] { return CreateOS(); });
}

ZVApplicationIntegration* ZVObjectFactory::GetApplicationIntegration() {
    return CachedOrCreated(destroying, applicationIntegration,
                           [this] { return CreateApplicationIntegration(); });
}

ZVUtility* ZVObjectFactory::GetUtility() {
    return CachedOrCreated(destroying, utility, [this] { return CreateUtility(); });
}

ZVExtension* ZVObjectFactory::GetExtension() {
    return CachedOrCreated(destroying, extension, [this] { return CreateExtension(); });
}

ZVDbm* ZVObjectFactory::GetDbm() {
    return CachedOrCreated(destroying, dbm, [this] { return CreateDbm(); });
}

ICpManager* ZVObjectFactory::GetCpManager() {
    return CachedOrCreated(destroying, cpManager, [this] { return CreateCpManager(); });
}

HelpTextStore* ZVObjectFactory::GetHelpTextStore() {
    return CachedOrCreated(destroying, helpTextStore, [this] { return CreateHelpTextStore(); });
}

ZVStatsReporter* ZVObjectFactory::GetStatsReporter() {
    return CachedOrCreated(destroying, statsReporter, [this] { return CreateStatsReporter(); });
}

SettingsStore* ZVObjectFactory::GetSettingsStore() {
    return CachedOrCreated(destroying, settingsStore, [] { return new SettingsStore(); });
}

int ZVObjectFactory::ReleaseDbm() {
    dbm.reset();
    return 0;
}

int ZVObjectFactory::ReleaseCpManager() {
    cpManager.reset();
    return 0;
}

ZVFileManager* ZVObjectFactory::NewFileManager() {
    return new ZVFileManager();
}

namespace {

// The labels of special keys come from the help-text store, cached.
Str LookUpLabelText(const Str& code) {
    HelpTextStore* store = GetHelpTextStore();
    return store != nullptr ? store->GetText(code, nullptr, true) : Str();
}

}  // namespace

HelpTextStore* ZVObjectFactory::CreateHelpTextStore() {
    SetHelpTextLookup(LookUpLabelText);
    return new HelpTextStore();
}

ZVDbm* ZVObjectFactory::CreateDbm() {
    return new ZVDbm();
}

ICpManager* ZVObjectFactory::CreateCpManager() {
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings == nullptr || !settings->GetBool(kConfigEnablePrediction, false)) {
        return nullptr;
    }
    return new CpManager(true);
}

ZVStatsReporter* ZVObjectFactory::CreateStatsReporter() {
    return new ZVStatsReporter();
}

// The handlers are the same in both factories: they reach the UI through the bridge already. The
// UI's keyboard window needs nothing of the start's argument.
ZVInputWindowHandler* ObjectFactoryImpl::CreateInputWindowHandler(int /*argument*/) {
    return new InputWindowUIImpl();
}

ZVChoiceListHandler* ObjectFactoryImpl::CreateChoiceListHandler() {
    return new ChoiceListHandlerImpl();
}

ZVCPropertiesDialogHandler* ObjectFactoryImpl::CreatePropertiesDialogHandler() {
    return new PropertiesDialogHandlerImpl();
}

ZVCHelpDlgHandler* ObjectFactoryImpl::CreateHelpDlgHandler() {
    return new HelpDlgHandlerImpl();
}

ZVOS* ObjectFactoryImpl::CreateOS() {
    return new OSImpl();
}

ZVApplicationIntegration* ObjectFactoryImpl::CreateApplicationIntegration() {
    return new ApplicationIntegrationImpl();
}

ZVUtility* ObjectFactoryImpl::CreateUtility() {
    return new UtilityImpl();
}

ZVExtension* ObjectFactoryImpl::CreateExtension() {
    return nullptr;
}

ZVOS* ObjectFactoryImplQt::CreateOS() {
    return new OSImplQt();
}

ZVApplicationIntegration* ObjectFactoryImplQt::CreateApplicationIntegration() {
    return new ApplicationIntegrationImplQt();
}

ZVUtility* ObjectFactoryImplQt::CreateUtility() {
    return new UtilityImplQt();
}

// --- the faces the dictionaries call ---

ZVFieldQueries* GetFieldQueries() {
    ZVObjectFactory* factory = GetObjectFactory();
    return factory != nullptr ? factory->GetApplicationIntegration() : nullptr;
}

ZVLanguageReports* GetLanguageReports() {
    return GetStatsReporter();
}

ZVPredictionSwitch* GetPredictionSwitch() {
    return GetCpManager();
}

ZVUserWordReports* GetUserWordReports() {
    return GetStatsReporter();
}

ZVPredictionWords* GetPredictionWords() {
    return GetCpManager();
}

// --- the face the word search calls ---

namespace {

// Holds nothing: every call goes to the factory's prediction manager of the moment.
class CpManagerRescoring : public ZVCandidateRescoring {
public:
    bool IsAvailable(int type) override {
        ICpManager* manager = GetCpManager();
        return manager != nullptr && manager->IsAvailable(type);
    }
    int RescoreCandidates(WordArray& candidates, int mode, const uint16_t* pathMatches) override {
        ICpManager* manager = GetCpManager();
        return manager != nullptr ? manager->RescoreCandidates(candidates, mode, pathMatches) : 0;
    }
};

}  // namespace

ZVCandidateRescoring* GetCandidateRescoring() {
    static CpManagerRescoring rescoring;
    return GetCpManager() != nullptr ? &rescoring : nullptr;
}

namespace {

class IntegrationCursorQuery : public ZVCursorQuery {
public:
    int QueryCursor() override {
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        int start = -1;
        int end = -1;
        return integration != nullptr ? integration->QueryCursor(start, end, false) : -1;
    }
};

}  // namespace

ZVCursorQuery* GetCursorQuery() {
    static IntegrationCursorQuery query;
    return GetApplicationIntegration() != nullptr ? &query : nullptr;
}

// --- the face the prediction manager calls ---

namespace {

// The editor integration's field: a password field or one that asks for no learning (field
// attribute 11) teaches the prediction nothing.
class IntegrationTypingField : public ZVTypingField {
public:
    static constexpr int kFieldNoLearning = 11;

    void GetTextAroundCursor(Str& text, int& highlightStart, int& otherEnd) override {
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        int paragraphStart = 0;
        highlightStart = 0;
        otherEnd = 0;
        if (integration != nullptr) {
            integration->GetTextAroundCursor(text, paragraphStart, highlightStart, otherEnd, 0);
        }
    }
    bool IsLearningField() override {
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        return integration != nullptr &&
               integration->QueryFieldAttribute(ZVApplicationIntegration::kFieldPassword) == 0 &&
               integration->QueryFieldAttribute(kFieldNoLearning) == 0;
    }
};

}  // namespace

ZVTypingField* GetTypingField() {
    static IntegrationTypingField field;
    return GetApplicationIntegration() != nullptr ? &field : nullptr;
}

ZVCommandText* GetCommandText() {
    return ZVStateMachine::GetInstance();
}

ZVKeyboardWindow* GetKeyboardWindow() {
    ZVObjectFactory* factory = GetObjectFactory();
    return factory != nullptr ? factory->GetInputWindowController() : nullptr;
}

void NotifyKeyboardLayerListeners() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr) {
        return;
    }
    if (machine->IsUiThread()) {
        machine->NotifyLayerListeners();
    } else {
        machine->PostToUiThread(ZVStateMachine::kUiWorkNotifyLayerListeners, 0, 0);
    }
}

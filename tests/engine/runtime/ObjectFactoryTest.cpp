#include "runtime/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/FileManager.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "runtime/qt/UiHandlersImpl.h"
#include "runtime/qt/UtilityImpl.h"
#include "statemachine/ChoiceListControllerHWCL.h"
#include "statemachine/StateMachine.h"
#include "support/engine/TestEngine.h"

namespace {

using ObjectFactoryTest = EngineTest;

// Services that record their destruction by name.
using Gone = std::vector<std::string>;

// Base needs a default constructor and a virtual destructor; without the latter the override below
// would not compile.
template <typename Base>
class Recorded : public Base {
public:
    // Only the pointer to the name is kept, so it must stay valid until the destructor has run.
    // The callers pass string literals.
    Recorded(Gone& gone, const char* name) : gone(gone), name(name) {}
    // Runs before the destructor of Base, so the name is recorded at the start of the service's
    // destruction, ahead of anything Base does in its own.
    ~Recorded() override { gone.push_back(name); }

private:
    Gone& gone;
    const char* name;
};

class RecordedOS : public OSImplQt {
public:
    explicit RecordedOS(Gone& gone) : gone(gone) {}
    ~RecordedOS() override { gone.push_back("os"); }

private:
    Gone& gone;
};

class RecordedUtility : public TestUtility {
public:
    explicit RecordedUtility(Gone& gone) : gone(gone) {}
    ~RecordedUtility() override { gone.push_back("utility"); }

private:
    Gone& gone;
};

// Stands for the properties controller in the recorded order. The controller itself is not
// replaced by a recorder, but it lets go of its dialog handler when it ends, and that call is what
// gets noted.
class RecordedDialogHandler : public ZVCPropertiesDialogHandler {
public:
    explicit RecordedDialogHandler(Gone& gone) : gone(gone) {}
    void Show() override {}
    int ShowPage() override { return 0; }
    // The handler ends itself here, so it must have been created with new and may not be used
    // after the call. The name is pushed first because the reference member is gone once the
    // object is deleted.
    int Release() override {
        gone.push_back("properties controller");
        delete this;
        return 1;
    }

private:
    Gone& gone;
};

TEST_F(ObjectFactoryTest, AccessorsAreNullWithoutStateMachine) {
    // Run once before the engine starts and once after it stops. The second run shows that the
    // accessors return to null instead of handing out pointers to destroyed services.
    auto expectAllNull = [] {
        EXPECT_EQ(GetObjectFactory(), nullptr);
        EXPECT_EQ(GetCpManager(), nullptr);
        EXPECT_EQ(GetPropertiesController(), nullptr);
        EXPECT_EQ(GetSettingsStore(), nullptr);
        EXPECT_EQ(GetSettingsManager(), nullptr);
        EXPECT_EQ(NewFileManager(), nullptr);
        EXPECT_EQ(GetOS(), nullptr);
        EXPECT_EQ(GetUtility(), nullptr);
        EXPECT_EQ(GetDbm(), nullptr);
        EXPECT_EQ(GetChoiceManager(), nullptr);
        EXPECT_EQ(TouchDbm(), 0);
    };
    expectAllNull();
    StartEngine();
    // The free accessor has no factory of its own; it must answer the one held by the running
    // state machine.
    EXPECT_EQ(GetObjectFactory(), ZVStateMachine::GetInstance()->GetObjectFactory());
    EXPECT_NE(GetSettingsStore(), nullptr);
    StopEngine();
    expectAllNull();
}

TEST_F(ObjectFactoryTest, CachedServicesAreCreatedOnceFreshOnesEveryTime) {
    auto* factory = new TestFactory();
    StartEngine(factory);
    // For a cached service the factory's getter and the free accessor must yield the same pointer,
    // whichever of them is asked first.
    EXPECT_EQ(factory->GetSettingsManager(), GetSettingsManager());
    EXPECT_EQ(factory->GetSettingsStore(), GetSettingsStore());
    EXPECT_EQ(factory->GetPropertiesController(), GetPropertiesController());
    EXPECT_EQ(factory->GetOS(), GetOS());
    EXPECT_EQ(factory->GetUtility(), GetUtility());
    EXPECT_NE(GetOS(), nullptr);
    EXPECT_NE(GetUtility(), nullptr);

    // File managers are not cached: each call makes another one and the caller owns it, hence the
    // unique_ptr. Two calls must therefore give two different addresses.
    std::unique_ptr<ZVFileManager> first(NewFileManager());
    std::unique_ptr<ZVFileManager> second(factory->NewFileManager());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
}

TEST_F(ObjectFactoryTest, CreatorAnsweringNullIsAskedAgain) {
    auto* factory = new TestFactory();
    StartEngine(factory);
    EXPECT_EQ(factory->GetExtension(), nullptr);
    EXPECT_EQ(factory->GetExtension(), nullptr);
    // Null is not remembered as an answer. Both getter calls above reach the creator, so it is
    // counted twice, whereas a created service would be asked for once.
    EXPECT_EQ(factory->extensionRequests, 2);
}

TEST_F(ObjectFactoryTest, ReleasedDictionaryManagerIsMadeAnew) {
    auto* factory = new TestFactory();
    Gone gone;
    int made = 0;
    factory->makeDbm = [&] {
        ++made;
        return new Recorded<ZVDbm>(gone, "dbm");
    };
    StartEngine(factory);
    ZVDbm* first = GetDbm();
    ASSERT_NE(first, nullptr);
    // A second request answers the cached object, so the creator has run once up to here.
    EXPECT_EQ(GetDbm(), first);
    // Releasing destroys the manager at once and empties the cache, so the next GetDbm runs the
    // creator again and made becomes 2.
    EXPECT_EQ(factory->ReleaseDbm(), 0);
    EXPECT_EQ(gone, Gone{"dbm"});
    EXPECT_NE(GetDbm(), nullptr);
    EXPECT_EQ(made, 2);
    // Ends the second manager. After this no recorder is left that could outlive the local vector
    // it refers to.
    EXPECT_EQ(factory->ReleaseDbm(), 0);
    EXPECT_EQ(factory->ReleaseDbm(), 0);  // nothing left to release
}

// Destruction follows a fixed order, not the reverse of creation. The integration is requested
// before the utility below and still goes before it, while a plain reversal of these calls would
// end the utility first. The host services are never requested here, yet "os" is expected, so the
// engine must have asked for them on its own.
TEST_F(ObjectFactoryTest, DestructionRunsInServiceOrder) {
    Gone gone;
    auto* factory = new TestFactory();
    factory->makeDbm = [&] { return new Recorded<ZVDbm>(gone, "dbm"); };
    factory->makeCpManager = [&] { return new Recorded<ICpManager>(gone, "prediction"); };
    factory->makeStatsReporter = [&] { return new Recorded<ZVStatsReporter>(gone, "stats"); };
    factory->makeOS = [&] { return new RecordedOS(gone); };
    factory->makeIntegration = [&] {
        return new Recorded<ZVApplicationIntegration>(gone, "integration");
    };
    factory->makeUtility = [&] { return new RecordedUtility(gone); };
    factory->makeExtension = [&] { return new Recorded<ZVExtension>(gone, "extension"); };
    factory->makePropertiesDialogHandler = [&] { return new RecordedDialogHandler(gone); };
    StartEngine(factory);
    // Created in another order than they go.
    GetCpManager();
    factory->GetStatsReporter();
    factory->GetExtension();
    factory->GetApplicationIntegration();
    GetUtility();
    GetDbm();
    // Showing the dialog makes the controller fetch its handler. Without this call nothing would
    // record the controller's end.
    EXPECT_EQ(GetPropertiesController()->ShowPropertiesDialog(), 0);
    // Stopped explicitly, while the vector that the destructors write to is still in scope.
    StopEngine();
    EXPECT_EQ(gone, (Gone{"properties controller", "dbm", "os", "integration", "utility",
                          "extension", "stats", "prediction"}));
}

// A reporter that asks the factory for every service from its destructor, as the statistics do
// when they unregister as settings listeners.
class ReachingReporter : public ZVStatsReporter {
public:
    explicit ReachingReporter(std::vector<std::string>& seen) : seen(seen) {}
    ~ReachingReporter() override {
        // The factory is looked up through the free accessor on purpose: it must still be
        // reachable while it is being destroyed. A null answer is recorded as "no factory", which
        // fails the comparison in the test instead of crashing here.
        ZVObjectFactory* factory = GetObjectFactory();
        if (factory == nullptr) {
            seen.push_back("no factory");
            return;
        }
        // Notes whether a getter still answers an object ("held") or null ("gone"). The getters
        // create services on request, so asking this late also shows whether one would be made
        // anew.
        const auto held = [&](const char* name, const void* service) {
            seen.push_back(std::string(name) + (service != nullptr ? " held" : " gone"));
        };
        held("os", factory->GetOS());
        held("integration", factory->GetApplicationIntegration());
        held("utility", factory->GetUtility());
        held("extension", factory->GetExtension());
        held("dbm", factory->GetDbm());
        held("settings store", factory->GetSettingsStore());
        held("settings manager", factory->GetSettingsManager());
        held("properties controller", factory->GetPropertiesController());
        held("help-text store", factory->GetHelpTextStore());
        held("prediction", factory->GetCpManager());
    }

private:
    std::vector<std::string>& seen;
};

TEST_F(ObjectFactoryTest, ADestroyedFactoryCreatesNothingForTheServicesThatGo) {
    std::vector<std::string> seen;
    int created = 0;
    auto* factory = new TestFactory();
    factory->makeStatsReporter = [&] { return new ReachingReporter(seen); };
    // The prediction manager goes after the reporter, so it is the one service that the reporter
    // must still find. It is requested below so that it exists by then.
    factory->makeCpManager = [&] { return new ICpManager(); };
    factory->makeDbm = [&] {
        ++created;
        return new ZVDbm();
    };
    StartEngine(factory);
    factory->GetStatsReporter();
    GetCpManager();
    GetOS();
    // The engine may already have created dictionary managers while starting, so the count is
    // compared with this snapshot and not with a fixed number. A rise during StopEngine would mean
    // that the reporter's GetDbm had made a new one inside the dying factory.
    const int createdAtStart = created;
    // The real order: the state machine deletes its factory, which deletes the reporter after
    // every other service but the prediction manager.
    StopEngine();
    EXPECT_EQ(created, createdAtStart);
    EXPECT_EQ(seen, (std::vector<std::string>{"os gone", "integration gone", "utility gone",
                                              "extension gone", "dbm gone", "settings store gone",
                                              "settings manager gone", "properties controller gone",
                                              "help-text store gone", "prediction held"}));
    EXPECT_EQ(GetObjectFactory(), nullptr);
}

TEST_F(ObjectFactoryTest, FreeAccessorsAnswerNullWithoutAFactory) {
    // No engine runs yet, so there is no state machine to take a factory from and the accessors
    // answer null.
    EXPECT_EQ(GetApplicationIntegration(), nullptr);
    EXPECT_EQ(GetHelpTextStore(), nullptr);
    EXPECT_EQ(GetHelpDlg(), nullptr);
    EXPECT_EQ(GetHelpPages(), nullptr);
    auto* factory = new TestFactory();
    factory->makeIntegration = [] { return new ZVApplicationIntegration(); };
    StartEngine(factory);
    EXPECT_NE(GetApplicationIntegration(), nullptr);
    // The accessor and the getter must share one cached object; the same holds for each pair
    // below.
    EXPECT_EQ(GetApplicationIntegration(), factory->GetApplicationIntegration());
    EXPECT_NE(GetHelpTextStore(), nullptr);
    EXPECT_EQ(GetHelpTextStore(), factory->GetHelpTextStore());
    EXPECT_NE(GetHelpDlg(), nullptr);
    EXPECT_EQ(GetHelpDlg(), factory->GetHelpDlg());
    EXPECT_NE(GetHelpPages(), nullptr);
    EXPECT_EQ(GetHelpPages(), factory->GetHelpPages());
}

// Whether the object is of the class T.
template <typename T, typename Base>
bool Is(Base* object) {
    // A dynamic_cast of null gives null, so a true result also proves that the object exists. Base
    // must have a virtual function for the cast to compile.
    return dynamic_cast<T*>(object) != nullptr;
}

// The handlers are the same in both factories; the Qt factory's host services, integration and
// utility are the Qt classes.
TEST_F(ObjectFactoryTest, EachFactoryCreatesItsPlatformObjects) {
    const struct {
        const char* name;
        bool qt;
    } rows[] = {{"device", false}, {"Qt", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine takes the factory over: the state machine deletes it in StopEngine, so each
        // row needs a new one.
        StartEngine(row.qt ? new ObjectFactoryImplQt() : new ObjectFactoryImpl());
        ZVObjectFactory* factory = GetObjectFactory();
        ASSERT_NE(factory, nullptr);
        // In the Qt row the same object has to pass both checks, as the Qt class and as the device
        // class. Only the first check tells the two factories apart. The integration and the
        // utility follow the same pattern.
        EXPECT_EQ(Is<OSImplQt>(factory->GetOS()), row.qt);
        EXPECT_TRUE(Is<OSImpl>(factory->GetOS()));
        EXPECT_EQ(Is<ApplicationIntegrationImplQt>(factory->GetApplicationIntegration()), row.qt);
        EXPECT_TRUE(Is<ApplicationIntegrationImpl>(factory->GetApplicationIntegration()));
        EXPECT_EQ(Is<UtilityImplQt>(factory->GetUtility()), row.qt);
        EXPECT_TRUE(Is<UtilityImpl>(factory->GetUtility()));
        // Neither factory supplies an extension, so the caching getter and the creator behind it
        // both answer null.
        EXPECT_EQ(factory->GetExtension(), nullptr);
        EXPECT_EQ(factory->CreateExtension(), nullptr);

        // The Create calls bypass the cache. These handlers are not kept by the factory, and
        // StopEngine would not end them.
        ZVInputWindowHandler* window = factory->CreateInputWindowHandler(0);
        ZVChoiceListHandler* list = factory->CreateChoiceListHandler();
        ZVCHelpDlgHandler* help = factory->CreateHelpDlgHandler();
        ZVCPropertiesDialogHandler* properties = factory->CreatePropertiesDialogHandler();
        EXPECT_TRUE(Is<InputWindowUIImpl>(window));
        EXPECT_TRUE(Is<ChoiceListHandlerImpl>(list));
        EXPECT_TRUE(Is<HelpDlgHandlerImpl>(help));
        EXPECT_TRUE(Is<PropertiesDialogHandlerImpl>(properties));
        // Owned by the caller, ended by their release operation.
        EXPECT_EQ(window->Release(), 1);
        EXPECT_EQ(list->Release(), 1);
        EXPECT_EQ(help->Release(), 1);
        EXPECT_EQ(properties->Release(), 1);

        EXPECT_NE(factory->GetSettingsManager(), nullptr);
        EXPECT_NE(factory->GetDbm(), nullptr);
        EXPECT_NE(factory->GetInputWindowController(), nullptr);
        // Without a "config.dat" (boolean 11 missing) the host-list controller, bound to a
        // handler of the factory's.
        ZVChoiceListController* choices = factory->GetChoiceListController();
        EXPECT_TRUE(Is<ChoiceListControllerHWCL>(choices));
        // Unlike the handlers above, the controller is cached, so a second request answers the
        // same object.
        EXPECT_EQ(factory->GetChoiceListController(), choices);
        ASSERT_NE(choices, nullptr);
        // The controller gets a handler of its own here; the list released above plays no part in
        // it.
        EXPECT_TRUE(choices->AttachHandler());
        EXPECT_TRUE(Is<ChoiceListHandlerImpl>(choices->GetHandler()));
        // Stops within the loop so that the next row starts with its own factory. The factory
        // pointer and the controllers are invalid from here on.
        StopEngine();
    }
}

}  // namespace

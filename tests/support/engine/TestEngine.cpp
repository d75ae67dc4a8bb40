/*
 * Builds the state machine on a factory whose creators a test can replace one by one, and writes
 * the files the engine reads. The creators that go through Make prefer the test's function and
 * otherwise fall back to the base factory, a fake or null. StartEngine raises a flag around the
 * construction, which CreateDbm consults to hold back the dictionary manager. Files and
 * replacements meant for start-up have to be in place before StartEngine is called.
 */
#include "support/engine/TestEngine.h"

#include <sys/stat.h>

#include "runtime/Bridge.h"
#include "support/TempDir.h"

namespace {

// A replacement creator when one is set, else the default.
template <typename T, typename Default>
T* Make(const std::function<T*()>& replacement, Default otherwise) {
    // The default runs only when no function is set, so no unused object is made. A function that
    // returns null is taken at its word: there is no second attempt with the default.
    return replacement ? replacement() : otherwise();
}

}  // namespace

ZVDbm* TestFactory::CreateDbm() {
    // This check precedes Make, so it holds back a manager from makeDbm as well.
    if (constructing && !dbmAtConstruction) {
        return nullptr;  // not cached: the next request makes one
    }
    return Make(makeDbm, [this] { return ObjectFactoryImpl::CreateDbm(); });
}

ICpManager* TestFactory::CreateCpManager() {
    return Make(makeCpManager, [this] { return ObjectFactoryImpl::CreateCpManager(); });
}

ZVStatsReporter* TestFactory::CreateStatsReporter() {
    return Make(makeStatsReporter, [this] { return ObjectFactoryImpl::CreateStatsReporter(); });
}

ZVOS* TestFactory::CreateOS() {
    return Make(makeOS, [this] { return withOS ? FakeBridge::NewFakeOS() : nullptr; });
}

ZVApplicationIntegration* TestFactory::CreateApplicationIntegration() {
    return Make(makeIntegration, []() -> ZVApplicationIntegration* { return nullptr; });
}

ZVUtility* TestFactory::CreateUtility() {
    return Make(makeUtility,
                [this]() -> ZVUtility* { return withUtility ? new TestUtility() : nullptr; });
}

ZVExtension* TestFactory::CreateExtension() {
    // Counted before anything is made, so requests that end in null count too.
    ++extensionRequests;
    return Make(makeExtension, [this] { return ObjectFactoryImpl::CreateExtension(); });
}

ZVCPropertiesDialogHandler* TestFactory::CreatePropertiesDialogHandler() {
    return Make(makePropertiesDialogHandler,
                []() -> ZVCPropertiesDialogHandler* { return nullptr; });
}

HelpTextStore* TestFactory::CreateHelpTextStore() {
    return Make(makeHelpTextStore, [this] { return ObjectFactoryImpl::CreateHelpTextStore(); });
}

ZVChoiceListController* TestFactory::GetChoiceListController() {
    // Made on the first request and kept by the factory. Clearing withChoiceList later does not
    // take back a controller that already exists.
    if (withChoiceList && !choiceList) {
        choiceList = std::make_unique<ZVChoiceListController>(GetChoiceManager());
    }
    return choiceList.get();
}

void EngineTest::StartEngine(ZVObjectFactory* factory) {
    ZVObjectFactory* made = factory != nullptr ? factory : new TestFactory();
    // A factory of another type has no constructing flag; the cast then gives null and the flag is
    // skipped.
    auto* test = dynamic_cast<TestFactory*>(made);
    if (test != nullptr) {
        test->constructing = true;
    }
    FakeBridge::StartStateMachine(made);
    if (test != nullptr) {
        test->constructing = false;
    }
}

void EngineTest::StopEngine() {
    FakeBridge::StopStateMachine();
}

std::string EngineTest::WriteDataFile(const std::string& name, const std::string& bytes) const {
    return TempDir::WriteAt(FakeBridge::DataDir() + name, bytes);
}

std::string EngineTest::WriteUserFile(const std::string& name, const std::string& bytes) const {
    return TempDir::WriteAt(FakeBridge::UserDir() + name, bytes);
}

std::string EngineTest::ReadFile(const std::string& path) {
    return TempDir::ReadAt(path);
}

void EngineTest::WriteConfig(
    const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& set) const {
    std::vector<ZVCSettingsManager::Entry> entries(zorvo::cfg::kEntryCount);
    for (const auto& [index, entry] : set) {
        // The index is not checked and must be below kEntryCount. If an index is given twice, the
        // later entry wins.
        entries[static_cast<size_t>(index)] = entry;
    }
    const uint8_t identifier[zorvo::cfg::kIdentifierBytes] = {};
    std::vector<uint8_t> image = ZVCSettingsManager::BuildImage(entries, identifier);
    // Built from the iterator range, so zero bytes inside the image do not cut it short.
    WriteDataFile(zorvo::cfg::kFileName, std::string(image.begin(), image.end()));
}

ZVCSettingsManager::Entry EngineTest::Bool(bool value) {
    ZVCSettingsManager::Entry entry;
    entry.type = kConfigBoolean;
    entry.value = value ? 1 : 0;
    return entry;
}

ZVCSettingsManager::Entry EngineTest::Int(int value) {
    ZVCSettingsManager::Entry entry;
    entry.type = kConfigInteger;
    entry.value = value;
    return entry;
}

ZVCSettingsManager::Entry EngineTest::Text(const wchar_t* text) {
    ZVCSettingsManager::Entry entry;
    entry.type = kConfigText;
    entry.text = text;
    return entry;
}

unsigned FileMode(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A missing file gives 0, the same result as a file with no permission bits.
        return 0;
    }
    // Drops the file type and keeps the permission and special bits: 0100600 becomes 0600.
    return status.st_mode & 07777;
}

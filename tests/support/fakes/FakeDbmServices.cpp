/*
 * Records what the dictionaries report about user words, invalidated words and cleared models, so
 * that a test can read it back. Both recorder classes write to records shared by the whole file
 * rather than to members, so instances add to the same lists and the records outlive the objects.
 * One mutex guards all the records, and the readers return copies that later reports do not
 * change.
 */
#include "support/fakes/FakeDbmServices.h"

#include <mutex>

#include "cpe/CpManager.h"
#include "statemachine/StatsReporter.h"
#include "support/FakeResets.h"
#include "support/Utf8.h"

namespace {

std::mutex recordMutex;
std::vector<FakeBridge::UserWordCount> userWordCounts;
std::vector<unsigned> invalidated;
int dynamicClears = 0;

class RecordingStatsReporter : public ZVStatsReporter {
public:
    void CountUserWordAdded(const Str& word, bool gesture, bool contact) override {
        std::lock_guard<std::mutex> lock(recordMutex);
        // The braces follow the field order of UserWordCount: "abc" added by gesture and not as a
        // contact is stored as {true, "abc", true, false}.
        userWordCounts.push_back({true, Utf8Of(word), gesture, contact});
    }
    void CountUserWordRemoved(const Str& word, bool gesture, bool contact) override {
        std::lock_guard<std::mutex> lock(recordMutex);
        userWordCounts.push_back({false, Utf8Of(word), gesture, contact});
    }
};

class RecordingCpManager : public ICpManager {
public:
    void InvalidateUdbWord(unsigned index) override {
        std::lock_guard<std::mutex> lock(recordMutex);
        invalidated.push_back(index);
    }
    void ClearDynamicModels() override {
        std::lock_guard<std::mutex> lock(recordMutex);
        ++dynamicClears;
    }
};

void ResetDbmServices() {
    std::lock_guard<std::mutex> lock(recordMutex);
    userWordCounts.clear();
    invalidated.clear();
    dynamicClears = 0;
}

// Registers during static initialisation; the comma expression yields true, whatever the call
// returns, to initialise the constant.
[[maybe_unused]] const bool resetRegistered =
    (zorvo::test::AddFakeReset(zorvo::test::ResetOrder::kServices, ResetDbmServices), true);

}  // namespace

namespace FakeBridge {

ZVStatsReporter* NewRecordingStatsReporter() {
    return new RecordingStatsReporter();
}

ICpManager* NewRecordingCpManager() {
    return new RecordingCpManager();
}

std::vector<UserWordCount> UserWordCounts() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return userWordCounts;
}

std::vector<unsigned> InvalidatedUdbWords() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return invalidated;
}

int DynamicModelClears() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return dynamicClears;
}

}  // namespace FakeBridge

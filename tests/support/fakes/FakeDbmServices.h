#pragma once

#include <string>
#include <vector>

class ICpManager;
class ZVStatsReporter;

// Fakes of the services above the dictionaries that record what the dictionaries tell them:
// install them through TestFactory::makeStatsReporter and makeCpManager. Reset with the other
// fakes (FakeBridgeScope).
namespace FakeBridge {

struct UserWordCount {
    bool added;  // CountUserWordAdded, else CountUserWordRemoved
    std::string word;
    bool gesture;
    bool contact;
};

ZVStatsReporter* NewRecordingStatsReporter();
ICpManager* NewRecordingCpManager();

// Since the last reset, oldest first.
std::vector<UserWordCount> UserWordCounts();
std::vector<unsigned> InvalidatedUdbWords();
int DynamicModelClears();

}  // namespace FakeBridge

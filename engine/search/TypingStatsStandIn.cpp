// Stand-in for the typing-statistics recorder until it lands with the state machine's
// statistics: the learning's calls are counted, a closed period starts the next one, and a reset
// starts recording afresh.

#include "search/SearchDB.h"

void ZVCSearchDB::UpdateTypingStats(ZVWord* /*word*/, int32_t /*count*/, uint8_t /*fromRecord*/,
                                    uint8_t /*noLearning*/) {
    ++recorderCalls.updates;
}

void ZVCSearchDB::ClosePeriod(uint16_t mode, int /*argument*/) {
    ++recorderCalls.closes;
    recorderCalls.lastCloseMode = mode;
    stats.typingTime = 0;
}

void ZVCSearchDB::ResetAllStats() {
    ++recorderCalls.resets;
    ResetTypingStats();
    stats.trackingEnabled = 1;
    stats.restartPending = 1;
    stats.trackingActive = 1;
    statsTracking.store(1);
}

void ZVCSearchDB::HandleStatsCommand(ZVWord* /*best*/) {
    ++recorderCalls.commands;
}

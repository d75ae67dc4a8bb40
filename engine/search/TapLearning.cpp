// Learning from the user's choice: the losers lose their mark, the tolerance of the trace search
// moves a tenth of the way towards a bound and is saved, the frequency classes of the picked word
// or of the words above it move by one, the picked word is marked; then the typing-statistics
// step with its pause bookkeeping and the recording toggle.
//
// The tolerance is written here on the UI thread and read by the trace scorers on the analyzer
// thread: it lives in the settings path's parameters (under their lock), of which every trace
// search takes its own copy when it starts; a pick during a trace counts from the next one.

#include <algorithm>
#include <iterator>

#include "dbm/Dbm.h"
#include "dbm/DbmServices.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"

namespace {

constexpr float kLowestTolerance = 7.0f;
constexpr float kHighestTolerance = 15.0f;
constexpr int kLowestThousandths = 7000;
constexpr int kHighestThousandths = 15000;
constexpr double kToleranceStep = 0.1;

constexpr int kHighestPromotedClass = 5;  // a picked word above it is not promoted
constexpr int kLowestClass = 0;
constexpr int kHighestClass = 7;

// The learning counters of the statistics block.
constexpr int kPromoted = 0;
constexpr int kDemoted = 1;
constexpr int kToleranceRaised = 2;
constexpr int kToleranceLowered = 3;

// The report of a user word that lost against the pick: "W" is no command the host knows.
constexpr int kReportMode = 1;
constexpr int kReportCommand = 'W';
constexpr wchar_t kReportSeparator[] = L"<^^>";

constexpr int32_t kKindUserWord = ZVWordBase::kKindUser;

}  // namespace

float ZVCSearchDB::GetTraceTolerance() const {
    ZVMutexLocker hold(parametersLock);
    return parameters.traceTolerance;
}

uint16_t ZVCSearchDB::GetFreqRangeRatio() const {
    ZVMutexLocker hold(parametersLock);
    return parameters.freqRangeRatio;
}

int ZVCSearchDB::LearnFromChoice(const Array<ZVWord*>& list, ZVWord* picked, int32_t count,
                                 uint8_t fromRecord, uint8_t noLearning, uint8_t noReport) {
    if (!AnalyzerRunning() || dbm == nullptr) {
        return 0;
    }
    ZVMutexLocker hold(dbm->GetMutex());
    if (dbm->IsKeyboardUnloaded()) {
        return 0;
    }
    const bool learn = picked != nullptr && noLearning == 0 && picked->kind != kKindTypedLiteral &&
                       dbm->SwitchToRecordLanguage();
    if (learn) {
        // Slots past the record's fetched words hold nothing; list positions past its end
        // count as missing words.
        const int32_t compared =
            fromRecord != 0 ? std::min<int32_t>(count, dbm->GetCandidateCount()) : count;
        const bool learnsClasses = picked->learnable != 0 || picked->kind == kKindTapWord;
        const int e = int8_t(picked->storedClass);
        bool promoted = false;
        for (int32_t i = 0; i < compared; ++i) {
            ZVWordBase slot;
            ZVWordBase* word = nullptr;
            if (fromRecord != 0) {
                slot = dbm->GetCandidateWord(i);
                word = &slot;
            } else {
                word = i < list.GetCount() ? list[i] : nullptr;
                if (word == nullptr) {
                    dbm->RestoreSavedLanguage();
                    return 0;
                }
            }
            if (fromRecord != 0 || word->kind != kKindTypedLiteral) {
                dbm->ClearWordMarkBit(uint32_t(word->wordId), word->source != 0);
            }
            const bool sameRoot = secondSection && word->rootIndex == picked->rootIndex;
            if (learnsClasses && !sameRoot) {
                const int f = int8_t(word->storedClass);
                const bool mayPromote = !promoted && e <= kHighestPromotedClass;
                if (e != f) {
                    MoveTraceTolerance(e < f);
                }
                if (mayPromote) {
                    if (word->storedClass >= picked->storedClass || f == kLowestClass ||
                        f == kHighestClass) {
                        dbm->SetWordFrequencyClass(picked, picked->storedClass + 1);
                        ++stats.learningCounters[kPromoted];
                        promoted = true;
                    } else {
                        dbm->SetWordFrequencyClass(word, word->storedClass - 1);
                        ++stats.learningCounters[kDemoted];
                    }
                } else if (f > kLowestClass && f < kHighestClass) {
                    dbm->SetWordFrequencyClass(word, word->storedClass - 1);
                    ++stats.learningCounters[kDemoted];
                }
            }
            if (i == 0 && word->kind == kKindUserWord && noReport == 0) {
                ReportLosingUserWord(*picked, *word);
            }
        }
        if (picked->kind != kKindTypedLiteral) {
            dbm->SetWordMarkBit(uint32_t(picked->wordId), picked->source != 0);
        }
        dbm->RestoreSavedLanguage();
    }
    return UpdateStatisticsTracking(picked, count, fromRecord, noLearning, noReport);
}

void ZVCSearchDB::MoveTraceTolerance(bool down) {
    int thousandths = 0;
    {
        ZVMutexLocker hold(parametersLock);
        ++parametersRevision;
        float& t = parameters.traceTolerance;
        if (down) {
            t = float(t + (t - kLowestTolerance) * -kToleranceStep);
            ++stats.learningCounters[kToleranceLowered];
            thousandths = t < kLowestTolerance ? kLowestThousandths : int(t * 1000.0f);
            t = std::max(t, kLowestTolerance);
        } else {
            t = float(t + (kHighestTolerance - t) * kToleranceStep);
            ++stats.learningCounters[kToleranceRaised];
            thousandths = t > kHighestTolerance ? kHighestThousandths : int(t * 1000.0f);
            t = std::min(t, kHighestTolerance);
        }
        parameters.freqRangeRatio = uint16_t(thousandths);
    }
    freqRangeRatioValue.store(thousandths);
    SettingsStore::Editor editor(GetSettingsStore());
    editor.Set(kSettingFreqRangeRatio, thousandths);
}

void ZVCSearchDB::ReportLosingUserWord(const ZVWordBase& picked, const ZVWordBase& word) {
    ZVCommandText* holder = GetCommandText();
    ZVOS* services = GetOS();
    if (holder == nullptr || services == nullptr) {
        return;
    }
    Str text = picked.text;
    text += kReportSeparator;
    text += word.text;
    text += kReportSeparator;
    text += word.text;
    holder->SetCommandText(text);
    services->HandleCommandKey(kReportMode, kReportCommand, holder->GetCommandText());
}

int ZVCSearchDB::UpdateStatisticsTracking(ZVWord* word, int32_t selectedIndex, uint8_t reEdit,
                                          uint8_t unchanged, uint8_t skip) {
    if (!AnalyzerRunning() || dbm == nullptr) {
        return 0;
    }
    if (skip != 0) {
        return 1;
    }
    // The period close reads the parameters: their lock first (SearchDB.h).
    ZVMutexLocker parametersHold(parametersLock);
    ZVMutexLocker hold(statsLock);
    if (stats.trackingEnabled != 0 && stats.trackingActive == 0 && word != nullptr &&
        stats.pauseWordTime != 0) {
        ++stats.pausedWords;
    }
    if (stats.toggleRequest == 0) {
        if (stats.trackingActive != 0 && word != nullptr) {
            UpdateTypingStats(word, selectedIndex, reEdit, unchanged);
            if (stats.IsPeriodComplete()) {
                ClosePeriod();
            }
        }
        return 1;
    }
    stats.toggleRequest = 0;
    if (stats.trackingEnabled == 0) {
        ResetAllStats();
        // Started running: the engine's flag and the setting follow, or the next settings apply
        // would pause the recorder again.
        MirrorTracking();
        return 0;
    }
    const uint32_t now = uint32_t(GetEngineTimeOfDayMs());
    if (stats.trackingActive != 0) {
        stats.trackingActive = 0;
        stats.pauseTime = now;
        stats.pausedWords = 0;
        stats.pauseWordTime = stats.periodEnd;
    } else {
        stats.trackingActive = 1;
        if (stats.pauseWordTime == 0) {
            stats.restartPending = 1;
        } else {
            stats.pausedWordsTotal += stats.pausedWords;
            stats.pausedWords = 0;
            stats.pauseWordTime = 0;
            stats.pauseTime = 0;
        }
    }
    MirrorTracking();
    return 0;
}

// The suffix and compound candidates of a trace pass: the pool of suffix objects, the
// accepted-suffix list in its three runs, and the two loops that enumerate the dictionary's
// endings against the end of the trace (with the apostrophe-free reading of an entry).

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "search/SearchDB.h"

// Reads dictionary endings for the keys near a trace's end, has them scored and keeps the accepted
// ones ordered by class and score. Both loops read an entry into currentSuffix, which may compete
// with a copy lacking the apostrophe's key; the winner moves to acceptedSuffixes and another
// pooled object takes over as currentSuffix. AcquireSuffix enters new objects in suffixRegister,
// where they stay until deleted, while suffixFreeList holds just the idle ones.
// FinishCandidateLoop has to close a loop, since the average is only a running sum until then.
// ResetSuffixPool takes the accepted objects back.
std::atomic<int32_t> ZVTracePassData::suffixObjectCount{0};

namespace {

constexpr char kAssertFile[] = "SearchDB";
constexpr int kFoundLine = 2841;
constexpr int kDeleteAllLine = 4985;
constexpr uint8_t kApostrophe = '\'';
constexpr int kEnumerationLimit = 300;
constexpr uint32_t kEntryStepCap = 7;
constexpr uint32_t kLoopEndCap = 5;

}  // namespace

// --- the pool ---

ZVSuffix* ZVCSearchDB::AcquireSuffix() {
    // Nothing here clears a reused object: it comes back with what its last use left in it, so
    // both variant builders assign the whole object before setting their own values.
    const int idle = suffixFreeList.GetCount();
    if (idle > 0) {
        return suffixFreeList.TakeAt(idle - 1);
    }
    auto* suffix = new ZVSuffix;
    suffixRegister.Append(suffix);
    suffixObjectCount.store(suffixRegister.GetCount());
    return suffix;
}

// The caller gives the object up: it goes to the free list or is deleted, at once with deleteNow
// or when the list is full. With a limit of 3 and three idle objects, a fourth release deletes.
// Take the object out of acceptedSuffixes first, or that list keeps a pointer to it.
void ZVCSearchDB::ReleaseSuffix(ZVSuffix* suffix, bool deleteNow) {
    if (suffix == nullptr) {
        return;
    }
    if (suffixFreeList.Find(suffix) >= 0) {
        // Released twice: kept once, so that no object is handed out or destroyed twice.
        ReportAssertion(kAssertFile, kFoundLine, "found");
        return;
    }
    const int limit = GetParameters().suffixFreeListLimit;
    if (!deleteNow && suffixFreeList.GetCount() < limit) {
        suffixFreeList.Append(suffix);
        return;
    }
    const int at = suffixRegister.Find(suffix);
    if (at >= 0) {
        // Unregistered before the delete, because ResetSuffixPool deletes whatever it still finds
        // in the register.
        suffixRegister.RemoveAt(at);
    } else {
        ReportAssertion(kAssertFile, kFoundLine, "found");
    }
    delete suffix;
    suffixObjectCount.store(suffixRegister.GetCount());
}

void ZVCSearchDB::ResetSuffixPool(bool deleteNow) {
    // The dictionary's collected compound parts point into the accepted suffixes (the
    // tear-down leaves the dictionary alone: it may be gone already).
    if (!deleteNow && dbm != nullptr) {
        dbm->ClearCompoundGroups();
    }
    ReleaseSuffix(currentSuffix, deleteNow);
    currentSuffix = nullptr;
    while (acceptedSuffixes.GetCount() > 0) {
        ReleaseSuffix(acceptedSuffixes.TakeAt(0), deleteNow);
    }
    acceptedSuffixes.Clear();
    if (deleteNow) {
        while (suffixFreeList.GetCount() > 0) {
            // TakeAt comes first: ReleaseSuffix treats an object still on the free list as
            // released twice and would return without deleting it.
            ReleaseSuffix(suffixFreeList.TakeAt(suffixFreeList.GetCount() - 1), true);
        }
        suffixFreeList.Clear();
        while (suffixRegister.GetCount() > 0) {
            delete suffixRegister.TakeAt(suffixRegister.GetCount() - 1);
            suffixObjectCount.store(suffixRegister.GetCount());
        }
        if (suffixObjectCount.load() != 0) {
            ReportAssertion(kAssertFile, kDeleteAllLine, "!deleteNow || (suffixObjectCount == 0)");
        }
    } else if (suffixRegister.GetCount() > suffixFreeList.GetCount()) {
        // Objects never released (a variant dropped without release) are not kept.
        for (int i = suffixRegister.GetCount() - 1; i >= 0; --i) {
            ZVSuffix* suffix = suffixRegister[i];
            // The current and accepted objects have gone back by now, so one that is not idle has
            // no holder left. Going from the end, a removal does not shift the entries still to be
            // visited.
            if (suffixFreeList.Find(suffix) < 0) {
                suffixRegister.RemoveAt(i);
                delete suffix;
                suffixObjectCount.store(suffixRegister.GetCount());
            }
        }
    }
    variantSuffix = nullptr;
    scoredSuffix = nullptr;
    acceptedCount = 0;
    acceptedClass2Count = 0;
    acceptedClass1Count = 0;
    acceptedSuffixIds.Clear();
    ClearEndKeys();
}

// The list is three runs, class 2, class 1 and the rest, each by rising score. With two of class
// 2, three of class 1 and seven in all, a class 2 suffix is placed within 0 to 2, a class 1 within
// 2 to 5, another within 5 to 7. The counters step after their old value has set the run's end.
int ZVCSearchDB::KeepSuffix(ZVSuffix* suffix) {
    const int n = acceptedSuffixes.GetCount();
    int begin = 0;
    int end = n;
    if (suffix->suffixClass == 2) {
        end = acceptedClass2Count++;
    } else if (suffix->suffixClass == 1) {
        begin = acceptedClass2Count;
        end = acceptedClass2Count + acceptedClass1Count++;
    } else {
        begin = acceptedClass1Count + acceptedClass2Count;
    }
    // begin is capped before end, since std::clamp needs its lower bound not to exceed its upper
    // one.
    begin = std::min(begin, n);
    end = std::clamp(end, begin, n);
    int at = begin;
    // Equal scores are passed over, so among ties the one accepted earlier stays ahead.
    while (at < end && acceptedSuffixes[at]->score <= suffix->score) {
        ++at;
    }
    acceptedSuffixes.InsertAt(at, suffix);
    acceptedCount = int16_t(acceptedCount + 1);
    return acceptedCount;
}

// --- the apostrophe-free readings ---

ZVSuffix* ZVCSearchDB::BuildCompoundVariant() {
    ZVSuffix* variant = AcquireSuffix();
    *variant = *currentSuffix;
    const int apostrophe = currentSuffix->apostrophePosition - 1;
    const int letters = currentSuffix->letterCount;
    const int positions = std::min<int>(currentSuffix->pathLength, DEFAULT_WORD_SIZE);
    int copied = 0;
    int covered = 0;  // letters of the positions walked so far
    for (int i = 0; i < positions && covered < letters; ++i) {
        // A position stands for keyRepeats + 1 letters, so letters and positions are walked side
        // by side. For "all's" with repeats 0, 1, 0, 0 the apostrophe is letter 3; the first two
        // positions cover letters 0 to 2, the third is dropped and three remain. The variant's
        // letters keep the apostrophe.
        const int span = currentSuffix->keyRepeats[i] + 1;
        // The position that covers the apostrophe's letter is left out.
        const bool holdsApostrophe = covered <= apostrophe && apostrophe < covered + span &&
                                     currentSuffix->letters.GetAt(apostrophe) == kApostrophe;
        if (!holdsApostrophe) {
            variant->keyPath[copied] = currentSuffix->keyPath[i];
            variant->keyRepeats[copied] = currentSuffix->keyRepeats[i];
            ++copied;
        }
        covered += span;
    }
    variant->pathLength = copied;
    variant->singleKey = copied == 1 ? 1 : 0;
    return variant;
}

// Unlike the compound variant, this one starts from a blank object: letters, word id, letter count
// and the filtered key path are carried over, and the other fields keep their defaults.
ZVSuffix* ZVCSearchDB::BuildSuffixVariant() {
    ZVSuffix* variant = AcquireSuffix();
    *variant = ZVSuffix();
    variant->letters = currentSuffix->letters;
    variant->wordId = currentSuffix->wordId;
    variant->letterCount = currentSuffix->letterCount;
    variant->pathLength = 0;
    const int positions = std::min<int>(currentSuffix->pathLength, DEFAULT_WORD_SIZE);
    for (int j = 0; j < positions; ++j) {
        if (currentSuffix->letters.GetAt(j) != kApostrophe) {
            variant->keyPath[variant->pathLength++] = currentSuffix->keyPath[j];
        }
    }
    return variant;
}

// --- the candidate loops ---

void ZVCSearchDB::CollectCompoundCandidates(int pass, int mode) {
    if (!AnalyzerRunning() || dbm == nullptr) {
        return;
    }
    const int layer = KeyboardLayer();
    enumeratedCount = 0;
    keyPairsVisited = 0;
    letterKeyLead = 1;
    if (forwardWalk != 0) {
        ReverseRows();
    }
    rescoringMode = 1;
    currentSuffix = AcquireSuffix();
    averageAcceptedScore = 0.0f;
    const int n = endPairs.GetCount();
    const int tight = std::min(n - 1, int(endPairsWithinLow));
    const int nearCount = endPairsWithinHigh;
    const uint32_t limit =
        GetParameters().suffixEffortLimit[std::clamp(pass, 0, zorvo::search::kPassCount - 1)];
    bool stop = false;
    int i = 0;
    while (i < n && !stop) {
        const ZVKeyPair* pair = endPairs[i];
        if (pair->endPairMark != 0) {
            dbm->StartSuffixEnumeration(pair->firstKey, pair->secondKey, layer);
            while (dbm->EnumerateSuffixes(*currentSuffix, layer) != 0) {
                ++enumeratedCount;
                MeterStep(kEntryStepCap, 11);
                scoredValue = 0.0f;
                scoredSuffix = currentSuffix;
                ZVSuffix* winner = nullptr;
                if (dbm->TracksApostrophes() && currentSuffix->apostrophePosition > 1) {
                    variantSuffix = BuildCompoundVariant();
                    scoredAsGiven = 0;
                    const bool givenAccepted = ScoreSuffix(currentSuffix, mode) != 0;
                    scoredValue = 0.0f;
                    scoredSuffix = variantSuffix;
                    const bool variantAccepted = ScoreSuffix(variantSuffix, mode) != 0;
                    // Lower scores are better and a tie goes to the entry as given: at 4.0 each
                    // the variant loses, but it wins at any score when the given reading was
                    // refused.
                    const bool variantWins =
                        variantAccepted &&
                        (!givenAccepted || variantSuffix->score < currentSuffix->score);
                    if (variantWins) {
                        ReleaseSuffix(currentSuffix, false);
                        winner = variantSuffix;
                        currentSuffix = AcquireSuffix();
                    } else if (givenAccepted) {
                        winner = currentSuffix;
                        // The losing variant becomes the next working object, saving a release and
                        // an acquire. currentSuffix must point to an object on every branch, as
                        // the enumeration dereferences it next.
                        currentSuffix = variantSuffix;
                    } else {
                        ReleaseSuffix(currentSuffix, false);
                        currentSuffix = variantSuffix;
                    }
                    variantSuffix = nullptr;
                } else {
                    scoredAsGiven = 1;
                    if (ScoreSuffix(currentSuffix, mode) != 0) {
                        winner = currentSuffix;
                        currentSuffix = AcquireSuffix();
                    }
                }
                if (winner != nullptr) {
                    KeepSuffix(winner);
                    averageAcceptedScore += winner->score;
                    winner->keyPairIndex = int16_t(i);
                    winner->acceptedEffort = passEffort;
                    winner->acceptedEnumerated = int16_t(enumeratedCount);
                }
            }
        }
        // Tested only between pairs, so a started pair is read to its end. With tight 4 and
        // nearCount 10, a pass over its limit at pair 2 goes on until pair 4 or 300 entries; one
        // within its limit still ends after pair 10.
        stop = (passEffort > limit && (i >= tight || enumeratedCount >= kEnumerationLimit)) ||
               i >= nearCount;
        ++i;
    }
    keyPairsVisited = int16_t(i);
    FinishCandidateLoop();
}

// The single-key counterpart of CollectCompoundCandidates: endings are looked up by one end key,
// with kNoKey in place of the second, and only the effort limit can end the loop before the keys
// run out.
void ZVCSearchDB::CollectSuffixCandidates(int pass, int mode) {
    if (!AnalyzerRunning() || dbm == nullptr) {
        return;
    }
    const int layer = KeyboardLayer();
    enumeratedCount = 0;
    keyPairsVisited = 0;
    if (forwardWalk != 0) {
        ReverseRows();
    }
    rescoringMode = 1;
    currentSuffix = AcquireSuffix();
    const int k = endKeys.GetCount();
    // The index of the last key that is read whatever the effort: 1 for two end keys, 2 for three
    // or more. With no end keys the loop does not run.
    const int least = k - 1 >= 0 && k - 1 <= 2 ? k - 1 : 2;
    averageAcceptedScore = 0.0f;
    const uint32_t limit =
        GetParameters().suffixEffortLimit[std::clamp(pass, 0, zorvo::search::kPassCount - 1)];
    bool stop = false;
    for (int i = 0; i < endKeys.GetCount() && !stop; ++i) {
        dbm->StartSuffixEnumeration(endKeys[i]->key, kNoKey, layer);
        while (dbm->EnumerateSuffixes(*currentSuffix, layer) != 0) {
            ++enumeratedCount;
            MeterStep(kEntryStepCap, 11);
            scoredValue = 0.0f;
            scoredSuffix = currentSuffix;
            ZVSuffix* winner = nullptr;
            if (dbm->TracksApostrophes() && currentSuffix->apostrophePosition > 1) {
                variantSuffix = BuildSuffixVariant();
                scoredAsGiven = 0;
                const bool givenAccepted = ScoreSuffix(currentSuffix, mode) != 0;
                scoredValue = 0.0f;
                scoredSuffix = variantSuffix;
                const bool variantAccepted = ScoreSuffix(variantSuffix, mode) != 0;
                const bool variantWins =
                    variantAccepted &&
                    (!givenAccepted || variantSuffix->score < currentSuffix->score);
                if (variantWins) {
                    ReleaseSuffix(currentSuffix, false);
                    winner = variantSuffix;
                    currentSuffix = AcquireSuffix();
                } else {
                    // When neither reading is accepted, currentSuffix stays in place and the next
                    // entry is read into it.
                    ReleaseSuffix(variantSuffix, false);
                    if (givenAccepted) {
                        winner = currentSuffix;
                        currentSuffix = AcquireSuffix();
                    }
                }
                variantSuffix = nullptr;
            } else {
                scoredAsGiven = 1;
                if (ScoreSuffix(currentSuffix, mode) != 0) {
                    winner = currentSuffix;
                    currentSuffix = AcquireSuffix();
                }
            }
            if (winner != nullptr) {
                KeepSuffix(winner);
                averageAcceptedScore += winner->score;
                winner->acceptedEffort = passEffort;
            }
        }
        stop = i >= least && passEffort > limit;
    }
    FinishCandidateLoop();
}

// The working object was never accepted, so it goes back to the pool here. The loops leave a plain
// sum in averageAcceptedScore: scores of 2, 3 and 4 arrive as 9 and become 3.
void ZVCSearchDB::FinishCandidateLoop() {
    ReleaseSuffix(currentSuffix, false);
    currentSuffix = nullptr;
    scoredSuffix = nullptr;
    ClassifySuffixes(true);
    // Nothing accepted leaves the average at 0 instead of dividing by no entries.
    const int accepted = acceptedSuffixes.GetCount();
    averageAcceptedScore = accepted > 0 ? averageAcceptedScore / float(accepted) : 0.0f;
    MeterStep(kLoopEndCap, 12);
}

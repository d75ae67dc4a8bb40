// The trace search's candidate evaluation and its four ranked lists: a word's apostrophe-free
// reading and key-pair variant, the insertions with their onward offers, and the refresh into
// the caller's list of at most eight words with the penalty merge, the "will"/"well" rule and
// the pen-down key candidate.

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "search/SearchDB.h"
#include "statemachine/StickyKeys.h"
#include "trace/IPAnalyzer.h"

namespace {

constexpr uint8_t kApostrophe = '\'';
constexpr int kStickyShift = 0;
constexpr int kStickyCapsLock = 9;
// The three kinds change the start of a key path differently: a prefix pair makes it one key
// longer, a skip pair makes it one key shorter, and a base pair swaps the first two keys and keeps
// the length.
constexpr int kKindPrefixPair = 4;
constexpr int kKindSkipPair = 5;
constexpr int kKindBasePair = 6;
constexpr int kMaxKeyPositions = DEFAULT_WORD_SIZE;
constexpr int kKeyCandidateHint = 11;
constexpr float kKeyCandidateFactor = 0.99f;
// Used twice in the final merge: as the number of penalty words held back for it, and as the
// number of leading candidates whose order it leaves alone.
constexpr int kPenaltyMerge = 3;
constexpr uint32_t kRescoreCap = 7;
constexpr uint32_t kMergeCap = 19;
constexpr uint32_t kFinalCap = 5;

// The ranked lists' threshold caches.
constexpr int kRankedCache = 0;
constexpr int kMissedCache = 1;
constexpr int kRescoredCache = 2;
constexpr int kPenaltyCache = 3;

// A full copy of a word into a pool word of its own identity.
void CopyWord(ZVWord& to, const ZVWord& from) {
    // The id is put back after the copy, so the target keeps its own place in the pool whatever
    // the copy writes there.
    const int32_t id = to.poolId;
    to.CopyFrom(from);
    to.poolId = id;
}

// A pooled word as a new record gives it: nothing of its previous use stays.
void ResetToFresh(ZVWord& word) {
    const int32_t id = word.poolId;
    static_cast<ZVWordBase&>(word) = ZVWordBase();
    static_cast<ZVWordSearchData&>(word) = ZVWordSearchData();
    word.poolId = id;
    word.wordId = ZVWordBase::kWordIdUnchecked;
}

// Compares letters, not display text. The four ranked lists use this test, while the caller's list
// compares the built text.
bool SameLetters(const ZVWord& a, const ZVWord& b) {
    return a.CompareWith(b) == 0;
}

// Inserts w at index i; the first word after it with w's letters leaves the list and is
// returned (or null).
ZVWord* InsertRemovingDuplicate(WordArray& list, int i, ZVWord* w) {
    // The search starts at i, so a caller must already have looked at the words before i. When a
    // duplicate leaves, the count stays as it was, so a list within its size overflows only if no
    // duplicate was found. The returned word is no longer in the list, and the caller has to
    // release it or pass it on.
    ZVWord* duplicate = nullptr;
    for (int j = i; j < list.GetCount(); ++j) {
        if (SameLetters(*list[j], *w)) {
            duplicate = list.TakeAt(j);
            break;
        }
    }
    list.InsertAt(i, w);
    return duplicate;
}

}  // namespace

int ZVCSearchDB::ListSize(int list, int variant) const {
    // Variants 2 and up get lists half as long again: 18 instead of 12 for the ranked and penalty
    // lists, 12 instead of 8 for the other two.
    const bool large = variant >= 2;
    switch (list) {
        case kRankedList:
        case kPenaltyList:
            return large ? 18 : 12;
        default:
            return large ? 12 : 8;
    }
}

// --- evaluation ---

ZVWord* ZVCSearchDB::EvaluateWord(ZVWord* word, int& count, int variant) {
    // May release the word it was given and return another, so callers must go on with the
    // returned pointer only. A count of zero or less means that scoring rejected the word.
    if (word->apostrophePosition == 0) {
        count = ScoreWord(word, 0, variant);
        return word;
    }
    ZVWord* reading = TakeSearchWord(kTakeReading);
    // Without a spare pool word the apostrophe reading is skipped and the word is scored as it
    // stands.
    if (reading == nullptr) {
        count = ScoreWord(word, 0, variant);
        return word;
    }
    CopyWord(*reading, *word);
    // i walks the letters, j is the next key position in the reading, and c counts the apostrophes
    // passed, so c + j is the matching position in the word's path. The first key is already right
    // from the copy. A prefix pair's path has an extra key in front, so j starts at 2; a skip
    // pair's path lacks one, so the letters start at 2.
    int j = 1;
    int i = 1;
    if (word->variantKind == kKindPrefixPair) {
        j = 2;
    } else if (word->variantKind == kKindSkipPair) {
        i = 2;
    }
    int c = 0;
    int n = 0;
    const int letters = word->letters.GetLength();
    for (; i < letters; ++i) {
        if (word->letters.GetAt(i) == kApostrophe) {
            // Apostrophes inside the stem are counted apart, because only they shorten the stem.
            // With letters d o n ' t, one key per letter and stemEnd 5, the apostrophe is met at c
            // + j = 3, t's key moves from position 4 to 3, and both path length and stemEnd drop
            // to 4.
            if (c + j < word->stemEnd) {
                ++n;
            }
            ++c;
        } else {
            if (j < kMaxKeyPositions && c + j < kMaxKeyPositions) {
                reading->keyPath[j] = word->keyPath[c + j];
                reading->keyRepeats[j] = word->keyRepeats[c + j];
            }
            ++j;
        }
    }
    reading->pathLength = std::max(0, word->pathLength - c);
    reading->stemEnd = word->stemEnd - n;
    const int d = ScoreWord(reading, 1, variant);
    const int e = ScoreWord(word, 0, variant);
    // Lower scores are better. The reading wins only if it was accepted and the word was rejected
    // or scored strictly higher; on a tie the word stays.
    if (d > 0 && (e <= 0 || reading->score < word->score)) {
        ReleaseWord(word, 0, kReleaseReadingWord);
        count = 2;
        return reading;
    }
    ReleaseWord(reading, 0, kReleaseReading);
    count = e;
    return word;
}

ZVWord* ZVCSearchDB::EvaluatePairVariant(ZVWord* word, const ZVKeyPair& pair, int& count,
                                         int variant) {
    const int k = pair.kind;
    count = 0;
    const int minimum = dbm != nullptr ? dbm->GetMinimumVariantLength() : 0;
    // These cases can't carry the variant, so the word is evaluated unchanged. A prefix pair needs
    // one free key position for the path to grow into, and a skip pair applies only when the third
    // key is already the pair's second key.
    if (word->letterCount < minimum || word->pathLength <= 2 ||
        (k == kKindPrefixPair && word->pathLength > kMaxKeyPositions - 1) ||
        (k == kKindSkipPair && word->keyPath[2] != pair.baseSecondKey)) {
        return EvaluateWord(word, count, variant);
    }
    ZVWord* v = TakeSearchWord(kTakeReading);
    if (v == nullptr) {
        return EvaluateWord(word, count, variant);
    }
    CopyWord(*v, *word);
    v->variantKind = uint32_t(k);
    v->noPenalty = pair.pastLimit;
    const int n = word->pathLength;
    if (k == kKindSkipPair) {
        // The pair's first key replaces the first two keys and the rest moves down one place: a
        // path A B C D, where C is the pair's second key, becomes F C D.
        v->keyPath[0] = pair.baseFirstKey;
        v->keyRepeats[0] = 0;
        for (int i = 2; i < n; ++i) {
            v->keyPath[i - 1] = word->keyPath[i];
            v->keyRepeats[i - 1] = word->keyRepeats[i];
        }
        v->pathLength = n - 1;
        v->stemEnd = word->stemEnd - 1;
        // Zero stands for no apostrophe. A position below 3 is dropped along with the shortened
        // start, and a later one moves with its key, so 4 becomes 3.
        v->apostrophePosition = word->apostrophePosition < 3 ? 0 : word->apostrophePosition - 1;
    } else if (k == kKindBasePair) {
        v->keyPath[0] = pair.baseFirstKey;
        v->keyPath[1] = pair.baseSecondKey;
    } else if (k == kKindPrefixPair) {
        // The path moves up one place and then the pair overwrites the first two positions, so the
        // word's own first key is lost: A B C becomes F S B C, with length 4. The pair's keys must
        // be written after the shift, or position 1 would hold A again.
        for (int i = n - 1; i >= 0; --i) {
            v->keyPath[i + 1] = word->keyPath[i];
            v->keyRepeats[i + 1] = word->keyRepeats[i];
        }
        v->keyPath[0] = pair.baseFirstKey;
        v->keyPath[1] = pair.baseSecondKey;
        v->pathLength = n + 1;
        v->stemEnd = word->stemEnd + 1;
        if (word->apostrophePosition != 0) {
            v->apostrophePosition = uint8_t(word->apostrophePosition + 1);
        }
    }
    // With this flag set the variant replaces the word outright, and the word is given up before
    // the variant has been scored. Otherwise both are scored and the better one is kept.
    if (pair.newFlag != 0) {
        ReleaseWord(word, 0, kReleaseWordForVariant);
        return EvaluateWord(v, count, variant);
    }
    ++pairVariantCount;
    int cv = 0;
    if (v->apostrophePosition != 0) {
        // With an apostrophe the variant is itself tried in two readings, so v may now point to a
        // different pool word.
        v = EvaluateWord(v, cv, variant);
    } else {
        cv = ScoreWord(v, 0, variant);
    }
    if (cv <= 0) {
        ReleaseWord(v, 0, kReleaseVariantRejected);
        return EvaluateWord(word, count, variant);
    }
    // Stands when the variant wins, whatever its own scoring returned. If the word wins, it is
    // overwritten with the word's count.
    count = 2;
    int cw = 0;
    if (word->apostrophePosition != 0) {
        word = EvaluateWord(word, cw, variant);
    } else {
        cw = ScoreWord(word, 0, variant);
    }
    if (cw <= 0) {
        ReleaseWord(word, 0, kReleaseWordRejected);
        return v;
    }
    // The variant must be strictly better; an equal score keeps the word as given.
    if (v->score < word->score) {
        ReleaseWord(word, 0, kReleaseVariantWord);
        return v;
    }
    ReleaseWord(v, 0, kReleaseVariant);
    count = cw;
    return word;
}

// --- the lists ---

namespace {

// Scores a word again in rescoring mode as it leaves the ranked or missed list.
struct LeavingRescore {
    ZVCSearchDB& search;
    int variant;
    ZVWord* operator()(ZVWord* w, uint16_t& counter) const {
        // Large variants skip the second scoring, and the word goes straight back for the caller
        // to release.
        if (variant >= 2) {
            return w;
        }
        ++counter;
        search.scoredAsGiven = 0;
        // The mode is saved and put back because this runs in the middle of list updates, and the
        // scoring that follows must see the mode it had before.
        const uint8_t saved = search.rescoringMode;
        search.rescoringMode = 1;
        if (search.ScoreWord(w, 0, variant) > 0) {
            // The rescored list may keep the word, so w becomes whatever that list gives back,
            // possibly null.
            w = search.UpdateRescoredList(w, variant);
        }
        search.rescoringMode = saved;
        return w;
    }
};

}  // namespace

ZVWord* ZVCSearchDB::UpdateRankedList(ZVWord* w, int variant) {
    if (w == nullptr) {
        return nullptr;
    }
    // Shares one contract with the other list updates: the return value is the word that found no
    // place, which the caller must dispose of, and null means nothing is left over. Words with
    // missed keys are never ranked here; they go to the missed list.
    if (w->missedKeyCount > 0) {
        return UpdateMissedList(w, variant);
    }
    WordArray& list = candidateLists[kRankedList];
    const int size = ListSize(kRankedList, variant);
    float& cache = thresholdCaches[kRankedCache];
    bool tested = false;
    // While frozen, the stored threshold stays as it was and is applied even to a list that isn't
    // full. Otherwise it follows the last, worst word, and is tested only once the list is full.
    if (freezeLists != 0) {
        tested = true;
    } else if (list.GetCount() >= size) {
        cache = list[list.GetCount() - 1]->score;
        tested = true;
    } else if (list.GetCount() > 0) {
        cache = list[list.GetCount() - 1]->score;
    }
    // An equal score is refused too: against a last score of 8.0, 8.0 is out and 7.9 goes on. A
    // refused word that carries a penalty gets a second chance in the missed list.
    if (tested && !(w->score < cache)) {
        return w->penaltyTotal > 0 ? UpdateMissedList(w, variant) : w;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        ZVWord* x = list[i];
        const bool better =
            w->score < x->score || (w->score == x->score && w->pathScore < x->pathScore);
        if (SameLetters(*w, *x)) {
            if (!better) {
                return w;
            }
            // Replacing in place keeps the order, since the words before this one were all found
            // to be no worse than w. The old entry goes back to the caller.
            list[i] = w;
            return x;
        }
        if (!better) {
            continue;
        }
        ZVWord* duplicate = InsertRemovingDuplicate(list, i, w);
        if (list.GetCount() > size) {
            ReleaseWord(duplicate, 0, kReleaseRankedDuplicate);
            ZVWord* leaving = list.TakeAt(size);
            return LeavingRescore{*this, variant}(leaving, rankedLeaveCount);
        }
        return duplicate;
    }
    if (list.GetCount() < size) {
        list.Append(w);
        return nullptr;
    }
    // Can be reached with a full list while frozen, when the stored threshold is looser than the
    // last word's score.
    return w;
}

ZVWord* ZVCSearchDB::UpdateMissedList(ZVWord* w, int variant) {
    if (w == nullptr) {
        return nullptr;
    }
    WordArray& list = candidateLists[kMissedList];
    const int size = ListSize(kMissedList, variant);
    float& cache = thresholdCaches[kMissedCache];
    const LeavingRescore rescore{*this, variant};
    bool tested = false;
    if (freezeLists != 0) {
        tested = true;
    } else if (list.GetCount() >= size) {
        cache = list[list.GetCount() - 1]->distanceScore;
        tested = true;
    } else if (list.GetCount() > 0) {
        cache = list[list.GetCount() - 1]->distanceScore;
    }
    // This list is ordered by distance score, not by score. A word that misses the threshold is
    // still scored again if it lies below twice that threshold: with a threshold of 5, 9 is
    // rescored and 10 is returned.
    if (tested && !(w->distanceScore < cache)) {
        return w->distanceScore < 2 * cache ? rescore(w, missedLeaveCount) : w;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        ZVWord* x = list[i];
        // Here a word with the same letters met before the insertion point keeps its place, unlike
        // in the ranked list, where the better one replaces it.
        if (SameLetters(*w, *x)) {
            return w->distanceScore < 2 * cache ? rescore(w, missedLeaveCount) : w;
        }
        if (!(w->distanceScore < x->distanceScore)) {
            continue;
        }
        ZVWord* duplicate = InsertRemovingDuplicate(list, i, w);
        if (list.GetCount() > size) {
            ReleaseWord(duplicate, 0, kReleaseMissedDuplicate);
            return rescore(list.TakeAt(size), missedLeaveCount);
        }
        return duplicate;
    }
    if (list.GetCount() < size) {
        list.Append(w);
        return nullptr;
    }
    return w->distanceScore < 2 * cache ? rescore(w, missedLeaveCount) : w;
}

ZVWord* ZVCSearchDB::UpdateRescoredList(ZVWord* w, int variant) {
    if (w == nullptr) {
        return nullptr;
    }
    WordArray& list = candidateLists[kRescoredList];
    const int size = ListSize(kRescoredList, variant);
    float& cache = thresholdCaches[kRescoredCache];
    if (list.GetCount() >= size) {
        cache = list[list.GetCount() - 1]->score;
        if (!(w->score < cache)) {
            // What this list can't hold moves on to the penalty list, where a different measure,
            // the penalty score, may still keep it.
            return UpdatePenaltyList(w, variant);
        }
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        ZVWord* x = list[i];
        if (SameLetters(*w, *x)) {
            // Returned directly, without trying the penalty list, because the same letters are
            // already held here.
            return w;
        }
        if (!(w->score < x->score)) {
            continue;
        }
        ZVWord* duplicate = InsertRemovingDuplicate(list, i, w);
        if (list.GetCount() > size) {
            ReleaseWord(duplicate, 0, kReleaseRescoredDuplicate);
            return UpdatePenaltyList(list.TakeAt(size), variant);
        }
        return duplicate;
    }
    if (list.GetCount() < size) {
        list.Append(w);
        return nullptr;
    }
    return UpdatePenaltyList(w, variant);
}

ZVWord* ZVCSearchDB::UpdatePenaltyList(ZVWord* w, int variant) {
    if (w == nullptr) {
        return nullptr;
    }
    WordArray& list = candidateLists[kPenaltyList];
    const int size = ListSize(kPenaltyList, variant);
    float& cache = thresholdCaches[kPenaltyCache];
    if (list.GetCount() >= size) {
        cache = list[list.GetCount() - 1]->penaltyScore;
        if (!(w->penaltyScore < cache)) {
            return w;
        }
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        ZVWord* x = list[i];
        if (SameLetters(*w, *x)) {
            return w;
        }
        if (!(w->penaltyScore < x->penaltyScore)) {
            continue;
        }
        ZVWord* duplicate = InsertRemovingDuplicate(list, i, w);
        if (list.GetCount() > size) {
            // Only one word can be returned, so if a duplicate came out as well, the leaving word
            // is released here.
            ZVWord* leaving = list.TakeAt(size);
            if (duplicate != nullptr) {
                ReleaseWord(leaving, 0, kReleaseRescoredDuplicate);
                return duplicate;
            }
            return leaving;
        }
        return duplicate;
    }
    if (list.GetCount() < size) {
        list.Append(w);
        return nullptr;
    }
    return w;
}

// --- the caller's list ---

bool ZVCSearchDB::TraceWordContinues() const {
    // Any mark, shift or caps lock rules out a continuation, and so does having no host to ask.
    if (markAllCaps != 0 || markFirstLetter != 0 || strictMarks != 0 || markCount != 0 ||
        IsTraceShifted() || ZVStickyKeys::IsActive(kStickyCapsLock)) {
        return false;
    }
    const ZVEngineHost* host = GetEngineHost();
    return host != nullptr && host->IsWordContinuation();
}

bool ZVCSearchDB::IsTraceShifted() const {
    return traceShifted != 0 || ZVStickyKeys::IsActive(kStickyShift);
}

bool ZVCSearchDB::IsCapsLockOn() {
    if (!ZVStickyKeys::IsActive(kStickyCapsLock)) {
        return false;
    }
    const ZVEngineHost* host = GetEngineHost();
    // Caps lock doesn't count while the host has automatic capitals pending. With no host, the key
    // state alone decides.
    return host == nullptr || !host->IsAutoCapsPending();
}

ZVWord* ZVCSearchDB::InsertRankedWord(WordArray& list, ZVWord* w, int limit, int maxPosition,
                                      bool option) {
    if (w == nullptr) {
        return nullptr;
    }
    w->suggestionClass = 0;
    w->displayHint = 0;
    const ZVCIPAnalyzer* analyzer = links != nullptr ? links->analyzer : nullptr;
    w->analyzerSpeed = analyzer != nullptr ? analyzer->GetSpeedFactor() : 100;
    w->analyzerPoints = GetPointCount();
    // The text has to be built before the search below, since duplicates are recognised by their
    // display text.
    if (dbm != nullptr) {
        dbm->BuildCandidateText(*w, IsTraceShifted(), IsCapsLockOn(), option);
    }
    const int n = list.GetCount();
    int i = 0;
    // Finds the first entry with a higher score, or with an equal score and a higher penalty
    // score. A word equal in both goes behind the existing one.
    while (i < n && !(list[i]->score > w->score ||
                      (list[i]->score == w->score && list[i]->penaltyScore > w->penaltyScore))) {
        ++i;
    }
    auto sameText = [&](const ZVWord* x) {
        return x->letterCount == w->letterCount && x->text == w->text;
    };
    for (int j = 0; j < i; ++j) {
        ZVWord* x = list[j];
        if (sameText(x)) {
            // The earlier entry ranks at least as well, so the new word takes over its place and
            // its scores, and the old object is handed back for release.
            w->penaltyScore = x->penaltyScore;
            w->score = x->score;
            w->plainScore = x->plainScore;
            list[j] = w;
            return x;
        }
    }
    ZVWord* left = nullptr;
    for (int j = i; j < n; ++j) {
        if (sameText(list[j])) {
            left = list.TakeAt(j);
            break;
        }
    }
    // The cap can only move a word forward, and a negative value means no cap. The word then
    // stands ahead of entries with better scores, so the list is no longer strictly in score
    // order.
    list.InsertAt(maxPosition >= 0 ? std::min(i, maxPosition) : i, w);
    if (list.GetCount() > limit) {
        ReleaseWord(left, 0, kReleaseFinalInsertion);
        // The word pushed out can be w itself, when it ranked behind a full list.
        return list.TakeAt(limit);
    }
    return left;
}

float ZVCSearchDB::RefreshRankedList(WordArray& candidates, int final, int variant) {
    const bool continues = TraceWordContinues();
    if (variant >= 2) {
        // Set before the rescoring, so that from here on the ranked and missed lists test against
        // their stored thresholds.
        freezeLists = 1;
    }
    rescoringMode = 1;
    scoredAsGiven = 0;
    auto rescoreList = [&](int which, uint16_t& counter, int code) {
        WordArray& list = candidateLists[which];
        for (int i = 0; i < list.GetCount(); ++i) {
            ZVWord* w = list[i];
            ++counter;
            MeterStep(kRescoreCap, 5);
            if (ScoreWord(w, 0, variant) > 0) {
                w = UpdateRescoredList(w, variant);
            }
            ReleaseWord(w, 0, code);
        }
        // The entries have by now been released or passed to another list, so these pointers must
        // not be used again.
        list.Clear();
    };
    rescoreList(kRankedList, rankedRefreshCount, kReleaseRefreshRanked);
    rescoreList(kMissedList, missedRefreshCount, kReleaseRefreshMissed);
    WordArray& rescored = candidateLists[kRescoredList];
    for (int i = 0; i < rescored.GetCount(); ++i) {
        ZVWord* back = InsertRankedWord(candidates, rescored[i], finalListLimit, -1, continues);
        // A word displaced from the caller's list is offered to the penalty list, and only what
        // that returns is released.
        ReleaseWord(UpdatePenaltyList(back, variant), 0, kReleaseRefreshRescored);
    }
    rescored.Clear();
    MeterStep(kMergeCap, 6);
    if (final == 0) {
        ClearCandidateLists(true, 0);
    }
    WordArray& penalty = candidateLists[kPenaltyList];
    // Keeps the three words with the lowest penalty scores for the final merge and offers the rest
    // to the caller's list by score. Taking index 3 each time shortens the list, so the loop ends.
    while (penalty.GetCount() > kPenaltyMerge) {
        ZVWord* o = penalty.TakeAt(kPenaltyMerge);
        ReleaseWord(InsertRankedWord(candidates, o, finalListLimit, -1, continues), 0,
                    kReleaseRefreshPenalty);
    }
    if (final == 0) {
        return bestCost;
    }
    MeterStep(kFinalCap, 7);
    if (penalty.GetCount() > 0) {
        const int k = std::min(kPenaltyMerge, int(penalty.GetCount()));
        // n is the worst penalty word not yet beaten by a candidate, and f is the end of the
        // protected leading candidates.
        int n = k - 1;
        int f = std::min(kPenaltyMerge, int(candidates.GetCount()));
        const float first = candidates.GetCount() > 0 ? candidates[0]->penaltyScore : 0.0f;
        float threshold = penalty[n]->penaltyScore;
        int i = f;
        for (int p = f; p < candidates.GetCount(); ++p) {
            // Each candidate that beats the current threshold moves up behind the leaders, and the
            // threshold tightens to the next better penalty word. With penalty scores 2, 4, 6 and
            // candidates 7, 8, 9, 10, 5, the 5 beats 6 and moves to index 3; n becomes 1, the
            // threshold 4, and f ends as 4.
            if (candidates[p]->penaltyScore < threshold) {
                --n;
                if (n >= 0) {
                    threshold = penalty[n]->penaltyScore;
                }
                if (i < p) {
                    ZVWord* moved = candidates.TakeAt(p);
                    candidates.InsertAt(i, moved);
                }
                ++i;
            }
        }
        f = i;
        // Going from worst to best lets a better word capped at f land ahead of one placed there
        // earlier.
        for (int q = k - 1; q >= 0; --q) {
            ZVWord* o = penalty.TakeAt(q);
            int maxPosition = -1;
            if (!(candidates.GetCount() > f && o->score < candidates[f]->score)) {
                // The cap applies only to words that weren't beaten above and whose penalty score
                // is below the first candidate's. In the example 2 and 4 may be lifted to index 4,
                // while 6 is placed by score alone.
                maxPosition = o->penaltyScore < first && n >= q ? f : -1;
            }
            ReleaseWord(InsertRankedWord(candidates, o, finalListLimit, maxPosition, continues), 0,
                        kReleaseFinalPenalty);
        }
    }
    ApplyWillWellRule(candidates);
    AddPenDownKeyCandidate(candidates, continues);
    MeterStep(kFinalCap, 8);
    return bestCost;
}

void ZVCSearchDB::ApplyWillWellRule(WordArray& candidates) {
    if (dbm == nullptr || !dbm->IsEnglish() || candidates.GetCount() < 2) {
        return;
    }
    ZVWord* a0 = candidates[0];
    ZVWord* a1 = candidates[1];
    const bool firstWell = a0->EqualsText("well") != 0;
    // Applies only when these two words hold the first two places, in either order.
    if (!((a0->EqualsText("will") && a1->EqualsText("well")) ||
          (firstWell && a1->EqualsText("will")))) {
        return;
    }
    const int key = dbm->GetKeyKind(uint8_t('i'));
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm->GetKeyRect(key, topLeft, bottomRight, true);
    const int x0 = topLeft.x;
    const int yb = bottomRight.y;
    const int u = GetKeyboardBounds().keyHeight8;
    const int count = GetPointCount();
    auto pointAt = [&](int i) {
        ZVPoint point;
        CopyPoint(point, i);
        return point;
    };
    const int p0 = pointAt(0).x;
    // Estimates the point index at which to start looking for the crossing of the i key's left
    // edge. With the edge at 300, keyHeight8 of 40 and a first point at 60, s is 40; a trace of
    // 100 points uses 40, but one of 45 uses its middle, 22.
    const int s = (x0 - u - p0) / 5;
    const int m = s < count - 10 ? s : count / 2;
    bool below = false;
    if (m > 2) {
        int index = std::min(m, count - 1);
        // Steps back to a point left of the edge; the loop after it then goes forward until a and
        // b are the neighbouring points on either side of it.
        while (index > 0 && pointAt(index).x >= x0) {
            --index;
        }
        ZVPoint a = pointAt(index);
        ZVPoint b = a;
        for (int j = index + 1; j < count; ++j) {
            b = pointAt(j);
            if (b.x >= x0) {
                break;
            }
            a = b;
        }
        // If the trace never crosses the edge in this stretch, one of the x tests fails and below
        // stays false.
        below = a.x <= x0 && x0 <= b.x && yb < a.y;
    }
    // A crossing below the key's bottom edge puts "well" first, and anything else puts "will"
    // first. Only the order changes; both words keep their scores.
    if (below != firstWell) {
        candidates[0] = a1;
        candidates[1] = a0;
    }
}

void ZVCSearchDB::AddPenDownKeyCandidate(WordArray& candidates, bool continues) {
    const ZVOS* services = os != nullptr ? os : GetOS();
    if (traceStartKey == kNoKey || services == nullptr || !services->GetSingleKeyCandidateFlag() ||
        dbm == nullptr) {
        return;
    }
    ZVWord* first = candidates.GetCount() > 0 ? candidates[0] : nullptr;
    ZVWord* marked = nullptr;
    ZVWord* fresh = nullptr;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        if (candidates[i]->specialCandidate != 0) {
            marked = candidates[i];
            // An existing key candidate is moved to second place instead of adding another.
            if (i != 1 && candidates.GetCount() >= 2) {
                candidates.RemoveAt(i);
                candidates.InsertAt(1, marked);
            }
            break;
        }
    }
    if (marked == nullptr) {
        if (candidates.GetCount() >= finalListLimit) {
            // A full list gives up its last word for reuse, so the insertion below can't push it
            // past the limit.
            fresh = candidates.TakeAt(finalListLimit - 1);
        } else {
            fresh = TakeSearchWord(kTakeKeyCandidate);
        }
        if (fresh == nullptr) {
            return;
        }
        // A word reused from the list would carry another word's id, source and class, and
        // learning from it would change that word.
        ResetToFresh(*fresh);
        ByteString chars;
        const bool shifted = IsTraceShifted() || ZVStickyKeys::IsActive(kStickyCapsLock);
        dbm->GetKeyChars(traceStartKey, &chars, shifted, false, true);
        const uint8_t letter = chars.GetLength() > 0 ? chars.GetAt(0) : 0;
        if (letter != 0) {
            fresh->letters.AppendChar(letter);
        }
        fresh->letterCount = fresh->letters.GetLength();
        const int key = dbm->GetKeyKind(letter);
        // The path holds the same key twice, as start and end, to match the path length of 2.
        fresh->keyPath[0] = fresh->keyPath[1] = uint8_t(key);
        fresh->suggestionClass = kKeyCandidateHint;
        fresh->pathLength = 2;
        dbm->BuildCandidateText(*fresh, IsTraceShifted(), IsCapsLockOn(), continues);
        candidates.InsertAt(std::min<int>(1, candidates.GetCount()), fresh);
        marked = fresh;
    }
    // The values are one percent below the first candidate's, so a first score of 10 gives 9.9.
    // The place in the list comes from the insertion, not from these numbers. With an empty list
    // they are simply 0.99.
    marked->pathScore = first != nullptr ? kKeyCandidateFactor * first->pathScore : 0.99f;
    marked->score = first != nullptr ? kKeyCandidateFactor * first->score : 0.99f;
    marked->plainScore = first != nullptr ? kKeyCandidateFactor * first->plainScore : 0.99f;
    marked->meanKeyDistance =
        first != nullptr ? kKeyCandidateFactor * first->meanKeyDistance : 0.99f;
    marked->specialCandidate = 1;
    keyCandidateOffered = 1;
}

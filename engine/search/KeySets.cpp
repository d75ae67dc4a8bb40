// The key sets of a trace pass: the keys that may end the word (end keys and end pairs) and the
// pairs that may begin it (start pairs), with their costs, the key-pair lists' insertion and
// statistics, and the widening by the dictionary's alternative pairs.

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "search/SearchDB.h"

namespace {

// Turns the rows of a trace into sorted lists of what may stand at either end of the word: end
// keys by cost, key pairs by score. BuildEndKeys and BuildStartPairs first bring the rows into
// their own direction with ReverseRows, which also picks the leading, anchor, follow and third
// rows they read. Both price the reachable combinations through AddKeyPair, count the list against
// limits and, if the dictionary supplies pair hints, widen the list and count again. Records are
// heap objects, and a replaced duplicate is deleted, so a record pointer may not outlive a later
// insertion.
constexpr float kExactWeightFactor = 1.01f;
// Besides steepening the measure in AddKeyPair, this value is passed as the measure itself when a
// key is paired with itself without evidence of a double. The multiplier is then 1 + 0.75 * 1.75 =
// 2.3125.
constexpr float kMeasureSlope = 1.75f;
constexpr float kDoubleFactor = 7.0f;
constexpr int kDoubleRun = 2;
// The widening's budget by the last pass level.
constexpr int kWidenAll = 850;
constexpr int kWidenNear = 650;
constexpr int kWidenTight = 500;
// From this level on the widening also reads the hint entries in front of each table's count;
// below it only those from the count onwards are read.
constexpr int kWidenFromStart = 200;
// The alternative class of each of the three tables.
constexpr int kTableClass[3] = {6, 5, 4};
constexpr int kLeadingLimit = 3;

// Rows of these two types can be leading rows but are passed over when the anchor and third rows
// are chosen.
bool IsSkippedRow(const ZVCIPTableRow* row) {
    return row->m_IPType == Exit || row->m_IPType == Implied;
}

// A factor that would divide by 0 counts as 1.
float Divisor(float factor) {
    return factor > 0.0f ? factor : 1.0f;
}

// 0xFFFF (none) reads as 0.
uint16_t OrZero(uint16_t value) {
    return value == 0xFFFF ? 0 : value;
}

}  // namespace

// --- the key-pair lists ---

ZVKeyPair* ZVCSearchDB::AddKeyPair(int list, int firstKey, int secondKey, float factor1,
                                   float factor2, float weightFactor, float measure, uint16_t cost1,
                                   uint16_t cost2, uint16_t extra, bool replace) {
    Array<ZVKeyPair*>& pairs = PairList(list);
    auto* pair = new ZVKeyPair;
    pair->firstKey = uint8_t(firstKey);
    pair->secondKey = uint8_t(secondKey);
    pair->weightFactor = weightFactor;
    pair->inserted = 1;
    pair->endPairMark = list == kEndPairList ? endPairMark : 0;
    float s = measure;
    // With costs 20 and 30, factors 1 and 1.5, no extra and a measure of 1.2, the score is (20 +
    // 20) * 1.35 = 54 before the weight factor. When both costs are 0 the measure itself is the
    // score, which is how AddAlternativePair passes on the score of its base pair.
    if (cost1 != 0 || cost2 != 0) {
        s = (float(cost1) / Divisor(factor1) + float(cost2) / Divisor(factor2) + float(extra)) *
            (1.0f + (measure - 1.0f) * kMeasureSlope);
    }
    pair->score = s * weightFactor;
    int at = 0;
    // Keeps the list ascending by score. A new record goes behind those of equal score, so the
    // order of insertion decides ties.
    while (at < pairs.GetCount() && pairs[at]->score <= pair->score) {
        ++at;
    }
    auto sameKeys = [&](const ZVKeyPair* other) {
        return other->firstKey == pair->firstKey && other->secondKey == pair->secondKey;
    };
    // With replace set, a record of the same keys that is as cheap or cheaper wins: the new one is
    // deleted and the existing one returned. Callers must therefore use the returned pointer and
    // can't assume that the list has grown.
    if (replace) {
        for (int i = 0; i < at; ++i) {
            if (sameKeys(pairs[i])) {
                delete pair;
                return pairs[i];
            }
        }
    }
    pairs.InsertAt(at, pair);
    if (at + 1 < keyPairMarkCount) {
        ++keyPairMarkCount;
    }
    if (replace) {
        for (int i = at + 1; i < pairs.GetCount(); ++i) {
            if (sameKeys(pairs[i])) {
                ZVKeyPair* old = pairs[i];
                // The exact count is corrected while the old record can still be read, since its
                // weight factor decides whether it had been counted.
                if (old->weightFactor <= kExactWeightFactor) {
                    --pairExactCount[list];
                }
                if (i < keyPairMarkCount) {
                    --keyPairMarkCount;
                }
                pairs.RemoveAt(i);
                delete old;
                break;
            }
        }
    }
    // Every exact record counts, also one appended at the end of the list.
    if (weightFactor <= kExactWeightFactor) {
        ++pairExactCount[list];
    }
    pairRecordCount[list] = int16_t(pairs.GetCount());
    return pair;
}

ZVKeyPair* ZVCSearchDB::AddAlternativePair(int list, int firstKey, int secondKey,
                                           float weightFactor, float measure, uint8_t baseFirstKey,
                                           uint8_t baseSecondKey, int kind, uint8_t pastLimit) {
    Array<ZVKeyPair*>& pairs = PairList(list);
    ZVKeyPair* pair = nullptr;
    // Looks for a record of the same keys that is still unwidened, with kind 0. Such a record
    // keeps its score and is only tagged with the base keys and kind below; otherwise a new one is
    // inserted.
    const int records = std::min<int>(pairRecordCount[list], pairs.GetCount());
    for (int i = 0; i < records; ++i) {
        ZVKeyPair* other = pairs[i];
        if (other->firstKey == firstKey && other->secondKey == secondKey && other->kind == 0) {
            pair = other;
            pair->newFlag = 0;
            break;
        }
    }
    if (pair == nullptr) {
        float added = 0.0f;
        // The surcharge goes onto the weight factor and depends on the kind. A base score of 40
        // with factor 1 and kind 4 gives 40 * 2.75 = 110, while an entry past the limit gets no
        // surcharge and stays at 40.
        if (pastLimit == 0) {
            if (kind == 3 || kind == 6) {
                added = 1.5f;
            } else if (kind == 2 || kind == 4) {
                added = 1.75f;
            } else if (kind == 1 || kind == 5) {
                added = 2.75f;
            }
        }
        pair = AddKeyPair(list, firstKey, secondKey, 1.0f, 1.0f, weightFactor + added, measure, 0,
                          0, 0, false);
        pair->newFlag = 1;
    }
    pair->baseFirstKey = baseFirstKey;
    pair->baseSecondKey = baseSecondKey;
    pair->pastLimit = pastLimit;
    pair->kind = kind;
    return pair;
}

// Both counters have to fall with the list: AddKeyPair steps the exact count up from its present
// value, so a leftover would inflate the widening budget of the next build.
void ZVCSearchDB::ClearKeyPairList(int list) {
    PairList(list).DeleteAll();
    pairRecordCount[list] = 0;
    pairExactCount[list] = 0;
}

// Any list number other than 0 selects the start pairs. As the lists ascend by score, the first
// hit is the cheapest record of these keys; -1 means there is none.
int ZVCSearchDB::FindKeyPair(int list, int firstKey, int secondKey) const {
    const Array<ZVKeyPair*>& pairs = list != 0 ? startPairs : endPairs;
    for (int i = 0; i < pairs.GetCount(); ++i) {
        if (pairs[i]->firstKey == firstKey && pairs[i]->secondKey == secondKey) {
            return i;
        }
    }
    return -1;
}

// Because the end pairs ascend by score, each count of pairs within a limit is also the length of
// a prefix of the list. The function has to run again whenever the list changes, since the counts
// and the dictionary's key bits both describe the present contents.
void ZVCSearchDB::GroupKeyPairs() {
    const zorvo::search::SearchParameters& p = GetParameters();
    // The clamp keeps the index inside the parameter tables when passIndex lies outside the range
    // of passes.
    const int pass = std::clamp<int>(passIndex, 0, zorvo::search::kPassCount - 1);
    const float high = p.pairGroupLimitHigh[pass];
    const float low = p.pairGroupLimitLow[pass];
    int wide = 0;
    int withinHigh = 0;
    int withinLow = 0;
    int exact = 0;
    float exactSum = 0.0f;
    for (int i = 0; i < endPairs.GetCount(); ++i) {
        const ZVKeyPair* pair = endPairs[i];
        wide += pair->score <= 1.5f * high ? 1 : 0;
        withinHigh += pair->score <= high ? 1 : 0;
        withinLow += pair->score <= low ? 1 : 0;
        if (pair->weightFactor <= kExactWeightFactor) {
            ++exact;
            exactSum += pair->score;
        }
    }
    endPairsWithinWide = int16_t(wide);
    endPairsWithinHigh = int16_t(withinHigh);
    endPairsWithinLow = int16_t(withinLow);
    endExactCount = int16_t(exact);
    const int e = withinLow;
    const int f = withinHigh;
    for (int i = 0; i < 4; ++i) {
        pairGroupEnd[i] = int16_t(e);
    }
    // The first four groups end at the low limit and the others step by quarters towards the high
    // one. With 10 pairs within low and 30 within high the ends are 10 four times, then 15, 20, 25
    // and 30.
    pairGroupEnd[4] = int16_t(e + (f - e) / 4);
    pairGroupEnd[5] = int16_t(e + 2 * (f - e) / 4);
    pairGroupEnd[6] = int16_t(e + 3 * (f - e) / 4);
    pairGroupEnd[7] = int16_t(f);
    if (dbm != nullptr) {
        dbm->ClearKeyBitTables();
    }
    groupedPairCount = int16_t(endPairs.GetCount());
    for (int i = 0; i < endPairs.GetCount() && dbm != nullptr; ++i) {
        dbm->AddKeyBit(endPairs[i]->firstKey, endPairs[i]->secondKey, 0);
    }
    // Without an exact pair the mean keeps its earlier value, unlike meanExactScore in
    // CountKeyPairs, which drops to 0.
    if (exact > 0) {
        meanExactCost = exactSum / float(exact);
    }
}

void ZVCSearchDB::CountKeyPairs() {
    float k[4];
    for (int i = 0; i < 4; ++i) {
        // A mark count of 1 or more loosens all four score limits by half, so a limit of 40 admits
        // pairs up to 60.
        k[i] = markCount >= 1 ? 1.5f * pairScoreLimit[i] : pairScoreLimit[i];
    }
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    int c4 = 0;
    int exact = 0;
    float exactSum = 0.0f;
    int withSecond = 0;
    leadingPairCount = 0;
    leadingTightCount = 0;
    for (int i = 0; i < startPairs.GetCount(); ++i) {
        const ZVKeyPair* pair = startPairs[i];
        const float t = pair->score;
        // Takes in the records up to and including the third one that has a second key. Single-key
        // records in between are counted but don't use up the three.
        if (withSecond < 3) {
            ++leadingPairCount;
            if (t <= k[2]) {
                ++leadingTightCount;
            }
        }
        withSecond += pair->secondKey != kNoKey ? 1 : 0;
        c4 += t <= k[1] ? 1 : 0;
        c3 += t <= k[0] ? 1 : 0;
        c1 += t <= k[2] ? 1 : 0;
        c2 += t <= k[3] ? 1 : 0;
        if (pair->weightFactor <= kExactWeightFactor) {
            ++exact;
            exactSum += t;
        }
    }
    // The cap comes before the variant rules, so what they derive from this count works with at
    // most 16.
    c4 = std::min(c4, 16);
    const int variant = searchVariant.load();
    if (variant == 2 || variant == 3) {
        c1 = std::max(c1, int(leadingPairCount));
        if (c4 < leadingTightCount) {
            c1 = leadingTightCount;
        }
        c3 = std::max(c3, c4);
    } else if (variant == 0 || variant == 1) {
        // Guarantees a minimum that grows with the exact pairs: 12 of them give e = 7, hence at
        // least 7 and 4, and 50 give the cap of 20, hence at least 20 and 11.
        const int e = std::min(exact / 2 + 1, 20);
        c2 = std::max(c2, e);
        c1 = std::max(c1, e / 2 + 1);
    }
    keyPairCounts[0] = int16_t(c1);
    keyPairCounts[1] = int16_t(c2);
    keyPairCounts[2] = int16_t(c3);
    keyPairCounts[3] = int16_t(c4);
    startExactCount = int16_t(exact);
    meanExactScore = exact > 0 ? exactSum / float(exact) : 0.0f;
}

// --- the rows in the key sets' two orders ---

void ZVCSearchDB::ReverseRows() {
    // Each call flips the direction, so callers test forwardWalk first; a second call would undo
    // the first. The row references are cleared before they are derived again, and for an empty
    // table they stay null.
    forwardWalk = forwardWalk != 0 ? 0 : 1;
    leadingRowCount = 0;
    anchorRow = followRow = thirdRow = nullptr;
    anchorIndex = 0;
    const int n = rows.GetCount();
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(rows[i], rows[j]);
    }
    auto join = [&](ZVCIPTableRow* row) {
        // Rows beyond the limit are dropped without notice, while the search for the anchor goes
        // on past them.
        if (leadingRowCount < kLeadingLimit) {
            leadingRows[leadingRowCount++] = row;
        }
    };
    auto thirdFrom = [&](int from) {
        for (int i = from; i < n; ++i) {
            if (!IsSkippedRow(rows[i])) {
                return rows[i];
            }
        }
        return static_cast<ZVCIPTableRow*>(nullptr);
    };
    if (n == 0) {
        return;
    }
    // Walking backward, the trace's last row is itself a leading row, and anchor and follow are
    // the same row. For the rows end, Implied, A, Exit, B the leading rows are end and Implied, A
    // is anchor and follow, and B is third.
    if (forwardWalk == 0) {
        join(rows[0]);
        int i = 1;
        for (; i < n && IsSkippedRow(rows[i]); ++i) {
            join(rows[i]);
        }
        if (i < n) {
            anchorRow = followRow = rows[i];
            anchorIndex = int16_t(i);
            thirdRow = thirdFrom(i + 1);
        }
        return;
    }
    // Walking forward, row 0 is left out of the leading rows and the anchor is included, if there
    // is room. For the rows start, Implied, A, Exit, B the leading rows are Implied and A, A is
    // the anchor, Exit follows and B is third.
    for (int i = 1; i < n; ++i) {
        join(rows[i]);
        if (!IsSkippedRow(rows[i])) {
            anchorRow = rows[i];
            anchorIndex = int16_t(i);
            if (i + 1 < n) {
                followRow = rows[i + 1];
                thirdRow = IsSkippedRow(followRow) ? thirdFrom(i + 2) : followRow;
            }
            return;
        }
    }
}

// --- end keys ---

Array<ZVSuffixKey*>* ZVCSearchDB::AddEndKey(int key, uint16_t cost, int kind, int pointIndex) {
    // Keeps one record per key, ascending by cost. If the key is already there at 30, adding it at
    // 30 or more returns null and changes nothing; adding it at 20 inserts the new record and
    // deletes the old one behind it.
    int at = 0;
    for (; at < endKeys.GetCount() && endKeys[at]->cost <= cost; ++at) {
        if (endKeys[at]->key == key) {
            return nullptr;
        }
    }
    auto* record = new ZVSuffixKey;
    record->key = uint8_t(key);
    record->kind = uint8_t(kind);
    record->pointIndex = uint16_t(pointIndex);
    record->count = 1;
    record->cost = cost;
    endKeys.InsertAt(at, record);
    for (int i = at + 1; i < endKeys.GetCount(); ++i) {
        if (endKeys[i]->key == key) {
            delete endKeys[i];
            endKeys.RemoveAt(i);
            break;
        }
    }
    return &endKeys;
}

// The new key takes over cost, kind and point of the existing one, but its count starts at 1
// again. If the existing key has no record, nothing happens.
void ZVCSearchDB::CopyEndKey(int newKey, int existingKey) {
    for (int i = 0; i < endKeys.GetCount(); ++i) {
        const ZVSuffixKey* record = endKeys[i];
        if (record->key == existingKey) {
            const ZVSuffixKey copy = *record;
            AddEndKey(newKey, copy.cost, copy.kind, copy.pointIndex);
            return;
        }
    }
}

void ZVCSearchDB::ClearEndKeys() {
    endKeys.DeleteAll();
}

// --- the measures the key sets take ---

bool ZVCSearchDB::SegmentPathMeasure(int keyA, int keyB, int from, int to, bool detour,
                                     float* measure) {
    ZVPoint p1;
    ZVPoint p2;
    CopyPoint(p1, from);
    CopyPoint(p2, to);
    *measure = 1.0f;
    // The measure was set back to 1 just above, so a value left by a previous alternative of the
    // same pair can't leak into this one.
    return SegmentFactor(keyA, keyB, LetterKeyLimit(), false, true, false, p1, p2, from, to, p1, p2,
                         from, to, measure, 0, 0, 0, 0, detour);
}

int ZVCSearchDB::RepeatedKeyMeasure(int key, int index, int runLength) {
    return KeyRunCentroid(key, index, runLength, true);
}

// Looks up each unwidened pair in the dictionary's hint tables and adds the pairs listed as its
// alternatives, tagged with the pair they came from. Without a dictionary or on another keyboard
// layer than 0 the list stays as it is.
void ZVCSearchDB::WidenKeyPairs(int list, int budget) {
    if (dbm == nullptr || KeyboardLayer() != 0) {
        return;
    }
    const ZVDbm::PairHintRecord& set =
        list == kEndPairList ? dbm->GetPairHintsB() : dbm->GetPairHintsA();
    const bool fromStart = GetParameters().lastPassLevel >= kWidenFromStart;
    Array<ZVKeyPair*>& pairs = PairList(list);
    int examined = 0;
    for (widenPosition = 0; widenPosition < pairs.GetCount() && examined < budget;
         ++widenPosition) {
        // Works on a copy, so keys, weight and score of the base stay fixed while alternatives are
        // added, even if one of them tags this very record.
        const ZVKeyPair record = *pairs[widenPosition];
        if (record.kind != 0) {
            continue;
        }
        ++examined;
        if (record.firstKey == 0 && record.secondKey == 0) {
            continue;
        }
        for (int t = 0; t < 3; ++t) {
            // The two lists of a table run in parallel: the entry at index i of the first names
            // the pair to match, the one at i of the second its alternative. The shorter list sets
            // the end.
            const ZVDbm::KeyPairList* keysOf = set.lists[2 * t];
            const ZVDbm::KeyPairList* alternatives = set.lists[2 * t + 1];
            if (keysOf == nullptr || alternatives == nullptr) {
                continue;
            }
            const int limit = set.counts[t];
            const int end = std::min(keysOf->GetCount(), alternatives->GetCount());
            for (int i = fromStart ? 0 : limit; i < end; ++i) {
                const ZVDbm::KeyPair& entry = (*keysOf)[i];
                if (entry.key1 != record.firstKey || entry.key2 != record.secondKey) {
                    continue;
                }
                const ZVDbm::KeyPair alternative = (*alternatives)[i];
                // An alternative that ends on another key needs an end key of its own, so that key
                // inherits the record of the base pair's last key.
                if (list == kEndPairList && alternative.key1 != record.firstKey) {
                    CopyEndKey(alternative.key1, record.firstKey);
                }
                const int before = pairs.GetCount();
                ZVKeyPair* added = AddAlternativePair(
                    list, alternative.key1, alternative.key2, record.weightFactor, record.score,
                    record.firstKey, record.secondKey, kTableClass[t], i >= limit ? 1 : 0);
                // An insertion at or in front of the current position pushes the current record
                // one place back. The index moves along with it, otherwise the same record would
                // be examined and charged to the budget again.
                if (pairs.GetCount() > before) {
                    const int at = pairs.Find(added);
                    if (at >= 0 && at <= widenPosition) {
                        ++widenPosition;
                    }
                }
            }
        }
    }
}

namespace {

// Higher levels widen more of the list: all records from 850, the pairs within the looser limit
// from 650, those within the tighter one from 500, and below that only the exact ones. Level 700
// thus yields nearCount.
int WidenBudget(int level, int records, int nearCount, int tightCount, int exactCount) {
    if (level >= kWidenAll) {
        return records;
    }
    if (level >= kWidenNear) {
        return nearCount;
    }
    if (level >= kWidenTight) {
        return tightCount;
    }
    return exactCount;
}

}  // namespace

// --- the end keys and end pairs ---

void ZVCSearchDB::ReachNearEndKeys(const ZVCIPTable& table) {
    // Gives keys that lie a little outside the pen-up row's threshold a distance after all, scaled
    // by the row's weight. Other types of end row are left alone.
    ZVCIPTableRow* e = traceEndRow;
    if (e == nullptr || e->m_IPType != PenUp) {
        return;
    }
    const int threshold = table.ThresholdValue(PenUp, 1);
    const int reach = int(float(threshold) * zorvo::search::kNearEndKeyReach);
    const int keys = std::min(LetterKeyLimit(), int(kIPKeyCount));
    for (int k = 0; k < keys; ++k) {
        const int distance = e->initialDistance[k];
        // Only keys without a distance qualify, so a value the row already holds isn't
        // overwritten.
        if (e->keyDistance[k] != -1 || distance <= threshold || distance > reach) {
            continue;
        }
        const float cost = float(distance) * e->weight * zorvo::search::kNearEndKeyCost;
        // The lower bound of 1 keeps a small cost from turning into 0 and the upper one keeps it
        // within 16 bits, where it can't wrap to a negative value such as the -1 for none.
        e->keyDistance[k] = int16_t(std::clamp(int(cost), 1, 0x7FFF));
    }
}

// Works in two stages. The first loop decides which keys can end the word and from which row each
// takes its cost; the second prices each such key alone and with every possible key before it. In
// an end pair firstKey is therefore the last letter and secondKey the one before it.
void ZVCSearchDB::BuildEndKeys() {
    if (!AnalyzerRunning()) {
        return;
    }
    if (forwardWalk != 0) {
        ReverseRows();
    }
    ClearEndKeys();
    ClearKeyPairList(kEndPairList);
    ZVCIPTableRow* e = traceEndRow;
    if (e == nullptr || dbm == nullptr) {
        // Nothing can end the word: the lists stay empty and the search finds nothing.
        GroupKeyPairs();
        return;
    }
    const int layer = KeyboardLayer();
    const int keys = LetterKeyLimit();
    const bool e6 = e->m_IPType == MergedPenUp;
    const ZVCIPTableRow* doubleCompanion = nullptr;
    int companionPoint = 0;
    if (e6) {
        // The group id counts from 1, so 0 means no companion and the index is one lower.
        if (e->groupId > 0 && e->groupId <= doubleRows.GetCount()) {
            doubleCompanion = doubleRows[e->groupId - 1];
            companionPoint = doubleCompanion->endIndex;
        } else if (anchorRow != nullptr) {
            companionPoint = anchorRow->midIndex;
        }
    }
    for (int k = 0; k < keys; ++k) {
        const uint16_t w = GetRowKeyReach(e, k);
        uint16_t s = 0;
        uint16_t b = 0;
        int16_t bp = 0;
        if (e6) {
            s = e->keyDistance[k] == -1 ? 0 : OrZero(GetKeyDistance(e, k));
            if (doubleCompanion == nullptr) {
                for (int i = 0; i < leadingRowCount; ++i) {
                    const uint16_t distance = OrZero(GetSegmentKeyDistance(leadingRows[i], k));
                    if (GetSegmentKeyReach(leadingRows[i], k, 0) != 0 && distance != 0) {
                        b = distance;
                        GetSegmentKeyPoint(leadingRows[i], k, 0, &bp);
                        break;
                    }
                }
            }
            if (s == 0 && b == 0 && w == 0) {
                continue;
            }
        } else if (w == 0) {
            continue;
        }
        if (dbm->StartSuffixEnumeration(k, kNoKey, layer) == 0) {
            continue;
        }
        uint16_t cost = 0;
        int kind = 0;
        int point = 0;
        if (e6) {
            // A merged end row takes the cheapest source. With s = 12, w = 20 and b = 9 the
            // distance beats the reach, then the leading row beats both and the cost is 9; with s
            // = 25 and no b the reach of 20 is used.
            if (s == 0 || (w >= 1 && s >= w)) {
                cost = w;
                kind = ZVSuffixKey::kEndRowReach;
                point = e->midIndex;
            } else {
                cost = s;
                kind = doubleCompanion != nullptr ? ZVSuffixKey::kDoubleCompanion
                                                  : ZVSuffixKey::kAnchorRow;
                point = companionPoint;
            }
            if (b != 0 && (cost == 0 || b < cost)) {
                cost = b;
                kind = ZVSuffixKey::kLeadingRow;
                point = bp;
            }
        } else {
            // The key is in reach (w != 0); a row distance of 0 puts the trace's end on its
            // centre, the best end there is, not a missing distance (that is 0xFFFF).
            const uint16_t distance = GetRowKeyDistance(e, k);
            cost = distance == 0xFFFF ? 0 : std::max<uint16_t>(distance, 1);
            kind = ZVSuffixKey::kEndRowDistance;
            point = e->midIndex;
        }
        if (cost == 0) {
            continue;
        }
        AddEndKey(k, cost, kind, point);
    }
    if (LetterKeyLimit() > keys) {
        // The keyboard changed meanwhile: its new key goes first.
        auto* record = new ZVSuffixKey;
        record->key = uint8_t(keys);
        record->kind = ZVSuffixKey::kEndRowReach;
        record->cost = 0;
        record->count = int16_t(dbm->StartSuffixEnumeration(keys, kNoKey, layer));
        endKeys.InsertAt(0, record);
    }
    MeterStep(20, 6);
    bool reference = false;
    if (!e6) {
        // Notes whether the trace holds a repeated run at its end at all; only then is a key
        // tested for a double letter further down.
        reference = e->m_BackwardMultipleCount > 0 && anchorRow != nullptr;
    } else if (doubleCompanion != nullptr) {
        reference = true;
    } else {
        reference =
            anchorRow != nullptr && anchorRow->m_BackwardMultipleCount > 0 && thirdRow != nullptr;
    }
    const float a = anchorRow != nullptr ? anchorRow->weight : 1.0f;
    const float t3 = thirdRow != nullptr ? thirdRow->weight : 1.0f;
    const float we = e->weight;
    rescoringMode = 1;
    markedRowIndex = 0;
    rowPrevious = nullptr;
    junctionDecided = 0;
    MeterStep(5, 9);
    const int unit = GetKeyboardBounds().keyHeight16;
    for (int r = 0; r < endKeys.GetCount(); ++r) {
        const ZVSuffixKey record = *endKeys[r];
        const int l = record.key;
        const int pointIndex = record.pointIndex;
        uint16_t o = 0;
        float f = 1.0f;
        bool endRowEvidence = false;
        int kind = record.kind;
        if (kind == ZVSuffixKey::kDoubleCompanion) {
            const int run = anchorRow != nullptr ? anchorRow->m_BackwardMultipleCount : 0;
            // A double companion counts only if the run really sits on this key. Otherwise the
            // kind is changed before the tests below, so the key is priced from the end row's
            // reach instead.
            if (reference && RepeatedKeyMeasure(l, anchorIndex, run) >= kDoubleRun) {
                o = zorvo::search::kDoubleLetterCost;
                f = kDoubleFactor;
            } else {
                kind = ZVSuffixKey::kEndRowReach;
            }
        }
        if (kind == ZVSuffixKey::kLeadingRow) {
            if (leadingRowCount == 0) {
                continue;
            }
            for (int i = 0; i < leadingRowCount; ++i) {
                const uint16_t distance = OrZero(GetSegmentKeyDistance(leadingRows[i], l));
                if (GetSegmentKeyReach(leadingRows[i], l, 0) != 0 && distance != 0) {
                    o = distance;
                    f = GetSegmentKeyFactor(leadingRows[i], l);
                    break;
                }
            }
        } else if (kind == ZVSuffixKey::kAnchorRow) {
            o = GetRowKeyReach(anchorRow, l);
            f = a;
        } else if (kind == ZVSuffixKey::kEndRowReach || kind == ZVSuffixKey::kEndRowDistance) {
            o = GetRowKeyReach(e, l);
            f = we;
            endRowEvidence = true;
        } else if (kind != ZVSuffixKey::kDoubleCompanion) {
            continue;
        }
        if (o == 0) {
            continue;
        }
        // AddKeyPair copies this member into the record, so it has to be set before the call.
        endPairMark = 1;
        AddKeyPair(kEndPairList, l, kNoKey, f, f, 1.0f, 1.0f, o, o, 0, false);
        uint16_t d = 0;
        bool doubleFlag = false;
        if (reference) {
            const int measure =
                e6 ? RepeatedKeyMeasure(
                         l, anchorIndex,
                         anchorRow != nullptr ? anchorRow->m_BackwardMultipleCount : 0)
                   : RepeatedKeyMeasure(l, 0, e->m_BackwardMultipleCount);
            if (measure >= kDoubleRun) {
                d = zorvo::search::kDoubleLetterCost;
                // A measure of exactly 2 is the weakest run accepted. Its pair gets the weight
                // 5.75 instead of 1, which also keeps it out of the exact count.
                doubleFlag = measure == kDoubleRun;
            }
        }
        for (int j = 0; j < keys; ++j) {
            uint16_t v = 0;
            int16_t tPoint = 0;
            float c = 1.0f;
            uint16_t u = o;
            if (j != l) {
                for (int i = 0; i < leadingRowCount; ++i) {
                    const uint16_t reach = GetSegmentKeyReach(leadingRows[i], j, 0);
                    if (reach != 0) {
                        v = reach;
                        c = GetSegmentKeyFactor(leadingRows[i], j);
                        GetSegmentKeyPoint(leadingRows[i], j, 0, &tPoint);
                        break;
                    }
                }
                u = v;
            }
            const uint16_t sAnchor = GetRowKeyReach(anchorRow, j);
            const int anchorPoint = anchorRow != nullptr ? anchorRow->midIndex : 0;
            const uint16_t uFollow = GetSegmentKeyReach(followRow, j, 0);
            const float vFollow = GetSegmentKeyFactor(followRow, j);
            int16_t followPoint = 0;
            GetSegmentKeyPoint(followRow, j, 0, &followPoint);
            const uint16_t g = GetRowKeyReach(thirdRow, j);
            const int thirdPoint = thirdRow != nullptr ? thirdRow->midIndex : 0;
            // Skips a preceding key that no row reaches. For j equal to l, u holds the end key's
            // own cost, so the doubled letter still gets through.
            if (uFollow == 0 && sAnchor == 0 && g == 0 && u == 0) {
                continue;
            }
            MeterStep(3, 10);
            bool added = false;
            auto add = [&](int second, float f1, float f2, float weightFactor, float measure,
                           uint16_t c1, uint16_t c2, uint16_t extra) {
                endPairMark = 1;
                // The first record of a pair goes in without a search for duplicates; the later
                // ones replace it or give way, so the cheapest reading of the same two keys
                // remains.
                AddKeyPair(kEndPairList, l, second, f1, f2, weightFactor, measure, c1, c2, extra,
                           added);
                added = true;
            };
            float measure = 1.0f;
            if (sAnchor != 0) {
                if (j == l) {
                    if (reference && d != 0) {
                        add(l, kDoubleFactor, kDoubleFactor, doubleFlag ? 5.75f : 1.0f, 1.0f, d, 0,
                            0);
                    }
                } else if (pointIndex >= anchorPoint &&
                           SegmentPathMeasure(l, j, pointIndex, anchorPoint, true, &measure)) {
                    add(j, f, a, 1.0f, measure, o, sAnchor, 0);
                }
            }
            if (pointIndex >= tPoint && v != 0 &&
                SegmentPathMeasure(l, j, pointIndex, tPoint, true, &measure)) {
                // The weight sits right at the exact limit: the pair still counts as exact but
                // ranks just behind an anchor pair of the same cost.
                add(j, f, c, kExactWeightFactor, measure, o, v, 0);
            }
            if (endRowEvidence && d == 0 && j == l) {
                add(l, f, we, passWeight[1], kMeasureSlope, o, o, 0);
            }
            if (pointIndex >= followPoint && uFollow != 0 &&
                SegmentPathMeasure(l, j, pointIndex, followPoint, false, &measure)) {
                add(j, f, vFollow, endRowEvidence ? 1.75f : 1.0f, measure, o, uFollow,
                    endRowEvidence ? uint16_t(22 * unit) : 0);
            }
            if (pointIndex >= thirdPoint && g != 0 &&
                SegmentPathMeasure(l, j, pointIndex, thirdPoint, false, &measure)) {
                const bool anchored = record.kind == ZVSuffixKey::kAnchorRow;
                add(j, f, t3, anchored ? 1.0f : 1.5f, measure, o, g,
                    anchored ? 0 : uint16_t(44 * unit / 5));
            }
        }
    }
    // The grouping comes before the widening because the budget is taken from its counts, and is
    // repeated afterwards to take in the added pairs.
    GroupKeyPairs();
    if (dbm->GetPairHintsB().lists[0] != nullptr) {
        const int budget =
            WidenBudget(GetParameters().lastPassLevel, pairRecordCount[kEndPairList],
                        endPairsWithinHigh, endPairsWithinLow, pairExactCount[kEndPairList]);
        WidenKeyPairs(kEndPairList, std::max(budget, int(pairExactCount[kEndPairList])));
        GroupKeyPairs();
    }
}

// --- the start pairs ---

void ZVCSearchDB::BuildStartPairs() {
    // A start pair needs a row after the first one. Its firstKey is the word's first letter and
    // its secondKey the next, the mirror image of the end pairs.
    if (!AnalyzerRunning() || rows.GetCount() <= 1 || dbm == nullptr) {
        return;
    }
    if (forwardWalk == 0) {
        ReverseRows();
    }
    const ZVCIPTableRow* start = rows[0];
    const bool reference = start->forwardMultipleCount > 0 && anchorRow != nullptr;
    ClearKeyPairList(kStartPairList);
    const float a = anchorRow != nullptr ? anchorRow->weight : 1.0f;
    const float t3 = thirdRow != nullptr ? thirdRow->weight : 1.0f;
    const float w0 = start->weight;
    rescoringMode = 1;
    // Set only while the start pairs are measured and cleared before they are counted.
    startPairMeasuring = 1;
    markedRowIndex = 0;
    rowPrevious = nullptr;
    junctionDecided = 0;
    MeterStep(5, 9);
    const int layer = KeyboardLayer();
    const int keys = LetterKeyLimit();
    const int unit = GetKeyboardBounds().keyHeight16;
    const int from = start->endIndex;
    for (int k = 0; k < keys; ++k) {
        const uint16_t b0 = GetRowKeyReach(start, k);
        if (b0 == 0) {
            continue;
        }

        // A single key may begin the word on its own only in the second section; elsewhere a
        // second key is required.
        if (secondSection) {
            AddKeyPair(kStartPairList, k, kNoKey, w0, w0, 1.0f, 1.0f, b0, b0, 0, false);
        }
        uint16_t d = 0;
        bool doubleFlag = false;
        if (reference) {
            const int measure = RepeatedKeyMeasure(k, 0, start->forwardMultipleCount);
            if (measure >= kDoubleRun) {
                d = zorvo::search::kDoubleLetterCost;
                doubleFlag = measure == kDoubleRun;
            }
        }
        for (int j = 0; j < keys; ++j) {
            // Drops pairs that begin no dictionary word, unless the hint list names them. The
            // first key goes into the low byte and the second into the high one, so keys 3 and 5
            // make 0x0503.
            if (dbm->StartWordEnumeration(k, j, layer, false, false, 0, 0) == 0 &&
                !dbm->IsKeyPairListedA(uint16_t(k | j << 8))) {
                continue;
            }
            uint16_t c = 0;
            float m = 1.0f;
            const ZVCIPTableRow* r = nullptr;
            uint16_t b = b0;
            if (j != k) {
                for (int i = 0; i < leadingRowCount; ++i) {
                    const uint16_t reach = GetSegmentKeyReach(leadingRows[i], j, 0);
                    // Here the cheapest leading row wins, whereas the end pairs take the first
                    // that reaches the key. The row is remembered because its point on the trace
                    // is needed for the measure below.
                    if (reach != 0 && (c == 0 || reach < c)) {
                        c = reach;
                        m = GetSegmentKeyFactor(leadingRows[i], j);
                        r = leadingRows[i];
                    }
                }
                b = c;
            }
            const uint16_t sa = GetRowKeyReach(anchorRow, j);
            const uint16_t f2 = GetSegmentKeyReach(followRow, j, 0);
            const float k2 = GetSegmentKeyFactor(followRow, j);
            const uint16_t g = GetRowKeyReach(thirdRow, j);
            if (b == 0 && sa == 0 && f2 == 0 && g == 0) {
                continue;
            }
            MeterStep(3, 10);
            bool added = false;
            auto add = [&](float f1, float f2Factor, float weightFactor, float measure, uint16_t c1,
                           uint16_t c2, uint16_t extra) {
                AddKeyPair(kStartPairList, k, j, f1, f2Factor, weightFactor, measure, c1, c2, extra,
                           added);
                added = true;
            };
            float measure = 1.0f;
            if (sa != 0) {
                if (j == k) {
                    if (d != 0) {
                        add(kDoubleFactor, kDoubleFactor, doubleFlag ? 5.0f : 1.0f, 1.0f, d, 0, 0);
                    }
                } else if (SegmentPathMeasure(k, j, from, anchorRow->startIndex, true, &measure)) {
                    add(w0, a, 1.0f, measure, b0, sa, 0);
                }
            }
            if (c != 0) {
                int16_t point = 0;
                GetSegmentKeyPoint(r, j, 0, &point);
                if (SegmentPathMeasure(k, j, from, point, true, &measure)) {
                    add(w0, m, kExactWeightFactor, measure, b0, c, 0);
                }
            }
            if (d == 0 && j == k) {
                add(w0, w0, passWeight[0], kMeasureSlope, b0, b0, 0);
            }
            if (f2 != 0) {
                int16_t point = 0;
                GetSegmentKeyPoint(followRow, j, 0, &point);
                if (SegmentPathMeasure(k, j, from, point, false, &measure)) {
                    // In the second section a jump to a later row is dearer: the weight factor
                    // rises and the measure is stretched as well.
                    if (secondSection) {
                        add(w0, k2, 3.25f, measure * kMeasureSlope, b0, f2, uint16_t(44 * unit));
                    } else {
                        add(w0, k2, 1.75f, measure, b0, f2, uint16_t(44 * unit));
                    }
                }
            }
            // The reach is tested first, and thirdRow is dereferenced only when it isn't 0.
            if (g != 0 && SegmentPathMeasure(k, j, from, thirdRow->startIndex, false, &measure)) {
                if (secondSection) {
                    add(w0, t3, 2.5f, measure * kMeasureSlope, b0, g, uint16_t(22 * unit));
                } else {
                    add(w0, t3, 1.5f, measure, b0, g, uint16_t(44 * unit / 3));
                }
            }
        }
    }
    startPairMeasuring = 0;
    CountKeyPairs();
    if (dbm->GetPairHintsA().lists[0] != nullptr) {
        const int records = pairRecordCount[kStartPairList];
        const int budget = WidenBudget(GetParameters().lastPassLevel, records, keyPairCounts[1],
                                       keyPairCounts[0], startExactCount);
        // The budget is raised to the number of exact pairs but held to the records present before
        // widening: 12 with 20 exact pairs among 60 records becomes 20.
        WidenKeyPairs(kStartPairList,
                      std::min(std::max(budget, int(pairExactCount[kStartPairList])), records));
        CountKeyPairs();
    }
}

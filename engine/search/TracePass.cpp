// The trace pass's preparation: the trace taken over from the analyzer and the table, the
// rows measured into path lengths, the window of length classes, the suffix levels and the
// classes of the accepted suffixes.

#include <algorithm>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

// The database gives bounds for classes 0 to 6 in BuildSectionBands, so 7 is the class of a length
// that none of those bounds reaches.
constexpr int kLastClass = 7;
constexpr int kNoSectionClass = 255;
constexpr int kHighLevel = 850;
constexpr int kWindowLevel = 100;
constexpr uint8_t kApostropheChar = 39;
constexpr uint8_t kFlagBit4 = 0x10;

bool IsExitLike(int kind) {
    return kind == Exit || kind == Implied;
}

}  // namespace

// The order matters: TakeOverTrace must see the table's rows before MeasureRows empties the table,
// and the window needs the measured lengths. The collectors and BuildStartPairs run after the
// window is set.
void ZVCSearchDB::PrepareFirstPass(int variant) {
    const zorvo::search::SearchParameters& p = GetParameters();
    passIndex = 0;
    pairScoreLimit[0] = p.pairCostLimit1[0];
    pairScoreLimit[1] = 0.75f * p.pairCostLimit1[0];
    pairScoreLimit[2] = p.pairCostLimit3[0];
    pairScoreLimit[3] = p.pairCostLimit4[0];
    letterKeyCount = uint8_t(LetterKeyLimit());
    TakeOverTrace(0, variant, true, true);
    ResetSuffixPool(false);
    BuildEndKeys();
    MeasureRows(variant, true);
    // The arguments are the lower length, the upper length and the length that picks the class,
    // which is why B and C come before A.
    SetLengthWindow(pathLengthB, pathLengthC, pathLengthA);
    if (secondSection) {
        CollectCompoundCandidates(0, variant);
    } else {
        CollectSuffixCandidates(0, variant);
    }
    BuildStartPairs();
}

// With copyRows false, the rows held so far stay and only the speed factors, the tolerances and
// the table's search preparation are renewed.
void ZVCSearchDB::TakeOverTrace(int /*pass*/, int variant, bool copyRows, bool clearSecondList) {
    ZVCIPTable* table = links != nullptr ? links->table : nullptr;
    ZVCIPAnalyzer* analyzer = links != nullptr ? links->analyzer : nullptr;
    if (copyRows && table != nullptr) {
        SwapPointList(links);
        ClearRowLists(true, true);
        markCount = std::min<int16_t>(table->GetCapitalMarkCount(), ZVCIPTable::kMaxCapitalMarks);
        markAllCaps = table->allCapsFlag ? 1 : 0;
        markFirstLetter = table->firstLetterCapsFlag ? 1 : 0;
        for (int i = 0; i < markCount; ++i) {
            marks[i] = table->GetCapitalMarks()[i];
        }
        // The table stays locked while its rows are read. The lists filled here hold pointers to
        // the table's own row objects, not copies.
        Array<ZVCIPTableRow*>& tableRows = table->Lock();
        const int n = tableRows.GetCount();
        firstThreeCount = 0;
        firstNonExitRow = secondNonExitRow = nullptr;
        firstNonExitIndex = 0;
        flaggedRowCount = 0;
        tableRowCount = int16_t(n);
        traceFirstRow = traceLastRow = traceEndRow = firstPassRow = nullptr;
        traceBoxWidth = traceBoxHeight = traceBoxMidY = traceRowGap = 0;
        traceBoxArea = 0.0f;
        // Row 0 is taken whatever its type, and the loop starts at 1, so row 0 can never become
        // the end row, an exit row or the first non-exit row.
        if (n > 0) {
            firstPassRow = tableRows[0];
            rows.Append(firstPassRow);
        }
        const zorvo::search::SearchParameters& p = GetParameters();
        bool takeSecond = false;
        for (int i = 1; i < n; ++i) {
            ZVCIPTableRow* row = tableRows[i];
            const int r = row->m_IPType;
            if (r != Entry) {
                const bool e = IsExitLike(r);
                // Up to three rows are noted until the first one that is not exit-like, and that
                // one is included. The second non-exit row is set only if the very next row that
                // is no Entry qualifies; otherwise it stays null.
                if (firstNonExitRow == nullptr) {
                    if (firstThreeCount < 3) {
                        firstThreeRows[firstThreeCount++] = row;
                    }
                    if (!e) {
                        firstNonExitRow = row;
                        // The index is taken before the append, so it is the row's position in
                        // rows, which has no Entry rows behind row 0, and not its position in the
                        // table.
                        firstNonExitIndex = int16_t(rows.GetCount());
                        takeSecond = true;
                    }
                } else if (takeSecond) {
                    takeSecond = false;
                    if (!e) {
                        secondNonExitRow = row;
                    }
                }
                rows.Append(row);
                // Each later pen-up row overwrites these values, so the last one in the trace
                // counts.
                if (r == PenUp || r == MergedPenUp) {
                    traceEndRow = row;
                    traceBoxWidth = int16_t(row->box[1] - row->box[0]);
                    traceBoxHeight = int16_t(row->box[3] - row->box[2]);
                    traceBoxMidY = int16_t((row->box[3] + row->box[2]) / 2);
                    traceBoxArea = float(traceBoxWidth) * float(traceBoxHeight);
                    // The gap is the distance from the box's middle to the nearest row boundary,
                    // capped at four key widths. With a key width of 20, a middle of 130 and
                    // boundaries at 100 and 150, it is 20.
                    int gap = 4 * GetKeyboardBounds().keyWidth8;
                    for (int b = 0; b < p.rowBoundaryCount; ++b) {
                        gap = std::min(gap, std::abs(traceBoxMidY - p.rowBoundary[b]));
                    }
                    traceRowGap = int16_t(gap);
                }
            }
            if (r == Exit || r == Entry) {
                exitRows.Append(row);
            }
        }
        if (rows.GetCount() > 0) {
            traceFirstRow = rows[0];
            traceLastRow = rows[rows.GetCount() - 1];
        }
        traceStartKey = firstPassRow != nullptr ? firstPassRow->key : 255;
        traceEndKey = traceEndRow != nullptr ? traceEndRow->key : 255;
        Array<ZVCIPTableRow*>& second = table->GetRowContainer();
        // The index advances only when a row is kept, because a removal moves the next row into
        // its place. Kept doubles are numbered from one above the count already in doubleRows.
        for (int i = 0; i < second.GetCount();) {
            ZVCIPTableRow* row = second[i];
            if (row->m_IPType == DoubleLetter) {
                row->m_IPIndex = int16_t(doubleRows.GetCount() + 1);
                doubleRows.Append(row);
                ++i;
            } else {
                // Not a double: it goes now, so that the table lists nothing destroyed.
                second.RemoveAt(i);
                table->ReleaseRow(row);
            }
        }
        table->Unlock();
        forwardWalk = 1;
    }
    // The analyzer gives the speed in percent; without one, 100 makes the speed 1.0 and so changes
    // nothing.
    const int speed = analyzer != nullptr ? analyzer->GetSpeedFactor() : 100;
    traceSpeed = float(speed) / 100.0f;
    // The added 1 avoids a division by zero on an empty list. The fewer the rows, the larger the
    // factor: 4 rows give 1.2, none give 2.
    rowFactor = 1.0f / float(rows.GetCount() + 1) + 1.0f;
    // A speed up to 1.0 leaves the lower bound alone; above that the bound shrinks by the inverse,
    // 1.1 giving about 0.91. The fixed value is 1/1.2, so the shrinking stops at a speed of 1.2.
    if (traceSpeed <= 1.0f) {
        windowLowFactor = 1.0f;
    } else if (traceSpeed > 1.2f) {
        windowLowFactor = 0.8333333f;
    } else {
        windowLowFactor = 1.0f / traceSpeed;
    }
    windowHighFactor = 0.25f / float(rows.GetCount() + 1) + 1.0f;
    // The tolerance uses both factors computed above, so it has to follow them. It is also built
    // when there is no table.
    BuildToleranceTables(variant, secondSection,
                         GetParameters().traceTolerance * traceSpeed * rowFactor);
    if (table == nullptr) {
        return;
    }
    // doubleRows still points at the rows this list named, so the list may be emptied only after
    // the loop above has taken them over.
    if (clearSecondList) {
        table->Lock();
        table->GetRowContainer().Clear();
        table->SetDoubleCount(0);
        table->Unlock();
    }
    // The search-time pass of the key distances over the rows now held; it updates the
    // thresholds for the variant first.
    table->PrepareSearch(variant);
}

// Three lengths are summed in one walk. A adds the scaled distances between neighbouring rows, B
// mostly the straight ones between their points, and C also follows the trace out through Exit and
// back in through Entry. The row lists are rebuilt from the table on the way.
void ZVCSearchDB::MeasureRows(int variant, bool clearTableRows) {
    ZVCIPTable* table = links != nullptr ? links->table : nullptr;
    if (table == nullptr) {
        return;
    }
    Array<ZVCIPTableRow*>& tableRows = table->Lock();
    if (forwardWalk == 0) {
        ReverseRows();
    }
    const int k = GetKeyboardBounds().keyHeight8;
    pathLengthA = pathLengthB = pathLengthC = 0;
    flaggedRowCount = 0;
    turnWeight = 0;
    flagWeightA = flagWeightB = int16_t(k);
    rows.Clear();
    exitRows.Clear();
    const int n = tableRows.GetCount();
    tableRowCount = int16_t(n);
    int16_t weights = 0;  // the turn weight before rounding, summed in whole units
    const ZVCIPTableRow* lastExit = nullptr;
    const ZVCIPTableRow* beforeExit = nullptr;
    for (int i = 0; i < n; ++i) {
        ZVCIPTableRow* row = tableRows[i];
        const ZVCIPTableRow* p = i > 0 ? tableRows[i - 1] : nullptr;
        const ZVCIPTableRow* q = i > 1 ? tableRows[i - 2] : nullptr;
        const int r = row->m_IPType;
        if (r != Entry) {
            rows.Append(row);
        }
        const bool bit4 = (row->matchBits & kFlagBit4) != 0;
        // A row after a grouped row adds its gesture value, doubled when that grouped row opens
        // its group: a value of 5 counts 10 there and 5 further on. Only rows without a grouped
        // predecessor can raise flagWeightA, while flagWeightB counts each row with the bit.
        if (p != nullptr && p->groupId > 0) {
            const int16_t value = int16_t(row->gestureValues[1]);
            weights = int16_t(weights + (q == nullptr || q->groupId == 0 ? 2 * value : value));
        } else if (bit4) {
            flagWeightA = int16_t(flagWeightA + k);
        }
        if (bit4) {
            flagWeightB = int16_t(flagWeightB + k);
        }
        if (RowFlagA(row) != 0) {
            ++flaggedRowCount;
            lastFlaggedPoint = row->midIndex;
        }
        // The way to the exit counts in C alone. The row before the exit is remembered so that A
        // and B can bridge the gap later.
        if (r == Exit && p != nullptr) {
            pathLengthC = uint16_t(pathLengthC + ScaledDistance(p->endIndex, row->startIndex));
            exitRows.Append(row);
            lastExit = row;
            beforeExit = p;
        } else if (r == Entry) {
            // Between exit and entry only the horizontal distance is added.
            if (lastExit != nullptr) {
                pathLengthC = uint16_t(pathLengthC + std::abs(row->point.x - lastExit->point.x));
            }
            exitRows.Append(row);
        } else if (p != nullptr && p->m_IPType == Entry) {
            // A and B jump straight from the row before the exit to the first row after the entry.
            // Clearing beforeExit keeps the same gap from being added twice.
            if (beforeExit != nullptr) {
                const uint16_t straight = beforeExit->point.Distance(row->point);
                pathLengthA = uint16_t(pathLengthA + straight);
                pathLengthB = uint16_t(pathLengthB + straight);
                beforeExit = nullptr;
            }
            pathLengthC = uint16_t(pathLengthC + ScaledDistance(p->endIndex, row->startIndex));
        } else if (p != nullptr && r != Exit) {
            const uint16_t scaled = ScaledDistance(p->endIndex, row->startIndex);
            // A merged pen-up lengthens C only.
            if (r != MergedPenUp) {
                pathLengthA = uint16_t(pathLengthA + scaled);
                pathLengthB = uint16_t(pathLengthB + p->point.Distance(row->point));
            }
            pathLengthC = uint16_t(pathLengthC + scaled);
        }
    }
    if (clearTableRows) {
        tableRows.Clear();
    }
    // Adding 4 before the shift rounds to the nearest eighth part: 19 gives 2 and 20 gives 3.
    turnWeight = int16_t((weights + 4) >> 3);
    pathLengthB = std::min(pathLengthA, pathLengthB);
    const int w = flagWeightA + turnWeight;
    // The weights shorten B, but never to less than half. With B at 100, a weight of 30 leaves 70,
    // while 60 would leave 40 and so gives 50 instead.
    if (w > 0) {
        pathLengthB = 2 * w < pathLengthB ? uint16_t(pathLengthB - w) : uint16_t(pathLengthB / 2);
    }
    const uint16_t l =
        uint16_t(pathLengthC + (variant == zorvo::search::kVariantTwoSections ? flagWeightB : 0));
    // After these steps B is no longer than A or C, and C no shorter than A, so B and C can serve
    // as the two ends of the length window.
    const uint16_t previousB = pathLengthB;
    pathLengthB = std::min(pathLengthB, l);
    pathLengthC = std::max({l, previousB, pathLengthA});
    table->Unlock();
}

// The 32 marks are four runs of eight: upper and lower marks from the first value set at 0 and 8,
// then two runs from the second set at 16 and 24.
void ZVCSearchDB::BuildSectionBands() {
    if (dbm == nullptr) {
        std::fill(std::begin(sectionBands), std::end(sectionBands), uint16_t(0));
        return;
    }
    int a[7];
    int c[7];
    for (int i = 0; i < 7; ++i) {
        a[i] = dbm->GetSectionValue(i, 0);
        c[i] = dbm->GetSectionValue(i, 1);
    }
    uint16_t* b = sectionBands;
    b[0] = uint16_t((3 * a[0] + 1) / 4);
    b[8] = uint16_t(a[0] - b[0]);
    for (int i = 0; i <= 4; ++i) {
        // The marks lie three quarters of the way up and down between neighbouring bounds. Bounds
        // of 40 and 80 give a step of 30, so the upper mark is 70 and the lower one 50.
        const int q = (3 * (a[i + 1] - a[i]) + 1) / 4;
        b[i + 1] = uint16_t(a[i] + q);
        b[i + 9] = uint16_t(a[i + 1] - q);
    }
    // There is no bound after the last class, so its outer marks extend the last step: bounds of
    // 200 and 240 give 270 and 255.
    int q = (3 * (a[6] - a[5]) + 1) / 4;
    b[6] = uint16_t(a[5] + q);
    b[7] = uint16_t(a[6] + q);
    b[14] = uint16_t(a[6] - q);
    b[15] = uint16_t(a[6] + q / 2);
    b[16] = b[24] = uint16_t(c[0]);
    for (int i = 0; i <= 5; ++i) {
        // The second value set uses thirds, so its marks do not cross: bounds of 30 and 60 give 40
        // and 50.
        const int t = (c[i + 1] - c[i]) / 3;
        b[17 + i] = uint16_t(c[i] + t);
        b[25 + i] = uint16_t(c[i + 1] - t);
    }
    q = (c[6] - c[5]) / 3;
    b[23] = uint16_t(c[6] + q);
    b[31] = uint16_t(c[6] + 2 * q);
}

// a and b are the shortest and longest length to accept and c is the length that picks the class.
// Without a database the window stays as it was.
void ZVCSearchDB::SetLengthWindow(uint16_t a, uint16_t b, uint16_t c) {
    if (dbm == nullptr) {
        return;
    }
    BuildSectionBands();
    const int level = GetParameters().currentPassLevel;
    const int standard = speedAccuracyDefault.load();
    auto bound = [&](int i, int s) { return int(dbm->GetSectionValue(i, s)); };
    // This finds the first class whose bound reaches the value, starting no lower than class 0, or
    // class 7 when none does.
    auto firstFrom = [&](int from, int value) {
        for (int i = std::max(from, 0); i < kLastClass; ++i) {
            if (bound(i, 0) >= value) {
                return i;
            }
        }
        return kLastClass;
    };
    const int d = firstFrom(0, c);
    pathLengthClass = uint8_t(d);
    int g = 0;
    int h = 0;
    if (d > 2 || (d == 2 && pathLengthC < c)) {
        // The high level guarantees a window of at least 0.8 to 1.1 and the standard level allows
        // at most 0.9 to 1.1. Below both, the measured lengths are used without factors.
        if (level >= kHighLevel) {
            windowLowFactor = std::min(windowLowFactor, 0.8f);
            windowHighFactor = std::max(windowHighFactor, 1.1f);
        } else if (level >= standard) {
            windowLowFactor = std::max(windowLowFactor, 0.9f);
            windowHighFactor = std::min(windowHighFactor, 1.1f);
        }
        if (level < kHighLevel && level < standard) {
            g = a;
            h = b;
        } else {
            g = int(windowLowFactor * float(a));
            h = int(windowHighFactor * float(b));
        }
    } else {
        // Short paths get a fixed, wider lower factor instead of the one from the speed: a length
        // of 100 starts at 67.
        windowLowFactor = 0.67f;
        g = int(0.67f * float(a));
        if (level >= kHighLevel) {
            windowHighFactor = std::max(windowHighFactor, 1.15f);
            h = int(windowHighFactor * float(b));
        } else if (level >= standard) {
            windowHighFactor = std::max(windowHighFactor, 1.1f);
            h = int(windowHighFactor * float(b));
        } else {
            h = b;
        }
    }
    int o = firstFrom(0, g);
    int m = firstFrom(o, h);
    // This can take o to -1 and m to 8, which is why the code below tests or clamps both before
    // using them as a class.
    if (level >= kHighLevel) {
        --o;
        ++m;
    }
    if (level >= kWindowLevel) {
        if (o >= 0 && o <= kLastClass && bound(o, 0) >= a) {
            --o;
        }
        if (m >= 0 && m <= kLastClass && sectionBands[m + 8] < b) {
            ++m;
        }
    }
    // If the upper length falls short of the first class's bound, it is raised a third of the way
    // towards it: a bound of 90 and a length of 60 give 70.
    const int bo = bound(std::clamp(o, 0, kLastClass), 0);
    dbm->SetSvsRange(uint16_t(g), uint16_t(h < bo ? (bo + 2 * h) / 3 : h), 0);
    dbm->SetSvsRange(0, c, 1);
    int w = 0;
    if (!secondSection && dbm->TracksApostrophes() && m <= 6) {
        lengthClassLimit = uint8_t(std::min(m, kLastClass) + 1);
        apostropheKey = dbm->GetKeyKind(kApostropheChar);
        w = lengthClassLimit + 1 < kLastClass ? lengthClassLimit + 1 : std::min(m, kLastClass);
    } else {
        lengthClassLimit = 255;
        apostropheKey = 255;
        w = std::min(m, kLastClass);
    }
    windowFirstClass = uint8_t(std::max(o, 0));
    windowLastClass = uint8_t(w);
    SetSuffixLevels(true, windowFirstClass, w, 0);
    int e = std::max(o, 0);
    // No class bound reaches c, so there is no section class to look for.
    if (d == kLastClass) {
        sectionClass = kNoSectionClass;
        return;
    }
    if (e < kLastClass && bound(e, 1) < c) {
        // The class moves up while the next bound in the second value set is still below c. With
        // bounds of 30, 60 and 90 and c at 70, it goes from 0 to 1.
        while (e < kLastClass && bound(e + 1, 1) < c) {
            ++e;
        }
        while (e > 1 && bound(e - 1, 1) >= c) {
            --e;
        }
    }
    // A length under the class's mark steps one class back. Below kWindowLevel the upper mark is
    // used, so the step comes sooner than with the lower mark of the middle levels.
    if ((level >= kWindowLevel && level < standard && e + 8 < 32 && c < sectionBands[e + 8]) ||
        (level < kWindowLevel && c < sectionBands[std::min(e, 31)])) {
        --e;
    }
    sectionClass = uint8_t(std::max(e, 0));
}

// The clearing comes before the range test, so an empty range returns false and still leaves the
// set without classes when clear is given.
bool ZVCSearchDB::SetSuffixLevels(bool clear, int first, int last, int set) {
    if (clear && dbm != nullptr) {
        dbm->ClearSvsSuffixBits(set);
    }
    last = std::min(last, kLastClass);
    if (last < first) {
        return false;
    }
    for (int i = std::max(first, 0); i <= last && dbm != nullptr; ++i) {
        dbm->SetSvsSuffixBit(i, set);
    }
    return true;
}

void ZVCSearchDB::ClassifySuffixes(bool withLookup) {
    const zorvo::search::SearchParameters& p = GetParameters();
    // The pass indexes the limit arrays, so it is held within their range.
    const int pass = std::clamp<int>(passIndex, 0, zorvo::search::kPassCount - 1);
    classifiedCount = int16_t(acceptedSuffixes.GetCount());
    acceptedSuffixIds.Clear();
    if (dbm != nullptr) {
        dbm->ReleaseCandidateWords();
    }
    int strong = 0;
    int strongOrWeak = 0;
    for (int i = 0; i < acceptedSuffixes.GetCount(); ++i) {
        ZVSuffix* s = acceptedSuffixes[i];
        s->listIndex = int16_t(i);
        // The ids are appended in step with the list, so the same index finds a suffix and its id.
        acceptedSuffixIds.Append(uint16_t(s->wordId));
        s->gapSum = int16_t(s->gapKeyCount + s->gapRowCount);
        // Class 2 is the default, and single keys and scores under the low limit keep it; lower
        // scores are better. Say the limits are 10 and 20: a score of 15 stays in class 2 and 25
        // gets class 1 if gaps and shape are within their limits, and otherwise both get class 0.
        int cls = 2;
        if (s->singleKey == 0 && s->score >= p.suffixScoreLimitLow[pass]) {
            if (p.suffixLengthLimit[pass] >= s->gapSum &&
                s->shapeValue < p.suffixShapeLimit[pass]) {
                cls = s->score >= p.suffixScoreLimitHigh[pass] ? 1 : 2;
            } else {
                cls = 0;
            }
        }
        if (cls == 2) {
            ++strong;
        }
        if (cls != 0) {
            ++strongOrWeak;
        }
        s->suffixClass = int16_t(cls);
    }
    strongSuffixCount = int16_t(strong);
    strongOrWeakCount = int16_t(strongOrWeak);
    const int s = strong;
    const int t = strongOrWeak;
    // The first four groups end after the class 2 suffixes, and the other four divide the class 1
    // suffixes into quarters. With 3 of class 2 and 11 in both, the ends are 3 four times, then 5,
    // 7, 9 and 11.
    for (int i = 0; i < 4; ++i) {
        suffixGroupEnd[i] = int16_t(s);
    }
    suffixGroupEnd[4] = int16_t(s + (t - s) / 4);
    suffixGroupEnd[5] = int16_t(s + 2 * (t - s) / 4);
    suffixGroupEnd[6] = int16_t(s + 3 * (t - s) / 4);
    suffixGroupEnd[7] = int16_t(t);
    if (withLookup && dbm != nullptr) {
        dbm->ClearCompoundGroups();
        // The count t serves as a list position here, so the first t entries are looked up without
        // a test of their class.
        for (int i = 0; i < t && i < acceptedSuffixes.GetCount(); ++i) {
            dbm->CollectCompoundParts(*acceptedSuffixes[i]);
        }
    }
}

#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/search/TracePassFixture.h"

namespace zorvo::test {

// A trace scorer's walk laid out by hand: rows with the reaches, distances and segment points of
// the keys they reach, and a word's key positions with their marks, so that one decision of the
// classifier or of a walk operation is one row of a table.
class WalkTest : public TracePassTest {
public:
    static constexpr int kPointsPerRow = 4;
    static constexpr int kAutoPoint = -1;

    // What a row holds for one key. A segment reach belongs to the segment that ends at the row;
    // its trace point defaults to one between the row and the one before it.
    struct KeyAt {
        KeyAt(char k, int r = 0, int s = 0, int p = kAutoPoint)
            : key(k), reach(r), segment(s), point(p) {}
        char key;
        int reach = 0;
        int segment = 0;
        int point = kAutoPoint;
        int distance = 100;
        int segmentDistance = 80;
        float segmentFactor = 1.0f;
    };
    struct RowSpec {
        RowSpec(int k = Turn, std::vector<KeyAt> reached = {}, int run = 0, int groupId = 0,
                int sampleCount = 1)
            : kind(k),
              keys(std::move(reached)),
              directional(run),
              group(groupId),
              samples(sampleCount) {}
        int kind = Turn;
        std::vector<KeyAt> keys;
        int directional = 0;  // the row's run value in both walk directions
        int group = 0;
        int samples = 1;
        float factor = 1.0f;
        float secondFactor = 1.0f;
        float cost = 0.0f;
        uint8_t flags = 0;
    };

protected:
    bool MakeWalk() {
        if (!MakeKeyboardSearch()) {
            return false;
        }
        ZVCSearchDB& s = *search;
        s.forwardWalk = 1;
        s.secondSection = true;
        s.stillMatching = 1;
        s.stopWalk = 0;
        s.savedKey = NoKey();
        s.parameters.highLevelMode = 2;
        s.recoveryAllowance = 2;
        return true;
    }

    uint8_t NoKey() const { return uint8_t(dbm->GetLetterKeyCount()); }

    // Row i spans trace points 4i .. 4i + 2 with its point at 4i + 1, on a line from q to the
    // right; the trace has points past the last row.
    void LayRows(const std::vector<RowSpec>& specs) {
        std::vector<ZVPoint> points;
        for (int i = 0; i < int(specs.size() + 1) * kPointsPerRow; ++i) {
            points.emplace_back(12 + 6 * i, 20);
        }
        SetPoints(points);
        search->rows.Clear();
        for (size_t i = 0; i < specs.size(); ++i) {
            const RowSpec& spec = specs[i];
            const int start = int(i) * kPointsPerRow;
            ZVCIPTableRow* row = Row(spec.kind, points[start + 1], start, start + 2);
            row->midIndex = int16_t(start + 1);
            row->forwardMultipleCount = int16_t(spec.directional);
            row->m_BackwardMultipleCount = int16_t(spec.directional);
            row->groupId = int16_t(spec.group);
            row->mergeCount = uint8_t(spec.samples);
            row->weight = spec.factor;
            row->curvatureFactor = spec.secondFactor;
            row->weight2 = spec.cost;
            row->matchBits = spec.flags;
            for (const KeyAt& k : spec.keys) {
                const int key = Key(k.key);
                if (k.reach != 0) {
                    row->keyDistance[key] = int16_t(k.reach);
                    row->initialDistance[key] = int16_t(k.distance);
                    row->adjustedDistance[key] = int16_t(k.distance);
                }
                if (k.segment != 0) {
                    const int at = k.point != kAutoPoint ? k.point : std::max(0, start - 2);
                    row->segmentScore[key] = int16_t(k.segment);
                    row->segmentPoint[key] = int16_t(at);
                    row->segmentTurnPoint[key] = int16_t(at);
                    row->segmentDistance[key] = int16_t(k.segmentDistance);
                    row->segmentWeight[key] = k.segmentFactor;
                }
            }
            search->rows.Append(row);
        }
        search->rowLimit = int16_t(specs.size());
    }

    // The word's key positions ("qwe") and their marks ("010": the middle one is doubled).
    void SetWord(const char* keys, const char* marks = "") {
        ZVCSearchDB& s = *search;
        const int n = int(std::strlen(keys));
        for (int i = 0; i < ZVCSearchDB::kWalkPositions; ++i) {
            s.letterKey[i] = i < n ? uint8_t(Key(keys[i])) : NoKey();
            s.letterMark[i] = i < int(std::strlen(marks)) ? uint8_t(marks[i] - '0') : 0;
            s.letterSkip[i] = 0;
            s.letterRow[i] = -1;
            s.letterKind[i] = 0;
            s.letterCompanion[i] = 0;
            points[i] = kUnplaced;
        }
        s.workingKeyCount = int16_t(n);
        s.keysToMatch = int16_t(n);
        s.stemEnd = int16_t(n - 1);
        s.joinPos = int16_t(n + 1);  // a whole-word walk: never reached
        s.BuildDoublesFromMarks(s.letterKey, s.letterMark, n);
    }

    // The walk stands at the row, before the key position; the letter step takes it.
    void TakeAt(int row, int keyPos) {
        ZVCSearchDB& s = *search;
        s.currentRow = int16_t(row);
        s.currentKeyPos = int16_t(keyPos);
        s.SetRowWindow();
        s.TakeKeyPosition(0);
    }

    // The reach window and the walk state, for a failing case.
    std::string Describe() const {
        const ZVCSearchDB& s = *search;
        const ZVStepWindow& w = s.step;
        char text[1024];
        std::snprintf(
            text, sizeof text,
            "window: k %d %d %d %d  D %d%d%d%d\n"
            "  k0 S0P %u(T%d) R0C %u S0N %u(T%d) R0N1 %u S0NN %u R0N2 %u\n"
            "  k1 S1P %u(T%d) R1C %u S1N %u(T%d) R1N1 %u S1NN %u R1N2 %u\n"
            "  k2 S2P %u R2C %u S2N %u R2N1 %u R2N2 %u  k3 R3C %u R3N1 %u\n"
            "  EndC %d EndC2 %d EndN1 %d EndN2 %d C11 %d C12 %d Last %d PassC %d PassP %d "
            "keysLeft %d rowsLeft %d samples %d\n"
            "walk: row %d keyPos %d slot %d kind %d alt %d stop %d matching %d skipped %d "
            "drops %d calls %d forward %d\n",
            w.k0, w.k1, w.k2, w.k3, w.D0, w.D1, w.D2, w.D3, w.S0P, w.T0P, w.R0C, w.S0N, w.T0N,
            w.R0N1, w.S0NN, w.R0N2, w.S1P, w.T1P, w.R1C, w.S1N, w.T1N, w.R1N1, w.S1NN, w.R1N2,
            w.S2P, w.R2C, w.S2N, w.R2N1, w.R2N2, w.R3C, w.R3N1, w.EndC, w.EndC2, w.EndN1, w.EndN2,
            w.C11, w.C12, w.Last, w.PassC, w.PassP, w.keysLeft, w.rowsLeft, w.sampleCount,
            s.currentRow, s.currentKeyPos, s.currentSlot, s.matchKind, s.alternativeKind,
            s.stopWalk, s.stillMatching, s.skippedKeyCount, s.dropCount, s.scorerCallCount,
            s.forwardWalk);
        return text;
    }

    // The scorer-state calls recorded so far, as "Reject(1) Stop Drop(2,-1)".
    std::string Calls() const {
        std::string out;
        const ZVCSearchDB& s = *search;
        for (int i = 0; i < std::min(s.scorerCallCount, ZVCSearchDB::kScorerCallRoom); ++i) {
            const ZVScorerCall& c = s.scorerCalls[i];
            char text[32];
            switch (c.operation) {
                case ZVScorerCall::kRejectWord:
                    std::snprintf(text, sizeof text, "Reject(%d)", c.first);
                    break;
                case ZVScorerCall::kStopScoring:
                    std::snprintf(text, sizeof text, "Stop");
                    break;
                case ZVScorerCall::kDropKeys:
                    std::snprintf(text, sizeof text, "Drop(%d,%d)", c.first, c.second);
                    break;
                default:
                    std::snprintf(text, sizeof text, "Group(%d,%d)", c.first, c.second);
                    break;
            }
            out += out.empty() ? text : std::string(" ") + text;
        }
        return out;
    }

    static constexpr int16_t kUnplaced = -7;
    int16_t points[ZVCSearchDB::kWalkPositions] = {};
};

}  // namespace zorvo::test

#pragma once

#include <cstdint>

#include "runtime/Geometry.h"
#include "runtime/Limits.h"

class ZVCIPTableRow;

// The records of the trace scorers' walk: the candidate's doubled keys, the reach window of one
// letter step with its flags, and the placements the classifier commits. ZVCSearchDB keeps one
// of each; analyzer thread only.

// The doubled keys of the candidate. The entry after the last position is -2.
struct ZVDoubleList {
    static constexpr int kCapacity = 16;
    int16_t count = 0;
    int16_t extraLetters = 0;  // letters the doubles add beyond one per key
    int16_t cursor = 0;        // doubles before the current key position
    int16_t positions[kCapacity + 1] = {};
    int16_t values[kCapacity] = {};
    // Single-section words: the keys with every run of equal keys collapsed to one.
    uint8_t reducedKeys[DEFAULT_WORD_SIZE] = {};
    int16_t repeatCounts[DEFAULT_WORD_SIZE] = {};
    int16_t reducedCount = 0;
};

// Where the classifier places a key position, or the alternative it keeps: a trace point, its
// point, the companion pair (where the walk enters and leaves a row; a segment placement has
// one companion twice) and the companion point. Index 0 means none.
struct ZVPlacement {
    int16_t index = 0;
    ZVPoint point;
    int16_t companion[2] = {};
    ZVPoint companionPoint;
};

// How a secondary placement would be recorded if it won.
struct ZVPlacementDescription {
    int16_t kind = 0;
    uint32_t weight = 0;
    int32_t keyDistance = 0;
    float factor = 0;
    uint8_t onSegment = 0;
};

// One letter step: the keys of the key position taken and of the three after it, their reaches
// on the current row, the rows after it and the segments around them, and the step's flags.
// Reaches are 0 when out of reach; a T value is the trace point of the key on that segment.
struct ZVStepWindow {
    uint8_t k0 = 0, k1 = 0, k2 = 0, k3 = 0;
    uint16_t S0P = 0, R0C = 0, S0N = 0, R0N1 = 0, S0NN = 0, R0N2 = 0;
    uint16_t S1P = 0, R1C = 0, S1N = 0, R1N1 = 0, S1NN = 0, R1N2 = 0;
    uint16_t S2P = 0, R2C = 0, S2N = 0, R2N1 = 0, S2NN = 0, R2N2 = 0;
    uint16_t R3C = 0, R3N1 = 0;
    int16_t T0P = 0, T0N = 0, T0NN = 0;
    int16_t T1P = 0, T1N = 0, T1NN = 0;
    int16_t T2P = 0, T2N = 0, T2NN = 0;
    uint8_t D0 = 0, D1 = 0, D2 = 0, D3 = 0;
    // Row kinds of the current row, the next row (N1) and the second row after (N2); a missing
    // row counts as every kind.
    uint8_t C11 = 0, C12 = 0, C1112 = 0;
    uint8_t N1K11 = 0, N1K12 = 0, N1K1112 = 0;
    uint8_t N2K11 = 0, N2K12 = 0, N2K1112 = 0;
    uint8_t EndC = 0, EndC2 = 0, EndN1 = 0, EndN2 = 0;
    uint8_t Last = 0;
    uint8_t PassC = 0, PassP = 0;
    uint8_t flagB = 0, flagA = 0;
    int16_t sampleCount = 0;  // the current row's, when above 1
    int16_t keysLeft = 0;
    int16_t rowsLeft = 0;
    uint8_t shortWord = 0;
    // The rows after the current one, null past the end.
    const ZVCIPTableRow* next1 = nullptr;
    const ZVCIPTableRow* next2 = nullptr;
};

// One call of the scorer-state operations, as the stand-in records it.
struct ZVScorerCall {
    enum Operation : uint8_t { kRejectWord = 1, kStopScoring, kDropKeys, kDropKeyGroup };
    uint8_t operation = 0;
    int16_t first = 0;
    int16_t second = 0;
};

/*
 * Keeps a ring of speed samples with running sums, so that mean and variance come from two
 * divisions instead of a pass over the window. An update seeds an unused history, takes the oldest
 * sample out of the sums once the ring is full, then adds the new one and stores the results. The
 * getters read those stored results. All of this state lives in the user database image, is
 * written through ZVUserDb's Write calls and is used under its lock.
 */
#include "dbm/SpeedHistory.h"

#include <cmath>

#include "dbm/UserDb.h"
#include "runtime/EngineServices.h"

namespace {

// The first call fills ten placeholder samples around the default mean, so that the statistics
// start sensible before the user has traced much.
constexpr uint8_t kSeedSamples[] = {16, 24, 16, 24, 16, 24, 16, 24, 16, 24};
// Each seed lies 4 from the mean of 20, so each square is 16; ten of them give the sum 200 and the
// square sum 160.
constexpr uint16_t kSeedSquare = 16;
constexpr uint16_t kSeedSum = 200;
constexpr uint32_t kSeedSquareSum = 160;
constexpr uint16_t kSeedMean = 20;
constexpr uint16_t kSeedVariance = 16;

// Adding 0.5 before the cast rounds to nearest: 23 gives 4.80 and so 5, 20 gives 4.47 and so 4.
uint16_t RoundedRoot(uint16_t variance) {
    return static_cast<uint16_t>(std::sqrt(static_cast<double>(variance)) + 0.5);
}

uint8_t NextPosition(unsigned position) {
    return static_cast<uint8_t>((position + 1) % zorvo::udb::kSpeedWindow);
}

// Position and value of the smallest (or largest) sample of a full window other than the one at
// skip, scanning from skip + 1 around to skip - 1; later samples win ties.
void FindExtreme(const UdbImage& udb, uint8_t skip, bool largest, uint8_t& value,
                 uint8_t& position) {
    // The caller passes the slot about to be overwritten, so the scan runs from the next oldest
    // sample to the newest.
    position = NextPosition(skip);
    value = udb.speedSamples[position];
    for (uint8_t p = NextPosition(position); p != skip; p = NextPosition(p)) {
        uint8_t sample = udb.speedSamples[p];
        // Accepting equal samples moves the extreme to its newest occurrence, which stays in the
        // ring longest and puts off the next scan.
        if (largest ? sample >= value : sample <= value) {
            value = sample;
            position = p;
        }
    }
}

// The count may equal the window size, meaning full; positions are indexes and must stay below it.
bool IsConsistent(const UdbImage& udb) {
    return udb.speedHistoryCount <= zorvo::udb::kSpeedWindow &&
           udb.speedPosition < zorvo::udb::kSpeedWindow &&
           udb.speedMinPos < zorvo::udb::kSpeedWindow && udb.speedMaxPos < zorvo::udb::kSpeedWindow;
}

}  // namespace

ZVSpeedHistory::ZVSpeedHistory(ZVUserDb& udb) : udb(udb) {}

void ZVSpeedHistory::UpdateSpeedHistory(uint8_t x, uint16_t& mean, uint16_t& deviation,
                                        uint16_t& minimum, uint16_t& maximum) {
    UdbImage* image = udb.GetImage();
    if (image == nullptr) {
        mean = kDefaultStats.mean;
        deviation = kDefaultStats.deviation;
        minimum = kDefaultStats.minimum;
        maximum = kDefaultStats.maximum;
        return;
    }
    ZVUserDb::Locker lock(udb);
    UdbImage& h = *image;

    // A damaged history would index past its ring into the fields that follow it: start over.
    if (!IsConsistent(h)) {
        // A zero count sends this call on into the seeding below, which rebuilds samples, sums and
        // statistics.
        udb.WriteU8(&h.speedPosition, 0);
        udb.WriteU8(&h.speedHistoryCount, 0);
        udb.WriteU8(&h.speedMinPos, 0);
        udb.WriteU8(&h.speedMaxPos, 0);
    }

    if (h.speedHistoryCount == 0) {
        for (uint8_t seed : kSeedSamples) {
            udb.WriteU8(&h.speedSamples[h.speedPosition], seed);
            udb.WriteU16(&h.speedSquares[h.speedPosition], kSeedSquare);
            udb.WriteU8(&h.speedPosition, NextPosition(h.speedPosition));
        }
        udb.WriteU8(&h.speedHistoryCount, static_cast<uint8_t>(sizeof(kSeedSamples)));
        udb.WriteU16(&h.speedSum, kSeedSum);
        udb.WriteU32(&h.speedSquareSum, kSeedSquareSum);
        udb.WriteU16(&h.speedMean, kSeedMean);
        udb.WriteU16(&h.speedVariance, kSeedVariance);
        // The placeholders never count as extremes: those are the user's own samples.
        udb.WriteU8(&h.speedMin, x);
        udb.WriteU8(&h.speedMax, x);
    }

    const uint8_t position = h.speedPosition;
    // A sample equal to the extreme counts as new, so the position moves to its slot. After
    // seeding both tests hold, which gives both extremes a valid position.
    bool newMinimum = h.speedMin >= x;
    bool newMaximum = h.speedMax <= x;
    if (newMinimum) {
        udb.WriteU8(&h.speedMin, x);
    }
    if (newMaximum) {
        udb.WriteU8(&h.speedMax, x);
    }

    if (h.speedHistoryCount == zorvo::udb::kSpeedWindow) {
        // This has to precede the overwriting of the slot below, as the sums need the leaving
        // sample and its square.
        udb.WriteU16(&h.speedSum, static_cast<uint16_t>(h.speedSum - h.speedSamples[position]));
        udb.WriteU32(&h.speedSquareSum, h.speedSquareSum - h.speedSquares[position]);
        // The oldest sample leaves; when it was an extreme, the extreme is the best of the other
        // 99 and the new sample.
        uint8_t value = 0;
        uint8_t at = 0;
        if (!newMinimum && h.speedMinPos == position) {
            FindExtreme(h, position, false, value, at);
            if (x <= value) {
                newMinimum = true;
                value = x;
                at = position;
            }
            udb.WriteU8(&h.speedMin, value);
            udb.WriteU8(&h.speedMinPos, at);
        }
        if (!newMaximum && h.speedMaxPos == position) {
            FindExtreme(h, position, true, value, at);
            if (x >= value) {
                newMaximum = true;
                value = x;
                at = position;
            }
            udb.WriteU8(&h.speedMax, value);
            udb.WriteU8(&h.speedMaxPos, at);
        }
    } else {
        udb.WriteU8(&h.speedHistoryCount, static_cast<uint8_t>(h.speedHistoryCount + 1));
    }

    // The distance is taken from the mean before this sample, and the stored square is not
    // recomputed when the mean moves, so the same amount can be subtracted later. On a first call
    // with x = 30, d is -10 and the square 100; the sums 230 and 260 over 11 samples give mean 20,
    // variance 23 and deviation 5.
    int16_t d = static_cast<int16_t>(h.speedMean - x);
    uint32_t square = static_cast<uint32_t>(int32_t{d} * d);
    udb.WriteU32(&h.speedSquareSum, h.speedSquareSum + square);
    udb.WriteU16(&h.speedSum, static_cast<uint16_t>(h.speedSum + x));
    udb.WriteU8(&h.speedSamples[position], x);
    udb.WriteU16(&h.speedSquares[position], static_cast<uint16_t>(square));
    if (newMinimum) {
        udb.WriteU8(&h.speedMinPos, position);
    }
    if (newMaximum) {
        udb.WriteU8(&h.speedMaxPos, position);
    }
    udb.WriteU8(&h.speedPosition, NextPosition(position));

    if (h.speedHistoryCount == 0) {
        ReportAssertion(__FILE__, __LINE__, "udbPtr->speedHistoryCount != 0");
    } else {
        udb.WriteU16(&h.speedMean, static_cast<uint16_t>(h.speedSum / h.speedHistoryCount));
        udb.WriteU16(&h.speedVariance,
                     static_cast<uint16_t>(h.speedSquareSum / h.speedHistoryCount));
    }

    mean = h.speedMean;
    deviation = RoundedRoot(h.speedVariance);
    minimum = h.speedMin;
    maximum = h.speedMax;
}

uint16_t ZVSpeedHistory::GetSpeedMean() const {
    const UdbImage* image = udb.GetImage();
    if (image == nullptr) {
        return kDefaultStats.mean;
    }
    ZVUserDb::Locker lock(udb);
    // Seeding waits for the first update, so a zero count means no statistics are stored yet.
    return image->speedHistoryCount == 0 ? kDefaultStats.mean : image->speedMean;
}

uint16_t ZVSpeedHistory::GetSpeedDeviation() const {
    const UdbImage* image = udb.GetImage();
    if (image == nullptr) {
        return kDefaultStats.deviation;
    }
    ZVUserDb::Locker lock(udb);
    return image->speedHistoryCount == 0 ? kDefaultStats.deviation
                                         : RoundedRoot(image->speedVariance);
}

/*
 * Checks the typing-speed statistics that ZVSpeedHistory keeps inside the user database image: a
 * ring of 100 samples with running sums and the positions of its extremes. Tests record samples
 * through Record and compare both the returned figures and the stored fields, read through H().
 * The first recorded sample also puts ten placeholder samples in front of itself, which count for
 * the mean and deviation but not for the extremes. The history works on the fixture's database, so
 * a test can damage, close or reopen it between two calls.
 */
#include "dbm/SpeedHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "engine/dbm/UserDbFixture.h"

namespace {

class SpeedHistoryTest : public UserDbFixture {
protected:
    void SetUp() override {
        UserDbFixture::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can count on a newly
        // created database.
        ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    }

    ZVSpeedHistory::Stats Record(uint8_t sample) {
        ZVSpeedHistory::Stats s{};
        history.UpdateSpeedHistory(sample, s.mean, s.deviation, s.minimum, s.maximum);
        return s;
    }
    const UdbImage& H() const { return *udb.GetImage(); }

    ZVSpeedHistory history{udb};
};

TEST_F(SpeedHistoryTest, FirstSampleSeedsTheHistory) {
    // The placeholders sum to 200, so the sum is 230 and 230 / 11 is cut to the mean 20. The
    // squared distances from 20 are ten times 16 and once 100; 260 / 11 is cut to the variance 23,
    // whose root, about 4.8, is rounded to 5.
    ZVSpeedHistory::Stats s = Record(30);
    EXPECT_EQ(s.mean, 20);
    EXPECT_EQ(s.deviation, 5);
    EXPECT_EQ(s.minimum, 30) << "the placeholders never count as extremes";
    EXPECT_EQ(s.maximum, 30);

    const uint8_t seeds[] = {16, 24, 16, 24, 16, 24, 16, 24, 16, 24};
    for (int p = 0; p < 10; ++p) {
        EXPECT_EQ(H().speedSamples[p], seeds[p]) << p;
        EXPECT_EQ(H().speedSquares[p], 16) << p;
    }
    EXPECT_EQ(H().speedSamples[10], 30);
    EXPECT_EQ(H().speedSquares[10], 100);
    EXPECT_EQ(H().speedHistoryCount, 11);
    EXPECT_EQ(H().speedPosition, 11);
    EXPECT_EQ(H().speedSum, 230);
    EXPECT_EQ(H().speedSquareSum, 260u);
    EXPECT_EQ(H().speedMean, 20);
    EXPECT_EQ(H().speedVariance, 23);
    EXPECT_EQ(H().speedMinPos, 10);
    EXPECT_EQ(H().speedMaxPos, 10);
    EXPECT_EQ(history.GetSpeedMean(), 20);
    EXPECT_EQ(history.GetSpeedDeviation(), 5);

    ASSERT_TRUE(udb.Commit());
    std::string bytes = ReadUdb();
    EXPECT_EQ(U16At(bytes, 20), 230u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[325]), 11);
    EXPECT_TRUE(LanesValid(bytes));
}

TEST_F(SpeedHistoryTest, SampleEqualToAnExtremeTakesOverItsPosition) {
    Record(30);
    Record(50);
    Record(50);
    // Slots 0 to 9 hold placeholders, so the four samples sit at 10 to 13. The newest of equal
    // samples stays in the ring longest, so its slot remains a valid extreme for longer.
    EXPECT_EQ(H().speedMaxPos, 12);
    Record(30);
    EXPECT_EQ(H().speedMinPos, 13);
}

// The window as a plain list: the extremes are those of the user's own samples in it, the mean
// that of every sample in it, placeholders included.
TEST_F(SpeedHistoryTest, ExtremesFollowTheWindowAsItSlides) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> speed(5, 200);
    std::deque<int> window = {16, 24, 16, 24, 16, 24, 16, 24, 16, 24};
    std::deque<int> own;
    for (int n = 0; n < 600; ++n) {
        // Rare far-out samples become the extremes and leave as the oldest; when one leaves,
        // the next sample lies just inside it, beyond every other sample in the window.
        int x = speed(random) / 2 + 50;
        // Ordinary samples lie in 52 to 150, the rare ones in 5 to 11 or 194 to 200, so a rare one
        // always beats the ordinary ones.
        if (n % 37 == 0) {
            x = n % 74 == 0 ? 5 + n % 7 : 200 - n % 7;
        }
        // The front of own leaves with this sample, so the extremes of the rest are taken without
        // it. At n = 100 the front is 5 and the lowest of the rest is the 9 from n = 74, so x
        // becomes 6.
        if (own.size() == 100) {
            int restMin = *std::min_element(own.begin() + 1, own.end());
            int restMax = *std::max_element(own.begin() + 1, own.end());
            if (own.front() + 1 < restMin) {
                x = own.front() + 1;
            } else if (own.front() - 1 > restMax) {
                x = own.front() - 1;
            }
        }
        window.push_back(x);
        own.push_back(x);
        // The window is full after 90 samples and the next ten push the placeholders out, just as
        // own reaches 100; from then on both lists are equal.
        if (window.size() > 100) {
            window.pop_front();
        }
        if (own.size() > 100) {
            own.pop_front();
        }
        ZVSpeedHistory::Stats s = Record(static_cast<uint8_t>(x));
        SCOPED_TRACE(n);
        ASSERT_EQ(s.minimum, *std::min_element(own.begin(), own.end()));
        ASSERT_EQ(s.maximum, *std::max_element(own.begin(), own.end()));
        // The stored position must point at a slot that still holds the extreme, not one
        // overwritten since.
        ASSERT_EQ(H().speedSamples[H().speedMinPos], s.minimum);
        ASSERT_EQ(H().speedSamples[H().speedMaxPos], s.maximum);
        int sum = 0;
        for (int v : window) {
            sum += v;
        }
        ASSERT_EQ(H().speedSum, sum);
        ASSERT_EQ(s.mean, sum / static_cast<int>(window.size()));
        ASSERT_EQ(H().speedHistoryCount, window.size());
    }
}

// When the oldest sample leaves as the minimum, the new sample can be below every other one
// while above the old minimum: it is then the minimum. The same for the maximum.
TEST_F(SpeedHistoryTest, NewSampleIsComparedWithTheRestOfTheWindow) {
    Record(10);  // the minimum, at position 10 after the placeholders
    for (int i = 0; i < 99; ++i) {
        Record(100);  // fills the window and pushes the placeholders out
    }
    // The 99 samples went to slots 11 to 99 and then 0 to 9, so the next one overwrites the 10.
    ASSERT_EQ(H().speedPosition, 10);
    ASSERT_EQ(H().speedMin, 10);
    ZVSpeedHistory::Stats s = Record(50);
    EXPECT_EQ(s.minimum, 50) << "above the leaving 10, below the remaining 100s";
    EXPECT_EQ(H().speedMinPos, 10);

    Record(190);  // the maximum, at position 11
    for (int i = 0; i < 99; ++i) {
        Record(120);
    }
    ASSERT_EQ(H().speedPosition, 11);
    ASSERT_EQ(H().speedMax, 190);
    s = Record(150);
    EXPECT_EQ(s.maximum, 150) << "below the leaving 190, above the remaining 120s";
    EXPECT_EQ(H().speedMaxPos, 11);
}

TEST_F(SpeedHistoryTest, DamagedRingPositionsRestartTheHistory) {
    {
        ZVUserDb::Locker lock(udb);
        // Position 180 lies beyond the 100 slots; using it as an index would write outside the
        // samples.
        udb.WriteU8(&udb.GetImage()->speedHistoryCount, 50);
        udb.WriteU8(&udb.GetImage()->speedPosition, 180);
    }
    std::string editHistory(reinterpret_cast<const char*>(H().editHistory), 1024);
    ZVSpeedHistory::Stats s = Record(30);
    EXPECT_EQ(s.mean, 20);
    EXPECT_EQ(s.deviation, 5);
    EXPECT_EQ(H().speedHistoryCount, 11);
    // Compared inside EXPECT_TRUE so that a failure does not print a kilobyte of binary data.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(H().editHistory), 1024) == editHistory);
}

TEST_F(SpeedHistoryTest, DefaultsWithoutAUserDatabaseOrAnyRecordedSample) {
    EXPECT_EQ(history.GetSpeedMean(), 20) << "unused history";
    EXPECT_EQ(history.GetSpeedDeviation(), 4);

    udb.Close();
    ZVSpeedHistory::Stats s = Record(30);
    EXPECT_EQ(s.mean, 20);
    EXPECT_EQ(s.deviation, 4);
    // With no database the sample is dropped and the placeholders' own extremes come back, unlike
    // after a first recorded sample.
    EXPECT_EQ(s.minimum, 16);
    EXPECT_EQ(s.maximum, 24);
    EXPECT_EQ(history.GetSpeedMean(), 20);
    EXPECT_EQ(history.GetSpeedDeviation(), 4);
    EXPECT_EQ(static_cast<uint8_t>(ReadUdb()[325]), 0) << "nothing recorded";
}

TEST_F(SpeedHistoryTest, HistoryCarriesOverAReopen) {
    Record(30);
    Record(60);
    ASSERT_EQ(Open(), zorvo::UdbOpenResult::kOpened);
    // Ten placeholders and two samples.
    EXPECT_EQ(H().speedHistoryCount, 12);
    EXPECT_EQ(Record(45).maximum, 60);
}

}  // namespace

#pragma once

#include <cstdint>

class ZVUserDb;

// The last 100 trace speeds, kept in the user database so that the trace analysis adapts to how
// fast this user traces across restarts. Written on the analyzer thread, always under the user
// database's write lock, which orders it with the UI thread's writes into the same image.
class ZVSpeedHistory {
public:
    struct Stats {
        uint16_t mean;
        uint16_t deviation;
        uint16_t minimum;
        uint16_t maximum;
    };

    // What the analysis works with while nothing is recorded.
    static constexpr Stats kDefaultStats = {20, 4, 16, 24};

    explicit ZVSpeedHistory(ZVUserDb& udb);
    ZVSpeedHistory(const ZVSpeedHistory&) = delete;
    ZVSpeedHistory& operator=(const ZVSpeedHistory&) = delete;

    // Records one sample (5 to 200) and returns the window's statistics; without a user
    // database records nothing and returns kDefaultStats.
    void UpdateSpeedHistory(uint8_t sample, uint16_t& mean, uint16_t& deviation, uint16_t& minimum,
                            uint16_t& maximum);
    // The stored mean and the rounded root of the stored variance; the defaults while the
    // history is unused or there is no user database.
    uint16_t GetSpeedMean() const;
    uint16_t GetSpeedDeviation() const;

private:
    ZVUserDb& udb;
};

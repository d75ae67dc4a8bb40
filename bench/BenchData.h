#pragma once

// The generated data folder the benchmarks read: ZORVO_DATA_DIR when set, else the build's own.

#include <cstdlib>
#include <string>

namespace zorvo::bench {

inline std::string DataDir() {
    const char* fromEnvironment = std::getenv("ZORVO_DATA_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
#ifdef ZORVO_BENCH_DATA_DIR
    return ZORVO_BENCH_DATA_DIR;
#else
    return std::string();
#endif
}

}  // namespace zorvo::bench

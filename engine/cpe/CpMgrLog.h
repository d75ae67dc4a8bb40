#pragma once

#include "cpe/Log.h"

// The prediction's log over the engine's: failures (level 0) go to the engine log as warnings;
// progress and detail are formatted and dropped.
class CpMgrLog : public CPE::ILog {
public:
    void Log(int level, const char* format, ...) override
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
};

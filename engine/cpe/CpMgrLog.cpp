/*
 * Formats each message into a fixed buffer, cutting it to 999 characters, and passes only level 0
 * on to the engine log.
 */
#include "cpe/CpMgrLog.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/Bridge.h"
#include "runtime/Str.h"

void CpMgrLog::Log(int level, const char* format, ...) {
    char line[1000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (level == 0) {
        Str text(line);
        WriteEngineLog(kEngineLogWarning, L"CPE", L"%s", text.GetBufferPointer());
    }
}

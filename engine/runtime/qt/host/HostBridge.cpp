// The rest of the bridge for the tools: the clock of the day and debug output on standard error.
// The engine-file functions come from EngineFileHost.cpp.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <QTime>

#include "runtime/Bridge.h"

int GetEngineTimeOfDayMs() { return QTime::currentTime().msecsSinceStartOfDay(); }

int EngineDebugPrint(int level, const wchar_t* source, const wchar_t* format, ...) {
    Str message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    va_end(args);
    Str line(source);
    line += L": ";
    line += message;
    line += L"\n";
    char* utf8 = line.ToUtf8(nullptr, -1);
    std::fputs(utf8, stderr);
    std::free(utf8);
    return level;
}

// The rest of the bridge for the tools, and the engine hooks that the state machine's subsystem
// will define: the clock of the day, debug output and assertions on standard error. The
// engine-file functions come from EngineFileHost.cpp.

#include <QTime>
#include <cstdarg>
#include <cstdio>

#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Logger.h"
#include "runtime/MouseData.h"
#include "statemachine/EngineInterface.h"

int GetEngineTimeOfDayMs() {
    return QTime::currentTime().msecsSinceStartOfDay();
}

// A tool runs no event loop: the only event its engine sends, the hand-over of analyzer samples,
// is handled at once; the others have no receiver yet.
void DeliverSMUIEvent(int eventId, int /*value*/, void* pointer) {
    ZVEngineHost* host = GetEngineHost();
    if (eventId == MouseDataPool::kRecycleMouseDataEvent && host != nullptr) {
        host->RecycleMouseData(static_cast<Array<ZVCMouseData*>*>(pointer));
    }
}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    if (tag != nullptr && *tag != L'\0') {
        std::fprintf(stderr, "%ls: ", tag);
    }
    va_list args;
    va_start(args, format);
    PrintEngineLogV(stderr, format, args);
    va_end(args);
    return level;
}

int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s%s%s\n", file, line, expression,
                 message != nullptr ? ": " : "", message != nullptr ? message : "");
    return 0;
}

int ReportAssertion(const char* file, int line, const char* expression) {
    return ReportAssertionMessage(file, line, expression, nullptr);
}

// A tool has no help-text store.
Str GetHelpText(const Str& /*code*/) {
    return Str();
}

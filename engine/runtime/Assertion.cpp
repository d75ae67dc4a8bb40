/*
 * Builds one log line per failed assertion: "a.cpp", 12 and "n > 0" give "a.cpp:12: n > 0", plus
 * any message.
 */
#include "runtime/Assertion.h"

#include "runtime/Bridge.h"
#include "runtime/Str.h"

int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message) {
    Str text(file);
    text += L":";
    text.AppendInt(line);
    text += L": ";
    text += expression;
    if (message != nullptr && *message != '\0') {
        text += L": ";
        text += message;
    }
    // Passed as an argument, not as the format, because an expression such as "n % 2" may contain
    // percent signs.
    EngineDebugPrint(kEngineLogError, L"Assertion", L"%s", text.GetBufferPointer());
    return 0;
}

int ReportAssertion(const char* file, int line, const char* expression) {
    return ReportAssertionMessage(file, line, expression, nullptr);
}

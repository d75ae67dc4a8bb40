#pragma once

// The engine's assertion hooks: they report the source file, the line and the expression (and a
// message) through the debug output, and execution continues. Both return 0.
int ReportAssertion(const char* file, int line, const char* expression);
int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message);

// Reports the expression when it is false; evaluates to 0 then, else to 1.
#define ZV_ASSERT(expression) \
    ((expression) ? 1 : ReportAssertion(__FILE__, __LINE__, #expression))

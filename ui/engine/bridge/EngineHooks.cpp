// The engine's hooks that a program with the UI defines (runtime/EngineServices.h,
// statemachine/EngineInterface.h): assertions on Qt's warning output, and the help texts of the
// started engine. Tests link fakes of their own in their place.

#include <QtGlobal>

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachine.h"

int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message) {
    qWarning("%s:%d: assertion failed: %s%s%s", file != nullptr ? file : "", line,
             expression != nullptr ? expression : "", message != nullptr ? ": " : "",
             message != nullptr ? message : "");
    return 0;
}

int ReportAssertion(const char* file, int line, const char* expression) {
    return ReportAssertionMessage(file, line, expression, nullptr);
}

Str GetHelpText(const Str& code) {
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    HelpTextStore* store =
        machine != nullptr && machine->IsStarted() ? GetHelpTextStore() : nullptr;
    return store != nullptr ? store->GetText(code) : Str();
}

/*
 * Returns the values the ZORVO_ macros had when this code was compiled.
 */
#include "runtime/Version.h"

const char* GetEngineVersion() {
    return ZORVO_VERSION;
}
const char* GetEngineBuildType() {
    return ZORVO_BUILD_TYPE;
}
const char* GetEngineCompiler() {
    return ZORVO_COMPILER;
}
const char* GetEngineSanitizers() {
    return ZORVO_SANITIZERS;
}

// zorvo-lab version: the engine's version and build configuration.

#include <cstdio>

#include "ToolCommand.h"
#include "runtime/Version.h"

namespace zorvo {

namespace {

// Takes no arguments: the first one given is named on stderr and the answer is 2, with nothing
// printed to stdout.
int RunVersion(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "zorvo-lab version: unknown argument '%s'\n", args[0].c_str());
        return 2;
    }
    std::printf("zorvo engine %s\n", GetEngineVersion());
    std::printf("build type: %s\n", GetEngineBuildType());
    std::printf("compiler: %s\n", GetEngineCompiler());
    // Read through the pointer below, so it must not be null; an empty string prints as "none".
    const char* sanitizers = GetEngineSanitizers();
    std::printf("sanitizers: %s\n", *sanitizers != '\0' ? sanitizers : "none");
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("version", "", "print the engine's version and build configuration", RunVersion);

}  // namespace zorvo

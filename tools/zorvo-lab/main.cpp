// zorvo-lab: the engine's headless driver.

#include <cstdio>
#include <cstring>

#include "InfoCommand.h"
#include "runtime/Version.h"

namespace {

int PrintVersion() {
    std::printf("zorvo engine %s\n", GetEngineVersion());
    std::printf("build type: %s\n", GetEngineBuildType());
    std::printf("compiler: %s\n", GetEngineCompiler());
    const char* sanitizers = GetEngineSanitizers();
    std::printf("sanitizers: %s\n", *sanitizers != '\0' ? sanitizers : "none");
    return 0;
}

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: zorvo-lab [command]\n"
                 "commands:\n"
                 "  version   print the engine's version and build configuration (default)\n"
                 "  info --data DIR --user DIR\n"
                 "            start the dictionaries on a data folder and a user folder and\n"
                 "            print the languages, the current language and its keyboards\n"
                 "  help      print this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "version";
    if (std::strcmp(command, "version") == 0 || std::strcmp(command, "--version") == 0) {
        return PrintVersion();
    }
    if (std::strcmp(command, "info") == 0) {
        const char* data = nullptr;
        const char* user = nullptr;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
                data = argv[++i];
            } else if (std::strcmp(argv[i], "--user") == 0 && i + 1 < argc) {
                user = argv[++i];
            } else {
                std::fprintf(stderr, "zorvo-lab info: unknown argument '%s'\n", argv[i]);
                PrintUsage(stderr);
                return 2;
            }
        }
        return RunInfo(data, user);
    }
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "zorvo-lab: unknown command '%s'\n", command);
    PrintUsage(stderr);
    return 2;
}

/*
 * Keeps the table of subcommands and runs the one named on the command line. Commands are added
 * while static objects are being initialised, before main calls RunTool, which looks the name up,
 * cuts it off the arguments and returns the command's own exit code. The usage text is built from
 * the same table, so a newly registered command appears there without further work.
 */
#include "ToolCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zorvo {

ToolCommandRegistry& ToolCommandRegistry::Instance() {
    // Created on the first call, so registrars in other source files can use it whatever order
    // their static objects are initialised in.
    static ToolCommandRegistry registry;
    return registry;
}

void ToolCommandRegistry::Add(const ToolCommand& command) {
    commands.push_back(command);
    // Sorting after each addition makes the usage order independent of the registration order. It
    // also moves entries, so a pointer from Find doesn't survive a later Add.
    std::sort(commands.begin(), commands.end(), [](const ToolCommand& a, const ToolCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
}

const ToolCommand* ToolCommandRegistry::Find(const std::string& name) const {
    for (const ToolCommand& command : commands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

namespace {

void PrintUsage(FILE* out, const char* tool, const char* description, const char* defaultCommand) {
    std::fprintf(out, "%s: %s\nusage: %s <command> [arguments]\ncommands:\n", tool, description,
                 tool);
    for (const ToolCommand& command : ToolCommandRegistry::Instance().All()) {
        const bool isDefault =
            defaultCommand != nullptr && std::strcmp(defaultCommand, command.name) == 0;
        std::fprintf(out, "  %s%s%s%s\n      %s\n", command.name, *command.usage ? " " : "",
                     command.usage, isDefault ? " (the default)" : "", command.summary);
    }
    std::fprintf(out, "  help\n      print this text\n");
}

}  // namespace

int RunTool(const char* tool, const char* description, const char* defaultCommand, int argc,
            char** argv) {
    if (argc < 2 && defaultCommand == nullptr) {
        PrintUsage(stderr, tool, description, defaultCommand);
        return 2;
    }
    const char* name = argc < 2 ? defaultCommand : argv[1];
    // Tested before the lookup, so a registered command called "help" would never run.
    if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0) {
        PrintUsage(stdout, tool, description, defaultCommand);
        return 0;
    }
    const ToolCommand* command = ToolCommandRegistry::Instance().Find(name);
    if (command == nullptr && name[0] == '-' && name[1] == '-') {
        command = ToolCommandRegistry::Instance().Find(name + 2);  // "--version"
    }
    if (command == nullptr) {
        std::fprintf(stderr, "%s: unknown command '%s'\n", tool, name);
        PrintUsage(stderr, tool, description, defaultCommand);
        return 2;
    }
    // Without arguments there is no command name to cut off, and starting at argc leaves the list
    // empty.
    const int first = argc < 2 ? argc : 2;
    return command->run(std::vector<std::string>(argv + first, argv + argc));
}

}  // namespace zorvo

// zorvo-data: builds the data folder (keyboards, language databases, configuration) from our
// own sources, and dumps data files back into text.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Command.h"

DataCommandRegistry& DataCommandRegistry::Instance() {
    static DataCommandRegistry registry;
    return registry;
}

void DataCommandRegistry::Add(const DataCommand& command) {
    commands.push_back(command);
    std::sort(commands.begin(), commands.end(), [](const DataCommand& a, const DataCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
}

const DataCommand* DataCommandRegistry::Find(const std::string& name) const {
    for (const DataCommand& command : commands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: zorvo-data <command> [arguments]\ncommands:\n");
    for (const DataCommand& command : DataCommandRegistry::Instance().All()) {
        std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const DataCommand* command = DataCommandRegistry::Instance().Find(argv[1]);
    if (command == nullptr) {
        std::fprintf(stderr, "zorvo-data: unknown command '%s'\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    return command->run(std::vector<std::string>(argv + 2, argv + argc));
}

#pragma once

#include <string>
#include <vector>

// A subcommand of zorvo-data. Each lives in its own source file and registers itself with
// ZORVO_DATA_COMMAND, so adding one touches no other file.
struct DataCommand {
    const char* name;
    const char* usage;    // one line: arguments after the name
    const char* summary;  // one line: what it does
    // Arguments after the subcommand's name; returns the process exit code.
    int (*run)(const std::vector<std::string>& args);
};

class DataCommandRegistry {
public:
    static DataCommandRegistry& Instance();
    void Add(const DataCommand& command);
    const DataCommand* Find(const std::string& name) const;
    const std::vector<DataCommand>& All() const { return commands; }

private:
    std::vector<DataCommand> commands;
};

struct DataCommandRegistrar {
    explicit DataCommandRegistrar(const DataCommand& command) {
        DataCommandRegistry::Instance().Add(command);
    }
};

#define ZORVO_DATA_COMMAND_CAT2(a, b) a##b
#define ZORVO_DATA_COMMAND_CAT(a, b) ZORVO_DATA_COMMAND_CAT2(a, b)
#define ZORVO_DATA_COMMAND(...)                                           \
    static const DataCommandRegistrar ZORVO_DATA_COMMAND_CAT(dataCommand, \
                                                             __LINE__)(DataCommand{__VA_ARGS__})

#pragma once

#include <string>
#include <vector>

// The subcommands of our tools (zorvo-data, zorvo-lab). Each lives in its own source file of the
// tool and registers itself with ZORVO_TOOL_COMMAND, so adding one touches no other file.
namespace zorvo {

struct ToolCommand {
    const char* name;
    const char* usage;    // one line: arguments after the name
    const char* summary;  // one line: what it does
    // Arguments after the subcommand's name; returns the process exit code.
    int (*run)(const std::vector<std::string>& args);
};

class ToolCommandRegistry {
public:
    static ToolCommandRegistry& Instance();
    void Add(const ToolCommand& command);
    const ToolCommand* Find(const std::string& name) const;
    // Sorted by name.
    const std::vector<ToolCommand>& All() const { return commands; }

private:
    std::vector<ToolCommand> commands;
};

struct ToolCommandRegistrar {
    explicit ToolCommandRegistrar(const ToolCommand& command) {
        ToolCommandRegistry::Instance().Add(command);
    }
};

// The tool's main: runs the command named by the first argument (defaultCommand when there is
// none; without a default the usage is printed and 2 returned). "help" and "--help" print the
// usage of every registered command.
int RunTool(const char* tool, const char* description, const char* defaultCommand, int argc,
            char** argv);

}  // namespace zorvo

#define ZORVO_TOOL_COMMAND_CAT2(a, b) a##b
#define ZORVO_TOOL_COMMAND_CAT(a, b) ZORVO_TOOL_COMMAND_CAT2(a, b)
#define ZORVO_TOOL_COMMAND(...)                                      \
    static const zorvo::ToolCommandRegistrar ZORVO_TOOL_COMMAND_CAT( \
        toolCommand, __LINE__)(zorvo::ToolCommand{__VA_ARGS__})

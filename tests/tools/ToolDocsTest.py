#!/usr/bin/env python3
"""docs/tools.md against the tools' own help: every command that `TOOL help` lists has a section
"### `TOOL COMMAND`" in the page, whose first code block starts with the command's usage line as
the help prints it, and whose text names every option the help names; the page describes no
command that the tool does not have.

usage: ToolDocsTest.py DOCS TOOL... (each TOOL a path to zorvo-lab or zorvo-data)"""

import os
import re
import subprocess
import sys


def help_commands(tool):
    """{command: (usage line, set of options)} from the tool's help: a command line is two
    spaces, the name and its usage; the line after it, indented further, is its summary."""
    done = subprocess.run([tool, "help"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("%s help failed (%d):\n%s%s" % (tool, done.returncode, done.stdout, done.stderr))
    commands = {}
    current = None
    for line in done.stdout.splitlines():
        command = re.match(r"^  (\S+)(.*)$", line)
        if command:
            current = command.group(1)
            usage = (current + command.group(2)).replace(" (the default)", "")
            commands[current] = (usage, set(re.findall(r"--[a-z][a-z0-9-]*", usage)))
        elif current and line.startswith("      "):
            commands[current][1].update(re.findall(r"--[a-z][a-z0-9-]*", line))
    commands.pop("help", None)  # the tool's own, the same in both
    return commands


def doc_sections(text, tool):
    """{command: section text} of the page's "### `TOOL COMMAND`" headings."""
    sections = {}
    pattern = re.compile(r"^### `" + re.escape(tool) + r" ([^`\s]+)[^`]*`\s*$", re.M)
    headings = list(pattern.finditer(text))
    for i, heading in enumerate(headings):
        end = headings[i + 1].start() if i + 1 < len(headings) else len(text)
        following = re.search(r"^#{1,3} ", text[heading.end():end], re.M)
        if following:
            end = heading.end() + following.start()
        sections[heading.group(1)] = text[heading.end():end]
    return sections


def main():
    docs, tools = sys.argv[1], sys.argv[2:]
    with open(docs, encoding="utf-8") as f:
        text = f.read()
    problems = []
    for tool in tools:
        name = os.path.basename(tool)
        listed = help_commands(tool)
        if not listed:
            problems.append("`%s help` lists no command" % name)
        described = doc_sections(text, name)
        for command in sorted(listed):
            if command not in described:
                problems.append("docs/tools.md has no section \"### `%s %s`\" for the command "
                                "that `%s help` lists" % (name, command, name))
                continue
            usage, options = listed[command]
            block = re.search(r"^```[a-z]*\n(.*)$", described[command], re.M)
            if not block or block.group(1).strip() != "%s %s" % (name, usage):
                problems.append("docs/tools.md: the section of `%s %s` does not open its first "
                                "code block with the usage that `%s help` prints:\n    %s %s"
                                % (name, command, name, name, usage))
            named = set(re.findall(r"--[a-z][a-z0-9-]*", described[command]))
            for option in sorted(options - named):
                problems.append("docs/tools.md: the section of `%s %s` does not name its option "
                                "%s, which `%s help` lists" % (name, command, option, name))
        for command in sorted(set(described) - set(listed)):
            problems.append("docs/tools.md describes `%s %s`, which `%s help` does not list"
                            % (name, command, name))
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()

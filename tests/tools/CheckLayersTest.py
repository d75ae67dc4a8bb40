#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees: sound ones pass, each planted include fails."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

SOUND = {
    "engine/runtime/Str.h": '#include <cstdint>\n#include "runtime/Array.h"\n',
    "engine/runtime/Array.h": "",
    "engine/dbm/Dbm.h": '#include "runtime/Str.h"\n#include "statemachine/StickyKeys.h"\n',
    "engine/statemachine/StickyKeys.h": "#include <cstdint>\n",
    "engine/statemachine/Machine.h": '#include "dbm/Dbm.h"\n',
    "engine/EngineFactory.cpp": '#include "statemachine/Machine.h"\n',
    "engine/statemachine/ApplicationIntegration.h": "",
    "engine/runtime/qt/Impl.cpp": '#include "runtime/Str.h"\n'
                                  '#include "statemachine/ApplicationIntegration.h"\n',
    "engine/runtime/qt/Impl.h": "",
    "engine/runtime/qt/FileReplacement.h": "",
    "engine/runtime/qt/host/Host.cpp": '#include "statemachine/Machine.h"\n',
    "ui/runtime/Sink.h": '#include "runtime/Str.h"\n#include "Other.h"\n'
                         '#include "runtime/qt/FileReplacement.h"\n',
    "ui/runtime/Other.h": "",
    "platform/Plugin.cpp": '#include "ui/runtime/Sink.h"\n#include "dbm/Dbm.h"\n',
}

# name: (file, line to add, what the report must name)
PLANTED = [
    ("runtime reaches the dictionaries", "engine/runtime/Array.h", '#include "dbm/Dbm.h"',
     "engine/runtime/Array.h:1:"),
    ("dictionaries reach the state machine", "engine/dbm/Dbm.h",
     '#include "statemachine/Machine.h"', "engine/dbm/Dbm.h:3:"),
    ("engine reaches the ui", "engine/statemachine/Machine.h", '#include "ui/runtime/Sink.h"',
     "engine/statemachine/Machine.h:2:"),
    ("ui reaches the platform", "ui/runtime/Other.h", '#include "platform/Plugin.cpp"',
     "ui/runtime/Other.h:1:"),
    ("a Qt implementation reaches the dictionaries", "engine/runtime/qt/Impl.cpp",
     '#include "dbm/Dbm.h"', "engine/runtime/qt/Impl.cpp:3:"),
    ("a Qt implementation reaches the state machine", "engine/runtime/qt/Impl.cpp",
     '#include "statemachine/Machine.h"', "engine/runtime/qt/Impl.cpp:3:"),
    ("ui reaches a Qt implementation", "ui/runtime/Other.h", '#include "runtime/qt/Impl.h"',
     "ui/runtime/Other.h:1:"),
    ("the leaf includes a header of ours", "engine/statemachine/StickyKeys.h",
     '#include "runtime/Str.h"', "engine/statemachine/StickyKeys.h:2:"),
]

# The platform's stand-ins and their server.
SOUND.update({
    "platform/sdk/Namespace.h": "",
    "platform/sdk/im/Host.h": '#include "platform/sdk/Namespace.h"\n',
    "platform/sdk/server/Server.cpp": '#include "platform/sdk/im/Host.h"\n',
    "platform/Plugin.h": '#include "platform/sdk/im/Host.h"\n',
})
PLANTED.extend([
    ("a stand-in reaches the ui", "platform/sdk/im/Host.h", '#include "ui/runtime/Sink.h"',
     "platform/sdk/im/Host.h:2:"),
    ("a stand-in reaches the engine", "platform/sdk/Namespace.h", '#include "runtime/Str.h"',
     "platform/sdk/Namespace.h:1:"),
    ("a stand-in reaches the plugin", "platform/sdk/im/Host.h", '#include "platform/Plugin.h"',
     "platform/sdk/im/Host.h:2:"),
    ("a stand-in reaches the server", "platform/sdk/im/Host.h",
     '#include "platform/sdk/server/Server.cpp"', "platform/sdk/im/Host.h:2:"),
    ("the server reaches the plugin", "platform/sdk/server/Server.cpp",
     '#include "platform/Plugin.h"', "platform/sdk/server/Server.cpp:2:"),
    ("the server reaches the ui", "platform/sdk/server/Server.cpp",
     '#include "ui/runtime/Sink.h"', "platform/sdk/server/Server.cpp:2:"),
])

# The settings application: the stand-ins and the settings object's interface, nothing else.
SOUND.update({
    "platform/plugin/InputMethodSettingsBase.h": '#include "platform/sdk/im/Host.h"\n',
    "platform/sdk/settingsapp/main.cpp": '#include "platform/sdk/im/Host.h"\n'
                                         '#include "platform/plugin/InputMethodSettingsBase.h"\n',
})
PLANTED.append(("the settings application reaches the plugin", "platform/sdk/settingsapp/main.cpp",
                '#include "platform/Plugin.h"', "platform/sdk/settingsapp/main.cpp:3:"))

# --- the floors of ui/ ---
SOUND.update({
    "engine/runtime/qt/EngineFolders.h": "",
    "ui/util/Util.h": '#include "ui/runtime/Sink.h"\n#include "ui/engine/LanguageTable.h"\n',
    "ui/engine/LanguageTable.h": "",
    "ui/engine/Engine.h": '#include "ui/util/Util.h"\n#include "ui/context/Resource.h"\n'
                          '#include "ui/props/PropInterfaces.h"\n'
                          '#include "runtime/qt/EngineFolders.h"\n',
    "ui/engine/bridge/Bridge.cpp": '#include "ui/engine/Engine.h"\n#include "dbm/Dbm.h"\n',
    "ui/props/PropInterfaces.h": '#include "ui/engine/Engine.h"\n',
    "ui/panel/Panel.h": '#include "ui/props/PropInterfaces.h"\n',
    "ui/choice/Choice.h": '#include "ui/panel/Panel.h"\n',
    "ui/tracers/Tracer.h": '#include "ui/panel/Panel.h"\n',
    "ui/bubbles/Bubble.h": '#include "ui/panel/Panel.h"\n#include "ui/util/Util.h"\n',
    "ui/keyboard/Keyboard.h": '#include "ui/choice/Choice.h"\n#include "ui/tracers/Tracer.h"\n'
                              '#include "ui/bubbles/Bubble.h"\n',
    "ui/context/Resource.h": "",
    "ui/context/Context.h": '#include "ui/keyboard/Keyboard.h"\n',
    "platform/Panel.cpp": '#include "ui/keyboard/Keyboard.h"\n',
})

PLANTED += [
    ("a floor reaches the one above", "ui/util/Util.h", '#include "ui/files/Other.h"',
     "ui/util/Util.h:3:"),
    ("the facade reaches the context", "ui/engine/Engine.h", '#include "ui/context/Context.h"',
     "ui/engine/Engine.h:5:"),
    ("the bridge reaches the keyboard", "ui/engine/bridge/Bridge.cpp",
     '#include "ui/keyboard/Keyboard.h"', "ui/engine/bridge/Bridge.cpp:3:"),
    ("the utilities reach another header of the facade", "ui/util/Util.h",
     '#include "ui/engine/Engine.h"', "ui/util/Util.h:3:"),
    ("the choice floor reaches its neighbour", "ui/choice/Choice.h",
     '#include "ui/tracers/Tracer.h"', "ui/choice/Choice.h:2:"),
    ("the choice bar reaches the keyboard panel above it", "ui/choice/Choice.h",
     '#include "ui/keyboard/Keyboard.h"', "ui/choice/Choice.h:2:"),
    ("the keyboard panel reaches the context", "ui/keyboard/Keyboard.h",
     '#include "ui/context/Context.h"', "ui/keyboard/Keyboard.h:4:"),
    ("the bubbles reach the tracers beside them", "ui/bubbles/Bubble.h",
     '#include "ui/tracers/Tracer.h"', "ui/bubbles/Bubble.h:3:"),
    ("the panel reaches the bubbles above it", "ui/panel/Panel.h",
     '#include "ui/bubbles/Bubble.h"', "ui/panel/Panel.h:2:"),
    ("ui reaches the tools' host", "ui/engine/Engine.h", '#include "runtime/qt/host/Host.cpp"',
     "ui/engine/Engine.h:5:"),
    ("a ui file outside the floors", "ui/widgets/Widget.h", "", "ui/widgets/Widget.h:1:"),
    ("a ui file beside the floors", "ui/Loose.h", "", "ui/Loose.h:1:"),
]
SOUND["ui/files/Other.h"] = ""


def make_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return result.returncode, result.stdout


failures = []
with tempfile.TemporaryDirectory() as root:
    make_tree(root, SOUND)
    code, out = run(root)
    if code != 0:
        failures.append(f"sound tree refused:\n{out}")
for name, file, line, expected in PLANTED:
    with tempfile.TemporaryDirectory() as root:
        files = dict(SOUND)
        files[file] = files.get(file, "") + line + "\n"
        make_tree(root, files)
        code, out = run(root)
        if code == 0 or expected not in out:
            failures.append(f"{name}: exit {code}, expected '{expected}' in:\n{out}")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

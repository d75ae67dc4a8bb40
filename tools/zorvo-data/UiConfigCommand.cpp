// zorvo-data ui-config: writes the factory "ZorvoConfig.ini", the built-in defaults as the UI's
// configuration store writes a table. The folder keys stay empty, so that a load resolves them
// against its own folders or the file's folder.

#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "ui/config/Config.h"

namespace zorvo {

namespace {

int RunUiConfig(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data ui-config <ZorvoConfig.ini>\n");
        return 2;
    }
    const QString path = QString::fromStdString(args[0]);
    const RefPtr<ZvConfig> config(new ZvConfig(path));
    config->ApplyDefaults();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !config->WriteText(file) || !file.commit()) {
        std::fprintf(stderr, "zorvo-data ui-config: cannot write %s: %s\n", args[0].c_str(),
                     file.errorString().toUtf8().constData());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("ui-config", "<ZorvoConfig.ini>",
                   "writes the factory UI configuration from the built-in defaults", RunUiConfig);

}  // namespace zorvo

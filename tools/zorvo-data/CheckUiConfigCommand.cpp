// zorvo-data check-ui-config: reads a "ZorvoConfig.ini" as the UI's configuration store reads it
// and lists the default keys it lacks and the values that do not read as their row's kind (the
// readers would quietly fall back for them). Keys without a default row are not checked.

#include <QFile>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"

namespace zorvo {

namespace {

int RunCheckUiConfig(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data check-ui-config <ZorvoConfig.ini>\n");
        return 2;
    }
    const QString path = QString::fromStdString(args[0]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zorvo-data check-ui-config: cannot read %s: %s\n", args[0].c_str(),
                     file.errorString().toUtf8().constData());
        return 1;
    }
    const RefPtr<ZvConfig> config(new ZvConfig(path));
    if (!config->ReadText(file)) {
        std::fprintf(stderr, "zorvo-data check-ui-config: %s: empty, not a configuration\n",
                     args[0].c_str());
        return 1;
    }
    int missing = 0;
    int unparsable = 0;
    for (const ConfigDefault& row : kConfigDefaults) {
        const QString key = QString::fromUtf8(row.key);
        if (!config->HasKey(key)) {
            std::printf("missing: %s\n", row.key);
            ++missing;
        } else if (!IsValueOfKind(row.kind, config->GetValue(key))) {
            std::printf("unparsable %s: %s=%s\n", ConfigKindName(row.kind), row.key,
                        config->GetValue(key).toUtf8().constData());
            ++unparsable;
        }
    }
    std::printf("%d keys, %d missing, %d unparsable\n", int(config->GetSortedKeys().size()),
                missing, unparsable);
    return missing == 0 && unparsable == 0 ? 0 : 1;
}

}  // namespace

ZORVO_TOOL_COMMAND("check-ui-config", "<ZorvoConfig.ini>",
                   "reads a UI configuration and lists the default keys it lacks and the values "
                   "that do not parse as their kind",
                   RunCheckUiConfig);

}  // namespace zorvo

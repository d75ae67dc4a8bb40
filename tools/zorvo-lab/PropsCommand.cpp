// zorvo-lab props: starts the UI's engine facade over the tools' host, sets settings through its
// property registry as the settings screen would, and shows what the registry holds and what
// its deferred save wrote into the engine's "settings.ini".

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/EngineContext.h"
#include "ui/props/Props.h"

namespace zorvo {

namespace {

constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kSettingsFileName = "settings.ini";
constexpr int kUsageError = 2;

int Fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "zorvo-lab props: %s\n", message.c_str());
    return status;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The lab's engine context: the configuration, the locale en_US, landscape.
class PropsEngineContext : public IZvEngineContext, public RefCounted {
public:
    explicit PropsEngineContext(RefPtr<ZvConfig> config) : config(std::move(config)) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvConfig> GetConfig() override { return config; }
    QStringList GetLocaleNames() override { return {"en", "US"}; }
    QStringList GetSystemLocaleNames() override { return QLocale().name().split('_'); }
    int GetOrientation() override { return 0; }
    void GetEnabledLayouts() override {}
    ZvAppEditorRef GetEditor() override { return {}; }

private:
    RefPtr<ZvConfig> config;
};

// The user folder's copy of the configuration when there is one, else the data folder's as
// zorvo-lab config loads it; either way it saves into the copy.
int LoadConfig(const QString& data, const QString& user, RefPtr<ZvConfig>& config) {
    const QString copy = QDir(user).absoluteFilePath(kConfigFileName);
    const QString factory = QDir(data).absoluteFilePath(kConfigFileName);
    const QString file = QFileInfo(copy).isFile() ? copy : factory;
    if (ZvConfig::LoadFromFile(file, config, data, user) != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(file) + "' cannot be read");
    }
    config->SetFilePath(copy);
    config->SetFileWaitInterval(0);
    return 0;
}

// The "Key = value" lines of the engine's settings file by key.
std::map<std::string, std::string> ReadSettings(const QString& path) {
    std::map<std::string, std::string> settings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return settings;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const int assign = line.indexOf('=');
        if (assign > 0) {
            settings[Utf8(line.left(assign).trimmed())] = Utf8(line.mid(assign + 1).trimmed());
        }
    }
    return settings;
}

const char* TypeName(int type) {
    switch (type) {
        case IZvProp::kText:
            return "text";
        case IZvProp::kInt:
            return "int";
        case IZvProp::kBool:
            return "bool";
        default:
            return "other";
    }
}

// A flag as the settings screen's switch gives it.
bool ParseBool(const QString& text, bool& out) {
    const QString lower = text.toLower();
    if (lower == "true" || lower == "on" || lower == "1") {
        out = true;
        return true;
    }
    if (lower == "false" || lower == "off" || lower == "0") {
        out = false;
        return true;
    }
    return false;
}

// The label of the model the settings screen would show for the property.
QString ModelLabel(const IZvProps& props, const QString& name) {
    ZvPropRef<IZvPropModel> model;
    switch (props.GetModelKind(name)) {
        case IZvPropModel::kSelectable:
            model = props.FindSelectableModel(name);
            break;
        case IZvPropModel::kMultiSelectable:
            model = props.FindMultiSelectableModel(name);
            break;
        case IZvPropModel::kInt:
            model = props.FindIntModel(name);
            break;
        case IZvPropModel::kBinary:
            model = props.FindBinaryModel(name);
            break;
        case IZvPropModel::kOther:
            model = props.FindOtherModel(name);
            break;
        default:
            break;
    }
    return model ? model->GetLabel() : QString();
}

std::string ValueText(const IZvProps& props, const QString& name) {
    const ZvPropRef<IZvProp> prop = props.FindProp(name);
    switch (prop->GetType()) {
        case IZvProp::kText:
            return Utf8(props.GetString(name));
        case IZvProp::kInt: {
            ZvPropIntValue range;
            props.GetIntRange(name, range);
            return std::to_string(range.value) + " " + std::to_string(range.minimum) + ".." +
                   std::to_string(range.maximum);
        }
        case IZvProp::kBool:
            return props.GetBool(name) ? "true" : "false";
        default:
            return "";
    }
}

// Checks one NAME=VALUE and, with apply, sets it through the setter of the property's type; the
// error's text, else empty.
std::string Assign(IZvProps& props, const std::string& assignment, bool apply) {
    const size_t assign = assignment.find('=');
    if (assign == std::string::npos || assign == 0) {
        return "'" + assignment + "' is not NAME=VALUE";
    }
    const QString name = QString::fromStdString(assignment.substr(0, assign));
    const QString value = QString::fromStdString(assignment.substr(assign + 1));
    const int type = props.GetPropType(name);
    if (type == IZvProp::kText) {
        if (apply) {
            props.SetString(name, value);
        }
        return "";
    }
    if (type == IZvProp::kInt) {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok) {
            return "'" + Utf8(name) + "' takes an integer, not '" + Utf8(value) + "'";
        }
        if (apply) {
            props.SetInt(name, number);
        }
        return "";
    }
    if (type == IZvProp::kBool) {
        bool on = false;
        if (!ParseBool(value, on)) {
            return "'" + Utf8(name) + "' takes true or false, not '" + Utf8(value) + "'";
        }
        if (apply) {
            props.SetBool(name, on);
        }
        return "";
    }
    return "no setting is named '" + Utf8(name) + "'";
}

int RunProps(const std::string& dataArg, const std::string& userArg, bool load,
             const std::vector<std::string>& assignments) {
    const std::string folders = SetLabFolders(dataArg.c_str(), userArg.c_str());
    if (!folders.empty()) {
        return Fail(folders);
    }
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const QString data = QFileInfo(QString::fromStdString(dataArg)).absoluteFilePath();
    const QString user = QFileInfo(QString::fromStdString(userArg)).absoluteFilePath();
    RefPtr<ZvConfig> config;
    if (LoadConfig(data, user, config) != 0) {
        return 1;
    }
    const QString settingsPath = QDir(user).absoluteFilePath(kSettingsFileName);
    const std::map<std::string, std::string> before = ReadSettings(settingsPath);

    RefPtr<ZvEngine> engine = new ZvEngine();
    if (engine->Start(new PropsEngineContext(config)) != IZvEngine::kStarted) {
        return Fail("the engine cannot be started");
    }
    ZvProps& props = static_cast<ZvProps&>(*engine->GetProps());
    props.UpdateModels();
    // All are checked before any is set, so that a refused command changes nothing.
    for (const std::string& assignment : assignments) {
        const std::string error = Assign(props, assignment, false);
        if (!error.empty()) {
            engine->Stop();
            return Fail(error, kUsageError);
        }
    }
    for (const std::string& assignment : assignments) {
        Assign(props, assignment, true);
    }
    if (load) {
        const bool pending = props.IsSavePending();
        props.Load();
        std::printf("load: %s\n", pending ? "the pending save ran first" : "no save was pending");
    }
    // The save timer fires on the event loop.
    while (props.IsSavePending()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    const QList<QString> names = props.GetPropNames();
    for (const QString& property : names) {
        std::printf("%s %s %s %s\n", Utf8(property).c_str(), TypeName(props.GetPropType(property)),
                    ValueText(props, property).c_str(), Utf8(ModelLabel(props, property)).c_str());
    }

    const std::map<std::string, std::string> after = ReadSettings(settingsPath);
    int changed = 0;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value) {
            std::printf("settings.ini: %s = %s (%s)\n", key.c_str(), value.c_str(),
                        old == before.end() ? "new" : ("was " + old->second).c_str());
            ++changed;
        }
    }
    if (changed == 0) {
        std::printf("settings.ini: unchanged\n");
    }
    engine->Stop();
    return 0;
}

int RunPropsCommand(const std::vector<std::string>& args) {
    std::string data;
    std::string user;
    bool load = false;
    std::vector<std::string> assignments;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i];
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else if (args[i] == "--load") {
            load = true;
        } else if (args[i].rfind("--", 0) != 0 && args[i].find('=') != std::string::npos) {
            assignments.push_back(args[i]);
        } else {
            return Fail("unknown argument '" + args[i] + "'", kUsageError);
        }
    }
    return RunProps(data, user, load, assignments);
}

}  // namespace

ZORVO_TOOL_COMMAND("props", "--data DIR --user DIR [--load] [NAME=VALUE ...]",
                   "start the UI's engine facade over the tools' host and set settings through "
                   "its property registry (--load: reload at once, as a keyboard show does); "
                   "prints every engine setting and the settings.ini lines its save changed",
                   RunPropsCommand);

}  // namespace zorvo

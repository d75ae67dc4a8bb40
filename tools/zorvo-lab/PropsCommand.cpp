// zorvo-lab props: starts the UI's engine facade over the tools' host, registers the settings the
// application adds to its property registry (the languages, the trace style, configuration keys),
// sets settings through the registry and its choice models as the settings screen would, and
// shows what the registry holds and what its deferred save wrote into the engine's
// "settings.ini" and the user's "ZorvoConfig.ini".

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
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
#include "ui/config/ConfigDefaults.h"
#include "ui/engine/Engine.h"
#include "ui/engine/EngineContext.h"
#include "ui/props/ConfigProps.h"
#include "ui/props/LangProps.h"
#include "ui/props/Props.h"
#include "ui/props/TraceStyleModel.h"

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

// The finger-trace styles as the tracer manager registers them, for the trace-style setting;
// remembers what it was told.
class LabTraceStyles : public IZvTraceStyles, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QStringList GetTracerNames() const override { return names; }
    QString GetStyleName() const override { return current; }
    void SetStyle(const QString& name) override { current = name.toLower(); }
    void SetTraceVisible(bool on) override { visible = on; }
    QString GetStyleDisplayName(const QString& name) const override {
        const int at = names.indexOf(name);
        return at < 0 ? QString() : displayNames[at];
    }
    bool IsTraceVisible() const { return visible; }

private:
    const QStringList names{"line", "pline", "stars", "circles", "squares"};
    const QStringList displayNames{"Line", "Psychedelic Line", "Stars", "Circles", "Squares"};
    QString current = "line";
    bool visible = false;
};

// The settings the application adds to the registry beside the engine's own: the current and
// the enabled languages over the engine's language list, and the trace style.
void RegisterAppSettings(ZvProps& props, ZvEngine& engine, const RefPtr<ZvConfig>& config,
                         const ZvTraceStylesRef& styles) {
    const ZvLangRef languages = engine.GetLanguages();
    const RefPtr<ZvPropLang> lang = new ZvPropLang(&props, languages, "lang");
    props.AddProp(lang.Get());
    props.AddSelectableModel(new ZvPropModelLangCombo(languages, lang.Get()));
    const RefPtr<ZvPropEnabledLangs> enabled =
        new ZvPropEnabledLangs(&props, languages, "lang.enabled");
    props.AddProp(enabled.Get());
    props.AddMultiSelectableModel(new ZvPropModelEnabledLangCombo(languages, enabled.Get()));
    const RefPtr<ZvPropConfigString> style =
        new ZvPropConfigString(&props, "trace.style", config, "line");
    props.AddProp(style.Get());
    props.AddSelectableModel(new ZvPropModelTracePathStyle(
        styles, style.Get(), config->GetBool("trace.enable.notrace", true)));
}

// The key, value pairs of a configuration file, read by the store's own line rules; empty when
// the file cannot be read.
std::map<std::string, std::string> ReadConfigFile(const QString& path) {
    std::map<std::string, std::string> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        QString key;
        QString value;
        if (ZvConfig::ParseLine(line, key, value)) {
            entries[Utf8(key)] = Utf8(value);
        }
    }
    return entries;
}

std::map<std::string, std::string> ConfigEntries(const ZvConfig& config) {
    std::map<std::string, std::string> entries;
    for (const QString& key : config.GetSortedKeys()) {
        entries[Utf8(key)] = Utf8(config.GetValue(key));
    }
    return entries;
}

// Prints the entries that differ from before, "FILE: unchanged" when none does.
void PrintChanges(const char* file, const char* separator,
                  const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& after) {
    int changed = 0;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value) {
            std::printf("%s: %s%s%s (%s)\n", file, key.c_str(), separator, value.c_str(),
                        old == before.end() ? "new" : ("was " + old->second).c_str());
            ++changed;
        }
    }
    if (changed == 0) {
        std::printf("%s: unchanged\n", file);
    }
}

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

// "-" for a property without the access of its type (the enabled languages).
std::string ValueText(const IZvProps& props, const QString& name) {
    const ZvPropRef<IZvProp> prop = props.FindProp(name);
    switch (prop->GetType()) {
        case IZvProp::kText:
            return std::as_const(*prop).QueryString() ? Utf8(props.GetString(name)) : "-";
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

// The property type of a configuration-backed property of the key's kind.
int ConfigPropType(const ConfigDefault& row) {
    switch (row.kind) {
        case ConfigKind::kBool:
            return IZvProp::kBool;
        case ConfigKind::kInt:
            return IZvProp::kInt;
        default:
            return IZvProp::kText;
    }
}

// A configuration-backed property of the key's kind (an int without range), registered; the key
// is in the loaded configuration already, so its default writes nothing.
QString AddConfigProp(IZvProps& props, const ConfigDefault& row, const RefPtr<ZvConfig>& config) {
    const QString key = QString::fromUtf8(row.key);
    const QString text = QString::fromUtf8(row.value);
    ZvPropRef<IZvProp> prop;
    switch (ConfigPropType(row)) {
        case IZvProp::kBool:
            prop = new ZvPropConfigBool(
                &props, key, config,
                text.compare("true", Qt::CaseInsensitive) == 0 || text.toInt() != 0);
            break;
        case IZvProp::kInt:
            prop = new ZvPropConfigInt(&props, key, config, text.toInt());
            break;
        default:
            prop = new ZvPropConfigString(&props, key, config, text);
            break;
    }
    props.AddProp(prop);
    return prop->GetName();
}

// Checks one NAME=VALUE and, with apply, sets it through the setter of the property's type; a
// key of the built-in configuration table that no property has gets a property of its kind
// first. The error's text, else empty.
std::string Assign(IZvProps& props, const RefPtr<ZvConfig>& config, const std::string& assignment,
                   bool apply) {
    const size_t assign = assignment.find('=');
    if (assign == std::string::npos || assign == 0) {
        return "'" + assignment + "' is not NAME=VALUE";
    }
    QString name = QString::fromStdString(assignment.substr(0, assign));
    const QString value = QString::fromStdString(assignment.substr(assign + 1));
    int type = props.GetPropType(name);
    if (type == IZvProp::kNoProp) {
        if (const ConfigDefault* row = FindConfigDefault(name)) {
            type = ConfigPropType(*row);
            if (apply) {
                const QString lower = name.toLower();
                name = props.FindProp(lower) ? lower : AddConfigProp(props, *row, config);
            }
        }
    }
    if (type == IZvProp::kText) {
        const ZvPropRef<IZvProp> prop = props.FindProp(name);
        if (prop && !std::as_const(*prop).QueryString()) {
            return "'" + Utf8(name) + "' has no value of its own: choose with --select";
        }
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

// Checks one --select NAME=I[,J...] and, with apply, hands the indexes to the name's choice
// model; the error's text, else empty.
std::string Select(IZvProps& props, const std::string& selection, bool apply) {
    const size_t assign = selection.find('=');
    if (assign == std::string::npos || assign == 0) {
        return "--select takes NAME=I[,J...], not '" + selection + "'";
    }
    const QString name = QString::fromStdString(selection.substr(0, assign));
    QList<int> indexes;
    for (const QString& item : QString::fromStdString(selection.substr(assign + 1)).split(',')) {
        bool ok = false;
        indexes.append(item.toInt(&ok));
        if (!ok) {
            return "--select " + Utf8(name) + " takes option indexes, not '" + Utf8(item) + "'";
        }
    }
    if (const ZvPropRef<IZvPropModelSelectable> model = props.FindSelectableModel(name)) {
        if (indexes.size() != 1) {
            return "'" + Utf8(name) + "' takes one option";
        }
        if (apply) {
            model->SetSelected(indexes[0]);
        }
        return "";
    }
    if (const ZvPropRef<IZvPropModelMultiSelectable> model = props.FindMultiSelectableModel(name)) {
        if (apply) {
            model->SetSelection(indexes);
        }
        return "";
    }
    return "no choice is named '" + Utf8(name) + "'";
}

// The options of the name's choice model, the selected ones marked; nothing for other models.
void PrintOptions(const IZvProps& props, const QString& name) {
    QList<QString> options;
    QList<int> selected;
    if (const ZvPropRef<IZvPropModelSelectable> model = props.FindSelectableModel(name)) {
        options = model->GetOptions();
        selected = {model->GetSelected()};
    } else if (const ZvPropRef<IZvPropModelMultiSelectable> model =
                   props.FindMultiSelectableModel(name)) {
        options = model->GetOptions();
        selected = model->GetSelection();
    }
    for (int i = 0; i < options.size(); ++i) {
        std::printf("  [%c] %d %s\n", selected.contains(i) ? 'x' : ' ', i,
                    Utf8(options[i]).c_str());
    }
}

// One setting of the command line, in its order: NAME=VALUE or --select NAME=I[,J...].
struct Action {
    bool select;
    std::string text;
};

std::string Apply(IZvProps& props, const RefPtr<ZvConfig>& config, const Action& action,
                  bool apply) {
    return action.select ? Select(props, action.text, apply)
                         : Assign(props, config, action.text, apply);
}

int RunProps(const std::string& dataArg, const std::string& userArg, bool load,
             const std::vector<Action>& actions) {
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
    const std::map<std::string, std::string> configBefore = ConfigEntries(*config);

    RefPtr<ZvEngine> engine = new ZvEngine();
    if (engine->Start(new PropsEngineContext(config)) != IZvEngine::kStarted) {
        return Fail("the engine cannot be started");
    }
    ZvProps& props = static_cast<ZvProps&>(*engine->GetProps());
    const RefPtr<LabTraceStyles> styles = new LabTraceStyles();
    RegisterAppSettings(props, *engine, config, styles.Get());
    props.UpdateModels();
    // All are checked before any is set, so that a refused command changes nothing.
    for (const Action& action : actions) {
        const std::string error = Apply(props, config, action, false);
        if (!error.empty()) {
            engine->Stop();
            return Fail(error, kUsageError);
        }
    }
    for (const Action& action : actions) {
        Apply(props, config, action, true);
    }
    // The choices' texts follow what was chosen (the languages' names, for one).
    props.UpdateModels();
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
        PrintOptions(props, property);
    }
    std::printf("trace styles: %s, trace %s\n", Utf8(styles->GetStyleName()).c_str(),
                styles->IsTraceVisible() ? "shown" : "hidden");

    PrintChanges(kSettingsFileName, " = ", before, ReadSettings(settingsPath));
    PrintChanges(kConfigFileName, "=", configBefore,
                 ReadConfigFile(QDir(user).absoluteFilePath(kConfigFileName)));
    engine->Stop();
    return 0;
}

int RunPropsCommand(const std::vector<std::string>& args) {
    std::string data;
    std::string user;
    bool load = false;
    std::vector<Action> actions;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i];
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else if (args[i] == "--load") {
            load = true;
        } else if (args[i] == "--select" && i + 1 < args.size()) {
            actions.push_back({true, args[++i]});
        } else if (args[i].rfind("--", 0) != 0 && args[i].find('=') != std::string::npos) {
            actions.push_back({false, args[i]});
        } else {
            return Fail("unknown argument '" + args[i] + "'", kUsageError);
        }
    }
    return RunProps(data, user, load, actions);
}

}  // namespace

ZORVO_TOOL_COMMAND("props",
                   "--data DIR --user DIR [--load] [NAME=VALUE ...] [--select NAME=I[,J...] ...]",
                   "start the UI's engine facade over the tools' host, add the language and "
                   "trace-style settings, and set settings through its property registry (a key "
                   "of the configuration gets a property of its kind; --select: through the "
                   "choice model; --load: reload at once, as a keyboard show does); prints every "
                   "setting, the choices' options and the settings.ini and ZorvoConfig.ini lines "
                   "its save changed",
                   RunPropsCommand);

}  // namespace zorvo

// zorvo-lab config: loads a data folder's factory configuration as the keyboard does at start-up,
// registers the data path resolver from it and prints what the UI reads of it.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <string>

#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Screen.h"

namespace zorvo {

namespace {

// The font sizes are shown for a screen of this many dots per inch.
constexpr float kShownDpi = 96;

constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kLanguageDatabase = "EnglishUS.qdb.le";

// Printing code calls c_str() on the returned string directly; that temporary lives until the end
// of the full expression, so the pointer stays valid for the whole printf call.
std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Returns the exit code 1, so that a caller can report and leave in one statement. Wrong arguments
// end with 2 instead, in RunConfigCommand.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab config: %s\n", message.c_str());
    return 1;
}

// Gives the end of a sentence that the caller starts with the file's name. Only kNoFile is told
// apart; every other failing result shares the second wording.
const char* LoadError(int result) {
    return result == ZvConfig::kNoFile ? "no such file" : "cannot be read, or is empty";
}

void PrintValue(const ZvConfig& config, const char* key) {
    std::printf("%s: %s\n", key, Utf8(config.GetValue(key)).c_str());
}

// Writes the table to the file through Save, reads the file back and compares; 0 when the table
// came back whole.
int SaveAndReadBack(ZvConfig& config, const QString& file, const QString& data,
                    const QString& user) {
    // From here on the object belongs to the new path, so Save writes there and not over the
    // ZorvoConfig.ini it was loaded from.
    config.SetFilePath(file);
    if (config.Save() != ZvConfig::kOk) {
        return Fail("the configuration cannot be written to '" + Utf8(file) + "'");
    }
    // The file is read into a second object with the same data and user folders, so the two tables
    // are built under equal conditions and config keeps the values it had when saved.
    RefPtr<ZvConfig> back;
    const int result = ZvConfig::LoadFromFile(file, back, data, user);
    if (result != ZvConfig::kOk) {
        return Fail("the saved file '" + Utf8(file) + "' " + LoadError(result));
    }
    int differing = 0;
    const QStringList keys = config.GetSortedKeys();
    for (const QString& key : keys) {
        if (!back->HasKey(key) || back->GetValue(key) != config.GetValue(key)) {
            std::printf("  differs: %s\n", Utf8(key).c_str());
            ++differing;
        }
    }
    differing += back->GetSortedKeys().size() - keys.size();
    std::printf("saved to %s: %d keys written, %d read back, %s\n", Utf8(file).c_str(), keys.size(),
                back->GetSortedKeys().size(), differing == 0 ? "the same table" : "tables differ");
    return differing == 0 ? 0 : 1;
}

// Runs in a fixed order: load, OnLoaded, resolver, printed values, and last the optional save.
// Each failure before the printing returns 1 with nothing written to standard output.
int RunConfig(const QString& data, const QString& user, const QString& saveFile) {
    if (data.isEmpty()) {
        return Fail("no data folder given (--data DIR)");
    }
    if (user.isEmpty()) {
        return Fail("no user folder given (--user DIR)");
    }
    const QString file = QDir(data).absoluteFilePath(kConfigFileName);
    RefPtr<ZvConfig> config;
    const int result = ZvConfig::LoadFromFile(file, config, data, user);
    if (result != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(file) + "' " + LoadError(result) +
                    " (build the data folder with scripts/run or the zorvo-data-folder target)");
    }
    // Comes before the resolver is made and before any value is read, so both work on the
    // configuration as OnLoaded leaves it. A later --save writes that state too.
    config->OnLoaded();
    const RefPtr<ZvPathResolver> resolver = CreateDataPathResolver(*config);

    std::printf("configuration: %s\n", Utf8(file).c_str());
    std::printf("%d keys\n", config->GetSortedKeys().size());
    PrintValue(*config, "dir.data");
    PrintValue(*config, "dir.user");
    std::printf("datadir.prefix: %s (the data prefix %s)\n",
                Utf8(config->GetValue("datadir.prefix")).c_str(),
                Utf8(config->GetDataPrefix()).c_str());
    std::printf("data search path: %s\n", Utf8(GetDataSearchPath(*config)).c_str());
    // The second argument is the fallback, so a configuration without this key prints 0 ms.
    std::printf("kb.idle.timeout: %d ms\n", config->GetInt("kb.idle.timeout", 0));

    ZvFontSpec font;
    if (config->GetFont("font.text", font)) {
        std::printf("font.text: %s, %d pt at %g dpi\n", Utf8(font.ToText()).c_str(),
                    font.GetPointSize(1, ZvScreenMetrics(kShownDpi, kShownDpi)), double(kShownDpi));
    } else {
        std::printf("font.text: not set\n");
    }
    ZvMargins margins;
    if (config->GetMargins("choice.item.text.margin", margins, 0)) {
        std::printf("choice.item.text.margin: left %d, right %d, top %d, bottom %d\n", margins.left,
                    margins.right, margins.top, margins.bottom);
    } else {
        // Shows the raw text of the value, so that a malformed margin can be told from an empty
        // one.
        std::printf("choice.item.text.margin: not two points (%s)\n",
                    Utf8(config->GetValue("choice.item.text.margin")).c_str());
    }
    // No separator is added between folder and name, so the dir.data value has to end in one for
    // the result to name a file inside that folder.
    const QString database = config->GetValue("dir.data") + kLanguageDatabase;
    const QString resolved = resolver->Resolve(database);
    std::printf("%s: %s\n", kLanguageDatabase,
                resolved.isEmpty() ? "not found" : Utf8(resolved).c_str());

    // Saving comes last because it changes the file path of the configuration. Without --save the
    // command succeeds once the values are printed, even if the database was reported as not
    // found.
    return saveFile.isEmpty() ? 0 : SaveAndReadBack(*config, saveFile, data, user);
}

int RunConfigCommand(const std::vector<std::string>& args) {
    QString data;
    QString user;
    QString save;
    // Relative paths are taken in the current folder, as the folders the keyboard finds are
    // absolute: the store would take a relative folder inside the configuration's own folder.
    const auto absolute = [](const std::string& path) {
        return QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath();
    };
    // An option takes the argument after it, and a repeated option overrides the earlier one. An
    // option that stands last has no value, fails the size test and is reported as unknown.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = absolute(args[++i]);
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = absolute(args[++i]);
        } else if (args[i] == "--save" && i + 1 < args.size()) {
            save = absolute(args[++i]);
        } else {
            std::fprintf(stderr, "zorvo-lab config: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunConfig(data, user, save);
}

}  // namespace

ZORVO_TOOL_COMMAND("config", "--data DIR --user DIR [--save FILE]",
                   "load the data folder's ZorvoConfig.ini as the keyboard does, print what the UI "
                   "reads of it and where the language database resolves; --save writes it to "
                   "FILE and reads it back",
                   RunConfigCommand);

}  // namespace zorvo

// The UI configuration ("ZorvoConfig.ini"): the input is the file, loaded by the store's own
// load (the table read, the defaults added, the folder keys "dir.data" and "dir.user" resolved
// against the configuration's folder), every key is read through every typed getter and every
// path getter (those the file gave), the data search path and its resolver are made, and the table
// is saved and loaded again.
//
// Besides the sanitizers: a refused file leaves the table as it was; after a load both folder
// keys are absolute folders ending with "/" and every default key is there; what a save writes
// loads back as the same table, and leaves nothing beside the file.

#include <unistd.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/runtime/RefCounted.h"
#include "ui/util/Screen.h"

using namespace zorvo::fuzz;

namespace {

const QString kDataDirKey = QStringLiteral("dir.data");
const QString kUserDirKey = QStringLiteral("dir.user");

// The configuration's folder and the folders the load is given, under the run's TMPDIR.
struct Folders {
    QString config;
    QString file;
    QString data;
    QString user;
};

const Folders& TheFolders() {
    static const Folders folders = [] {
        Folders f;
        const QString root = QDir::tempPath() + QStringLiteral("/zorvo-ui-config-fuzz-") +
                             QString::number(::getpid());
        f.config = root + QStringLiteral("/config");
        f.file = f.config + QStringLiteral("/ZorvoConfig.ini");
        f.data = root + QStringLiteral("/data/");
        f.user = root + QStringLiteral("/user/");
        for (const QString& folder : {f.config, f.data, f.user}) {
            QDir().mkpath(folder);
        }
        return f;
    }();
    return folders;
}

std::string Text(const QString& text) {
    return text.toStdString();
}

RefPtr<ZvConfig> NewStore() {
    RefPtr<ZvConfig> config(new ZvConfig(TheFolders().file));
    config->SetFileWaitInterval(0);
    return config;
}

void CheckFolderKey(const ZvConfig& config, const QString& key) {
    const QString value = config.GetValue(key);
    FUZZ_CHECK(QDir::isAbsolutePath(value) && value.endsWith(QLatin1Char('/')),
               Text(key) + " after a load is '" + Text(value) + "'");
}

void ReadEveryValue(const ZvConfig& config) {
    const QHash<QString, uint32_t> flagNames = {{QStringLiteral("ZV_INFO"), 1},
                                                {QStringLiteral("ZV_TS"), 2}};
    const ZvScreenMetrics metrics(96.0f, 96.0f);
    for (const QString& key : config.GetSortedKeys()) {
        const QString text = config.GetValue(key);
        const zorvo::ConfigDefault* row = zorvo::FindConfigDefault(key);
        if (row != nullptr && text == QString::fromUtf8(row->value)) {
            continue;  // a default the load added: the same for every input
        }
        config.GetString(key, QString());
        config.GetInt(key, 7);
        config.GetDouble(key, 0.5);
        config.GetBool(key, true);
        config.GetColor(key, QColor(Qt::red));
        config.GetEasingCurve(key, QEasingCurve::OutQuad);
        ZvFontSpec font;
        if (config.GetFont(key, font)) {
            font.GetPointSize(12.0f, metrics);
            font.ToText();
        }
        ZvDims dims;
        config.GetOrientationDims(key, 0, dims);
        config.GetOrientationDims(key, 1, dims);
        dims.Resolve(480, 320);
        dims.ToText();
        ZvMargins margins;
        config.GetMargins(key, margins, 1);
        ZvFlagSet flags(flagNames);
        if (config.GetFlags(key, flags)) {
            flags.ToText();
        }
        if (row != nullptr) {
            zorvo::IsValueOfKind(row->kind, text);
        }
        // Every key as a file name inside both folders, as the UI asks for its files.
        config.GetDataPath(key);
        config.GetUserPath(key);
        config.GetDataFilePath(key);
        config.GetUserFilePath(key);
    }
}

void UsePaths(const ZvConfig& config) {
    config.GetPath(kDataDirKey, QString());
    config.GetPath(kUserDirKey, QString());
    const QString prefix = config.GetDataPrefix();
    zorvo::GetDataSearchPath(config);
    const RefPtr<ZvPathResolver> resolver = zorvo::CreateDataPathResolver(config);
    resolver->Resolve(prefix + QStringLiteral("images/key.png"));
    resolver->GetFolders(prefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = TheFolders();
    WriteFile(Text(folders.file), data, size);
    RefPtr<ZvConfig> config = NewStore();
    if (config->Load(folders.data, folders.user) != ZvConfig::kOk) {
        // Refused: only the two folder keys that the load sets before it reads.
        FUZZ_CHECK(config->GetSortedKeys() == QStringList({kDataDirKey, kUserDirKey}),
                   "a refused file changed the table: " +
                       std::to_string(config->GetSortedKeys().size()) + " keys");
        return 0;
    }
    CheckFolderKey(*config, kDataDirKey);
    CheckFolderKey(*config, kUserDirKey);
    for (const zorvo::ConfigDefault& row : zorvo::kConfigDefaults) {
        FUZZ_CHECK(config->HasKey(QString::fromUtf8(row.key)),
                   std::string("the default key ") + row.key + " is missing after a load");
    }
    ReadEveryValue(*config);
    UsePaths(*config);

    config->SetDirty();
    FUZZ_CHECK(config->Save() == ZvConfig::kOk, "the loaded table could not be saved");
    FUZZ_CHECK(FilesIn(Text(folders.config)) == std::vector<std::string>{"ZorvoConfig.ini"},
               "the save left something beside the file");
    RefPtr<ZvConfig> again = NewStore();
    FUZZ_CHECK(again->Load(folders.data, folders.user) == ZvConfig::kOk,
               "the saved table could not be loaded");
    const QStringList keys = config->GetSortedKeys();
    FUZZ_CHECK(again->GetSortedKeys() == keys, "the saved table loads back with other keys: " +
                                                   std::to_string(again->GetSortedKeys().size()) +
                                                   " of " + std::to_string(keys.size()));
    for (const QString& key : keys) {
        FUZZ_CHECK(again->GetValue(key) == config->GetValue(key),
                   "the value of '" + Text(key) + "' loads back as '" + Text(again->GetValue(key)) +
                       "', saved '" + Text(config->GetValue(key)) + "'");
    }
    return 0;
}

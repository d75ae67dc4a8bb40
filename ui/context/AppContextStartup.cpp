// The application context's start-up: its folders, the configuration from the user's copy or
// the factory copy, the checks for a new factory installation, the path resolver and the places
// the engine may write.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"
#include "ui/config/DataPaths.h"
#include "ui/context/AppContext.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Files.h"
#include "ui/util/Paths.h"

namespace {

// First word of the factory folder's stamp file, as last stored in the user's configuration.
// CheckFactoryUpdate compares the two to decide whether the user data folder has to be cleared.
const QString kStampKey = QStringLiteral("bh");
// MD5 of the factory configuration that the user's copy was built from; a different digest at
// start makes CheckFactoryUpdate merge the factory file in.
const QString kDigestKey = QStringLiteral("ch");
const QString kDataDirKey = QStringLiteral("dir.data");
const QString kUserDirKey = QStringLiteral("dir.user");
const QString kUserDataNameKey = QStringLiteral("folder.name.data");
const QString kStampFileName = QStringLiteral("bh");
const char* const kAppDataVariable = "ZORVO_APP_DATA";

QString PlatformSetting(const QString& key) {
    QSettings settings(QStringLiteral("Zorvo"), QStringLiteral("InputMethod"));
    return settings.value(key).toString();
}

std::string Local(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// The plain files below a folder, links counted as files and never followed.
int CountFiles(const QString& folder) {
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// A name beside the copy that no file has yet: the time stamp, then a counter when needed.
QString AsideNameFor(const QDir& folder, const QString& name) {
    const QString base =
        name + QStringLiteral(".old-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    // The bare time stamp counts as the first name, so a second copy within the same second ends
    // in "-2" and a third in "-3".
    for (int n = 2; QFileInfo::exists(folder.absoluteFilePath(candidate)); ++n) {
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
    return candidate;
}

// Whether the user's value is the user's own choice, to be kept over a new factory copy.
bool IsUsersOwnValue(const QString& key, const QString& userValue, const ZvConfig& factory) {
    // Never carried over: TakeFactoryConfig writes the new digest itself, and the folders are
    // given to the fresh load as arguments.
    if (key == kDigestKey || key == kDataDirKey || key == kUserDirKey) {
        return false;
    }
    // The stamp has to survive the merge, or the next start could see a difference and clear the
    // user data again. Keys that the factory copy lacks are kept because nothing replaces them.
    if (key == kStampKey || !factory.HasKey(key)) {
        return true;
    }
    if (userValue == factory.GetValue(key)) {
        return false;
    }
    // A value still at its built-in default is no choice, so the factory's wins: with a default of
    // 20 and a factory value of 30, a user's 20 gives way and a user's 25 is kept. A key without a
    // built-in default is kept whenever it differs.
    const zorvo::ConfigDefault* builtIn = zorvo::FindConfigDefault(key);
    return builtIn == nullptr || userValue != QString::fromUtf8(builtIn->value);
}

}  // namespace

// --- folders ---

QString ZvAppContext::GetUserDataSetting() {
    return PlatformSetting(QStringLiteral("userdata"));
}

QString ZvAppContext::GetAppDataSetting() {
    return PlatformSetting(QStringLiteral("appdata"));
}

QString ZvAppContext::GetDefaultUserDir() {
    return JoinPath(QDir::homePath(), QStringLiteral(".zorvo"), false);
}

QString ZvAppContext::GetUserDir() {
    const QString setting = GetUserDataSetting();
    return setting.isEmpty() ? GetDefaultUserDir() : setting;
}

// The first non-empty source wins: platform setting, environment variable, then the folder of the
// executable. The last needs the QCoreApplication object to exist.
QString ZvAppContext::GetAppDataDir() {
    const QString setting = GetAppDataSetting();
    if (!setting.isEmpty()) {
        return setting;
    }
    const QString variable = GetEnvPath(kAppDataVariable);
    if (!variable.isEmpty()) {
        return variable;
    }
    return QCoreApplication::applicationDirPath();
}

QString ZvAppContext::GetDataSearchPath() const {
    return config ? zorvo::GetDataSearchPath(*config) : QString();
}

// --- the configuration ---

int ZvAppContext::LoadConfig() {
    startupReport = ZvStartupReport();
    int result = LoadUserOrFactoryConfig();
    if (result != 0) {
        return result;
    }
    result = CheckFactoryUpdate();
    if (result != 0) {
        return result;
    }
    // Watching starts last, on the object that is then current: CheckFactoryUpdate may have
    // switched the watch off or replaced config.
    config->WatchFile(true);
    return 0;
}

// Tries the user's copy, then the factory copy, and writes changes under the user's path. A
// nonzero result, from the factory load or the save, ends LoadConfig.
int ZvAppContext::LoadUserOrFactoryConfig() {
    QString user = GetUserDir();
    const QString data = GetAppDataDir();
    int result = ZvConfig::kFailed;
    if (!user.isEmpty()) {
        result = ZvConfig::LoadFromFile(QDir(user).absoluteFilePath(configFileName), config, data,
                                        user);
    }
    if (config && configWaitMs >= 0) {
        config->SetFileWaitInterval(configWaitMs);
    }
    QString factoryDigest;
    if (!config) {
        const QString factory = QDir(data).absoluteFilePath(configFileName);
        result = ZvConfig::LoadFromFile(factory, config, data, user);
        if (result != 0) {
            return result;
        }
        if (configWaitMs >= 0) {
            config->SetFileWaitInterval(configWaitMs);
        }
        // Remembered so that a first start records the file it has just loaded and
        // CheckFactoryUpdate does not merge the same file again.
        factoryDigest = FileMd5Hex(factory);
        startupReport.factoryCopyLoaded = true;
    }
    user = config->GetValue(kUserDirKey);
    MakePath(user, false);
    const QString userCopy = QDir(user).absoluteFilePath(configFileName);
    if (!QFileInfo::exists(userCopy)) {
        config->SetValue(kDigestKey, factoryDigest);
    }
    if (config->IsDirty()) {
        // The path is changed before Save because a configuration read from the factory copy has
        // to be written to the user's folder.
        config->SetFilePath(userCopy);
        result = config->Save();
        if (result != 0) {
            qWarning("zorvo: the configuration cannot be saved to '%s'", Local(userCopy).c_str());
        }
    }
    if (result == 0) {
        OnConfigLoaded();
    }
    return result;
}

// Two separate checks: a changed stamp clears the user data folder, a changed MD5 merges the
// factory configuration. Either can happen without the other.
int ZvAppContext::CheckFactoryUpdate() {
    const QString userData = config->GetUserPath(kUserDataNameKey);
    const QString factory = config->GetDataPath(QString());
    // With one folder for both there is nothing to renew, and clearing the user data would delete
    // the factory data.
    if (SamePath(userData, factory)) {
        return 0;
    }
    const QString stamp = ReadFirstWord(QDir(factory).absoluteFilePath(kStampFileName));
    if (stamp != config->GetString(kStampKey, QString())) {
        config->WatchFile(false);
        // The stamp is stored only when the old data went: else the next start tries again.
        if (ClearUserData(userData)) {
            config->SetValue(kStampKey, stamp);
            const int saved = config->Save();
            if (saved != 0) {
                qWarning("zorvo: the new data stamp cannot be saved to '%s'",
                         Local(config->GetConfigFilePath()).c_str());
                return saved;
            }
        }
    }
    const QString factoryPath = QDir(factory).absoluteFilePath(configFileName);
    const QString digest = FileMd5Hex(factoryPath);
    // No readable factory copy is no new one: the user's copy stays as it is.
    if (digest.isEmpty() || digest == config->GetString(kDigestKey, QString())) {
        return 0;
    }
    return TakeFactoryConfig(factoryPath, digest);
}

bool ZvAppContext::ClearUserData(const QString& userData) {
    const QString within = config->GetValue(kUserDirKey);
    // Counted before the removal, since afterwards nothing is left to count. A linked folder
    // counts as 0.
    const int files = QFileInfo(userData).isDir() && !QFileInfo(userData).isSymLink()
                          ? CountFiles(userData)
                          : 0;
    // Only a real folder strictly inside the user folder goes: never the user folder itself
    // (configuration, user database), nothing outside it, no link followed.
    if (!RemoveDirRecursive(userData, within)) {
        qWarning("zorvo: the user data folder '%s' was not cleared for the new data",
                 Local(userData).c_str());
        return false;
    }
    // The emptied folder is made again at once; a failure here also returns false, so the stamp is
    // not stored.
    if (!MakePath(userData, false)) {
        qWarning("zorvo: the user data folder '%s' cannot be made", Local(userData).c_str());
        return false;
    }
    startupReport.userDataCleared = files;
    return true;
}

// Starts from the factory values, lays the user's own choices over them, keeps the old file aside,
// saves and only then swaps config. An unreadable factory file or a failed aside copy returns 0:
// the start goes on with the old configuration, and as the digest stays old the next start tries
// again. A failed save is returned as an error.
int ZvAppContext::TakeFactoryConfig(const QString& factoryPath, const QString& digest) {
    RefPtr<ZvConfig> fresh;
    int result = ZvConfig::LoadFromFile(factoryPath, fresh, GetAppDataDir(), GetUserDir());
    if (result != 0) {
        qWarning("zorvo: the new factory configuration '%s' cannot be read; the user's copy stays",
                 Local(factoryPath).c_str());
        return 0;
    }
    if (configWaitMs >= 0) {
        fresh->SetFileWaitInterval(configWaitMs);
    }
    QStringList kept;
    QStringList taken;
    for (const QString& key : config->GetSortedKeys()) {
        const QString mine = config->GetValue(key);
        if (IsUsersOwnValue(key, mine, *fresh)) {
            // The stamp is carried over but not listed, as it is bookkeeping and no setting.
            if (fresh->SetValue(key, mine) != 0 && key != kStampKey) {
                kept.append(key + QLatin1Char('=') + mine);
            }
        } else if (key != kDigestKey && key != kDataDirKey && key != kUserDirKey &&
                   fresh->GetValue(key) != mine) {
            taken.append(key + QLatin1Char('=') + fresh->GetValue(key));
        }
    }
    fresh->SetValue(kDigestKey, digest);

    const QString userCopy = config->GetConfigFilePath();
    const QFileInfo copyInfo(userCopy);
    QString aside;
    if (copyInfo.exists()) {
        aside = AsideNameFor(copyInfo.absoluteDir(), copyInfo.fileName());
        // Copied, not renamed, so the user's file is still at its path until Save writes there.
        if (!QFile::copy(userCopy, copyInfo.absoluteDir().absoluteFilePath(aside))) {
            qWarning("zorvo: the configuration '%s' cannot be kept aside; the user's copy stays",
                     Local(userCopy).c_str());
            return 0;
        }
    }
    fresh->SetFilePath(userCopy);
    result = fresh->Save();
    if (result != 0) {
        qWarning("zorvo: the new configuration cannot be saved to '%s'", Local(userCopy).c_str());
        if (!aside.isEmpty()) {
            // Otherwise each failed start would leave another copy beside the file.
            QFile::remove(copyInfo.absoluteDir().absoluteFilePath(aside));
        }
        return result;
    }
    // The old object stops watching before it is replaced; LoadConfig starts the watch on the new
    // one.
    config->WatchFile(false);
    config = fresh;
    // The resolver follows the new copy's folders.
    pathResolver.Release();
    startupReport.factoryCopyLoaded = true;
    startupReport.kept = kept;
    startupReport.taken = taken;
    startupReport.asideName = aside;
    OnConfigLoaded();
    return 0;
}

void ZvAppContext::OnConfigLoaded() {
    // Engine threads read these folder rules; a reload of the file never refills them.
    writableFolders = zorvo::EngineFolders(config->GetValue(kDataDirKey),
                                           config->GetValue(kUserDirKey),
                                           config->GetValue(kUserDataNameKey));
    CreatePathResolver();
    ApplyConfig();
}

void ZvAppContext::CreatePathResolver() {
    // Builds only when there is none, which is why TakeFactoryConfig releases the old resolver
    // before calling OnConfigLoaded.
    if (!pathResolver && config) {
        pathResolver = zorvo::CreateDataPathResolver(*config);
    }
}

// --- paths ---

bool ZvAppContext::IsFactoryDataPath(const QString& path) const {
    if (!config) {
        return false;
    }
    const QString data = config->GetValue(kDataDirKey);
    // When both folders are one, its files count as the user's, so no path is a factory path.
    if (SamePath(config->GetUserPath(kUserDataNameKey), data)) {
        return false;
    }
    return IsPathInside(path, data);
}

QString ZvAppContext::ResolveWritablePath(const QString& resourcePath, int flags) const {
    if (writableFolders.DataFolder().isEmpty()) {
        return QString();
    }
    QString path = writableFolders.Resolve(resourcePath);
    if (path.isEmpty()) {
        // A new data file: made in the user's copy, never in the data folder.
        path = writableFolders.NewDataFileLocation(resourcePath);
    }
    if (path.isEmpty()) {
        return path;
    }
    // Only the lowest bit counts: flags of 2 still need the folder, flags of 1 or 3 skip this
    // check. A file that exists passes either way.
    if (!(flags & 1) && !QFileInfo::exists(path)) {
        // Without the flag a new file needs a folder that is there already.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (!folder.isDir() || !folder.isWritable()) {
            return QString();
        }
    }
    return writableFolders.LocateWritableFile(path);
}

// Returns 0 when at least one database was copied or both folders are the same, and 1 otherwise,
// also when the user already has every file.
int ZvAppContext::CopyFactoryDatabases() {
    if (!config) {
        return 1;
    }
    const QString userData = config->GetUserPath(kUserDataNameKey);
    const QString factory = config->GetDataPath(QString());
    if (SamePath(userData, factory)) {
        return 0;
    }
    MakePath(userData, false);
    int copied = 0;
    for (const QString& name : ListFilesMatching(factory, QStringLiteral("*.qdb.le"))) {
        // A file already in the user's folder is left as it is, so changes made there survive.
        if (!QFileInfo::exists(QDir(userData).absoluteFilePath(name)) &&
            CopyFileBetweenDirs(name, QDir(factory), QDir(userData))) {
            ++copied;
        }
    }
    return copied > 0 ? 0 : 1;
}

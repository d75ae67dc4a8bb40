// zorvo-lab context: starts the UI's application context (ZvAppContext) with the UI off, as the
// settings page does, over the tools' host on the folders its configuration names, and prints
// its folders, what its start-up did to them, the engine it started and its shut-down, step by
// step. With --factory-update it starts on copies of the folders that a new factory
// installation has just replaced.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "LabServices.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/engine/Engine.h"

namespace zorvo {

namespace {

constexpr const char* kCommand = "context";
const QString kUserDatabase = QStringLiteral("UserData.udb");

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The lab's platform: the folders of the command line in place of the platform's settings, no
// keyboard panel, no trace surface, and a fixed desktop screen.
class LabAppContext : public ZvAppContext {
public:
    LabAppContext(QString data, QString user) : data(std::move(data)), user(std::move(user)) {}

    QString GetUserDataSetting() override { return user; }
    QString GetAppDataSetting() override { return data; }
    ZVRect GetKeyboardScreenRect(int) override { return ZVRect{}; }
    int GetKeyboardZValue(int) override { return 0; }
    ZvOverlayRef CreateTraceSurface() override { return nullptr; }
    ZvLayoutContextRef CreateLayoutContext() override {
        ZvScreenSpec screen;
        screen.rect = ZVRect{0, 0, 480, 800};
        screen.dpiX = 160;
        screen.dpiY = 160;
        return new ZvLayoutContextDesktop(screen);
    }

protected:
    void OnTearDownStep(int step, const char* name) override {
        std::printf("shut-down %d: %s\n", step, name);
    }

private:
    QString data;
    QString user;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab context: %s\n", message.c_str());
    return 1;
}

bool CopyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) {
        return false;
    }
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                return false;
            }
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Sets keys of a configuration file and saves it; false when it cannot be loaded or saved.
bool SetInFile(const QString& file, const std::vector<std::pair<QString, QString>>& values,
               const QString& data, const QString& user) {
    RefPtr<ZvConfig> config;
    if (ZvConfig::LoadFromFile(file, config, data, user) != ZvConfig::kOk) {
        return false;
    }
    config->SetFileWaitInterval(0);
    for (const auto& [key, value] : values) {
        config->SetValue(key, value);
    }
    return config->Save() == ZvConfig::kOk;
}

// Copies the folders into work/data and work/user, makes the user's copy when there is none yet,
// then does what a new factory installation does: a new stamp and a new value in the data
// folder's copy, while the user had changed a value and the engine kept a file of its own.
std::string PrepareFactoryUpdate(const QString& work, QString& data, QString& user) {
    const QString workData = QDir(work).filePath("data");
    const QString workUser = QDir(work).filePath("user");
    if (QFileInfo::exists(workData) || QFileInfo::exists(workUser)) {
        return "the work folder '" + Utf8(work) + "' holds a data or user folder already";
    }
    if (!CopyFolder(data, workData) || !CopyFolder(user, workUser)) {
        return "the folders cannot be copied into '" + Utf8(work) + "'";
    }
    data = workData;
    user = workUser;
    const QString copy = QDir(user).filePath(ZvAppContext::kConfigFileName);
    if (!QFileInfo::exists(copy)) {
        RefPtr<LabAppContext> first = new LabAppContext(data, user);
        first->SetConfigFileWaitInterval(0);
        if (first->LoadConfig() != 0) {
            return "no configuration can be loaded from '" + Utf8(data) + "'";
        }
    }
    const QString factory = QDir(data).filePath(ZvAppContext::kConfigFileName);
    // The copies stand for the folders they lie in now, not for those they were copied from.
    if (!SetInFile(copy, {{"kb.idle.timeout", "9000"}, {"dir.data", ""}, {"dir.user", ""}}, data,
                   user) ||
        !SetInFile(factory, {{"choice.max.items", "40"}, {"dir.data", ""}, {"dir.user", ""}},
                   data, user)) {
        return "the configuration copies cannot be changed";
    }
    QFile stamp(QDir(data).filePath("bh"));
    QFile learned(QDir(user).filePath("data/zorvo-lab.dat"));
    if (!QDir().mkpath(QDir(user).filePath("data")) || !stamp.open(QIODevice::WriteOnly) ||
        stamp.write("zv-update\n") < 0 || !learned.open(QIODevice::WriteOnly) ||
        learned.write("learned\n") < 0) {
        return "the stamp or the user data file cannot be written";
    }
    return std::string();
}

int RunContext(QString data, QString user, bool factoryUpdate, QString work) {
    std::unique_ptr<QTemporaryDir> temporary;
    if (factoryUpdate) {
        if (work.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            temporary->setAutoRemove(false);
            work = temporary->path();
        }
        const std::string prepared = PrepareFactoryUpdate(work, data, user);
        if (!prepared.empty()) {
            return Fail(prepared);
        }
        std::printf("work: %s\n", Utf8(work).c_str());
    }
    const bool hadDatabase = QFileInfo::exists(QDir(user).filePath(kUserDatabase));

    RefPtr<LabAppContext> context = new LabAppContext(data, user);
    context->SetConfigFileWaitInterval(0);
    const int loaded = context->LoadConfig();
    if (loaded != 0) {
        return Fail("the configuration cannot be loaded (" + std::to_string(loaded) + ")");
    }
    const RefPtr<ZvConfig> config = context->GetConfig();
    const QString dataDir = config->GetValue("dir.data");
    const QString userDir = config->GetValue("dir.user");
    const std::string folders = SetLabFolders(QFile::encodeName(dataDir).constData(),
                                              QFile::encodeName(userDir).constData());
    if (!folders.empty()) {
        return Fail(folders);
    }
    const ZvStartupReport& report = context->GetStartupReport();
    std::printf("data folder: %s\n", Utf8(dataDir).c_str());
    std::printf("user folder: %s\n", Utf8(userDir).c_str());
    std::printf("search path: %s\n", Utf8(context->GetDataSearchPath()).c_str());
    std::printf("configuration: %s\n", report.factoryCopyLoaded ? "factory copy" : "user copy");
    std::printf("ch: %s\n", Utf8(config->GetValue("ch")).c_str());
    if (report.userDataCleared >= 0) {
        std::printf("user data copy: %d cleared\n", report.userDataCleared);
    }
    for (const QString& line : report.kept) {
        std::printf("kept: %s\n", Utf8(line).c_str());
    }
    for (const QString& line : report.taken) {
        std::printf("taken: %s\n", Utf8(line).c_str());
    }
    if (!report.asideName.isEmpty()) {
        std::printf("set aside: %s\n", Utf8(report.asideName).c_str());
    }

    const int started = context->Init(false);
    if (started != 0) {
        return Fail("the context did not start (" + std::to_string(started) + ")");
    }
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    const ZvFaceRef<IZvLang> languages = engine->GetLanguages();
    QStringList names;
    for (int i = 0; languages && i < languages->GetCount(); ++i) {
        names.append(languages->GetNameAt(i));
    }
    std::printf("languages: %s\n", Utf8(names.join(' ')).c_str());
    std::printf("engine: %s\n", engine->IsStarted() ? "started" : "not started");
    std::printf("keyboard panel: %s\n", context->GetKeyboardPanelItem() ? "made" : "none");
    const bool hasDatabase = QFileInfo::exists(QDir(userDir).filePath(kUserDatabase));
    if (factoryUpdate) {
        std::printf("user database: %s\n",
                    hadDatabase ? (hasDatabase ? "kept" : "lost") : "none before");
    }
    context->Shutdown();
    std::printf("global context: %s\n", ZvAppContext::HasAppContext() ? "set" : "cleared");
    return 0;
}

int RunContextCommand(const std::vector<std::string>& args) {
    QString data;
    QString user;
    QString work;
    bool factoryUpdate = false;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (arg == "--factory-update") {
            factoryUpdate = true;
        } else {
            paths.push_back(arg);
        }
    }
    OffscreenApplication<QApplication> application;
    if (!ReadPathOptions(kCommand, paths, {{"--data", &data}, {"--user", &user},
                                           {"--work", &work}})) {
        return 2;
    }
    if (data.isEmpty() || user.isEmpty()) {
        return Fail("--data DIR and --user DIR are needed");
    }
    return RunContext(data, user, factoryUpdate, work);
}

}  // namespace

ZORVO_TOOL_COMMAND("context", "--data DIR --user DIR [--factory-update] [--work DIR]",
                   "start the UI's application context with the UI off over the tools' host: its "
                   "folders, its configuration, its engine and its shut-down; --factory-update "
                   "starts on copies in WORK (a new temporary folder unless given) after a new "
                   "factory installation",
                   RunContextCommand);

}  // namespace zorvo

/*
 * Prepares the folders a lab command runs on and converts engine strings for printing.
 * SetLabFolders answers with an empty string on success and a message otherwise, and the file host
 * gets the folders only after every check has passed. Commands call it before they construct an
 * engine.
 */
#include "LabServices.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "runtime/qt/host/EngineFileHost.h"

namespace zorvo {

std::string SetLabFolders(const char* dataFolder, const char* userFolder) {
    if (dataFolder == nullptr || *dataFolder == '\0') {
        return "no data folder given (--data DIR)";
    }
    if (userFolder == nullptr || *userFolder == '\0') {
        return "no user folder given (--user DIR)";
    }
    const QString data = QString::fromLocal8Bit(dataFolder);
    const QString user = QString::fromLocal8Bit(userFolder);
    if (!QFileInfo(data).isDir()) {
        return "the data folder '" + std::string(dataFolder) + "' is not a folder";
    }
    if (!QFileInfo(QDir(data).filePath("languages.lst")).isFile()) {
        return "the data folder '" + std::string(dataFolder) +
               "' has no \"languages.lst\" (build it with scripts/run or the zorvo-data-folder "
               "target)";
    }
    // Unlike the data folder, a missing user folder is created, parents included; mkpath also
    // succeeds when it already exists.
    if (!QDir().mkpath(user) || !QFileInfo(user).isWritable()) {
        return "the user folder '" + std::string(userFolder) + "' cannot be written";
    }
    EngineFileHost::Instance().SetFolders(data, user);
    return std::string();
}

std::string Utf8(const Str& text) {
    // The returned block is released with free, and a null result becomes an empty string.
    char* bytes = text.ToUtf8(nullptr, -1);
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

}  // namespace zorvo

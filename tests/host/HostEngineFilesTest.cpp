/*
 * Runs the shared engine-file cases against the tools' file host: each case's folders go into the
 * EngineFileHost singleton, which TearDown resets so that no case starts with the folders of
 * another.
 */
#include <gtest/gtest.h>

#include "runtime/qt/host/EngineFileHost.h"
#include "support/EngineFileCases.h"

namespace {

// The engine-file table on the tools' host.
class HostEngineFilesTest : public zorvo::test::EngineFileCases {
protected:
    void UseFolders(const std::string& data, const std::string& user) override {
        zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(data),
                                                     QString::fromStdString(user));
    }
    void TearDown() override { zorvo::EngineFileHost::Instance().Reset(); }
};

ZORVO_ENGINE_FILE_TESTS(HostEngineFilesTest)

}  // namespace

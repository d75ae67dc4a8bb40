#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "platform/dialogs/ListDialog.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "support/GeneratedData.h"
#include "support/platform/DialogFixture.h"
#include "support/platform/FakeLang.h"
#include "ui/engine/Engine.h"

namespace zorvo::test {

// The real engine with a language list of the test's.
class LangListEngine : public ZvEngine {
public:
    explicit LangListEngine(ZvFaceRef<IZvLang> languages) : languages(std::move(languages)) {}
    ZvFaceRef<IZvLang> GetLanguages() override { return languages; }

private:
    ZvFaceRef<IZvLang> languages;
};

// The dialog tests' context whose engine answers the three languages of FakeLang, which hands a
// published input language to the recording host as the platform context does (the code of the
// index, "-" as "_", in lower case) and answers a version text.
class LangListContext : public DialogTestContext {
public:
    LangListContext(const std::string& dataFolder, const std::string& userFolder)
        : DialogTestContext(dataFolder, userFolder), host(&trace) {
        trace.SetRecording(true);
    }

    ZvFaceRef<IZvEngine> NewEngine() override {
        return ZvFaceRef<IZvEngine>(static_cast<IZvEngine*>(
            new LangListEngine(ZvFaceRef<IZvLang>(static_cast<IZvLang*>(languages.Get())))));
    }
    void PublishInputLanguage(int index) override {
        languages->Load();
        host.setLanguage(languages->GetCodeAt(index).replace('-', '_').toLower());
    }

    QString GetVersionText() override { return version; }

    // The languages the host was given, in order.
    QStringList Published() const {
        QStringList published;
        for (const QJsonObject& entry : trace.Recorded()) {
            if (entry.value("call").toString() == "setLanguage") {
                published << entry.value("language").toString();
            }
        }
        return published;
    }

    RefPtr<platform::FakeLang> languages{new platform::FakeLang};
    // What the platform context would answer, a release's texts.
    QString version = QStringLiteral("1.0.0 (20261218)");
    ServerTrace trace;
    StandInHost host;
};

// The dialog fixture over that context, started in place of the fixture's own.
class LangListFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        context->Shutdown();
        context.Release();
        langContext = new LangListContext(GeneratedDataDir(), temp.File("lang-user"));
        context = RefPtr<DialogTestContext>(langContext.Get());
        ASSERT_EQ(context->Init(false), 0);
        ASSERT_TRUE(context->DialogState());
        // What the start did to the list is not the tests' business.
        langContext->languages->log.clear();
    }
    void TearDown() override {
        DialogFixture::TearDown();
        langContext.Release();
    }

    RefPtr<LangListContext> langContext;
};

}  // namespace zorvo::test

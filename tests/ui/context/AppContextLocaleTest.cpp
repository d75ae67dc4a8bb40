/*
 * Checks how a context turns a Qt locale into a language code and name parts, and how it uses the
 * engine's language list. LanguageEngine hands the context one shared FakeLanguages, which records
 * each change of the current language and each commit. LocaleContext supplies the input locale and
 * collects the codes the context publishes. The fixture starts a context on these fakes, and the
 * tests then compare the recorded calls and codes with what they expect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "support/ui/TestAppContext.h"
#include "ui/engine/LangInfo.h"

namespace {

using testing::ElementsAre;
using zorvo::test::ScriptedEngine;
using zorvo::test::TestAppContext;

TEST(AppContextLocaleTest, ALocaleGivesItsTableCodeAndItsNameParts) {
    const struct {
        QLocale locale;
        const char* code;
        // The parts do not depend on the table: English in Canada has no code but still gives "en"
        // and "CA". The C locale's name has no country, so it gives a single part.
        std::vector<std::string> parts;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "en-US", {"en", "US"}},
        {QLocale(QLocale::German, QLocale::Switzerland), "de-CH", {"de", "CH"}},
        {QLocale::c(), "", {"C"}},
        // English in Canada: the table has no such pair.
        {QLocale(QLocale::English, QLocale::Canada), "", {"en", "CA"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        EXPECT_EQ(ZvAppContext::LocaleCode(row.locale).toStdString(), row.code);
        std::vector<std::string> parts;
        for (const QString& part : ZvAppContext::LocaleNameParts(row.locale)) {
            parts.push_back(part.toStdString());
        }
        EXPECT_EQ(parts, row.parts);
    }
}

// Installed languages by code, with what the context makes of them.
class FakeLanguages : public IZvLang, public RefCounted {
public:
    // DeleteThis deletes the object itself, so a FakeLanguages has to be made with new, as SetUp
    // does.
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override {}
    void Commit() override { calls.push_back("commit"); }
    int GetCount() override { return codes.size(); }
    bool IsEnabled(int) override { return true; }
    // QList's value() gives an empty string for an index out of range, where operator[] would not
    // check it.
    QString GetTitleAt(int index) override { return codes.value(index); }
    QString GetNameAt(int index) override { return codes.value(index); }
    QString GetCodeAt(int index) override { return codes.value(index); }
    QString GetEnglishNameAt(int) override { return {}; }
    int GetDefaultIndex() override { return 0; }
    // Case is ignored, so "fr-fr" finds "fr-FR" at index 2. A code that is not in the list gives
    // -1.
    int IndexOfCode(const QString& code) override {
        for (int i = 0; i < codes.size(); ++i) {
            if (codes[i].compare(code, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    int IndexOfNativeName(const QString&) override { return -1; }
    int IndexOfEnglishName(const QString&) override { return -1; }
    QStringList GetNames() override { return codes; }
    QStringList GetLocales() override { return {}; }
    QStringList GetCountries(const QString&) override { return {}; }
    QSet<int> GetEnabledSet() override { return {}; }
    QList<int> GetEnabledOrder() override { return {}; }
    void SetEnabledSet(const QSet<int>&) override {}
    void SetEnabled(int, bool) override {}
    QStringList GetEnabledNames() override { return codes; }
    int GetCurrentIndex() override { return current; }
    // Goes into the same list as Commit, so that a test sees the order of the two calls as well as
    // their number.
    void SetCurrentIndex(int index) override {
        current = index;
        calls.push_back("current " + std::to_string(index));
    }
    int PositionInOrder(int index) override { return index; }
    int EnabledAt(int position) override { return position; }

    QStringList codes{"en-US", "de-DE", "fr-FR"};
    // Index 1 is "de-DE", the code that the first publishing in the tests is expected to give.
    int current = 1;
    std::vector<std::string> calls;
};

class LanguageEngine : public ScriptedEngine {
public:
    // The engine keeps its own reference to the list it shares with the fixture, so a test's
    // change to the fixture's list is seen by the engine.
    LanguageEngine(const RefPtr<FakeLanguages>& languages, std::vector<std::string>* log)
        : ScriptedEngine(IZvEngine::kStarted, log), languages(languages) {}
    ZvFaceRef<IZvLang> GetLanguages() override { return ZvFaceRef<IZvLang>(languages.Get()); }

private:
    RefPtr<FakeLanguages> languages;
};

// The input locale and the published codes are the test's.
class LocaleContext : public TestAppContext {
public:
    QString GetInputLocale() override { return inputLocale; }
    void OnLanguageCode(const QString& code) override { published.push_back(code.toStdString()); }

    QString inputLocale;
    std::vector<std::string> published;
};

class AppContextLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        languages = new FakeLanguages();
        context = new LocaleContext();
        context->WriteFactoryCopy();
        // The lambda reads languages and context from the fixture when it is called, so both are
        // set before Init. The engine keeps a pointer to the context's log.
        context->engineFactory = [this] {
            return ZvFaceRef<IZvEngine>(new LanguageEngine(languages, &context->log));
        };
        ASSERT_EQ(context->Init(false), 0);
    }
    void TearDown() override { context->Shutdown(); }

    RefPtr<FakeLanguages> languages;
    RefPtr<LocaleContext> context;
};

TEST_F(AppContextLanguageTest, TheCurrentLanguageIsPublishedByItsCode) {
    context->PublishCurrentLanguage();
    languages->current = 2;
    context->PublishCurrentLanguage();
    EXPECT_THAT(context->published, ElementsAre("de-DE", "fr-FR"));
}

TEST_F(AppContextLanguageTest, TheInputLocalesLanguageBecomesTheEnginesWhenInstalled) {
    const struct {
        const char* locale;
        std::vector<std::string> calls;
    } rows[] = {
        {"fr-fr", {"current 2", "commit"}},
        {"it-IT", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // The rows share one list, so without this the second row would still hold "current 2" and
        // "commit" from the first.
        languages->calls.clear();
        context->inputLocale = row.locale;
        // A locale that is installed is made current and then committed. One that is not, or an
        // empty one, must cause neither call, so the engine keeps the language it had.
        context->SelectInputLocaleLanguage();
        EXPECT_EQ(languages->calls, row.calls);
    }
}

}  // namespace

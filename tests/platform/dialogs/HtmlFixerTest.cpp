// The page rewriter: image and link rewriting, and what a help or tips page file holds after each
// text.

#include "platform/dialogs/HtmlFixer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/platform/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"

namespace zorvo::test {
namespace {

TEST(HtmlFixerTest, ImagesAndStarredLinksPointAtLocalFiles) {
    const struct {
        const char* name;
        bool images;  // FixImages with the folder, else FixLinks with the help file
        // The image folder, or for links the help file's full path.
        const char* place;
        const char* html;
        const char* expected;
    } rows[] = {
        {"a bare image name", true, "/d/img", "<img src=\"a.png\">",
         "<img src=\"file:///d/img/a.png\">"},
        {"spaces around =", true, "/d/img", "<p><img   src =  \"a.png\" alt=x></p>",
         "<p><img src=\"file:///d/img/a.png\" alt=x></p>"},
        {"a folder ending in /", true, "/d/img/", "<img src=\"a.png\">",
         "<img src=\"file:///d/img/a.png\">"},
        {"the root", true, "/", "<img src=\"a.png\">", "<img src=\"file:///a.png\">"},
        {"upper-case tags are left", true, "/d", "<IMG src=\"a.png\">", "<IMG src=\"a.png\">"},
        {"every image", true, "/d", "<img src=\"a\"><img src=\"b\">",
         "<img src=\"file:///d/a\"><img src=\"file:///d/b\">"},
        {"non-ASCII folder", true, "/d/\xc3\xbc\xe2\x86\x92", "<img src=\"a.png\">",
         "<img src=\"file:///d/\xc3\xbc\xe2\x86\x92/a.png\">"},
        {"a quote or backslash in the folder cannot end the value", true, "/d/x\"\\1",
         "<img src=\"a\">", "<img src=\"file:///d/x%22%5C1/a\">"},
        {"a starred link", false, "/u/TmpHelp.htm", "<a href=\"*B\">tip</a>",
         "<a href=\"file:///u/TmpHelp.htm#B\">tip</a>"},
        {"spaces around = in a link", false, "/u/TmpHelp.htm", "<a href = \"*B\">",
         "<a href=\"file:///u/TmpHelp.htm#B\">"},
        {"a starred form action", false, "/u/TmpHelp.htm", "<form action  =\"*next\">",
         "<form action=\"file:///u/TmpHelp.htm#next\">"},
        {"a lone star is the page itself", false, "/u/TmpHelp.htm", "<a href=\"*\">",
         "<a href=\"file:///u/TmpHelp.htm#\">"},
        {"other links are left", false, "/u/TmpHelp.htm",
         "<a href=\"B\"><a href=\"http://x/*y\"><form action=\"go\">",
         "<a href=\"B\"><a href=\"http://x/*y\"><form action=\"go\">"},
        {"both kinds in one text", false, "/u/T.htm", "<form action=\"*a\"><a href=\"*b\">",
         "<form action=\"file:///u/T.htm#a\"><a href=\"file:///u/T.htm#b\">"},
        {"non-ASCII help file", false, "/u\xc3\xbc/T.htm", "<a href=\"*b\">",
         "<a href=\"file:///u\xc3\xbc/T.htm#b\">"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString html = QString::fromUtf8(row.html);
        const QString place = QString::fromUtf8(row.place);
        const QString fixed = row.images ? ZvHtmlFixer::FixImages(html, place)
                                         : ZvHtmlFixer::FixLinks(html, place);
        EXPECT_EQ(fixed.toStdString(), row.expected);
    }
}

// A context whose configuration names a temporary data and user folder.
class FixerContext : public platform::TestAppContext {
public:
    // Both paths must end in /, as the configuration file's name is appended to user directly.
    FixerContext(const QString& data, const QString& user)
        : config(new ZvConfig(user + "ZorvoConfig.ini")) {
        // Set before the resolver is made, since it is built from this configuration.
        config->SetValue("dir.data", data);
        config->SetValue("dir.user", user);
        config->SetValue("folder.name.data", "data");
        resolver = CreateDataPathResolver(*config);
    }
    // Answers the same object each time, so a test that changes a setting changes what the fixer
    // sees.
    RefPtr<ZvConfig> GetConfig() override { return config; }
    RefPtr<ZvPathResolver> GetPathResolver() override { return resolver; }

    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> resolver;
};

// The user folder's name is not ASCII, so that every path goes through a non-ASCII name.
const std::string kUser = "user-\xc3\xbc\xe2\x86\x92";

class HtmlFixerPageTest : public testing::Test {
protected:
    void SetUp() override {
        context = new FixerContext(Folder("data"), Folder(kUser));
    }
    QString Folder(const std::string& name) {
        // The folder is made on first use; mkpath also succeeds when it is there already.
        QDir().mkpath(QString::fromStdString(temp.File(name)));
        return QString::fromStdString(temp.File(name)) + "/";
    }
    RefPtr<ZvHtmlFixer> Fixer(int kind) {
        RefPtr<ZvHtmlFixer> fixer(new ZvHtmlFixer(context, kind));
        // Captures this, so the fixer reads the field's present value and a test switches language
        // by assigning it. The fixer must not outlive the fixture.
        fixer->SetLanguageSource([this] { return language; });
        return fixer;
    }
    std::string Page(const char* name) const { return temp.Read(kUser + "/" + name); }

    TempDir temp;
    RefPtr<FixerContext> context;
    Str language;
};

TEST_F(HtmlFixerPageTest, AHelpPageTakesItsFirstTextAndLaterOnesOnlyAfterALanguageChange) {
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kHelpPage);
    EXPECT_EQ(fixer->GetUrl(), QUrl::fromLocalFile(QString::fromStdString(temp.File(kUser + "/TmpHelp.htm"))));
    fixer->WriteHead("<head>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<head>");
    // language is still empty here, so taking the first text cannot depend on a language being
    // named.
    fixer->Fix("<p>one</p>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<head><p>one</p>")
        << "a user database that names no language still gets its first page";
    fixer->Fix("<p>two</p>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<head><p>one</p>") << "same language: ignored";
    language = Str(L"German");
    // The change lets one text through, and it is added after the old one instead of replacing it.
    // German is then the language compared with, so vier is ignored.
    fixer->Fix("<p>drei</p>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<head><p>one</p><p>drei</p>");
    fixer->Fix("<p>vier</p>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<head><p>one</p><p>drei</p>");

    RefPtr<ZvHtmlFixer> next = Fixer(ZvHtmlFixer::kHelpPage);
    next->WriteHead("<new>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<new>") << "a new dialog starts afresh";
    // The language is still German, as when drei was taken: whether a text is the first is a
    // matter of the fixer, not of the file or the language.
    next->Fix("<p>five</p>");
    EXPECT_EQ(Page("TmpHelp.htm"), "<new><p>five</p>") << "its first text, in the same language";
}

TEST_F(HtmlFixerPageTest, TipsAccumulateAfterTheHeadAndLinkIntoTheHelpPage) {
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kTipsPage);
    fixer->WriteHead("H");
    fixer->Fix("<p>B</p>");
    // Repeated on purpose: tips are added without the help page's language condition, and a
    // duplicate is not dropped.
    fixer->Fix("<p>B</p>");
    fixer->Fix("<a href=\"*C\">C</a>");
    // Built with QUrl because the user folder's name is not ASCII. The starred link must lead to
    // the help page although it stands in TmpMarkup.htm.
    const std::string help = QUrl::fromLocalFile(QString::fromStdString(temp.File(kUser + "/TmpHelp.htm")))
                                 .toString()
                                 .toStdString();
    EXPECT_EQ(Page("TmpMarkup.htm"), "H<p>B</p><p>B</p><a href=\"" + help + "#C\">C</a>");
    EXPECT_TRUE(Page("TmpHelp.htm").empty()) << "the help page is not written by a tips page";
    // The mask keeps the read and write bits of group and others; an empty result means that none
    // of them is set.
    EXPECT_EQ(QFileInfo(QString::fromStdString(temp.File(kUser + "/TmpMarkup.htm"))).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << "owner-only";
}

// Also run under LANG=C (tests/platform/CMakeLists.txt): the page is UTF-8 whatever the locale.
TEST_F(HtmlFixerPageTest, TheTextIsWrittenAsUtf8WhateverTheLocale) {
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kTipsPage);
    fixer->WriteHead(ZvHtmlFixer::PageHead());
    fixer->Fix(QString::fromUtf8("<p>\xc3\xbc \xe2\x86\x92</p>"));
    EXPECT_EQ(Page("TmpMarkup.htm"),
              ZvHtmlFixer::PageHead().toStdString() + "<p>\xc3\xbc \xe2\x86\x92</p>");
}

TEST_F(HtmlFixerPageTest, APageFileThatIsAFolderIsLeftAlone) {
    // A folder in the way, not a read-only file: root ignores modes.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp.File(kUser + "/TmpHelp.htm"))));
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kHelpPage);
    // Neither this call nor Fix can put the page in place, and both must return with the folder
    // still there.
    fixer->WriteHead("<head>");
    fixer->Fix("<p>one</p>");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(temp.File(kUser + "/TmpHelp.htm"))).isDir());
    // QDir::Files leaves out the folder TmpHelp.htm itself, so any name listed would be a leftover
    // file.
    EXPECT_EQ(QDir(QString::fromStdString(temp.File(kUser))).entryList(QDir::Files),
              QStringList()) << "no temporary left";
}

TEST_F(HtmlFixerPageTest, TheImageFolderIsWhereTheTestImageResolves) {
    const QString data = context->config->GetValue("dir.data");
    const QString user = context->config->GetValue("dir.user");
    // Drops the trailing slash that the configured folders carry, to match the form ImageFolder
    // answers.
    const auto absolute = [](const QString& folder) { return QDir(folder).absolutePath(); };
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kHelpPage);
    EXPECT_EQ(fixer->ImageFolder(), absolute(data)) << "found nowhere: the data folder";
    temp.Write("data/ZorvoKey.png", "png");
    EXPECT_EQ(fixer->ImageFolder(), absolute(data));
    // The user's copy is looked for in the subfolder named by folder.name.data.
    temp.Write(kUser + "/data/ZorvoKey.png", "png");
    EXPECT_EQ(fixer->ImageFolder(), absolute(user + "data")) << "the user's copy first";
    // Another test image, with a folder in its name: the answer is the folder that holds Key.png,
    // data/help. The user folder has no such file, so the one under data is found, and the earlier
    // answer is not kept.
    context->config->SetValue("help.testimg", "help/Key.png");
    temp.Write("data/help/Key.png", "png");
    EXPECT_EQ(fixer->ImageFolder(), absolute(data + "help"));
}

TEST_F(HtmlFixerPageTest, AHelpPageMatchesItsGoldenFile) {
    // A help text with an image, a starred link and form action, links out and non-ASCII text.
    temp.Write("data/ZorvoKey.png", "png");
    const std::string fixtures = FixturesDir() + "/help/";
    RefPtr<ZvHtmlFixer> fixer = Fixer(ZvHtmlFixer::kHelpPage);
    fixer->WriteHead(ZvHtmlFixer::PageHead());
    fixer->Fix(QString::fromStdString(TempDir::ReadAt(fixtures + "help-section.htm")));
    QString golden = QString::fromStdString(TempDir::ReadAt(fixtures + "TmpHelp.htm"));
    // An empty golden file stops the test here, so that a missing fixture is not taken for a wrong
    // page.
    ASSERT_FALSE(golden.isEmpty());
    // The temporary folders differ from run to run, so the golden file carries placeholders that
    // are filled in with this run's paths.
    golden.replace("@DATA@", QDir(context->config->GetValue("dir.data")).absolutePath());
    golden.replace("@USER@", QDir(context->config->GetValue("dir.user")).absolutePath());
    EXPECT_EQ(QString::fromStdString(Page("TmpHelp.htm")).toStdString(), golden.toStdString());
}

}  // namespace
}  // namespace zorvo::test

/*
 * Checks the language lookup against a real generated data folder instead of made-up files. The
 * databases found there must agree with the folder's own list, and each must be a single file with
 * a readable MD5 digest. A locale is also followed through its language code and English name to
 * the database file of that name, so a change to one of these naming steps shows up here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include "support/GeneratedData.h"
#include "ui/util/Files.h"
#include "ui/util/Languages.h"
#include "ui/util/Paths.h"

namespace {

using testing::UnorderedElementsAreArray;

// The generated data folder, as the platform layer's language scan reads it.
class UiDataFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        data = QString::fromStdString(zorvo::test::GeneratedDataDir());
    }

    QString data;
};

TEST_F(UiDataFolderTest, TheLanguageDatabasesAreTheInstalledLanguages) {
    QFile list(QDir(data).filePath("languages.lst"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Empty parts are skipped because they would be names that no database can match.
    const QStringList installed = QString::fromUtf8(list.readAll()).split(',', Qt::SkipEmptyParts);
    const QStringList found = FindLanguageDatabases(data);
    EXPECT_FALSE(found.isEmpty());
    EXPECT_THAT(found, UnorderedElementsAreArray(installed));

    for (const QString& language : found) {
        SCOPED_TRACE(language.toStdString());
        const QStringList files = FindFilesInFolders({data}, language + ".qdb.le", true, 1, true);
        // This must stop the test on failure, since files.first() below needs an entry.
        ASSERT_EQ(files.size(), 1);
        const QString digest = FileMd5Hex(files.first());
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(digest).hasMatch())
            << digest.toStdString();
    }
}

TEST_F(UiDataFolderTest, AmericanEnglishIsListedUnderItsLocale) {
    const QString code = LanguageCodeForLocale({QLocale::English, QLocale::UnitedStates});
    EXPECT_EQ(code, "en-US");
    const QString name = LanguageCodeToEnglishName(code);
    EXPECT_EQ(name, "EnglishUS");
    // The skip comes after the two name checks, so these still run when the database hasn't been
    // built.
    if (!QFile::exists(QDir(data).filePath(name + ".qdb.le"))) {
        GTEST_SKIP() << "the data folder has no " << name.toStdString() << ".qdb.le yet";
    }
    EXPECT_TRUE(FindLanguageDatabases(data).contains(name));
    const QString digest = FileMd5Hex(QDir(data).filePath(name + ".qdb.le"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(digest).hasMatch())
        << digest.toStdString();
}

}  // namespace

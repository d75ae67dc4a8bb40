#include <gmock/gmock.h>

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/sdk/touch/MGConfItem.h"

namespace {

// Points the store at a file (or none) for one test and leaves it empty afterwards.
class ConfigItemTest : public testing::Test {
protected:
    void UseFile(const QString& name) {
        qputenv("ZORVO_GCONF", name.toUtf8());
        MGConfItem::reloadStore();
    }
    QString Write(const QByteArray& text) {
        const QString name = dir_.filePath("gconf");
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return name;
    }
    void TearDown() override {
        qunsetenv("ZORVO_GCONF");
        MGConfItem::reloadStore();
    }

    QTemporaryDir dir_;
};

TEST_F(ConfigItemTest, FileRowsReadAsTheirKinds) {
    UseFile(
        Write("# the platform's values\n"
              "/a/list=[x, y z]\n"
              "/a/none=[]\n"
              "/a/on=true\n"
              "/a/off=false\n"
              "/a/empty=\n"
              "no equals sign here\n"
              "=nokey\n"
              "/a/open=[x, y\n"
              "/a/number=12\n"
              "/a/text = hello world \n"));
    EXPECT_EQ(MGConfItem("/a/list").value().toStringList(), (QStringList{"x", "y z"}));
    EXPECT_EQ(MGConfItem("/a/none").value().toStringList(), QStringList());
    EXPECT_TRUE(MGConfItem("/a/none").value().isValid());
    EXPECT_EQ(MGConfItem("/a/on").value(), QVariant(true));
    EXPECT_EQ(MGConfItem("/a/off").value(), QVariant(false));
    EXPECT_TRUE(MGConfItem("/a/empty").value().isValid());
    EXPECT_EQ(MGConfItem("/a/empty").value().toString(), QString());
    EXPECT_EQ(MGConfItem("/a/number").value(), QVariant(12));
    EXPECT_EQ(MGConfItem("/a/text").value(), QVariant("hello world"));
    // The bad lines are skipped; the lines after them are read.
    EXPECT_FALSE(MGConfItem("/a/open").value().isValid());
    EXPECT_FALSE(MGConfItem("").value().isValid());
}

TEST_F(ConfigItemTest, AnUnsetKeyReadsInvalid) {
    UseFile(Write("/a/on=true\n"));
    const MGConfItem item("/not/there");
    EXPECT_FALSE(item.value().isValid());
    EXPECT_EQ(item.value().toStringList(), QStringList());
    EXPECT_EQ(item.value().toString(), QString());
    EXPECT_FALSE(item.value().toBool());
    EXPECT_EQ(item.value(7), QVariant(7));
}

TEST_F(ConfigItemTest, AMissingFileGivesAnEmptyStore) {
    UseFile(dir_.filePath("absent"));
    EXPECT_FALSE(MGConfItem("/a/on").value().isValid());
}

TEST_F(ConfigItemTest, ASetValueIsSeenByEveryItemOfItsKey) {
    UseFile(QString());
    MGConfItem writer("/b/flag");
    MGConfItem reader("/b/flag");
    MGConfItem other("/b/other");
    QSignalSpy readerChanged(&reader, &MGConfItem::valueChanged);
    QSignalSpy otherChanged(&other, &MGConfItem::valueChanged);
    writer.set(MGConfItem::parseValue("true"));
    EXPECT_EQ(reader.value(), QVariant(true));
    writer.set(true);
    EXPECT_EQ(readerChanged.size(), 1) << "the same value again tells nobody";
    EXPECT_EQ(otherChanged.size(), 0);
    writer.unset();
    EXPECT_FALSE(reader.value().isValid());
    EXPECT_EQ(readerChanged.size(), 2);
}

}  // namespace

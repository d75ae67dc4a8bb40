#include <gmock/gmock.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/sdk/server/ServerScript.h"

namespace zorvo {
namespace {

class ServerScriptTest : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(ServerScriptTest, ASoundScriptLoads) {
    Write("keys.points", "# key centres\nstep 0.2\nh 0.1 0.5\ni 0.5 0.5\n");
    const QString path = Write("sound.script",
                               "# a comment\n\nfocus line\nwait 10\nfield \"a b\"\n"
                               "press 1 2\nmove 3.5 4 1\nrelease 3 4\ntouch on\ntouch off\n"
                               "key Backspace\nkey a\nkey Ctrl+A\nrotate 90\nrecreate\n"
                               "anchor ZorvoTestKey\nanchor ZorvoTestKey 2\npoints keys.points\n"
                               "trace h i\ntrace h\nscreenshot a.png\nscreenshot sub/b.png raw\n"
                               "expect-text \"hi \"\nexpect-preedit hi 500\nfocus none\n");
    ServerScript script;
    QString why;
    EXPECT_EQ(script.Load(path, dir_.filePath("out"), &why), ServerScript::Passed)
        << why.toStdString();
}

// Every bad line is refused before anything runs, numbered.
TEST_F(ServerScriptTest, ABadLineIsRefusedWithItsNumber) {
    Write("bad.points", "h 0.1\n");
    const struct {
        const char* name;
        QByteArray line;
        const char* what;
        bool withOut;
    } rows[] = {
        {"unknown command", "jump 1 2", "unknown command \"jump\"", true},
        {"negative wait", "wait -5", "wait MS", true},
        {"wait without time", "wait", "wait MS", true},
        {"press with one coordinate", "press 1", "press X Y", true},
        {"press with a word", "press 1 y", "press X Y", true},
        {"negative touch id", "press 1 2 -1", "press X Y [ID]", true},
        {"unknown field", "focus nowhere", "focus line|password|text|none", true},
        {"field text in two words", "field a b", "quote a text", true},
        {"unknown key", "key Nokey", "key NAME", true},
        {"touch maybe", "touch maybe", "touch on|off", true},
        {"odd angle", "rotate 45", "rotate 0|90|180|270", true},
        {"full turn", "rotate 360", "rotate 0|90|180|270", true},
        {"recreate with an argument", "recreate now", "usage: recreate", true},
        {"anchor with a bad index", "anchor Key x", "anchor CLASS|#NAME [N]", true},
        {"trace before points", "trace h", "no point \"h\"", true},
        {"missing points file", "points absent.points", "absent.points", true},
        {"bad points line", "points bad.points", "bad.points:1: expected", true},
        {"screenshot leaving the folder", "screenshot ../x.png", "inside the output folder", true},
        {"screenshot at an absolute path", "screenshot /tmp/x.png", "inside the output folder",
         true},
        {"screenshot without an output folder", "screenshot x.png", "needs --out", false},
        {"screenshot with a stray word", "screenshot x.png upright", "FILE [raw]", true},
        {"expectation with a bad time", "expect-text hi soon", "expect-text TEXT [MS]", true},
        {"unterminated quote", "expect-text \"hi", "unterminated", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path =
            Write("bad.script", "focus line\n# two good lines first\n" + row.line + "\n");
        ServerScript script;
        QString why;
        EXPECT_EQ(script.Load(path, row.withOut ? dir_.filePath("out") : QString(), &why),
                  ServerScript::BadLine);
        EXPECT_TRUE(why.startsWith(path + ":3: ")) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(row.what))) << why.toStdString();
    }
}

TEST_F(ServerScriptTest, AMissingScriptIsABadLine) {
    ServerScript script;
    QString why;
    EXPECT_EQ(script.Load(dir_.filePath("absent.script"), {}, &why), ServerScript::BadLine);
    EXPECT_TRUE(why.contains("absent.script")) << why.toStdString();
}

}  // namespace
}  // namespace zorvo

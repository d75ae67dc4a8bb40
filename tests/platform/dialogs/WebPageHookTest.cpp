// The help views' web page: forms ask instead of navigating, and nothing outside the data and
// user folders is shown or loaded.

#include "platform/dialogs/WebPageHook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

#include "support/TempDir.h"

namespace zorvo::test {
namespace {

// The warnings that name a refusal, while the catcher lives.
class RefusalCatcher {
public:
    // A Qt message handler is a plain function without an object, so the list it fills is static.
    // It outlives the catcher and is cleared here to keep one test's refusals out of the next.
    RefusalCatcher() {
        Refusals().clear();
        previous = qInstallMessageHandler(&Catch);
    }
    // The handler is set for the whole process; left in place, it would go on swallowing the
    // messages of later tests.
    ~RefusalCatcher() { qInstallMessageHandler(previous); }
    static QStringList& Refusals() {
        static QStringList refusals;
        return refusals;
    }

private:
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.startsWith("refused: ")) {
            Refusals() << message.mid(9);
        }
    }
    QtMessageHandler previous = nullptr;
};

// Each test gets its own temporary folder with "data" and "user" in it, and a page that may use
// just these two. Whatever a test writes elsewhere under the same folder, such as "outside",
// counts as forbidden ground.
class WebPageHookTest : public testing::Test {
protected:
    void SetUp() override {
        data = Folder("data");
        user = Folder("user");
        page.SetAllowedFolders({data, user});
        // A page without a view has no size of its own, and Click() depends on elements having
        // been laid out.
        page.setViewportSize(QSize(400, 300));
    }
    QString Folder(const std::string& name) {
        const QString path = QString::fromStdString(temp.File(name));
        QDir().mkpath(path);
        return path;
    }
    QString Write(const std::string& name, const std::string& bytes) {
        return QString::fromStdString(temp.Write(name, bytes));
    }
    // Loads the address and waits for the load to finish; its result.
    bool Load(const QUrl& url) {
        // The spy exists before the load starts, so an early signal is not lost; the check for an
        // empty spy then avoids waiting for a second one.
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->load(url);
        if (finished.isEmpty() && !finished.wait(10000)) {
            // A load that finishes badly also returns false; the added failure tells a timeout
            // from that.
            ADD_FAILURE() << "no loadFinished for " << url.toString().toStdString();
            return false;
        }
        return finished.takeFirst().at(0).toBool();
    }
    void Click(const QString& selector) {
        const QWebElement element = page.mainFrame()->findFirstElement(selector);
        ASSERT_FALSE(element.isNull()) << selector.toStdString();
        // The geometry is in page coordinates and the events are in viewport coordinates. They
        // agree as long as the page is not scrolled.
        const QPoint at = element.geometry().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        page.event(&press);
        page.event(&release);
        // Gives a navigation that the click may have queued the chance to happen before the caller
        // checks.
        QCoreApplication::processEvents();
    }
    QString Shown() { return page.mainFrame()->url().toLocalFile(); }

    // Declared before the page and so destroyed after it, which keeps the folder's owner alive
    // while the page still shows a file from it.
    TempDir temp;
    QString data;
    QString user;
    WebPageHook page{nullptr};
};

TEST_F(WebPageHookTest, OnlyFilesInsideTheDataAndUserFoldersAreAllowed) {
    const QString dataPage = Write("data/Tutorial/en-US-IME.htm", "<p>page</p>");
    const QString helpPage = Write("user/TmpHelp.htm", "<p>help</p>");
    const QString outside = Write("outside/secret.htm", "secret");
    // By their spelling both links lie in the user folder. Only resolving them shows that they
    // lead out, so comparing path texts would not be enough.
    ASSERT_TRUE(QFile::link(outside, user + "/link.htm"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(temp.File("outside")), user + "/out"));
    // The rows vary one thing at a time: an anchor does not spoil an allowed file, a host name
    // makes a file address foreign even when its path is inside, and a page that does not exist is
    // refused in spite of its folder.
    const struct {
        const char* name;
        QUrl url;
        bool allowed;
    } rows[] = {
        {"a data page", QUrl::fromLocalFile(dataPage), true},
        {"the help page with an anchor", QUrl(QUrl::fromLocalFile(helpPage).toString() + "#x"),
         true},
        {"the user folder itself", QUrl::fromLocalFile(user), true},
        {"a system file", QUrl::fromLocalFile("/etc/hostname"), false},
        {"the network", QUrl("http://127.0.0.1/"), false},
        {"a file: address on another host", QUrl("file://127.0.0.1" + helpPage), false},
        {"up and out of the user folder", QUrl::fromLocalFile(user + "/../outside/secret.htm"),
         false},
        {"a link that leads out", QUrl::fromLocalFile(user + "/link.htm"), false},
        {"a folder link that leads out", QUrl::fromLocalFile(user + "/out/secret.htm"), false},
        {"a folder whose name begins like the user folder", QUrl::fromLocalFile(outside), false},
        {"a missing page", QUrl::fromLocalFile(user + "/none.htm"), false},
        {"a data address", QUrl("data:text/html,<p>x</p>"), false},
        {"no address", QUrl(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(page.IsAllowed(row.url), row.allowed);
    }
    // The path ".../userx/a.htm" begins with the text ".../user", so a bare prefix comparison
    // would accept it; the match has to end at a folder boundary.
    Write("userx/a.htm", "x");
    EXPECT_FALSE(page.IsAllowed(QUrl::fromLocalFile(user + "x/a.htm")))
        << "a sibling folder whose name starts with the user folder's";

    WebPageHook none(nullptr);
    EXPECT_FALSE(none.IsAllowed(QUrl::fromLocalFile(dataPage))) << "no folders: nothing";
}

TEST_F(WebPageHookTest, ScriptsAndPluginsAreOff) {
    EXPECT_FALSE(page.settings()->testAttribute(QWebSettings::JavascriptEnabled));
    EXPECT_FALSE(page.settings()->testAttribute(QWebSettings::PluginsEnabled));
}

TEST_F(WebPageHookTest, OutsidePagesAndImagesAreRefusedOnceEachAndTheShownPageStays) {
    RefusalCatcher catcher;
    const QString outsideImage = Write("outside/img.png", "not shown");
    // The page itself is allowed. Its two images are asked for during the load, its two links only
    // when clicked.
    const QString shown = Write("user/TmpHelp.htm",
                                "<p><img src=\"" + QUrl::fromLocalFile(outsideImage).toString().toStdString() +
                                    "\"><img src=\"http://127.0.0.1/x.png\"></p>"
                                    "<p><a id=out href=\"file:///etc/hostname\">out</a></p>"
                                    "<p><a id=up href=\"../outside/img.png\">up</a></p>");
    // Refused images do not make the load of the page itself fail.
    ASSERT_TRUE(Load(QUrl::fromLocalFile(shown)));
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(RefusalCatcher::Refusals().contains(QUrl::fromLocalFile(outsideImage).toString()));
    EXPECT_TRUE(RefusalCatcher::Refusals().contains("http://127.0.0.1/x.png"));

    Click("#out");
    // The second click is refused like the first but must add neither a warning nor an entry,
    // hence the counts of 1 below.
    Click("#out");
    // The relative address is resolved against the page's folder "user" and so becomes
    // outside/img.png.
    Click("#up");
    EXPECT_EQ(Shown(), shown) << "no link leads out";
    EXPECT_EQ(RefusalCatcher::Refusals().count("file:///etc/hostname"), 1) << "warned once";
    EXPECT_EQ(page.GetRefused().count("file:///etc/hostname"), 1);
    EXPECT_TRUE(RefusalCatcher::Refusals().contains(
        QUrl::fromLocalFile(QString::fromStdString(temp.File("outside/img.png"))).toString()))
        << RefusalCatcher::Refusals().join(" ").toStdString();

    // A refused load never starts, so no load finishes: one turn of the loop shows it stayed.
    page.mainFrame()->load(QUrl::fromLocalFile("/etc/passwd"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), shown) << "a load from outside is refused too";
    EXPECT_EQ(page.GetRefused().count("file:///etc/passwd"), 1);
}

TEST_F(WebPageHookTest, ASubmittedFormIsReportedAndNotFollowed) {
    // The form's target lies in the user folder, so it would pass the folder check: that it is not
    // opened is due to its being a form.
    const QString shown = Write("user/TmpMarkup.htm",
                                "<form action=\"" +
                                    QUrl::fromLocalFile(user + "/TmpHelp.htm").toString().toStdString() +
                                    "#next\"><input id=go type=submit value=Next></form>");
    // The target has to exist, or a form that was followed could go unnoticed.
    Write("user/TmpHelp.htm", "<p>help</p>");
    ASSERT_TRUE(Load(QUrl::fromLocalFile(shown)));
    QSignalSpy submitted(&page, &WebPageHook::OnFormSubmit);
    Click("#go");
    ASSERT_EQ(submitted.count(), 1);
    // toLocalFile() leaves out the anchor "#next", so the plain path is what compares equal.
    EXPECT_EQ(submitted.at(0).at(0).toUrl().toLocalFile(), user + "/TmpHelp.htm");
    EXPECT_EQ(Shown(), shown);
}

}  // namespace
}  // namespace zorvo::test

/*
 * Starts the platform's context in a real toolkit window so that a test can raise dialogs, find
 * their buttons and tap them. SetUp opens the window first, then names the data and user folders
 * and starts the context on them; TearDown stops the context before it destroys the window and
 * clears both names. The QSettings files lie in a temporary folder that the whole process shares,
 * so a name left there would reach the next test. Dialogs come and go through posted events, which
 * is why lookups in the scene belong after Settle or TurnUntil.
 */
#include "support/platform/DialogFixture.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MWindow.h"
#include "support/GeneratedData.h"
#include "support/Utf8.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestFonts.h"

namespace zorvo::test {
namespace {

// Hears a box's answer before handing it on.
class AnswerTap : public DispatchArg1<void, int> {
public:
    AnswerTap(std::function<void(int)> tap, RefPtr<DispatchArg1<void, int>> next)
        : tap(std::move(tap)), next(std::move(next)) {}
    void Invoke(int answer) override {
        tap(answer);
        // The tap has heard the answer by now; a box made without a receiver ends here.
        if (next) {
            next->Invoke(answer);
        }
    }
    // The clone gets its own copy of the tap but shares the next receiver, which is not cloned.
    RefPtr<DispatchArg1<void, int>> Clone() const override { return new AnswerTap(tap, next); }

private:
    std::function<void(int)> tap;
    RefPtr<DispatchArg1<void, int>> next;
};

// HOME and the settings files of QSettings in one temporary folder of the process, made once, so
// that no context reaches the real ones.
const TempDir& ProcessFolders() {
    static const TempDir* folders = [] {
        // Not deleted on purpose of lifetime: the folder must outlast every static object that may
        // still use the settings at exit.
        auto* made = new TempDir();
        std::filesystem::create_directories(made->File("home"));
        setenv("HOME", made->File("home").c_str(), 1);
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
                // setPath affects just the QSettings objects created after it, so this has to run
                // before the first one is made.
                QSettings::setPath(format, scope, QString::fromStdString(made->File("settings")));
            }
        }
        return made;
    }();
    return *folders;
}

// The user folder as the platform names it to the keyboard; empty forgets it.
void SetUserData(const QString& folder) {
    QSettings settings(QStringLiteral("Zorvo"), QStringLiteral("InputMethod"));
    if (folder.isEmpty()) {
        settings.remove(QStringLiteral("userdata"));
    } else {
        settings.setValue(QStringLiteral("userdata"), folder);
    }
    settings.sync();
}

}  // namespace

DialogTestContext::DialogTestContext(const std::string& dataFolder,
                                     const std::string& userFolder) {
    NameFolders(dataFolder, userFolder);
    SetConfigFileWaitInterval(0);
}

void DialogTestContext::NameFolders(const std::string& dataFolder,
                                    const std::string& userFolder) {
    // Must come first, since SetUserData below creates a QSettings that has to land in the
    // temporary folder.
    ProcessFolders();
    MGConfItem(ZvAppContextOrila::kAppDataKey).set(QString::fromStdString(dataFolder));
    SetUserData(QString::fromStdString(userFolder));
}

ZvDialogRef DialogTestContext::CreateTutorialDialog(int mode) {
    return Make("tutorial " + std::to_string(mode), tutorial);
}

RefPtr<ZvHtmlDialog> DialogTestContext::CreateTipsDialog() {
    asked.push_back("tips");
    return tips ? tips() : nullptr;
}

RefPtr<ZvHtmlDialog> DialogTestContext::CreateHelpDialog(int page) {
    // Noted before the factory runs, so a request that gets null is recorded too; page 3 gives
    // "help 3".
    asked.push_back("help " + std::to_string(page));
    return help ? help() : nullptr;
}

ZvDialogRef DialogTestContext::CreateYesNoBox(const Str& title, const Str& text,
                                              const RefPtr<DispatchArg1<void, int>>& receiver) {
    RefPtr<DispatchArg1<void, int>> heard = receiver;
    if (onAnswer) {
        // The tap copies onAnswer as it is when the box is made; setting it later does not reach a
        // box that already exists.
        heard = new AnswerTap(onAnswer, receiver);
    }
    return ZvAppContextOrila::CreateYesNoBox(title, text, heard);
}

void DialogFixture::SetUp() {
    // A skip returns from SetUp with window and context still null, and TearDown runs all the
    // same, so it has to cope with both.
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    MGConfItem::reloadStore();
    window = std::make_unique<MWindow>();
    window->resize(kWidth, kHeight);
    window->scene()->setFont(QFont(TestFontFamily(), TestFontContext::kUiFontPoints));
    window->show();
    Turn();
    context = new DialogTestContext(GeneratedDataDir(), temp.File("user"));
    ASSERT_EQ(context->Init(false), 0);
    ASSERT_TRUE(context->DialogState());
}

void DialogFixture::TearDown() {
    if (context) {
        context->Shutdown();
        context.Release();
    }
    // The dialogs the toolkit still holds go with their window.
    Turn();
    window.reset();
    Turn();
    if (!IsSkipped()) {
        MGConfItem(ZvAppContextOrila::kAppDataKey).unset();
        SetUserData(QString());
        MGConfItem::reloadStore();
    }
}

void DialogFixture::Turn() {
    QCoreApplication::processEvents();
    // processEvents leaves out DeferredDelete events, so without this line objects given to
    // deleteLater would stay alive between turns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DialogFixture::Settle() {
    // One turn may post events that the next has to deliver, hence a fixed few instead of one.
    for (int i = 0; i < 4; ++i) {
        Turn();
    }
}

bool DialogFixture::TurnUntil(const std::function<bool()>& done) {
    return SpinUntil([&] {
        // Deletions are flushed before each check, so the condition can wait for an object to be
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    });
}

MDialog* DialogFixture::ShownDialog() const {
    MDialog* top = nullptr;
    for (QGraphicsItem* item : window->scene()->items(Qt::AscendingOrder)) {
        auto* dialog = dynamic_cast<MDialog*>(item);
        if (dialog && dialog->isVisible()) {
            // Items come bottom to top, so each match replaces the one below it and the last one
            // left is the topmost.
            top = dialog;
        }
    }
    return top;
}

MButton* DialogFixture::ButtonOf(MDialog& dialog, MButtonModel* model) {
    for (QGraphicsItem* item : dialog.scene()->items()) {
        auto* button = dynamic_cast<MButton*>(item);
        // Several buttons may share one model, so the button must also lie inside this dialog.
        // Visibility is not checked, and the dialog must already be in a scene.
        if (button && button->model() == model && dialog.isAncestorOf(button)) {
            return button;
        }
    }
    return nullptr;
}

MButton* DialogFixture::ButtonWithText(const QString& text) const {
    // The default order is topmost first, so of two visible buttons with the same text the upper
    // one is returned.
    for (QGraphicsItem* item : window->scene()->items()) {
        auto* button = dynamic_cast<MButton*>(item);
        if (button && button->isVisible() && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

void DialogFixture::Tap(QGraphicsWidget* widget) {
    ASSERT_TRUE(widget);
    // From widget to scene to viewport coordinates: a 100x40 widget at scene position (200, 100)
    // has its centre at (250, 120), which the view then maps to its own pixels.
    const QPoint at = window->mapFromScene(widget->mapToScene(widget->rect().center()));
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QImage DialogFixture::Screenshot(const QString& name) const {
    const QImage shot = window->grab().toImage();
    if (const QByteArray dir = qgetenv("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // A failed save goes unreported, and save does not create the folder; the image is
        // returned either way.
        shot.save(QString::fromLocal8Bit(dir) + "/" + name);
    }
    return shot;
}

}  // namespace zorvo::test

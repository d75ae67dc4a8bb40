#include "support/platform/DialogFixture.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QTest>

#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MDialog.h"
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
        if (next) {
            next->Invoke(answer);
        }
    }
    RefPtr<DispatchArg1<void, int>> Clone() const override { return new AnswerTap(tap, next); }

private:
    std::function<void(int)> tap;
    RefPtr<DispatchArg1<void, int>> next;
};

}  // namespace

DialogTestContext::DialogTestContext(const std::string& dataFolder,
                                     const std::string& userFolder)
    : TestAppContext(dataFolder, userFolder) {}

ZvDialogStateRef DialogTestContext::CreateDialogState() {
    return ZvDialogStateRef(new ZvDialogStateOrila(ZvDialogContextRef(this)));
}

ZvDialogStateOrila* DialogTestContext::DialogState() {
    const ZvDialogStateRef state = GetDialogState();
    return dynamic_cast<ZvDialogStateOrila*>(state.Get());
}

ZvDialogRef DialogTestContext::CreateTutorialDialog(int mode) {
    return Make("tutorial " + std::to_string(mode), tutorial);
}

RefPtr<ZvHtmlDialog> DialogTestContext::CreateTipsDialog() {
    asked.push_back("tips");
    return tips ? tips() : nullptr;
}

RefPtr<ZvHtmlDialog> DialogTestContext::CreateHelpDialog(int page) {
    asked.push_back("help " + std::to_string(page));
    return help ? help() : nullptr;
}

ZvDialogRef DialogTestContext::CreateOkBox(const Str& title, const Str& text) {
    return new ZvMessageBoxOrila(RefPtr<ZvAppContext>(this), ZvMessageBox::kOk, title, text,
                                 nullptr);
}

ZvDialogRef DialogTestContext::CreateYesNoBox(const Str& title, const Str& text,
                                              const RefPtr<DispatchArg1<void, int>>& receiver) {
    RefPtr<DispatchArg1<void, int>> heard = receiver;
    if (onAnswer) {
        heard = new AnswerTap(onAnswer, receiver);
    }
    return new ZvMessageBoxOrila(RefPtr<ZvAppContext>(this), ZvMessageBox::kYesNo, title, text,
                                 heard);
}

void DialogTestContext::PostDeferred(const RefPtr<DispatchArg0<void>>& call) {
    TestAppContext::PostDeferred(call);
}

void DialogTestContext::SetTraceOverlayVisible(bool visible, bool clear) {
    traceLog.push_back(std::string("trace ") + (visible ? "1" : "0") + " " + (clear ? "1" : "0"));
    TestAppContext::SetTraceOverlayVisible(visible, clear);
}

void DialogFixture::SetUp() {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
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
}

void DialogFixture::Turn() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DialogFixture::Settle() {
    for (int i = 0; i < 4; ++i) {
        Turn();
    }
}

bool DialogFixture::TurnUntil(const std::function<bool()>& done) {
    return SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done();
    });
}

MDialog* DialogFixture::ShownDialog() const {
    MDialog* top = nullptr;
    for (QGraphicsItem* item : window->scene()->items(Qt::AscendingOrder)) {
        auto* dialog = dynamic_cast<MDialog*>(item);
        if (dialog && dialog->isVisible()) {
            top = dialog;
        }
    }
    return top;
}

MButton* DialogFixture::ButtonOf(MDialog& dialog, MButtonModel* model) {
    for (QGraphicsItem* item : dialog.scene()->items()) {
        auto* button = dynamic_cast<MButton*>(item);
        if (button && button->model() == model && dialog.isAncestorOf(button)) {
            return button;
        }
    }
    return nullptr;
}

MButton* DialogFixture::ButtonWithText(const QString& text) const {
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
    const QPoint at = window->mapFromScene(widget->mapToScene(widget->rect().center()));
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QImage DialogFixture::Screenshot(const QString& name) const {
    const QImage shot = window->grab().toImage();
    if (const QByteArray dir = qgetenv("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shot.save(QString::fromLocal8Bit(dir) + "/" + name);
    }
    return shot;
}

}  // namespace zorvo::test

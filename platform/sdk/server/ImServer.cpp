/*
 * Runs an input-method plugin against a small window with three fields. LoadPlugin has to succeed
 * before CreateInputMethod, which makes the input method, hands it to the host and brings it up to
 * date. After that, Qt's focus changes drive it through HandleFocusChange, which ends in FocusIn
 * or FocusOut. The toolbar, the angle and the focused field are kept here even while no input
 * method exists, so a newly created one receives them. With a trace set, each call's line is
 * written before the call, so whatever is traced during the call follows it.
 */
#include "platform/sdk/server/ImServer.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/im/MToolbarData.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"

namespace zorvo {

namespace {

// Writes the paints of the keyboard's view into the trace.
class PaintTracer : public QObject {
public:
    PaintTracer(ServerTrace* trace, QObject* parent) : QObject(parent), trace_(trace) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on a view's viewport, so the name written is that of its parent, the
        // view; a watched object without a parent gives its own name.
        if (event->type() == QEvent::Paint) {
            trace_->Write({{"paint", watched->parent() ? watched->parent()->objectName()
                                                       : watched->objectName()},
                           {"rect", ServerTrace::Rect(static_cast<QPaintEvent*>(event)->rect())}});
        }
        // False lets the event go on to the viewport; true would swallow the paint and leave the
        // keyboard undrawn.
        return false;
    }

private:
    ServerTrace* trace_;
};

}  // namespace

ImServer::ImServer(const QSize& screen, ServerTrace* trace)
    : trace_(trace), mainWindow_(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint)) {
    mainWindow_->setObjectName(QStringLiteral("mainWindow"));
    mainWindow_->setWindowTitle(QStringLiteral("zorvo-imserver"));
    mainWindow_->setFixedSize(screen);

    app_ = new QWidget(mainWindow_.get());
    app_->setObjectName(QStringLiteral("app"));
    app_->setGeometry(QRect(QPoint(0, 0), screen));
    app_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(app_);
    layout->addWidget(new QLabel(QStringLiteral("Line"), app_));
    line_ = new QLineEdit(app_);
    line_->setObjectName(QStringLiteral("line"));
    layout->addWidget(line_);
    layout->addWidget(new QLabel(QStringLiteral("Password"), app_));
    password_ = new QLineEdit(app_);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    layout->addWidget(password_);
    layout->addWidget(new QLabel(QStringLiteral("Text"), app_));
    text_ = new QTextEdit(app_);
    text_->setObjectName(QStringLiteral("text"));
    // A sixth of the screen's height, but at least 40: a height of 864 gives 144, while 200 would
    // give 33 and becomes 40.
    text_->setFixedHeight(qMax(40, screen.height() / 6));
    layout->addWidget(text_);
    layout->addStretch(1);
    lastField_ = line_;

    host_ = new StandInHost(trace_, this);
    // The signal covers the whole application, so HandleFocusChange also hears of widgets that are
    // not fields, and of null when the focus leaves the application.
    connect(qApp, &QApplication::focusChanged, this, &ImServer::HandleFocusChange);
    connect(host_, &StandInHost::ImInitiatedHiding, this, [this] {
        if (inputMethod_) {
            if (trace_) {
                trace_->InputMethod(QStringLiteral("hide"), {});
            }
            inputMethod_->hide();
        }
    });
}

ImServer::~ImServer() {
    // Goes first, because tearing down the window can move the focus, and the slot would then call
    // into objects that are being destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &ImServer::HandleFocusChange);
    DestroyInputMethod();
    // The plugin's windows are children of the main window; they go before the plugin's code
    // could (the library stays loaded to the end of the process).
    mainWindow_.reset();
}

bool ImServer::LoadPlugin(const QString& path, QString* why) {
    // A relative name would be looked for in Qt's library paths, not where the user points.
    const QFileInfo file(path);
    loader_.setFileName(file.exists() ? file.absoluteFilePath() : path);
    QObject* instance = loader_.instance();
    if (!instance) {
        *why = QStringLiteral("%1: %2").arg(path, loader_.errorString());
        return false;
    }
    // The cast gives null when the plugin's root object does not declare this interface, even
    // though the library itself loaded.
    plugin_ = qobject_cast<MInputMethodPlugin*>(instance);
    if (!plugin_) {
        *why = QStringLiteral("%1 is not an input-method plugin (%2)")
                   .arg(path, QStringLiteral(MInputMethodPlugin_iid));
        return false;
    }
    if (!plugin_->supportedStates().contains(MInputMethod::OnScreen)) {
        *why = QStringLiteral("%1 has no on-screen state").arg(plugin_->name());
        // Cleared so that a later CreateInputMethod stops at "no plugin" instead of using the
        // rejected one.
        plugin_ = nullptr;
        return false;
    }
    host_->SetPluginDescriptions({MImPluginDescription(plugin_->name(), true)});
    return true;
}

bool ImServer::CreateInputMethod(QString* why) {
    if (!plugin_) {
        *why = QStringLiteral("no plugin");
        return false;
    }
    if (trace_) {
        trace_->Write({{"plugin", plugin_->name()}, {"call", "createInputMethod"}});
    }
    // The pointer is overwritten without a delete, so an earlier input method has to go through
    // DestroyInputMethod first.
    inputMethod_ = plugin_->createInputMethod(host_, mainWindow_.get());
    if (!inputMethod_) {
        *why = QStringLiteral("%1 gave no input method").arg(plugin_->name());
        return false;
    }
    host_->SetInputMethod(inputMethod_);
    ClaimPluginWidgets();
    QGraphicsView* view = KeyboardView();
    host_->SetKeyboardView(view);
    if (view && trace_) {
        // The tracer is a child of the viewport it watches and is deleted with it.
        view->viewport()->installEventFilter(new PaintTracer(trace_, view->viewport()));
    }
    if (trace_) {
        trace_->InputMethod(QStringLiteral("setState"), QJsonArray{MInputMethod::OnScreen});
    }
    inputMethod_->setState({MInputMethod::OnScreen});
    if (toolbar_) {
        SetToolbar(toolbar_);
    }
    // As a real server does, the new input method learns the application's angle first.
    Rotate(angle_);
    // A field focused before the input method existed is announced now. FocusIn is called
    // directly, since HandleFocusChange returns early for the field that is already focused.
    if (focused_) {
        FocusIn(focused_);
    }
    return true;
}

// The host lets go of the input method and the view before the delete. The QPointer then becomes
// null by itself, so a second call deletes nothing. The plugin, toolbar, angle and focus stay for
// the next CreateInputMethod.
void ImServer::DestroyInputMethod() {
    host_->SetInputMethod(nullptr);
    host_->SetKeyboardView(nullptr);
    delete inputMethod_.data();
}

void ImServer::SetToolbar(const QSharedPointer<const MToolbarData>& toolbar) {
    // Kept even without an input method, for CreateInputMethod to pass on. A null toolbar is
    // stored but not sent.
    toolbar_ = toolbar;
    if (inputMethod_ && toolbar_) {
        if (trace_) {
            trace_->InputMethod(QStringLiteral("setToolbar"),
                                QJsonArray{int(toolbar_->items().size())});
        }
        inputMethod_->setToolbar(toolbar_);
    }
}

void ImServer::Show() {
    // The window itself holds the focus when it opens, so that no field takes it before the
    // script or the user gives it one.
    mainWindow_->setFocus(Qt::OtherFocusReason);
    mainWindow_->show();
    QApplication::setActiveWindow(mainWindow_.get());
}

QWidget* ImServer::Field(const QString& name) const {
    for (QWidget* field : {static_cast<QWidget*>(line_), static_cast<QWidget*>(password_),
                           static_cast<QWidget*>(text_)}) {
        if (field->objectName() == name) {
            return field;
        }
    }
    return nullptr;
}

QWidget* ImServer::LastField() const {
    return lastField_;
}

QGraphicsView* ImServer::KeyboardView() const {
    // Looks at direct children only and takes the first view; one nested inside another widget is
    // not found.
    for (QObject* child : mainWindow_->children()) {
        auto* view = qobject_cast<QGraphicsView*>(child);
        if (view) {
            return view;
        }
    }
    return nullptr;
}

bool ImServer::IsField(QWidget* widget) const {
    return widget && (widget == line_ || widget == password_ || widget == text_);
}

// Runs again at each FocusIn, which catches widgets the plugin added since the last time. The
// application area is skipped, as its fields must stay focusable, and is lowered beneath the
// plugin's widgets.
void ImServer::ClaimPluginWidgets() {
    for (QObject* child : mainWindow_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == app_) {
            continue;
        }
        widget->setFocusPolicy(Qt::NoFocus);
        for (QWidget* inner : widget->findChildren<QWidget*>()) {
            inner->setFocusPolicy(Qt::NoFocus);
        }
    }
    app_->lower();
}

void ImServer::HandleFocusChange(QWidget* old, QWidget* now) {
    Q_UNUSED(old);
    // Also covers null to null. Going from the line field to the password field runs FocusOut and
    // then FocusIn, so the input method is hidden and shown again.
    if (now == focused_) {
        return;
    }
    if (focused_) {
        FocusOut();
    }
    if (IsField(now)) {
        FocusIn(now);
    }
}

void ImServer::FocusIn(QWidget* field) {
    focused_ = field;
    lastField_ = field;
    // The host is moved to the field before the input method hears of the focus, so anything it
    // asks the host during these calls concerns the new field.
    host_->SetField(field);
    if (trace_) {
        trace_->Write({{"focus", field->objectName()}});
        host_->TraceField();
    }
    if (!inputMethod_) {
        return;
    }
    ClaimPluginWidgets();
    if (trace_) {
        trace_->InputMethod(QStringLiteral("handleFocusChange"), QJsonArray{true});
    }
    inputMethod_->handleFocusChange(true);
    if (trace_) {
        trace_->InputMethod(QStringLiteral("update"), {});
    }
    inputMethod_->update();
    if (trace_) {
        trace_->InputMethod(QStringLiteral("show"), {});
    }
    inputMethod_->show();
}

void ImServer::FocusOut() {
    // Only focused_ is cleared; lastField_ still names the field that was left.
    focused_ = nullptr;
    if (trace_) {
        trace_->Write({{"focus", "none"}});
    }
    if (inputMethod_) {
        if (trace_) {
            trace_->InputMethod(QStringLiteral("hide"), {});
        }
        inputMethod_->hide();
    }
    // Comes after hide, so the host still has the old field while the input method hides.
    host_->SetField(nullptr);
}

void ImServer::Rotate(int angle) {
    angle_ = angle;
    if (!inputMethod_) {
        return;
    }
    if (trace_) {
        trace_->InputMethod(QStringLiteral("handleAppOrientationAboutToChange"), QJsonArray{angle});
    }
    inputMethod_->handleAppOrientationAboutToChange(angle);
    if (trace_) {
        trace_->InputMethod(QStringLiteral("handleAppOrientationChanged"), QJsonArray{angle});
    }
    inputMethod_->handleAppOrientationChanged(angle);
}

QImage ImServer::Screenshot(bool upright) const {
    QImage image = mainWindow_->grab().toImage();
    // Whole turns such as 0 or 360 need no change. At 90 the image is turned by -90, so a 480x864
    // window gives an 864x480 image.
    if (upright && angle_ % 360 != 0) {
        image = image.transformed(QTransform().rotate(-angle_));
    }
    return image;
}

}  // namespace zorvo

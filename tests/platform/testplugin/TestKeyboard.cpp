/*
 * Puts up a small on-screen keyboard as an input method plugin. The plugin object makes the input
 * method, which builds a toolkit window holding one scene window of keys. A click on a key carries
 * its text to HandleKey(), which grows the preedit or commits it through the host. Showing, hiding
 * and finished rotations share one layout step and one region report, and the region depends on
 * shown_. The component data has to exist before the window and is deleted after it.
 */
#include "TestKeyboard.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MFeedback.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MTheme.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

const MStyleCreator<ZorvoTestKeyStyle> keyStyleCreator("ZorvoTestKeyStyle",
                                                       "libzorvo-test-keyboard");

constexpr qreal kKeyGap = 8;

// The keyboard's panel behind the keys.
class PanelView : public MWidgetView {
public:
    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem*) const override {
        painter->fillRect(QRectF(QPointF(0, 0), controller()->size()), QColor(0x40, 0x40, 0x48));
    }
};

}  // namespace

ZorvoTestKey::ZorvoTestKey(const QString& label, const QString& text, QGraphicsItem* parent)
    : MWidget(parent), label_(label), text_(text) {}

void ZorvoTestKey::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF box(QPointF(0, 0), size());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    painter->setBrush(pressed_ ? QColor(0x30, 0x8c, 0xc6) : QColor(0xf0, 0xf0, 0xf0));
    // The pen is 2 wide and centred on the outline, so pulling the box in by 1 keeps the whole
    // stroke inside the key.
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
    QFont font = painter->font();
    // A third of the shorter side, but at least 8: a key of 184 by 144 gets 48 pixels, and a key
    // without a size still gets a valid font.
    font.setPixelSize(qMax(8, int(qMin(box.height(), box.width()) / 3)));
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter, label_);
}

void ZorvoTestKey::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    pressed_ = true;
    update();
    // Accepting the press makes the key the mouse grabber, so the release arrives here even when
    // the pointer has left the key.
    event->accept();
    emit Pressed();
}

void ZorvoTestKey::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    pressed_ = false;
    update();
    // Sliding off the key before lifting gives up the click; Pressed() has been sent by then all
    // the same.
    if (rect().contains(event->pos())) {
        emit Clicked(text_);
    }
}

ZorvoTestKeyboardInputMethod::ZorvoTestKeyboardInputMethod(MAbstractInputMethodHost* host,
                                                           QWidget* mainWindow)
    : MAbstractInputMethod(host, mainWindow) {
    // A component data already in the process is used as it is, and madeComponentData_ stays false
    // so that the destructor leaves it alone. The arguments are static because they must stay
    // valid after the constructor returns.
    if (!MComponentData::instance()) {
        static int argc = 1;
        static char name[] = "zorvo-test-keyboard";
        static char* argv[] = {name, nullptr};
        MComponentData::createInstance(argc, argv, QCoreApplication::applicationName());
        madeComponentData_ = true;
    }
    window_ = new MWindow(mainWindow);
    window_->setObjectName(QStringLiteral("ZorvoTestKeyboard"));
    window_->setGeometry(mainWindow->rect());
    connect(window_->sceneManager(), &MSceneManager::orientationChangeFinished, this,
            &ZorvoTestKeyboardInputMethod::HandleOrientationChangeFinished);

    sceneWindow_ = new MSceneWindow;
    sceneWindow_->setManagedManually(true);
    sceneWindow_->setView(new PanelView);
    feedback_ = new MFeedback(QStringLiteral("press"), this);
    const struct {
        const char* label;
        const char* text;
    } keys[] = {{"h", "h"}, {"i", "i"}, {"space", " "}};
    // The keys are children of the scene window and are destroyed with it; keys_ only keeps their
    // order from left to right.
    for (const auto& spec : keys) {
        auto* key = new ZorvoTestKey(QString::fromLatin1(spec.label),
                                     QString::fromLatin1(spec.text), sceneWindow_);
        key->setObjectName(QStringLiteral("key-") + QString::fromLatin1(spec.label));
        connect(key, &ZorvoTestKey::Clicked, this, &ZorvoTestKeyboardInputMethod::HandleKey);
        // Feedback is played on the next turn, as a keyboard does not hold up its touch.
        connect(key, &ZorvoTestKey::Pressed, feedback_, &MFeedback::play, Qt::QueuedConnection);
        keys_ << key;
    }
    window_->scene()->addItem(sceneWindow_);
    LayOut();
    window_->hide();
}

ZorvoTestKeyboardInputMethod::~ZorvoTestKeyboardInputMethod() {
    // The scene window leaves the window's scene before that window goes. Both are QPointers, so
    // one that is already destroyed reads as null and its delete does nothing.
    delete sceneWindow_.data();
    delete window_.data();
    // Only a component data of our own; the server's outlives us.
    if (madeComponentData_) {
        delete MComponentData::instance();
    }
}

void ZorvoTestKeyboardInputMethod::LayOut() {
    const QSize visible = window_->visibleSceneSize();
    // The panel takes the lower two fifths, in whole pixels. For a visible scene of 600 by 400 it
    // is 160 high from y 240, and the keys start at x 8, 208 and 408, each 184 by 144.
    const qreal height = visible.height() * 2 / 5;
    sceneWindow_->setGeometry(QRectF(0, visible.height() - height, visible.width(), height));
    const qreal third = visible.width() / 3.0;
    int column = 0;
    for (ZorvoTestKey* key : keys_) {
        key->setGeometry(
            QRectF(column * third + kKeyGap, kKeyGap, third - 2 * kKeyGap, height - 2 * kKeyGap));
        ++column;
    }
}

void ZorvoTestKeyboardInputMethod::ReportRegion() {
    // The rectangle is rounded outwards, so a fractional edge is still covered. While hidden, the
    // empty region takes back what was reported before.
    const QRegion region =
        shown_ ? QRegion(sceneWindow_->mapRectToScene(sceneWindow_->rect()).toAlignedRect())
               : QRegion();
    inputMethodHost()->setInputMethodArea(region);
    inputMethodHost()->setScreenRegion(region);
}

void ZorvoTestKeyboardInputMethod::show() {
    shown_ = true;
    window_->show();
    window_->raise();
    window_->sceneManager()->appearSceneWindowNow(sceneWindow_);
    // Layout comes first, since the report reads the scene window's geometry.
    LayOut();
    ReportRegion();
}

void ZorvoTestKeyboardInputMethod::hide() {
    // Hiding keeps typed letters: a pending "hi" is committed without a space. reset() drops them
    // instead and tells the host nothing.
    if (!preedit_.isEmpty()) {
        inputMethodHost()->sendCommitString(preedit_);
        preedit_.clear();
    }
    shown_ = false;
    window_->sceneManager()->disappearSceneWindowNow(sceneWindow_);
    window_->hide();
    ReportRegion();
}

void ZorvoTestKeyboardInputMethod::reset() {
    preedit_.clear();
}

void ZorvoTestKeyboardInputMethod::handleAppOrientationChanged(int angle) {
    window_->sceneManager()->setOrientationAngle(M::OrientationAngle(angle),
                                                 MSceneManager::ImmediateTransition);
}

void ZorvoTestKeyboardInputMethod::HandleOrientationChangeFinished() {
    LayOut();
    // A turn while hidden still moves the keys, but must not report a region for a keyboard that
    // is not on screen.
    if (shown_) {
        ReportRegion();
    }
}

void ZorvoTestKeyboardInputMethod::HandleKey(const QString& text) {
    // After h and i the preedit is "hi", and space commits "hi " in one string. With no preedit,
    // space commits just " ".
    if (text == QLatin1String(" ")) {
        inputMethodHost()->sendCommitString(preedit_ + text);
        preedit_.clear();
        return;
    }
    preedit_ += text;
    inputMethodHost()->sendPreeditString(
        preedit_,
        {MInputMethod::PreeditTextFormat(0, int(preedit_.size()), MInputMethod::PreeditDefault)});
}

QString ZorvoTestKeyboardPlugin::name() const {
    return QStringLiteral("ZorvoTestKeyboard");
}

QStringList ZorvoTestKeyboardPlugin::languages() const {
    return {QStringLiteral("English")};
}

MAbstractInputMethod* ZorvoTestKeyboardPlugin::createInputMethod(MAbstractInputMethodHost* host,
                                                                 QWidget* mainWindow) {
    return new ZorvoTestKeyboardInputMethod(host, mainWindow);
}

MAbstractInputMethodSettings* ZorvoTestKeyboardPlugin::createInputMethodSettings() {
    return nullptr;
}

QSet<MInputMethod::HandlerState> ZorvoTestKeyboardPlugin::supportedStates() const {
    return {MInputMethod::OnScreen};
}

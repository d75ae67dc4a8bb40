#include "TestKeyboard.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

#include "platform/sdk/im/MAbstractInputMethodHost.h"

namespace {

constexpr qreal kKeyGap = 8;

}  // namespace

ZorvoTestKey::ZorvoTestKey(const QString& label, const QString& text, const QSizeF& size)
    : label_(label), text_(text), size_(size) {}

QRectF ZorvoTestKey::boundingRect() const {
    return QRectF(QPointF(0, 0), size_);
}

void ZorvoTestKey::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    painter->setBrush(pressed_ ? QColor(0x30, 0x8c, 0xc6) : QColor(0xf0, 0xf0, 0xf0));
    painter->drawRoundedRect(boundingRect().adjusted(1, 1, -1, -1), 8, 8);
    QFont font = painter->font();
    font.setPixelSize(int(size_.height() / 3));
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(boundingRect(), Qt::AlignCenter, label_);
}

void ZorvoTestKey::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    pressed_ = true;
    update();
    event->accept();
}

void ZorvoTestKey::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    pressed_ = false;
    update();
    if (boundingRect().contains(event->pos())) {
        emit Clicked(text_);
    }
}

ZorvoTestKeyboardInputMethod::ZorvoTestKeyboardInputMethod(MAbstractInputMethodHost* host,
                                                           QWidget* mainWindow)
    : MAbstractInputMethod(host, mainWindow), scene_(new QGraphicsScene(this)) {
    view_ = new QGraphicsView(scene_, mainWindow);
    view_->setObjectName(QStringLiteral("ZorvoTestKeyboard"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setGeometry(mainWindow->rect());
    scene_->setSceneRect(mainWindow->rect());

    const QRect keyboard = KeyboardRect();
    auto* panel = scene_->addRect(keyboard, Qt::NoPen, QColor(0x40, 0x40, 0x48));
    panel->setZValue(-1);
    const qreal keyHeight = keyboard.height() - 2 * kKeyGap;
    const qreal third = keyboard.width() / 3.0;
    const struct {
        const char* label;
        const char* text;
    } keys[] = {{"h", "h"}, {"i", "i"}, {"space", " "}};
    int column = 0;
    for (const auto& spec : keys) {
        auto* key =
            new ZorvoTestKey(QString::fromLatin1(spec.label), QString::fromLatin1(spec.text),
                             QSizeF(third - 2 * kKeyGap, keyHeight));
        key->setPos(keyboard.left() + column * third + kKeyGap, keyboard.top() + kKeyGap);
        connect(key, &ZorvoTestKey::Clicked, this, &ZorvoTestKeyboardInputMethod::HandleKey);
        scene_->addItem(key);
        ++column;
    }
    view_->hide();
}

ZorvoTestKeyboardInputMethod::~ZorvoTestKeyboardInputMethod() {
    delete view_.data();
}

QRect ZorvoTestKeyboardInputMethod::KeyboardRect() const {
    const QRect screen = mainWindow()->rect();
    const int height = screen.height() * 2 / 5;
    return QRect(0, screen.height() - height, screen.width(), height);
}

void ZorvoTestKeyboardInputMethod::show() {
    view_->show();
    view_->raise();
    const QRegion region(KeyboardRect());
    inputMethodHost()->setInputMethodArea(region);
    inputMethodHost()->setScreenRegion(region);
}

void ZorvoTestKeyboardInputMethod::hide() {
    if (!preedit_.isEmpty()) {
        inputMethodHost()->sendCommitString(preedit_);
        preedit_.clear();
    }
    view_->hide();
    inputMethodHost()->setInputMethodArea(QRegion());
    inputMethodHost()->setScreenRegion(QRegion());
}

void ZorvoTestKeyboardInputMethod::reset() {
    preedit_.clear();
}

void ZorvoTestKeyboardInputMethod::HandleKey(const QString& text) {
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

// zorvo-data panel-image: draws one image of the keyboard panel's frame parts as PNG with alpha:
// the wings' backgrounds (WingLeft, WingRight) and the wing buttons (HideButton, ResizeButton).
// Shapes only, no text, so that no font is needed at build time. The folder is made when missing.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolCommand.h"

namespace zorvo {

namespace {

// The wing is stretched to the panel's row by the wing widget; drawn at a common size.
constexpr int kWingWidth = 40;
constexpr int kWingHeight = 240;
constexpr int kButtonSize = 64;

QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A dark strip, lighter along the edge that meets the keys, with three grip dots in the middle.
QImage DrawWing(bool left) {
    QImage image = Blank(kWingWidth, kWingHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, kWingWidth, 0);
    const QColor outer(0x1c, 0x1f, 0x24, 235);
    const QColor inner(0x3a, 0x40, 0x4a, 235);
    fill.setColorAt(0, left ? outer : inner);
    fill.setColorAt(1, left ? inner : outer);
    painter.fillRect(image.rect(), fill);
    const int edge = left ? kWingWidth - 1 : 0;
    painter.fillRect(edge, 0, 1, kWingHeight, QColor(0x7a, 0x84, 0x92, 200));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd0, 0xd6, 0xde, 200));
    for (int i = -1; i <= 1; ++i) {
        painter.drawEllipse(QPointF(kWingWidth / 2.0, kWingHeight / 2.0 + i * 10), 2.5, 2.5);
    }
    return image;
}

// A translucent rounded face with a white mark.
QImage DrawButton(bool hide) {
    QImage image = Blank(kButtonSize, kButtonSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 2));
    painter.setBrush(QColor(255, 255, 255, 45));
    painter.drawRoundedRect(QRectF(4, 4, kButtonSize - 8, kButtonSize - 8), 12, 12);
    QPen mark(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    if (hide) {
        // A chevron pointing down: the keyboard goes away.
        painter.drawPolyline(QPolygonF() << QPointF(18, 26) << QPointF(32, 40) << QPointF(46, 26));
    } else {
        // A double arrow across: the keyboard turns to the other orientation.
        painter.drawLine(QPointF(20, 44), QPointF(44, 20));
        painter.drawPolyline(QPolygonF() << QPointF(32, 20) << QPointF(44, 20) << QPointF(44, 32));
        painter.drawPolyline(QPolygonF() << QPointF(20, 32) << QPointF(20, 44) << QPointF(32, 44));
    }
    return image;
}

int RunPanelImage(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zorvo-data panel-image <name> <file.png>\n");
        return 2;
    }
    const std::string& name = args[0];
    QImage image;
    if (name == "WingLeft" || name == "WingRight") {
        image = DrawWing(name == "WingLeft");
    } else if (name == "HideButton" || name == "ResizeButton") {
        image = DrawButton(name == "HideButton");
    } else {
        std::fprintf(stderr,
                     "zorvo-data panel-image: unknown image '%s' (WingLeft, WingRight, "
                     "HideButton, ResizeButton)\n",
                     name.c_str());
        return 2;
    }
    const QString path = QString::fromStdString(args[1]);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "zorvo-data panel-image: cannot make the folder of %s\n",
                     args[1].c_str());
        return 1;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "zorvo-data panel-image: cannot write %s: %s\n", args[1].c_str(),
                     file.errorString().toUtf8().constData());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("panel-image", "<name> <file.png>",
                   "draws one of the keyboard panel's images with alpha: WingLeft, WingRight "
                   "(40 x 240), HideButton, ResizeButton (64 x 64)",
                   RunPanelImage);

}  // namespace zorvo

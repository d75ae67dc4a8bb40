/*
 * Gives the drawing commands their common steps: path options become absolute paths, a scene is
 * rendered into an image, and the image is saved and reported. The option readers and SaveSheet
 * tell a failure on stderr and answer false, which leaves the exit code to the command.
 * LabArguments does its work before any of this, since Qt reads the platform variable while its
 * application is constructed.
 */
#include "LabSheet.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <cstdio>

namespace zorvo {

// OffscreenApplication names this class as its first base, so the variable is set and argc and
// argv exist before Qt's constructor takes them. A variable that is set but empty counts as unset.
LabArguments::LabArguments() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

bool ReadPathOptions(const char* command, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, QString*>>& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        QString* target = nullptr;
        for (const auto& option : options) {
            // A name that comes last has no path after it, so it matches nothing and is told as
            // unknown. Targets read before a bad argument keep their new values.
            if (args[i] == option.first && i + 1 < args.size()) {
                target = option.second;
                break;
            }
        }
        if (target == nullptr) {
            std::fprintf(stderr, "zorvo-lab %s: unknown argument '%s'\n", command, args[i].c_str());
            return false;
        }
        *target = QFileInfo(QString::fromLocal8Bit(args[++i].c_str())).absoluteFilePath();
    }
    return true;
}

bool ReadDataAndOut(const char* command, const std::vector<std::string>& args, const char* outForm,
                    QString& data, QString& out) {
    if (!ReadPathOptions(command, args, {{"--data", &data}, {"--out", &out}})) {
        return false;
    }
    if (data.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: zorvo-lab %s --data DIR --out %s\n", command, outForm);
        return false;
    }
    return true;
}

QImage DrawScene(QGraphicsScene& scene, const QSize& size, const QColor& ground) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the render keeps the scene's proportions, so the
    // ground shows wherever the scene does not reach.
    image.fill(ground);
    {
        // The block ends the painter before the image is returned, as a QImage should not be
        // handed on while a painter is still active on it.
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    }
    return image;
}

bool SaveSheet(const char* command, const QImage& sheet, const QString& out) {
    if (sheet.save(out, "PNG")) {
        return true;
    }
    std::fprintf(stderr, "zorvo-lab %s: cannot write '%s'\n", command, out.toUtf8().constData());
    return false;
}

void PrintSheetWritten(const QImage& sheet, const QString& out) {
    std::printf("sheet: %d x %d written to %s\n", sheet.width(), sheet.height(),
                out.toUtf8().constData());
}

}  // namespace zorvo

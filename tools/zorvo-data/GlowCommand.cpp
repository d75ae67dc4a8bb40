// zorvo-data glow: draws the key bubbles' glow image: a white disc whose alpha falls linearly
// from 255 at the centre to 0 at the rim, as PNG. The folder it goes into is made when missing.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolCommand.h"

namespace zorvo {

namespace {

constexpr int kGlowSize = 64;
// Pixels within this distance of the centre are fully opaque, so that the middle four pixels of
// an even-sized disc reach 255.
constexpr double kOpaqueRadius = 1.0;

QImage DrawGlow() {
    QImage image(kGlowSize, kGlowSize, QImage::Format_ARGB32);
    const double centre = kGlowSize / 2.0;
    const double rim = kGlowSize / 2.0;
    for (int y = 0; y < kGlowSize; ++y) {
        for (int x = 0; x < kGlowSize; ++x) {
            const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            const double share = std::clamp((rim - distance) / (rim - kOpaqueRadius), 0.0, 1.0);
            const int alpha = int(std::lround(255.0 * share));
            image.setPixel(x, y, qRgba(255, 255, 255, alpha));
        }
    }
    return image;
}

int RunGlow(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data glow <glow.png>\n");
        return 2;
    }
    const QString path = QString::fromStdString(args[0]);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "zorvo-data glow: cannot make the folder of %s\n", args[0].c_str());
        return 1;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !DrawGlow().save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "zorvo-data glow: cannot write %s: %s\n", args[0].c_str(),
                     file.errorString().toUtf8().constData());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("glow", "<glow.png>",
                   "draws the key bubbles' glow: 64 x 64 white, alpha 255 at the centre to 0 at "
                   "the rim",
                   RunGlow);

}  // namespace zorvo

// zorvo-data add-icon: draws the choice bar's add-word icon, a white plus on transparent, into
// the data folder's images.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolCommand.h"

namespace zorvo {

namespace {

constexpr int kIconSize = 24;
constexpr int kBarWidth = 4;
// Free pixels between the ends of the bars and the edge of the image.
constexpr int kInset = 3;

// Returns 2 for wrong arguments and 1 for a folder or file that can't be written.
int RunAddIcon(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data add-icon <AddIcon.png>\n");
        return 2;
    }
    const QString out = QString::fromStdString(args[0]);
    if (!QDir().mkpath(QFileInfo(out).absolutePath())) {
        std::fprintf(stderr, "zorvo-data add-icon: cannot make the folder of %s\n",
                     args[0].c_str());
        return 1;
    }
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before the bars are drawn.
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&icon);
        // (24 - 4) / 2 = 10 and 24 - 2 * 3 = 18, so each bar covers pixels 10 to 13 across and 3
        // to 20 along, which centres the plus.
        const int middle = (kIconSize - kBarWidth) / 2;
        const int length = kIconSize - 2 * kInset;
        painter.fillRect(kInset, middle, length, kBarWidth, Qt::white);
        painter.fillRect(middle, kInset, kBarWidth, length, Qt::white);
    }
    // Naming the format makes the file a PNG whatever its extension.
    if (!icon.save(out, "PNG")) {
        std::fprintf(stderr, "zorvo-data add-icon: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("add-icon", "<AddIcon.png>",
                   "draw the choice bar's add-word icon (a white plus on transparent, 24 x 24)",
                   RunAddIcon);

}  // namespace zorvo

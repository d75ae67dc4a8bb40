// zorvo-lab textwidget: text widgets in a scene with their debug frames, in DejaVu Sans loaded
// from the data folder through the font loader: a text shortened to 80 px, a quoted name
// shortened inside its quotes, word-wrapped lines and a centred short text. Prints each one's
// width and shown text, and writes the scene to a PNG.

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "LabFontContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/TextWidget.h"
#include "ui/util/Screen.h"

namespace zorvo {

namespace {

constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kFontName = "DejaVuSans";
constexpr int kSceneWidth = 420;
constexpr int kMargin = 16;
constexpr int kGap = 14;
constexpr int kPixelSize = 15;
const QColor kSceneColor(0xE8, 0xE8, 0xE8);
const QChar kLineSeparator(0x2028);

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab textwidget: %s\n", message.c_str());
    return 1;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

ZvMargins PixelMargins(int left, int right, int top, int bottom) {
    ZvMargins margins;
    margins.left = left;
    margins.right = right;
    margins.top = top;
    margins.bottom = bottom;
    return margins;
}

int RunTextWidgets(const QString& data, const QString& out) {
    QTemporaryDir user;
    if (!user.isValid()) {
        return Fail("no temporary user folder");
    }
    const QString file = QDir(data).absoluteFilePath(kConfigFileName);
    RefPtr<ZvConfig> config;
    if (ZvConfig::LoadFromFile(file, config, data, user.path()) != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(file) + "' cannot be read");
    }
    LabFontContext context(config, CreateDataPathResolver(*config));
    RefPtr<ZvFontLoader> loader(new ZvFontLoader(&context));
    if (loader->LoadFont(kFontName)) {
        return Fail(std::string("the font '") + kFontName + "' does not load");
    }
    QFont font(loader->GetFontFamily(kFontName));
    font.setPixelSize(kPixelSize);
    std::printf("font: %s, %d px\n", Utf8(font.family()).c_str(), kPixelSize);

    struct Sample {
        QString text;
        int maxWidth;
        int wrapMode;
        bool centre;
        int width;  // 0: its preferred width
    };
    const Sample samples[] = {
        {"The quick brown fox jumps over the lazy dog", 100, 0, false, 0},
        {QString("Add ") + QChar(0x201C) + "Supercalifragilisticexpialidocious" + QChar(0x201D) +
             " to the dictionary?",
         300, 0, false, 0},
        {QString("Trace a word") + kLineSeparator + "or tap its keys" + kLineSeparator +
             "and pick from the list",
         ZvTextWidget::kNoMaximum, ZvTextWidget::kWordWrap, false, 0},
        {"OK", 200, 0, true, 200},
    };

    QGraphicsScene scene;
    std::vector<ZvTextWidget*> widgets;
    qreal top = kMargin;
    for (const Sample& sample : samples) {
        auto* widget = new ZvTextWidget(sample.text);
        widget->SetCenterShortText(sample.centre);
        widget->SetFont(font);
        widget->SetMargins(PixelMargins(10, 10, 6, 6));
        widget->SetMaxWidth(sample.maxWidth);
        widget->SetWrapMode(sample.wrapMode);
        widget->SetTextAlignment(sample.centre ? Qt::AlignHCenter : Qt::AlignLeft | Qt::AlignTop);
        widget->SetDebugFrame(true);
        QSizeF size = widget->effectiveSizeHint(Qt::PreferredSize);
        if (sample.width > 0) {
            size.setWidth(sample.width);
        }
        widget->resize(size);
        widget->setPos(kMargin, top);
        scene.addItem(widget);
        widgets.push_back(widget);
        top += size.height() + kGap;
    }
    const int height = int(top) + kMargin - kGap;
    scene.setSceneRect(0, 0, kSceneWidth, height);

    const QImage image = DrawScene(scene, QSize(kSceneWidth, height), kSceneColor);
    if (!SaveSheet("textwidget", image, out)) {
        return 1;
    }
    for (size_t i = 0; i < widgets.size(); ++i) {
        QString shown = widgets[i]->GetShownText();
        shown.replace(kLineSeparator, QStringLiteral(" | "));
        std::printf("text %zu: %d px %s\n", i + 1, int(widgets[i]->GetShownSize().width()),
                    Utf8(shown).c_str());
    }
    PrintSheetWritten(image, out);
    return 0;
}

int RunTextWidgetCommand(const std::vector<std::string>& args) {
    QString data;
    QString out;
    if (!ReadDataAndOut("textwidget", args, "FILE.png", data, out)) {
        return 2;
    }
    OffscreenApplication<QApplication> application;
    return RunTextWidgets(data, out);
}

}  // namespace

ZORVO_TOOL_COMMAND("textwidget", "--data DIR --out FILE.png",
                   "draw text widgets (shortened, a quoted name shortened inside its quotes, "
                   "wrapped, centred) in DejaVu Sans into FILE.png and print their widths",
                   RunTextWidgetCommand);

}  // namespace zorvo

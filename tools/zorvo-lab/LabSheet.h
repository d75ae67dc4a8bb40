#pragma once

// What the drawing commands share: their application on the offscreen platform, their path
// options, and the sheet they draw and write.

#include <QColor>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class QGraphicsScene;
class QImage;
class QSize;

namespace zorvo {

// The program's arguments as Qt takes them; on the offscreen platform unless QT_QPA_PLATFORM
// names another, as a command may run without a display.
class LabArguments {
protected:
    LabArguments();

    int argc = 1;
    char name[10] = "zorvo-lab";
    char* argv[2] = {name, nullptr};
};

// The application of a drawing command: QApplication for graphics widgets, QGuiApplication for
// painting alone.
template <typename Application>
class OffscreenApplication : private LabArguments, public Application {
public:
    OffscreenApplication() : Application(argc, argv) {}
};

// Reads "--NAME PATH" pairs of the given names into absolute paths. Any other argument is told on
// stderr under the command's name and answers false.
bool ReadPathOptions(const char* command, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, QString*>>& options);

// Reads the "--data DIR --out OUT" of a command that takes just these, OUT being what
// outForm says; a missing one is told on stderr with the command's usage line. False when the
// command should stop.
bool ReadDataAndOut(const char* command, const std::vector<std::string>& args, const char* outForm,
                    QString& data, QString& out);

// The scene's rectangle drawn onto a sheet of the given size and ground.
QImage DrawScene(QGraphicsScene& scene, const QSize& size, const QColor& ground);

// Writes the sheet as PNG; a failure is told on stderr under the command's name.
bool SaveSheet(const char* command, const QImage& sheet, const QString& out);

// The line that closes a drawing command's figures.
void PrintSheetWritten(const QImage& sheet, const QString& out);

}  // namespace zorvo

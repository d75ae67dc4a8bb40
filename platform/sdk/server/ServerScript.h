#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace zorvo {

class ImServer;
class ServerTrace;

// A script the server plays, a command per line ('#' starts a comment line):
//   wait MS                      let the event loop run
//   focus FIELD|none             line, password or text; none takes the focus away
//   field TEXT                   the focused field's text
//   press|move|release X Y [ID]  a mouse or (after "touch on") a touch point ID
//   touch on|off
//   key NAME                     a key click ("Backspace", "a", "Ctrl+A")
//   rotate ANGLE                 0, 90, 180 or 270
//   recreate                     a new input method in place of the old one
//   anchor CLASS|#NAME [N]       later coordinates are fractions of the N-th (from 0) visible
//                                scene item of the keyboard inheriting CLASS, or named NAME
//   points FILE                  "NAME X Y" lines and "step S" (the longest move of a trace);
//                                beside the script, else in the output folder
//   trace NAME...                a stroke over the points; one name is a tap. After a stroke a
//                                "latency:" line gives the time from its release to the view's
//                                first paint after the field changed
//   screenshot FILE [raw]        FILE in the output folder; upright unless raw
//   expect-text TEXT [MS]        the field's text within MS (10000) milliseconds
//   expect-preedit TEXT [MS]     the field's preedit likewise
// TEXT is one word or a quoted text with \" \\ \n escapes. Events go through the window
// system's road (QtTest's window overloads).
class ServerScript {
public:
    enum Result { Passed = 0, Failed = 1, BadLine = 2 };

    // Reads and checks every line; relative points files are read beside the script, screenshots
    // go to outDir. BadLine, with why "FILE:LINE: what", for the first bad line.
    Result Load(const QString& path, const QString& outDir, QString* why);
    // Plays the script; Failed, with why naming the line, for a failed expectation or a step
    // that could not be done.
    Result Run(ImServer& server, ServerTrace* trace, QString* why);
    // Of the last run: per stroke, the milliseconds from its release to the keyboard view's
    // first paint after the field's preedit or text changed ("latency:" lines on stdout).
    const QList<qint64>& Latencies() const { return latencies_; }
    // Whether Run writes the "latency:" lines (it does unless told).
    void SetPrintLatencies(bool print) { printLatencies_ = print; }

private:
    struct Step {
        int line = 0;
        QString command;
        QString text;
        double x = 0;
        double y = 0;
        int number = 0;
        bool flag = false;
        QList<QPointF> points;
        QStringList names;
        double step = 0;
    };

    Result Bad(int line, const QString& what, QString* why) const;

    QString path_;
    QString outDir_;
    QList<Step> steps_;
    QHash<QString, QPointF> points_;
    double pointStep_ = 10;
    QList<qint64> latencies_;
    bool printLatencies_ = true;
};

}  // namespace zorvo

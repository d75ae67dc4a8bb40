/*
 * Reads a text script of user actions and expectations and plays it against the server's main
 * window and keyboard view. Load checks the whole script up front and folds points files into the
 * trace steps, so it must come before Run, which relies on well-formed steps. Run takes the steps
 * in order and stops at the first that does not pass. The touch mode and the anchor set by one
 * step hold for the later steps of the same run. Waiting goes through QTest::qWait, which keeps
 * the event loop turning so the keyboard can react and paint between steps.
 */
#include "platform/sdk/server/ServerScript.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/sdk/server/ImServer.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"

namespace zorvo {

namespace {

// The bound of an expect step that names no MS of its own. It is an upper limit, not a delay: the
// step ends as soon as the value matches.
constexpr int kExpectDefaultMs = 10000;
constexpr int kPollMs = 10;
// A stroke moves every 10 ms and rests on its last point for three moves; a tap rests 60 ms.
constexpr int kStrokeStepMs = 10;
constexpr int kStrokeEndRests = 3;
constexpr int kTapHoldMs = 60;
// An anchored item has settled once its place held for this many steps.
constexpr int kSettledTurns = 3;
// Three unchanged looks in a row, 40 ms apart, mean an item has rested for about 120 ms before the
// script goes on.
constexpr int kSettleStepMs = 40;
constexpr int kSettleBoundMs = 5000;
// How long after a stroke's release a word may take to show before no latency is written.
constexpr int kLatencyWaitMs = 5000;

// The times of the keyboard view's paints.
class PaintClock : public QObject {
public:
    explicit PaintClock(QObject* parent) : QObject(parent) {}
    const QElapsedTimer& Clock() const { return clock_; }
    // The first paint after the time; -1 when none.
    qint64 FirstPaintAfter(qint64 time) const {
        // Paint times are appended as they happen, so the list ascends and the first match is the
        // earliest. The comparison is strict: a paint in the same millisecond as the given time
        // does not count.
        for (const qint64 paint : paints_) {
            if (paint > time) {
                return paint;
            }
        }
        return -1;
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // A filter sees the event before the widget does, so this is the time a paint starts,
            // not when it ends.
            paints_ << clock_.elapsed();
        }
        // Returning false passes the event on; true would swallow it and the view would not paint.
        return false;
    }

private:
    // The clock runs from construction, so paint times and the times that callers read through
    // Clock() share one zero and can be subtracted.
    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    QList<qint64> paints_;
};

// Splits a line into words; a word in double quotes may hold spaces and \" \\ \n escapes.
bool Words(const QString& line, QStringList& words, QString& why) {
    // A quote opens quoted text only at the start of a word; inside a bare word it is an ordinary
    // character. The line focus "none" gives two words, and a pair of quotes with nothing between
    // them gives an empty word, which is how a script can expect an empty text.
    int i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const QChar c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is taken here, so an escaped quote does not end
                // the text. Only n is translated, to a newline; another escaped character stands
                // for itself. A backslash that ends the line is kept as it is, and the text then
                // counts as unterminated.
                if (c == '\\' && i < line.size()) {
                    const QChar e = line[i++];
                    word += e == 'n' ? QChar('\n') : e;
                    continue;
                }
                word += c;
            }
            if (!closed) {
                why = QStringLiteral("unterminated quoted text");
                return false;
            }
        } else {
            while (i < line.size() && !line[i].isSpace()) {
                word += line[i++];
            }
        }
        words << word;
    }
    return true;
}

bool Number(const QString& word, double& out) {
    bool ok = false;
    out = word.toDouble(&ok);
    return ok && std::isfinite(out);
}

// Takes whole numbers from zero up; a negative or overflowing number is refused. As in Number, the
// out value is overwritten even on failure, so a caller must not go on using an earlier default
// then.
bool Count(const QString& word, int& out) {
    bool ok = false;
    out = word.toInt(&ok);
    return ok && out >= 0;
}

bool IsFieldName(const QString& name) {
    return name == QLatin1String("line") || name == QLatin1String("password") ||
           name == QLatin1String("text");
}

// An output name may not leave the output folder.
bool SafeRelative(const QString& name) {
    // Whole path parts are compared, so "a..b/c.png" passes, while "a/../b.png" is refused even
    // though it would resolve to a place inside the folder.
    if (name.isEmpty() || QDir::isAbsolutePath(name)) {
        return false;
    }
    for (const QString& part : name.split('/')) {
        if (part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

// Writes the text as a JSON string, through a one-element array whose brackets are cut off. Line
// breaks and quotes come out escaped, so a failure message stays on one line and an empty text
// shows as a pair of quotes.
QString Quoted(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

// Returns BadLine so that a caller can report and leave in one statement. The why pointer is
// written without a check, so it must point to a string.
ServerScript::Result ServerScript::Bad(int line, const QString& what, QString* why) const {
    *why = QStringLiteral("%1:%2: %3").arg(path_).arg(line).arg(what);
    return BadLine;
}

ServerScript::Result ServerScript::Load(const QString& path, const QString& outDir, QString* why) {
    path_ = path;
    outDir_ = outDir;
    steps_.clear();
    points_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return BadLine;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // file as an editor shows it.
        ++number;
        QStringList words;
        QString what;
        if (!Words(line, words, what)) {
            return Bad(number, what, why);
        }
        // Only a first word that starts with # makes a comment. Later in the line it is plain
        // text, which is what lets "anchor #NAME" work.
        if (words.isEmpty() || words[0].startsWith('#')) {
            continue;
        }
        Step step;
        step.line = number;
        // The command is taken off the list, so from here n and words[0] refer to the arguments
        // alone.
        step.command = words.takeFirst();
        const QString& c = step.command;
        const int n = words.size();
        const QString usage = QStringLiteral("usage: ");
        if (c == QLatin1String("wait")) {
            if (n != 1 || !Count(words[0], step.number)) {
                return Bad(number, usage + "wait MS", why);
            }
        } else if (c == QLatin1String("focus")) {
            if (n != 1 || (words[0] != QLatin1String("none") && !IsFieldName(words[0]))) {
                return Bad(number, usage + "focus line|password|text|none", why);
            }
            step.text = words[0];
        } else if (c == QLatin1String("field")) {
            if (n != 1) {
                return Bad(number, usage + "field TEXT (quote a text with spaces)", why);
            }
            step.text = words[0];
        } else if (c == QLatin1String("press") || c == QLatin1String("move") ||
                   c == QLatin1String("release")) {
            // Coordinates may have decimals because after an anchor step they are fractions of an
            // item. Without an ID the step keeps number 0, so a single finger needs none.
            if ((n != 2 && n != 3) || !Number(words[0], step.x) || !Number(words[1], step.y) ||
                (n == 3 && !Count(words[2], step.number))) {
                return Bad(number, usage + c + " X Y [ID]", why);
            }
        } else if (c == QLatin1String("touch")) {
            if (n != 1 || (words[0] != QLatin1String("on") && words[0] != QLatin1String("off"))) {
                return Bad(number, usage + "touch on|off", why);
            }
            step.flag = words[0] == QLatin1String("on");
        } else if (c == QLatin1String("key")) {
            // An unknown key name can parse to a sequence that holds Key_unknown instead of an
            // empty one, so both cases are refused here. Run can then take element 0 without
            // looking again.
            if (n != 1 || QKeySequence::fromString(words[0]).isEmpty() ||
                QKeySequence::fromString(words[0])[0] == Qt::Key_unknown) {
                return Bad(number, usage + "key NAME (a key name such as Backspace or a)", why);
            }
            step.text = words[0];
        } else if (c == QLatin1String("rotate")) {
            // Both tests are needed: 45 fails the remainder test, while 360 and 450 pass that one
            // or fall to the upper limit, leaving 0, 90, 180 and 270.
            if (n != 1 || !Count(words[0], step.number) || step.number % 90 != 0 ||
                step.number >= 360) {
                return Bad(number, usage + "rotate 0|90|180|270", why);
            }
        } else if (c == QLatin1String("recreate")) {
            if (n != 0) {
                return Bad(number, usage + "recreate", why);
            }
        } else if (c == QLatin1String("anchor")) {
            if ((n != 1 && n != 2) || (n == 2 && !Count(words[1], step.number))) {
                return Bad(number, usage + "anchor CLASS|#NAME [N]", why);
            }
            step.text = words[0];
        } else if (c == QLatin1String("points")) {
            if (n != 1) {
                return Bad(number, usage + "points FILE", why);
            }
            // Beside the script, else in the output folder (points a run wrote there).
            QString name = QFileInfo(path).dir().filePath(words[0]);
            // A file beside the script wins over one of the same name in the output folder. If
            // neither exists, the name beside the script is kept, so the error message below names
            // that path.
            if (!QFileInfo::exists(name) && !outDir_.isEmpty() &&
                QFileInfo::exists(QDir(outDir_).filePath(words[0]))) {
                name = QDir(outDir_).filePath(words[0]);
            }
            // The file is read while loading, not while playing, so a file that this same script's
            // run would produce is not yet there.
            QFile points(name);
            if (!points.open(QIODevice::ReadOnly | QIODevice::Text)) {
                return Bad(number, QStringLiteral("%1: %2").arg(name, points.errorString()), why);
            }
            QTextStream pointLines(&points);
            pointLines.setCodec("UTF-8");
            int pointLine = 0;
            while (!pointLines.atEnd()) {
                ++pointLine;
                const QStringList parts =
                    pointLines.readLine().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
                if (parts.isEmpty() || parts[0].startsWith('#')) {
                    continue;
                }
                double x = 0;
                double y = 0;
                // The number of words tells the two forms apart: "step 5" sets the longest move,
                // while "step 5 6" defines a point named step. A step of zero or less is refused,
                // since Run divides by it.
                if (parts.size() == 2 && parts[0] == QLatin1String("step") && Number(parts[1], x) &&
                    x > 0) {
                    pointStep_ = x;
                } else if (parts.size() == 3 && Number(parts[1], x) && Number(parts[2], y)) {
                    // A name that is already known takes the new place. Traces loaded earlier hold
                    // copies of their points and are not affected.
                    points_.insert(parts[0], QPointF(x, y));
                } else {
                    // The message carries two positions: the script line that named the points
                    // file, and the line inside that file.
                    return Bad(number,
                               QStringLiteral("%1:%2: expected \"NAME X Y\" or \"step S\"")
                                   .arg(name)
                                   .arg(pointLine),
                               why);
                }
            }
            // A points line has done its work by now and adds no step, so Run does not see it.
            continue;
        } else if (c == QLatin1String("trace")) {
            if (n == 0) {
                return Bad(number, usage + "trace NAME...", why);
            }
            for (const QString& name : words) {
                if (!points_.contains(name)) {
                    return Bad(number,
                               QStringLiteral("no point \"%1\" (points FILE first)").arg(name),
                               why);
                }
                step.points << points_.value(name);
                step.names << name;
            }
            // The step length is copied like the points, so a later points file with another
            // "step" line changes only the traces that come after it.
            step.step = pointStep_;
        } else if (c == QLatin1String("screenshot")) {
            if ((n != 1 && n != 2) || (n == 2 && words[1] != QLatin1String("raw"))) {
                return Bad(number, usage + "screenshot FILE [raw]", why);
            }
            if (outDir_.isEmpty()) {
                return Bad(number, QStringLiteral("a screenshot needs --out DIR"), why);
            }
            if (!SafeRelative(words[0])) {
                return Bad(number,
                           QStringLiteral("a screenshot's name is a path inside the output folder"),
                           why);
            }
            step.text = words[0];
            step.flag = n == 2;
        } else if (c == QLatin1String("expect-text") || c == QLatin1String("expect-preedit")) {
            // The default goes in first, and Count overwrites it only when the line gives its own
            // MS.
            step.number = kExpectDefaultMs;
            if ((n != 1 && n != 2) || (n == 2 && !Count(words[1], step.number))) {
                return Bad(number, usage + c + " TEXT [MS]", why);
            }
            step.text = words[0];
        } else {
            return Bad(number, QStringLiteral("unknown command \"%1\"").arg(c), why);
        }
        steps_ << step;
    }
    return Passed;
}

ServerScript::Result ServerScript::Run(ImServer& server, ServerTrace* trace, QString* why) {
    QWindow* window = server.MainWindow()->windowHandle();
    // Qt keeps every registered device to the end of the process: one serves all runs.
    static QTouchDevice* const touchDevice = QTest::createTouchDevice();
    // Each run starts with the mouse and without an anchor, whatever an earlier run ended with.
    bool touch = false;
    // A guarded pointer, as the item may be destroyed while the script plays; it then turns null
    // and place() reports it. The name is kept apart for that message, and an empty name means
    // that no anchor has been set.
    QPointer<QGraphicsObject> anchor;
    QString anchorName;
    auto fail = [&](const Step& step, const QString& what) {
        *why = QStringLiteral("%1:%2: %3").arg(path_).arg(step.line).arg(what);
        return Failed;
    };
    auto event = [&](const char* kind, const QPoint& at, int id) {
        if (trace) {
            ServerTrace::Entry entry{{"event", kind}, {"x", at.x()}, {"y", at.y()}};
            // Only touch points carry an id in the trace; the mouse has none.
            if (touch) {
                entry.append({"id", id});
            }
            trace->Write(entry);
        }
    };
    // A script point in the main window: as given, or a fraction of the anchor item.
    auto place = [&](const QPointF& point, QPoint& at) {
        if (anchorName.isEmpty()) {
            at = point.toPoint();
            return true;
        }
        QGraphicsView* view = server.KeyboardView();
        // The item or the whole view may have gone since the anchor step; the caller turns this
        // false into a failed step.
        if (!anchor || !view) {
            return false;
        }
        const QRectF box = anchor->boundingRect();
        // From a fraction of the item's box to item, scene, viewport and window coordinates in
        // turn. For a box from (0, 0) of 100 by 40, the point 0.5 0.25 is (50, 10) in the item.
        // The scene and view mappings take in rotation and scaling, so a script keeps its
        // fractions when the keyboard is turned.
        const QPointF inScene = anchor->mapToScene(
            QPointF(box.left() + point.x() * box.width(), box.top() + point.y() * box.height()));
        at = view->viewport()->mapTo(server.MainWindow(), view->mapFromScene(inScene));
        return true;
    };
    auto act = [&](const QString& kind, const QPointF& point, int id, const Step& step) {
        QPoint at;
        // The place is worked out anew for each event, so a stroke follows an anchor item that
        // moves while the stroke is under way.
        if (!place(point, at)) {
            return fail(step, QStringLiteral("the anchor \"%1\" is gone").arg(anchorName));
        }
        const QByteArray name = kind.toLatin1();
        // Traced before it is sent, so the calls that the event sets off come after it in the
        // trace.
        event(name.constData(), at, id);
        if (touch) {
            // The sequence sends its touch points when it is destroyed at the end of this block,
            // so the event has been delivered before act() returns.
            auto sequence = QTest::touchEvent(window, touchDevice);
            if (kind == QLatin1String("press")) {
                sequence.press(id, at, window);
            } else if (kind == QLatin1String("move")) {
                sequence.move(id, at, window);
            } else {
                sequence.release(id, at, window);
            }
        } else if (kind == QLatin1String("press")) {
            QTest::mousePress(window, Qt::LeftButton, {}, at);
        } else if (kind == QLatin1String("move")) {
            QTest::mouseMove(window, at);
        } else {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        }
        return Passed;
    };

    // From a stroke's release to the keyboard view's first paint after the host got the word's
    // preedit (or its commit); written, never judged.
    latencies_.clear();
    PaintClock* paints = nullptr;
    // Without a keyboard view there is nothing to time; strokes still play, but no latency is
    // taken.
    if (QGraphicsView* view = server.KeyboardView()) {
        paints = new PaintClock(view->viewport());
        view->viewport()->installEventFilter(paints);
    }
    auto measureLatency = [&](const Step& step, const std::function<Result()>& release) {
        // The state before the release must be read first, because the release itself may already
        // change the field while it is being delivered.
        const QString before = server.Host()->Preedit();
        const QString textBefore = StandInHost::TextOf(server.LastField());
        const qint64 released = paints ? paints->Clock().elapsed() : 0;
        const Result result = release();
        // The step's outcome is the release's alone. A word that fails to show in time leaves no
        // entry in the list but does not fail the script.
        if (result != Passed || !paints) {
            return result;
        }
        // The field changed after the last look that found it unchanged.
        qint64 unchanged = released;
        qint64 painted = -1;
        QElapsedTimer waited;
        waited.start();
        bool changed = false;
        while (waited.elapsed() < kLatencyWaitMs) {
            if (!changed) {
                changed = server.Host()->Preedit() != before ||
                          StandInHost::TextOf(server.LastField()) != textBefore;
                if (!changed) {
                    // Moving this mark forward leaves out paints that only show the key or stroke
                    // being let go. With the release at 1000, a paint at 1003, the last unchanged
                    // look at 1004 and the next paint at 1012, the latency is 12 ms, not 3.
                    unchanged = paints->Clock().elapsed();
                }
            }
            painted = changed ? paints->FirstPaintAfter(unchanged) : -1;
            if (painted >= 0) {
                break;
            }
            // A short wait keeps the time between two looks small, and lets queued updates and
            // paints run.
            QTest::qWait(1);
        }
        const QString words = step.names.join(QLatin1Char(' '));
        if (painted >= 0) {
            latencies_ << painted - released;
        }
        if (!printLatencies_) {
            return result;
        }
        if (painted >= 0) {
            std::printf("latency: %s %lld ms\n", qPrintable(words),
                        static_cast<long long>(painted - released));
        } else {
            std::printf("latency: %s none\n", qPrintable(words));
        }
        std::fflush(stdout);
        return result;
    };

    for (const Step& step : steps_) {
        const QString& c = step.command;
        Result result = Passed;
        if (c == QLatin1String("wait")) {
            QTest::qWait(step.number);
        } else if (c == QLatin1String("focus")) {
            if (step.text == QLatin1String("none")) {
                if (QWidget* focused = QApplication::focusWidget()) {
                    focused->clearFocus();
                }
            } else {
                // A widget gets the keyboard focus only in the active window, so the window is
                // activated before the field is focused.
                QApplication::setActiveWindow(server.MainWindow());
                server.Field(step.text)->setFocus(Qt::OtherFocusReason);
            }
            // Lets the pending events of the focus change be handled before the next step relies
            // on them.
            QCoreApplication::processEvents();
        } else if (c == QLatin1String("field")) {
            QWidget* field = QApplication::focusWidget();
            // The widget with the focus must also be the one the host serves; otherwise the text
            // would go to a widget that the input method is not working on.
            if (!field || field != server.Host()->Field()) {
                return fail(step, QStringLiteral("no field has the focus"));
            }
            // Called by name because a line edit and the multi-line editors have different setters
            // and no common base that declares one. It returns false when the widget has no such
            // method.
            if (!QMetaObject::invokeMethod(
                    field, field->inherits("QLineEdit") ? "setText" : "setPlainText",
                    Q_ARG(QString, step.text))) {
                return fail(step, QStringLiteral("the field takes no text"));
            }
            // This text does not pass through the host's own send methods, which would trace the
            // field and queue an update, so both are done here.
            server.Host()->TraceField();
            if (server.InputMethod()) {
                if (trace) {
                    trace->InputMethod(QStringLiteral("update"), {});
                }
                server.InputMethod()->update();
            }
        } else if (c == QLatin1String("press") || c == QLatin1String("move") ||
                   c == QLatin1String("release")) {
            result = act(c, QPointF(step.x, step.y), step.number, step);
        } else if (c == QLatin1String("touch")) {
            touch = step.flag;
        } else if (c == QLatin1String("key")) {
            // One integer holds the key and its modifiers. "Ctrl+A" is Key_A combined with the
            // control bit, and the masks below split it into the two arguments that keyClick
            // takes.
            const int combined = QKeySequence::fromString(step.text)[0];
            if (trace) {
                trace->Write({{"event", "key"}, {"name", step.text}});
            }
            QTest::keyClick(window, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        } else if (c == QLatin1String("rotate")) {
            server.Rotate(step.number);
        } else if (c == QLatin1String("recreate")) {
            // The old input method goes before the new one is made, so a failed creation leaves
            // the script without one and ends the run.
            server.DestroyInputMethod();
            QString what;
            if (!server.CreateInputMethod(&what)) {
                return fail(step, what);
            }
        } else if (c == QLatin1String("anchor")) {
            anchor = nullptr;
            anchorName = step.text;
            QGraphicsView* view = server.KeyboardView();
            int seen = 0;
            if (view && view->scene()) {
                // "#NAME" names the item by its object name, anything else by its class.
                const bool byName = step.text.startsWith(QLatin1Char('#'));
                const QString objectName = step.text.mid(1);
                const QByteArray name = step.text.toLatin1();
                // Ascending order runs from the bottom of the stacking order to the top, so item 0
                // is the lowest visible match.
                for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
                    QGraphicsObject* object = item->toGraphicsObject();
                    const bool named = object && (byName ? object->objectName() == objectName
                                                         : object->inherits(name.constData()));
                    // The count comes last in the condition, so it moves only for visible matches.
                    // For number 1, the first match compares 0 and raises the count to 1, and the
                    // second compares 1 and is taken. When none is taken, seen holds the number of
                    // matches for the message.
                    if (named && item->isVisible() && seen++ == step.number) {
                        anchor = object;
                        break;
                    }
                }
            }
            if (!anchor) {
                return fail(step, QStringLiteral("no visible item %1 number %2 (%3 found)")
                                      .arg(step.text)
                                      .arg(step.number)
                                      .arg(seen));
            }
            // A keyboard still sliding in moves the item between a press and its release: go on
            // once it has kept its place for a while, or after a bound on a starved machine.
            QElapsedTimer settling;
            settling.start();
            QPoint last;
            // The item's centre serves as its place. This first look sets the mark that later
            // looks are compared with.
            place(QPointF(0.5, 0.5), last);
            int steady = 0;
            while (steady < kSettledTurns && settling.elapsed() < kSettleBoundMs) {
                QTest::qWait(kSettleStepMs);
                QPoint now;
                if (!place(QPointF(0.5, 0.5), now)) {
                    return fail(step, QStringLiteral("the anchor \"%1\" is gone").arg(anchorName));
                }
                // One differing look starts the count again, so the equal looks must follow one
                // another. Running out of time is not a failure: the step goes on with the item
                // where it is.
                steady = now == last ? steady + 1 : 0;
                last = now;
            }
        } else if (c == QLatin1String("trace")) {
            const QList<QPointF>& points = step.points;
            // A tap is a press, a hold and a release with no moves between, and its latency is not
            // measured.
            if (points.size() == 1) {
                result = act("press", points[0], 0, step);
                QTest::qWait(kTapHoldMs);
                if (result == Passed) {
                    result = act("release", points[0], 0, step);
                }
            } else {
                result = act("press", points[0], 0, step);
                for (int i = 1; result == Passed && i < points.size(); ++i) {
                    const QPointF delta = points[i] - points[i - 1];
                    // Enough equal moves that none is longer than the step: from (0, 0) to (30,
                    // 40) is 50 long, so a step of 20 gives 3 moves of about 16.7. Two equal
                    // points in a row give a length of 0 and still get one move. With an anchor,
                    // the lengths and the step are both in fractions of the item.
                    const int moves =
                        qMax(1, int(std::ceil(std::hypot(delta.x(), delta.y()) / step.step)));
                    for (int m = 1; result == Passed && m <= moves; ++m) {
                        QTest::qWait(kStrokeStepMs);
                        result = act("move", points[i - 1] + delta * m / moves, 0, step);
                    }
                }
                for (int rest = 0; result == Passed && rest < kStrokeEndRests; ++rest) {
                    QTest::qWait(kStrokeStepMs);
                    result = act("move", points.back(), 0, step);
                }
                if (result == Passed) {
                    result = measureLatency(step,
                                            [&] { return act("release", points.back(), 0, step); });
                }
            }
        } else if (c == QLatin1String("screenshot")) {
            const QString name = QDir(outDir_).filePath(step.text);
            // The name may hold subfolders, which are made here because saving an image does not
            // create them.
            QDir().mkpath(QFileInfo(name).path());
            // The flag means raw, while Screenshot is asked for an upright image, hence the
            // negation.
            const QImage image = server.Screenshot(!step.flag);
            if (!image.save(name, "PNG")) {
                return fail(step, QStringLiteral("cannot write %1").arg(name));
            }
            if (trace) {
                trace->Write({{"screenshot", step.text},
                              {"size", QJsonArray{image.width(), image.height()}}});
            }
        } else if (c == QLatin1String("expect-text") || c == QLatin1String("expect-preedit")) {
            const bool preedit = c == QLatin1String("expect-preedit");
            auto now = [&] {
                return preedit ? server.Host()->Preedit() : StandInHost::TextOf(server.LastField());
            };
            QElapsedTimer clock;
            clock.start();
            // The value is looked at before the first wait, so an MS of 0 checks once without
            // waiting.
            while (now() != step.text && clock.elapsed() < step.number) {
                QTest::qWait(kPollMs);
            }
            // Looked at again after the loop, so a value that arrived during the last wait still
            // passes.
            if (now() != step.text) {
                return fail(
                    step, QStringLiteral("expected the %1 %2, the field has %3")
                              .arg(preedit ? "preedit" : "text", Quoted(step.text), Quoted(now())));
            }
        }
        if (result != Passed) {
            return result;
        }
    }
    return Passed;
}

}  // namespace zorvo

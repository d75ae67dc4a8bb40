/*
 * Turns a tree of graphics items into text, one indented line per visible object, and compares
 * that text with a stored golden file. Items are walked from parent to child, with siblings sorted
 * by position, so the text does not hang on the order in which they were created unless they tie.
 */
#include "support/platform/SceneDump.h"

#include <QFile>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <tuple>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MWidgetController.h"

namespace zorvo::test {
namespace {

QString Quoted(const QString& text) {
    QString escaped = text;
    // Backslashes go first; otherwise the ones added for quotes and line breaks would be doubled.
    escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + escaped + '"';
}

void DumpItem(const QGraphicsItem& item, int depth, QStringList& lines) {
    // Returning here drops the whole subtree, not just this line; the same holds below for items
    // that are not a QGraphicsObject.
    if (!item.isVisible()) {
        return;
    }
    const QGraphicsObject* object = item.toGraphicsObject();
    if (!object) {
        return;
    }
    QString line = QString(depth * 2, ' ') + object->metaObject()->className();
    if (!object->objectName().isEmpty()) {
        line += " #" + object->objectName();
    }
    if (const auto* controller = qobject_cast<const MWidgetController*>(object)) {
        if (!controller->styleName().isEmpty()) {
            line += " ." + controller->styleName();
        }
    }
    if (const auto* label = qobject_cast<const MLabel*>(object)) {
        line += ' ' + Quoted(label->text());
    } else if (const auto* button = qobject_cast<const MButton*>(object)) {
        line += ' ' + Quoted(button->text());
    }
    // Scene coordinates rounded to whole pixels, so a child's numbers are not relative to its
    // parent.
    const QRect rect = item.sceneBoundingRect().toRect();
    line += QStringLiteral(" %1,%2 %3x%4")
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height());
    lines << line;
    QList<QGraphicsItem*> children = item.childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) {
                         const QPointF pa = a->scenePos();
                         const QPointF pb = b->scenePos();
                         // Compares z value, then y, then x: at equal z, an item at (50, 0) comes
                         // before one at (0, 10). Full ties keep the order of childItems.
                         return std::make_tuple(a->zValue(), pa.y(), pa.x()) <
                                std::make_tuple(b->zValue(), pb.y(), pb.x());
                     });
    for (const QGraphicsItem* child : children) {
        DumpItem(*child, depth + 1, lines);
    }
}

}  // namespace

QString ItemDump(const QGraphicsItem& item) {
    QStringList lines;
    DumpItem(item, 0, lines);
    return lines.join('\n') + '\n';
}

QString SceneDump(const QGraphicsScene& scene) {
    QStringList lines;
    for (const QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        // items() lists children as well, so starting from each item would print them again under
        // their parents.
        if (!item->parentItem()) {
            DumpItem(*item, 0, lines);
        }
    }
    return lines.join('\n') + '\n';
}

QString CompareWithGolden(const QString& dump, const QString& goldenPath) {
    if (!qEnvironmentVariableIsEmpty("ZORVO_UPDATE_GOLDEN")) {
        QSaveFile out(goldenPath);
        // QSaveFile replaces the golden file at commit, so a failed write leaves the old one
        // intact.
        if (!out.open(QIODevice::WriteOnly) || out.write(dump.toUtf8()) < 0 || !out.commit()) {
            return "cannot write " + goldenPath;
        }
        return QString();
    }
    QFile in(goldenPath);
    if (!in.open(QIODevice::ReadOnly)) {
        return "no golden file " + goldenPath + "; the dump is:\n" + dump;
    }
    const QString golden = QString::fromUtf8(in.readAll());
    // An empty result means a match, and the comparison is exact, down to the final line break.
    if (golden == dump) {
        return QString();
    }
    return "the dump differs from " + goldenPath + ":\n--- golden\n" + golden + "--- dump\n" + dump;
}

}  // namespace zorvo::test

#pragma once

#include <QString>

class QGraphicsItem;
class QGraphicsScene;

namespace zorvo::test {

// The visible items of a scene, one a line, children indented under their parent in stacking
// order, then top to bottom and left to right: class, object name, style name, text (labels and
// buttons) and scene geometry rounded to whole pixels. Items that are no graphics objects (the
// modal panel, plain rectangles) are left out with what they hold. For golden dumps of dialogs.
QString SceneDump(const QGraphicsScene& scene);
// The same for one item and what it holds.
QString ItemDump(const QGraphicsItem& item);

// Compares a dump with the golden file; with ZORVO_UPDATE_GOLDEN set the file is written instead.
// Empty when they agree, else what differs.
QString CompareWithGolden(const QString& dump, const QString& goldenPath);

}  // namespace zorvo::test

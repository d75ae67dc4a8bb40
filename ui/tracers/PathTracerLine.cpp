/*
 * Strokes a finger path as a line and ties the line's own settings to it. Paint lets BuildPath
 * turn the points of `path` into a QPainterPath, then strokes that with the current colour and
 * thickness. RegisterSettings adds a smoothing and a thickness property with a model for each, and
 * those models come back through QueryLineTracer to set the fields that BuildPath and Paint read.
 */
#include "ui/tracers/PathTracerLine.h"

#include <QPainter>
#include <QPen>

#include "ui/props/ConfigProps.h"
#include "ui/tracers/TracerModels.h"

ZvPathTracerLine::ZvPathTracerLine(const QString& name) : ZvPathTracer(name) {}

ZvPathTracerLine::~ZvPathTracerLine() = default;

void ZvPathTracerLine::RegisterSettings(const ZvPropRef<IZvProps>& props,
                                        const RefPtr<ZvConfig>& config) {
    ZvPathTracer::RegisterSettings(props, config);
    if (!props) {
        return;
    }
    const QString smoothingKey = SettingKey("trace.%1.smoothing");
    const QString thicknessKey = SettingKey("trace.%1.thickness");
    props->AddProp(new ZvPropConfigBool(props, smoothingKey, config, false));
    props->AddProp(new ZvPropConfigInt(props, thicknessKey, config, {4, 16}, 10));
    const ZvPathTracerRef self(static_cast<IZvPathTracer*>(this));
    // Properties are looked up by the lower-cased key, and a key that finds nothing simply leaves
    // its model out.
    if (const ZvPropRef<IZvProp> prop = props->FindProp(smoothingKey.toLower())) {
        props->AddBinaryModel(
            new ZvPropModelTracerBinary(self, prop, ZvPropModelTracerBinary::kSmoothing));
    }
    if (const ZvPropRef<IZvProp> prop = props->FindProp(thicknessKey.toLower())) {
        props->AddIntModel(
            new ZvPropModelTracerInt(self, prop, ZvPropModelTracerInt::kLineThickness));
    }
}

ZvPropRef<IZvPathTracerLine> ZvPathTracerLine::QueryLineTracer() {
    return ZvPropRef<IZvPathTracerLine>(this);
}

RefPtr<ZvTracePath> ZvPathTracerLine::CreatePath() {
    return RefPtr<ZvTracePath>(new ZvTracePath());
}

QString ZvPathTracerLine::GetDisplayName() {
    if (name == QLatin1String("line")) {
        return ZvPathTracer::tr("Line");
    }
    if (name == QLatin1String("pline")) {
        return ZvPathTracer::tr("Psychedelic Line");
    }
    return ZvPathTracer::tr("Oops");
}

// Appends to `out` without clearing it. With smoothing, straight segments run up to the first
// point whose sequence is a multiple of 3, and curves of three points each follow. For ten points
// with sequences 1 to 10, lines reach 2 and 3, curves end at 6 and 9, and a line reaches 10.
// Anchoring on the sequence rather than the index keeps the curves on the same samples when old
// points are trimmed from the front.
void ZvPathTracerLine::BuildPath(QPainterPath& out) {
    if (!path || !path->IsDrawable()) {
        return;
    }
    const int count = path->GetPointCount();
    out.moveTo(path->GetPointPosition(0));
    int i = 1;
    if (!smoothing) {
        for (; i < count; ++i) {
            out.lineTo(path->GetPointPosition(i));
        }
        return;
    }
    // Interpolated points carry -1, which counts as not a multiple of 3.
    while (i < count && path->GetPointTouch(i - 1)->sequence % 3 != 0) {
        out.lineTo(path->GetPointPosition(i));
        ++i;
    }
    while (i + 2 < count) {
        out.cubicTo(path->GetPointPosition(i), path->GetPointPosition(i + 1),
                    path->GetPointPosition(i + 2));
        i += 3;
    }
    for (; i < count; ++i) {
        out.lineTo(path->GetPointPosition(i));
    }
}

void ZvPathTracerLine::Paint(QPainter* painter) {
    if (!painter || !path || !path->IsDrawable()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath line;
    BuildPath(line);
    const QPen pen(QBrush(GetDrawColor()), thickness, penStyle, capStyle, joinStyle);
    painter->strokePath(line, pen);
}

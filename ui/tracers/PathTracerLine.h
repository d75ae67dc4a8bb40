#pragma once

#include <QPainterPath>

#include "ui/tracers/PathTracer.h"

// The finger's path as one stroked line: "line" plainly, "pline" with colour cycling on.
class ZvPathTracerLine : public ZvPathTracer, public IZvPathTracerLine {
    Q_OBJECT

public:
    explicit ZvPathTracerLine(const QString& name);
    ~ZvPathTracerLine() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void RegisterSettings(const ZvPropRef<IZvProps>& props,
                          const RefPtr<ZvConfig>& config) override;
    ZvPropRef<IZvPathTracerLine> QueryLineTracer() override;
    void Paint(QPainter* painter) override;
    QString GetDisplayName() override;

    void SetThickness(int px) override { thickness = px; }
    int GetThickness() override { return thickness; }
    void SetSmoothing(bool value) override { smoothing = value; }
    bool GetSmoothing() override { return smoothing; }

    // The drawn positions, straight or with cubic curves aligned to every third touch sample.
    virtual void BuildPath(QPainterPath& out);

protected:
    RefPtr<ZvTracePath> CreatePath() override;

private:
    Qt::PenCapStyle capStyle = Qt::RoundCap;
    Qt::PenJoinStyle joinStyle = Qt::RoundJoin;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int thickness = 6;
    bool smoothing = false;
};

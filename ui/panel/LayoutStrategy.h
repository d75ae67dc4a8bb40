#pragma once

#include <QSize>
#include <QString>

#include "statemachine/Rect.h"
#include "ui/panel/PanelContext.h"
#include "ui/runtime/RefCounted.h"

// Where a dialog goes: a size and a placement of a rectangle. UI thread only.
class IZvLayoutStrategy : public IRefCounted {
public:
    // 0 on an axis: no preferred size on that axis.
    virtual QSize GetSize() = 0;
    virtual ZVRect PlaceRect(const ZVRect& rect) = 0;
};

using ZvLayoutStrategyRef = RefPtr<IZvLayoutStrategy, PointeeTraits<IRefCounted>>;

// Sizes a rectangle from a configured size (ZvConfig::GetOrientationDims of the current
// orientation, percentages of the size area) or a fixed size, and places it centred in the place
// area (mode 0), beside it (mode 1: right, else left, else above, else below, the first that
// stays on the screen) or where it is (any other mode). Area 0 is the screen, any other the
// keyboard panel on the screen. Reads the configuration and the layout context at every call.
class ZvLayoutStrategy : public RefCounted, public IZvLayoutStrategy {
public:
    enum Mode { kCentre = 0, kBeside = 1 };
    enum Area { kScreenArea = 0 };

    // An empty name: no preferred size, the rectangle keeps its own.
    ZvLayoutStrategy(const ZvPanelContextRef& context, const QString& name, int sizeArea, int mode,
                     int placeArea);
    ZvLayoutStrategy(const ZvPanelContextRef& context, const QSize& fixedSize, int mode,
                     int placeArea);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QSize GetSize() override;
    ZVRect PlaceRect(const ZVRect& rect) override;

private:
    ZVRect GetAreaRect(int area);

    ZvPanelContextRef context;
    QString name;
    int sizeArea = 0;
    int placeArea = 0;
    int mode = 0;
    QSize fixedSize;
};

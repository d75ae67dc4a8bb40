#pragma once

#include <QRect>

#include "ui/runtime/RefCounted.h"

class ZvDrawContext;

// Paints something of a control (a key object of the keyboard) into a surface and rectangle.
class IZvControlPainter : public IRefCounted {
public:
    virtual void Paint(const RefPtr<ZvDrawContext>& surface, const QRect& rect) = 0;
};

using ZvControlPainterRef = RefPtr<IZvControlPainter, PointeeTraits<IRefCounted>>;

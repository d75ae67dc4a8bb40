#pragma once

#include <QMetaType>

// Names the input-method framework and the touch toolkit share.
namespace M {

enum Orientation { Landscape = 0, Portrait = 1 };

enum OrientationAngle { Angle0 = 0, Angle90 = 90, Angle180 = 180, Angle270 = 270 };

}  // namespace M

Q_DECLARE_METATYPE(M::Orientation)

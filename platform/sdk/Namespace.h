#pragma once

#include <QMetaType>

// Names the input-method framework and the touch toolkit share.
namespace M {

enum Orientation { Landscape = 0, Portrait = 1 };

enum OrientationAngle { Angle0 = 0, Angle90 = 90, Angle180 = 180, Angle270 = 270 };

// A dialog's standard buttons; a dialog finishes with the value of the one pressed.
enum StandardButton {
    NoStandardButton = 0,
    OkButton = 0x400,
    YesButton = 0x4000,
    NoButton = 0x10000,
    CancelButton = 0x400000,
    DoneButton = 0x10000000,
};
using StandardButtons = int;

// What a dialog's own button does: an accepting button finishes the dialog with 1, any other
// with 0.
enum ButtonRole { InvalidRole = -1, AcceptRole = 0, RejectRole = 1, ActionRole = 3 };

}  // namespace M

Q_DECLARE_METATYPE(M::Orientation)

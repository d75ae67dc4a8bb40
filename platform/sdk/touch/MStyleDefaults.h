#pragma once

#include <QColor>
#include <QMarginsF>

// The looks of the toolkit's stand-in views in one record, until the styles take them over:
// margins lie outside a widget's frame, paddings between its frame and its contents.
struct MButtonStyleDefaults {
    QMarginsF margins{4, 4, 4, 4};
    QMarginsF paddings{16, 8, 16, 8};
    qreal minimumWidth = 96;
    qreal minimumHeight = 48;
    qreal cornerRadius = 6;
    QColor background{0x3a, 0x3a, 0x3a};
    QColor pressedBackground{0x1e, 0x78, 0xd2};
    QColor text{0xff, 0xff, 0xff};
};

struct MLabelStyleDefaults {
    QMarginsF margins{0, 0, 0, 0};
    QMarginsF paddings{8, 4, 8, 4};
    QColor text{0xff, 0xff, 0xff};
    QColor highlight{0x5a, 0xb4, 0xff};
};

struct MDialogStyleDefaults {
    QMarginsF paddings{12, 8, 12, 12};
    qreal cornerRadius = 8;
    qreal spacing = 8;
    QColor background{0x20, 0x20, 0x20};
    QColor frame{0x60, 0x60, 0x60};
    // The modal panel dims what lies behind a modal dialog.
    QColor modalPanel{0, 0, 0, 0x80};
};

struct MStyleDefaults {
    MButtonStyleDefaults button;
    MLabelStyleDefaults label;
    MDialogStyleDefaults dialog;
};

// The one record every view reads.
const MStyleDefaults& DefaultStyle();

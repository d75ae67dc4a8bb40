#pragma once

#include <QList>

#include "platform/sdk/im/MInputMethod.h"
#include "ui/engine/PreEditState.h"

// The preedit as the editor bridge shows it in the application: where it stands in the field's
// text and where its cursor is inside it, with one host format per segment.
class PreEditStateOrila : public PreEditState {
public:
    // The cursor starts at the end of the joined text.
    PreEditStateOrila(const ZvPreEditItems& items, int mode, int start);

    int GetStart() const { return start; }
    void SetStart(int value) { start = value; }
    int GetCursor() const { return cursor; }
    void SetCursor(int value) { cursor = value; }

    // {0, start, length of the joined text}.
    ZvEditRange GetRange() const;
    // A range of the joined text in field positions, and back.
    ZvEditRange ToAbsolute(const ZvEditRange& range) const;
    ZvEditRange ToRelative(const ZvEditRange& range) const;

    // One record per segment the host draws: kinds 0 and 1 always, 2 and 3 by the mode.
    QList<MInputMethod::PreeditTextFormat> BuildFormats() const;

private:
    int start;
    int cursor;
};

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "statemachine/Rect.h"
#include "ui/graphics/Font.h"
#include "ui/runtime/RefCounted.h"

// The line builder of the word wrapping: words are taken while the line stays within the maximum
// width in the font.
struct ZvTextLine {
    QString line;
    int32_t width = 0;
    RefPtr<ZvFont> font;
    int32_t maximumWidth = 0;

    // An empty line takes any word, however wide. Otherwise the word follows a blank, or directly
    // in place of a trailing "-" (a hyphenated word joined again), and is taken when the line
    // then fits; a word that does not fit leaves the line as it was. True when it was taken.
    bool Append(const QString& word);
};

// Lays the words over lines no wider than the rectangle (right - left), in order; a word too wide
// for a line gets a line of its own. The words are replaced by the lines; returns the width of
// the widest line.
int WrapWords(const RefPtr<ZvFont>& font, const ZVRect& rect, QStringList& words);

// Joins each line to the one before while the joined line (a line ending in "-" joined without
// the hyphen, else with a blank) is no wider than the rectangle; a line that does not fit starts
// the next joined line. The lines are replaced by the joined ones; returns the widest one's
// width.
int CombineLines(const RefPtr<ZvFont>& font, const ZVRect& rect, QStringList& lines);

// Widens the rectangle evenly around its middle to the width when it is narrower (the extra
// width rounded up on each side); a wide enough rectangle stays.
void WidenRect(int width, ZVRect& rect);

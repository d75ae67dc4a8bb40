/*
 * Holds the composing text as segments and keeps the joined text, the positions and the formats in
 * step with them. The constructor turns an empty first segment into a leading space, and
 * RebuildText joins the rest. SetSelection replaces the segments with up to three new ones cut
 * from the joined text. The position methods count the same spaces that RebuildText writes, so a
 * change to the joining rule has to be made in them too. GetItemFormat combines the style and
 * colour that a segment's kind and the mode select.
 */
#include "ui/engine/PreEditState.h"

#include <QBrush>
#include <algorithm>
#include <iterator>

namespace {

// The engine's segment style by mode (modes 0 to 3; any other mode as 1 and 2).
constexpr int kEngineStyleByMode[] = {1, 5, 5, 7};
// Styles are sums of the header's bits: 5 is underline and grey background, 3 is underline and
// bold, 7 is all three.
constexpr int kEngineStyleOtherMode = 5;
constexpr int kSecondEngineStyle = 3;
constexpr int kSelectedStyle = 1;
constexpr int kPlainStyleWithMode = 9;
constexpr int kBoldWeight = 75;

}  // namespace

PreEditState::PreEditState(const ZvPreEditItems& list, int mode, const QTextCursor& textCursor)
    : items(list), cursor(textCursor), mode(mode) {
    // A cursor normally moves behind text inserted at its position; this copy stays where it was.
    cursor.setKeepPositionOnInsert(true);
    // The empty segment is removed, so item 0 is the one after it: "", "ni", "hao" become two
    // items and the text " ni hao".
    if (!items.isEmpty() && items.first()->GetText().isEmpty()) {
        leadingSpace = true;
        items.removeFirst();
    }
    RebuildText();
}

PreEditState::~PreEditState() = default;

void PreEditState::RebuildText() {
    text.clear();
    for (int i = 0; i < items.size(); ++i) {
        if ((i == 0 && leadingSpace) || (i > 0 && separator)) {
            text.append(' ');
        }
        text.append(items[i]->GetText());
    }
}

int PreEditState::ItemStartPosition(int index) const {
    int position = leadingSpace ? 1 : 0;
    for (int i = 0; i < index && i < items.size(); ++i) {
        position += items[i]->GetText().size();
    }
    // In " ni hao" item 1 starts at 1 + 2 + 1 = 4.
    return position + (separator ? index : 0);
}

int PreEditState::ItemIndexAt(int position) const {
    const int length = text.size();
    if (position == length) {
        return items.size();
    }
    if (position < 0 || position > length || items.isEmpty()) {
        return -1;
    }
    // end is the position just after the current item. In " ni hao" it is 3 and then 7, so 0 to 2
    // give item 0, 3 to 6 give item 1, and 7 has already given the count, 2.
    int end = items[0]->GetText().size() + (leadingSpace ? 1 : 0);
    if (position < end) {
        return 0;
    }
    for (int i = 1; i < items.size(); ++i) {
        end += (separator ? 1 : 0) + items[i]->GetText().size();
        if (position < end) {
            return i;
        }
    }
    return -1;
}

ZvTextRange PreEditState::GetFullRange() const {
    return {ZvTextRange::kRange, 0, static_cast<int32_t>(text.size())};
}

ZvTextRange PreEditState::GetSelectionRange() const {
    if (selection.state == ZvTextRange::kNone && selection.start == 0 && selection.length == 0) {
        return {ZvTextRange::kRange, leadingSpace ? 1 : 0, static_cast<int32_t>(text.size())};
    }
    return selection;
}

// A backward range past the start would give QString::left a negative count, which answers the
// whole text: every boundary is clamped to the text first.
void PreEditState::SetSelection(const ZvTextRange& range) {
    selection = range;
    separator = false;
    // The range counts from after the leading space, which RebuildText puts back. Earlier
    // separators are now ordinary characters of the text, so joining without spaces leaves it
    // unchanged.
    const QString plain = leadingSpace ? text.mid(1) : text;
    const int size = plain.size();
    const auto clamp = [size](int64_t value) {
        return static_cast<int>(std::min<int64_t>(std::max<int64_t>(value, 0), size));
    };
    const int64_t start = range.start;
    const int64_t length = range.length;
    // A negative length reaches back from start: in "ni hao", start 5 and length -3 give "ni", "
    // ha" and "o". The 64-bit sums cannot overflow before they are clamped.
    const int first = clamp(length >= 0 ? start : start + length);
    const int last = std::max(first, clamp(length >= 0 ? start + length : start));
    const QString before = plain.left(first);
    const QString selected = plain.mid(first, last - first);
    const QString after = plain.mid(last);
    items.clear();
    if (!before.isEmpty()) {
        items.append(new ZvPreEditItem(before, ZvPreEditItem::kPlain));
    }
    items.append(new ZvPreEditItem(selected, ZvPreEditItem::kSelected));
    if (!after.isEmpty()) {
        items.append(new ZvPreEditItem(after, ZvPreEditItem::kPlain));
    }
    RebuildText();
}

int PreEditState::GetItemStyle(int kind) const {
    switch (kind) {
        case 0:
            return mode >= 0 && mode < static_cast<int>(std::size(kEngineStyleByMode))
                       ? kEngineStyleByMode[mode]
                       : kEngineStyleOtherMode;
        case 1:
            return kSecondEngineStyle;
        case ZvPreEditItem::kSelected:
            return kSelectedStyle;
        case ZvPreEditItem::kPlain:
            // Of the bits in 9, GetItemFormat tests only the underline.
            return mode != 0 ? kPlainStyleWithMode : 0;
        default:
            return 0;
    }
}

QColor PreEditState::GetItemColor(int kind) const {
    if (kind == 0 || kind == 1) {
        return Qt::blue;
    }
    if (kind == ZvPreEditItem::kPlain && mode != 0) {
        return Qt::darkGray;
    }
    return Qt::black;
}

QTextCharFormat PreEditState::GetItemFormat(int index) const {
    const int kind = items[index]->GetKind();
    const int style = GetItemStyle(kind);
    QColor color = GetItemColor(kind);
    QBrush background;
    // Grey overrides the kind's colour: kind 0 is blue in mode 0 but black on grey in mode 1.
    if ((style & kGreyBackground) != 0) {
        background = QBrush(Qt::gray, Qt::SolidPattern);
        color = Qt::black;
    }
    QTextCharFormat format;
    format.setUnderlineStyle((style & kUnderline) != 0 ? QTextCharFormat::SingleUnderline
                                                       : QTextCharFormat::NoUnderline);
    // Weight, brushes and underline are set even when off, so the format carries an explicit value
    // for each.
    format.setProperty(QTextFormat::FontWeight, (style & kBold) != 0 ? kBoldWeight : 0);
    format.setProperty(QTextFormat::BackgroundBrush, background);
    format.setProperty(QTextFormat::ForegroundBrush, QBrush(color, Qt::SolidPattern));
    return format;
}

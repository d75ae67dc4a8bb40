/*
 * Ties a preedit to its place in the field: converts ranges between field positions and offsets in
 * its text, and turns its items into the host's formats.
 */
#include "platform/im/PreEditStateOrila.h"

#include <QTextCursor>

// The base class is built first, so GetText already works for the cursor, which starts at the end
// of the text.
PreEditStateOrila::PreEditStateOrila(const ZvPreEditItems& items, int mode, int start)
    : PreEditState(items, mode, QTextCursor()), start(start), cursor(GetText().size()) {}

ZvEditRange PreEditStateOrila::GetRange() const {
    return {ZvTextRange::kRange, start, static_cast<int32_t>(GetText().size())};
}

ZvEditRange PreEditStateOrila::ToAbsolute(const ZvEditRange& range) const {
    return {ZvTextRange::kRange, start + range.start, range.length};
}

// Keeps the range's state, unlike ToAbsolute. With start 10, position 12 becomes 2.
ZvEditRange PreEditStateOrila::ToRelative(const ZvEditRange& range) const {
    return {range.state, range.start - start, range.length};
}

QList<MInputMethod::PreeditTextFormat> PreEditStateOrila::BuildFormats() const {
    QList<MInputMethod::PreeditTextFormat> formats;
    const bool modal = GetMode() != 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        MInputMethod::PreeditFace face;
        switch (GetItem(i)->GetKind()) {
            case 0:
                face = MInputMethod::PreeditDefault;
                break;
            case 1:
                face = MInputMethod::PreeditActive;
                break;
            case ZvPreEditItem::kSelected:
                face = modal ? MInputMethod::PreeditNoCandidates : MInputMethod::PreeditDefault;
                break;
            case ZvPreEditItem::kPlain:
                if (!modal) {
                    // Goes on with the next item, not just out of the switch, so this stretch of
                    // text gets no format.
                    continue;
                }
                face = MInputMethod::PreeditUnconvertible;
                break;
            default:
                continue;
        }
        formats.append({ItemStartPosition(i), GetItemLength(i), face});
    }
    return formats;
}

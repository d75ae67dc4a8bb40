#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include "ui/engine/TextRange.h"
#include "ui/runtime/RefCounted.h"

// One segment of the composing text: kinds 0 and 1 come from the engine, 2 is a selected and 3 a
// plain segment (made by PreEditState::SetSelection).
class ZvPreEditItem : public RefCounted {
public:
    static constexpr int kSelected = 2;
    static constexpr int kPlain = 3;

    ZvPreEditItem(const QString& text, int kind) : text(text), kind(kind) {}

    const QString& GetText() const { return text; }
    int GetKind() const { return kind; }

private:
    QString text;
    int kind;
};

using ZvPreEditItems = QList<RefPtr<ZvPreEditItem>>;

// The composing text as the editor shows it: segments, their joined text (one space between
// segments until a selection splits them, and one in front when the engine's first segment was
// empty), a text cursor, an optional selection and the mode that picks the formats.
class PreEditState : public RefCounted {
public:
    // Style bits of GetItemStyle.
    static constexpr int kUnderline = 1;
    static constexpr int kBold = 2;
    static constexpr int kGreyBackground = 4;

    PreEditState(const ZvPreEditItems& items, int mode, const QTextCursor& cursor);
    ~PreEditState() override;

    const QString& GetText() const { return text; }
    int GetItemCount() const { return items.size(); }
    // The index is not checked: 0 .. count - 1.
    RefPtr<ZvPreEditItem> GetItem(int index) const { return items[index]; }
    QString GetItemText(int index) const { return items[index]->GetText(); }
    int GetItemLength(int index) const { return items[index]->GetText().size(); }
    bool GetSeparatorBefore(int index) const { return index <= 0 ? leadingSpace : separator; }
    bool HasLeadingSpace() const { return leadingSpace; }
    int GetMode() const { return mode; }

    // The position of the item's first character in the joined text.
    int ItemStartPosition(int index) const;
    // The item that holds the position (a separator space belongs to the item after it, the
    // leading space to item 0); the item count for the position just after the text; -1 outside.
    int ItemIndexAt(int position) const;
    ZvTextRange GetFullRange() const;
    // The stored selection, or with none the whole text (after the leading space).
    ZvTextRange GetSelectionRange() const;
    // Splits the text into the part before the range (plain), the range (selected, also when
    // empty) and the part after it (plain), joined without spaces from now on. Every boundary is
    // kept within the text.
    void SetSelection(const ZvTextRange& range);

    int GetCursorPosition() const { return cursor.position(); }
    QTextCursor GetCursor() const { return cursor; }

    int GetItemStyle(int kind) const;
    QColor GetItemColor(int kind) const;
    QTextCharFormat GetItemFormat(int index) const;

private:
    void RebuildText();

    ZvPreEditItems items;
    QTextCursor cursor;
    QString text;
    bool leadingSpace = false;
    bool separator = true;
    ZvTextRange selection;
    int mode;
};

#pragma once

#include <QChar>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

class Str;

// Text helpers on QString and the engine's Str. None keeps state, and each edge below is part of
// its contract. Whitespace is what QChar::isSpace says it is.

namespace zorvo {
// The engine's text as a QString and back.
QString FromStr(const Str& text);
Str ToStr(const QString& text);
}  // namespace zorvo

// Positions of the text that hold the character.
int CountChar(const Str& text, wchar_t c);

// Appends the separator first when str and text are both not empty, then the text.
void AppendWithSeparator(QString& str, const QString& text, const QString& separator);
// The entries with the separator before each one that follows a non-empty result: leading empty
// entries leave nothing behind, a later empty entry still adds its separator.
QString JoinStrings(const QStringList& entries, const QString& separator);

// The words between runs of whitespace.
QStringList SplitWhitespace(const QString& text);
// Splits at the one-character separator at most maxSplits times (a negative limit never stops),
// the rest going whole into the last entry. An empty text gives one empty entry, a limit of 0 the
// whole text, and a text that ends in a separator an empty last entry: a=b=c with 1 gives a, b=c.
QStringList SplitLimited(const QString& text, const QString& separator, int maxSplits);
// Cuts the text at each separator: an empty text gives nothing, adjacent separators an empty
// entry, a leading separator an empty first entry, a trailing one no empty last entry.
void SplitStrToList(const Str& text, wchar_t separator, QStringList& out);
void SplitStrToVector(const Str& text, wchar_t separator, QVector<QString>& out);
// Drops the entries blank after trimming from the front and from the back; blank entries between
// stay, and no entry kept is trimmed.
void TrimBlankEnds(QStringList& entries);
void TrimBlankEnds(QVector<QString>& entries);

// The first non-whitespace index at or after from; -1 when there is none.
int SkipSpace(const QString& text, int from);
// The first whitespace index at or after from; the length when there is none.
int FindSpace(const QString& text, int from);
// The start of the next word at or after from, with end set to the index after it; -1 (end
// untouched) when no word follows.
int NextWord(const QString& text, int& end, int from);
// The first index inside the next open ... close pair at or after from, with end at the closing
// character (close NUL: open closes too). -1 with end untouched when no open character follows;
// -1 with end -1 when it is not closed.
int FindDelimited(const QString& text, int& end, QChar open, QChar close, int from);
// FindDelimited with each (open, close) pair in list order: the first pair that is found wins,
// even when another pair opens earlier. end holds what the last attempt wrote.
int FindDelimitedAny(const QString& text, int& end, const QList<QPair<QChar, QChar>>& pairs,
                     int from);
// Capture n of every entry that the expression matches whole, when it is not empty.
QStringList CollectCaptures(const QStringList& entries, const QRegularExpression& expression,
                            int n);

// An element of a parsed template.
struct TextSegment {
    enum Kind { kLiteral = 0, kPlaceholder = 1 };
    QString text;
    int kind = kLiteral;
};
// Cuts a template into literal text and placeholders %NAME% (capital letters, digits, '_' and
// '-'; the name without the percent signs). Other percent signs stay literal; an empty text gives
// no segment.
QList<TextSegment> ParsePlaceholders(const QString& text);

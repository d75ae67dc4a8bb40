/*
 * Converts, splits, joins and scans text for callers that hold either the engine's strings or
 * Qt's. The scanners work on indexes and hand back a start and an end, so a caller can walk a text
 * by passing the last end as the next starting point. The list and vector variants share one
 * template each, which keeps their edge cases identical. The placeholder parser turns a template
 * into an ordered run of segments.
 */
#include "ui/util/Strings.h"

#include <QRegularExpressionMatch>

#include <algorithm>

#include "runtime/Str.h"

namespace zorvo {

QString FromStr(const Str& text) {
    return QString::fromWCharArray(text.GetBufferPointer(), text.GetLength());
}

Str ToStr(const QString& text) {
    // toWCharArray writes no terminator and may return fewer units than text.size(), as a
    // surrogate pair becomes one 32-bit wchar_t. The count it returns therefore sets the length,
    // and the spare slot keeps the buffer non-empty for an empty text.
    QVector<wchar_t> wide(text.size() + 1);
    const int count = text.toWCharArray(wide.data());
    return Str(wide.constData(), count);
}

}  // namespace zorvo

namespace {

template <typename List>
void SplitStr(const Str& text, wchar_t separator, List& out) {
    out.clear();
    const int length = text.GetLength();
    int position = 0;
    // A trailing separator leaves position equal to length and ends the loop, so "a,,b," gives a,
    // an empty entry and b.
    while (position < length) {
        int next = text.Find(separator, position);
        if (next < 0) {
            next = length;
        }
        out.append(QString::fromWCharArray(text.GetBufferPointer() + position, next - position));
        position = next + 1;
    }
}

template <typename List>
void TrimBlank(List& entries) {
    // The emptiness test must come first: a list of blank entries only is used up here, and
    // first() needs an element.
    while (!entries.isEmpty() && entries.first().trimmed().isEmpty()) {
        entries.removeFirst();
    }
    while (!entries.isEmpty() && entries.last().trimmed().isEmpty()) {
        entries.removeLast();
    }
}

}  // namespace

int CountChar(const Str& text, wchar_t c) {
    const wchar_t* begin = text.GetBufferPointer();
    return int(std::count(begin, begin + text.GetLength(), c));
}

void AppendWithSeparator(QString& str, const QString& text, const QString& separator) {
    if (!str.isEmpty() && !text.isEmpty()) {
        str += separator;
    }
    str += text;
}

QString JoinStrings(const QStringList& entries, const QString& separator) {
    QString result;
    for (const QString& entry : entries) {
        // Tests the result built so far, not the index: an empty entry, a, an empty entry and b
        // joined with "," give "a,,b".
        if (!result.isEmpty()) {
            result += separator;
        }
        result += entry;
    }
    return result;
}

QStringList SplitWhitespace(const QString& text) {
    // Static, so the pattern is built once. The Unicode option makes \s match spaces beyond ASCII,
    // such as the no-break space.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whitespace, Qt::SkipEmptyParts);
}

QStringList SplitLimited(const QString& text, const QString& separator, int maxSplits) {
    if (text.isEmpty()) {
        return {QString()};
    }
    if (maxSplits == 0) {
        return {text};
    }
    QStringList parts;
    const int length = text.size();
    int position = 0;
    int splits = 0;
    while (position < length) {
        int next = text.indexOf(separator, position, Qt::CaseSensitive);
        if (next < 0) {
            next = length;
        }
        parts.append(text.mid(position, next - position));
        position = next + 1;
        // The length test runs before the count, so a separator at the very end never uses up a
        // split; the check after the loop adds its empty entry. A negative limit is never equal to
        // splits.
        if (position < length && ++splits == maxSplits) {
            parts.append(text.mid(position));
            return parts;
        }
    }
    // Without a further separator position ends at length + 1, so equality means that the text
    // ended in one.
    if (position == length) {
        parts.append(QString());
    }
    return parts;
}

void SplitStrToList(const Str& text, wchar_t separator, QStringList& out) {
    SplitStr(text, separator, out);
}

void SplitStrToVector(const Str& text, wchar_t separator, QVector<QString>& out) {
    SplitStr(text, separator, out);
}

void TrimBlankEnds(QStringList& entries) {
    TrimBlank(entries);
}

void TrimBlankEnds(QVector<QString>& entries) {
    TrimBlank(entries);
}

int SkipSpace(const QString& text, int from) {
    for (int i = std::max(from, 0); i < text.size(); ++i) {
        if (!text[i].isSpace()) {
            return i;
        }
    }
    return -1;
}

int FindSpace(const QString& text, int from) {
    for (int i = std::max(from, 0); i < text.size(); ++i) {
        if (text[i].isSpace()) {
            return i;
        }
    }
    return text.size();
}

// In "  ab c" a call from 0 returns 2 with end 4, a call from 4 returns 5 with end 6, and a call
// from 6 returns -1.
int NextWord(const QString& text, int& end, int from) {
    const int start = SkipSpace(text, from);
    if (start != -1) {
        end = FindSpace(text, start);
    }
    return start;
}

int FindDelimited(const QString& text, int& end, QChar open, QChar close, int from) {
    const int i = text.indexOf(open, std::max(from, 0), Qt::CaseSensitive);
    if (i < 0) {
        return -1;
    }
    // Searching from i + 1 keeps an opening character that also closes from matching itself. Pairs
    // do not nest: "(a(b)c)" yields start 1 and end 4, the text "a(b".
    const int j = text.indexOf(close.isNull() ? open : close, i + 1, Qt::CaseSensitive);
    end = j;
    return j < 0 ? -1 : i + 1;
}

int FindDelimitedAny(const QString& text, int& end, const QList<QPair<QChar, QChar>>& pairs,
                     int from) {
    for (const QPair<QChar, QChar>& pair : pairs) {
        const int start = FindDelimited(text, end, pair.first, pair.second, from);
        if (start != -1) {
            return start;
        }
    }
    return -1;
}

QStringList CollectCaptures(const QStringList& entries, const QRegularExpression& expression,
                            int n) {
    // The anchored pattern wraps the original in a non-capturing group, so both anchors apply to
    // every alternative and capture numbers stay the same. The options are passed on because the
    // pattern string does not carry them.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(expression.pattern()),
                                   expression.patternOptions());
    QStringList captures;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = whole.match(entry);
        if (match.hasMatch() && !match.captured(n).isEmpty()) {
            captures.append(match.captured(n));
        }
    }
    return captures;
}

QList<TextSegment> ParsePlaceholders(const QString& text) {
    QList<TextSegment> segments;
    if (!text.contains(QLatin1Char('%'))) {
        if (!text.isEmpty()) {
            segments.append({text, TextSegment::kLiteral});
        }
        return segments;
    }
    static const QRegularExpression placeholder(QStringLiteral("%([A-Z0-9_-]+)%"));
    int position = 0;
    while (true) {
        // "Hi %NAME%, 5%" gives the literal "Hi ", the placeholder NAME and, once no match is
        // left, the literal ", 5%".
        const QRegularExpressionMatch match = placeholder.match(text, position);
        const int literalEnd = match.hasMatch() ? match.capturedStart(0) : text.size();
        if (literalEnd > position) {
            segments.append({text.mid(position, literalEnd - position), TextSegment::kLiteral});
        }
        if (!match.hasMatch()) {
            break;
        }
        segments.append({match.captured(1), TextSegment::kPlaceholder});
        // Continues after the closing percent sign, which therefore cannot open another
        // placeholder: "%A%B%" gives A and the literal "B%". A match is never empty, so the loop
        // always advances.
        position = match.capturedEnd(0);
    }
    return segments;
}

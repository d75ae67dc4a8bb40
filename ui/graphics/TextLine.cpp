/*
 * Packs words or lines into lines that stay within a rectangle's width. WrapWords and CombineLines
 * feed one ZvTextLine through Append and store it when Append refuses the next piece. Their
 * result, the widest line, can go to WidenRect.
 */
#include "ui/graphics/TextLine.h"

#include <algorithm>

namespace {

// Without a font the width is 0, so text fits whenever the maximum is not negative.
int WidthOf(const RefPtr<ZvFont>& font, const QString& text) {
    return font ? font->GetTextWidth(text) : 0;
}

}  // namespace

bool ZvTextLine::Append(const QString& word) {
    if (line.isEmpty()) {
        line = word;
        width = WidthOf(font, line);
        return true;
    }
    QString candidate = line;
    // "well-" and "known" are tried as "wellknown"; the whole text is measured again.
    if (candidate.endsWith(QLatin1Char('-'))) {
        candidate.chop(1);
    } else {
        candidate += QLatin1Char(' ');
    }
    candidate += word;
    const int candidateWidth = WidthOf(font, candidate);
    if (candidateWidth > maximumWidth) {
        return false;
    }
    line = candidate;
    width = candidateWidth;
    return true;
}

int WrapWords(const RefPtr<ZvFont>& font, const ZVRect& rect, QStringList& words) {
    ZvTextLine current;
    current.font = font;
    current.maximumWidth = rect.right - rect.left;
    int widest = 0;
    QStringList lines;
    const auto finishLine = [&] {
        lines.append(current.line);
        widest = std::max(widest, int(current.width));
        current.line.clear();
        current.width = 0;
    };
    for (const QString& word : qAsConst(words)) {
        if (!current.Append(word)) {
            finishLine();
            // Cannot fail, because finishLine has emptied the line; no word is lost.
            current.Append(word);
        }
    }
    if (!current.line.isEmpty()) {
        finishLine();
    }
    words = lines;
    return widest;
}

int CombineLines(const RefPtr<ZvFont>& font, const ZVRect& rect, QStringList& lines) {
    ZvTextLine current;
    current.font = font;
    current.maximumWidth = rect.right - rect.left;
    int widest = 0;
    QStringList joined;
    // Tells "no line yet" from an empty line, so a list holding one empty line keeps it.
    bool started = false;
    const auto finishLine = [&] {
        joined.append(current.line);
        widest = std::max(widest, int(current.width));
    };
    for (const QString& line : qAsConst(lines)) {
        if (started && current.Append(line)) {
            continue;
        }
        if (started) {
            finishLine();
        }
        current.line = line;
        current.width = WidthOf(font, line);
        started = true;
    }
    if (started) {
        finishLine();
    }
    lines = joined;
    return widest;
}

void WidenRect(int width, ZVRect& rect) {
    const int missing = width - (rect.right - rect.left);
    if (missing > 0) {
        // 5 missing gives 3 on each side, so the rectangle grows by 6.
        const int side = (missing + 1) / 2;
        rect.right += side;
        rect.left -= side;
    }
}

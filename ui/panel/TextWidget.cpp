/*
 * Draws one text from a cached layout, shortened where a maximum width asks for it. Setters that
 * need a new layout go through Changed, which marks the cache stale and, as told, notifies the
 * parent layout or asks for a repaint. UpdateLayout rebuilds the cache when ContentSize or
 * PaintText next runs, so several setter calls in a row cost one rebuild. Painting then aligns the
 * finished block inside the margins and records where it went.
 */
#include "ui/panel/TextWidget.h"

#include <QPainter>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "ui/graphics/DrawContext.h"

namespace {

// Qt's text layout breaks the line at this character, so one text can hold several lines.
const QChar kLineSeparator(0x2028);
const QChar kStraightQuote('"');
const QChar kOpeningQuote(0x201C);
const QChar kClosingQuote(0x201D);

// Whole pixels, cut off: an advance of 57.8 counts as 57.
int Width(const QFontMetricsF& metrics, const QString& text) {
    return int(metrics.horizontalAdvance(text));
}

// The order of the tests settles combined flags: left wins over right, right over centre. Without
// any of them the result is left.
int HorizontalRule(Qt::Alignment alignment) {
    if (alignment & Qt::AlignLeft) {
        return zorvo::kAlignLeft;
    }
    if (alignment & Qt::AlignRight) {
        return zorvo::kAlignRight;
    }
    return (alignment & Qt::AlignHCenter) ? zorvo::kAlignHCenter : zorvo::kAlignLeft;
}

// Top wins over bottom and bottom over centre; without any of them the result is top.
int VerticalRule(Qt::Alignment alignment) {
    if (alignment & Qt::AlignTop) {
        return zorvo::kAlignTop;
    }
    if (alignment & Qt::AlignBottom) {
        return zorvo::kAlignBottom;
    }
    return (alignment & Qt::AlignVCenter) ? zorvo::kAlignVCenter : zorvo::kAlignTop;
}

}  // namespace

ZvTextWidget::ZvTextWidget(const QString& text, QGraphicsItem* parent)
    : ZvWidget(parent), text(text) {
    SetDrawCallback(
        new FuncDispatchArg1<void, ZvWidget::DrawInfo&>(&ZvWidget::DrawDefaultBackground));
}

void ZvTextWidget::Changed(bool relayout, bool geometry, bool repaint) {
    if (relayout) {
        layoutDirty = true;
    }
    if (geometry) {
        updateGeometry();
    }
    if (repaint) {
        update();
    }
}

void ZvTextWidget::SetText(const QString& value) {
    text = value;
    Changed(true, true, true);
}

void ZvTextWidget::SetFont(const QFont& value) {
    font = value;
    Changed(true, true, true);
}

void ZvTextWidget::SetColor(const QColor& value) {
    if (value == color) {
        return;
    }
    color = value;
    // The colour does not alter the size, so the parent layout is not asked again.
    Changed(true, false, true);
}

void ZvTextWidget::SetTextFormat(Qt::TextFormat value) {
    textFormat = value;
    Changed(true, true, true);
}

void ZvTextWidget::SetMaxWidth(int value) {
    if (value != maxWidth) {
        maxWidth = value;
        Changed(true, true, false);
    }
}

void ZvTextWidget::SetFillWidth(bool value) {
    if (value != fillWidth) {
        fillWidth = value;
        Changed(true, true, false);
    }
}

void ZvTextWidget::SetWrapMode(int value) {
    if (value != wrapMode) {
        wrapMode = value;
        Changed(true, true, false);
    }
}

void ZvTextWidget::SetTextAlignment(Qt::Alignment value) {
    if (value != textAlignment) {
        textAlignment = value;
        Changed(true, false, false);
    }
}

void ZvTextWidget::SetAlignment(Qt::Alignment value) {
    blockAlignment = value;
}

QSizeF ZvTextWidget::ContentSize() const {
    // The layout is a cache of the text's shape: measuring fills it.
    const_cast<ZvTextWidget*>(this)->UpdateLayout();
    // The text block alone, without the margins.
    return staticText.size();
}

void ZvTextWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    ZvWidget::resizeEvent(event);
    // Without a maximum the layout follows the text alone and stays valid at any widget size.
    if (maxWidth >= 0) {
        layoutDirty = true;  // the available width may have changed
    }
}

void ZvTextWidget::UpdateLayout() {
    if (!layoutDirty) {
        return;
    }
    const QFontMetricsF metrics(font);
    // Must come before the margins are read below, since percentages are turned into pixels here
    // from the font's measures.
    ResolveMargins(QSize(int(metrics.averageCharWidth()), int(metrics.height())));
    staticText.setTextFormat(textFormat);
    staticText.setPerformanceHint(QStaticText::AggressiveCaching);

    QTextOption option(textAlignment);
    option.setWrapMode(QTextOption::WrapMode(wrapMode));
    // With a maximum of 100, a line of 80 px is centred and one of 120 keeps the text alignment.
    // The centring moves the line only in a block wider than the text, as with fillWidth.
    if (centerShortText && maxWidth >= 0 && !text.contains(kLineSeparator) &&
        metrics.horizontalAdvance(text) <= maxWidth) {
        option.setAlignment(Qt::AlignHCenter);
    }
    staticText.setTextOption(option);

    const ZvMargins* margins = GetMargins();
    if (maxWidth < 0) {
        qreal natural = 0;
        if (wrapMode == kWordWrap) {
            for (const QString& line : text.split(kLineSeparator)) {
                // Rounded up, because a block a fraction of a pixel too narrow would wrap its
                // widest line. Lines of 40.2 and 63.5 px give 64.
                natural = std::max(natural, std::ceil(metrics.horizontalAdvance(line)));
            }
        } else {
            natural = std::ceil(metrics.horizontalAdvance(text));
        }
        staticText.setText(text);
        staticText.setTextWidth(natural);
    } else {
        int available = maxWidth > 0 ? maxWidth : int(size().width());
        // A maximum of 200 with margins of 10 and 14 leaves 176. The floor of 0 matters because
        // ElideLine takes a negative width as no limit.
        available = std::max(0, available - margins->left - margins->right);
        const ElidedText shown = wrapMode == kWordWrap ? ElideWords(text, metrics, available)
                                                       : ElideLine(text, metrics, available);
        staticText.setText(shown.text);
        // With 176 available and a text of 120, the block is 176 wide when filling and 120
        // otherwise.
        staticText.setTextWidth(fillWidth ? available : std::min(available, shown.width));
    }
    // Lays the text out with the widget's own font, so that the sizes read afterwards belong to
    // that font.
    staticText.prepare(sceneTransform(), font);
    layoutDirty = false;
}

ElidedText ZvTextWidget::ElideLine(const QString& text, const QFontMetricsF& metrics, int width) {
    ElidedText result{text, Width(metrics, text)};
    if (width < 0 || width >= result.width) {
        return result;
    }
    const QChar pairs[][2] = {{kStraightQuote, kStraightQuote}, {kOpeningQuote, kClosingQuote}};
    for (const auto& pair : pairs) {
        // A pair whose opening or closing quote is missing is passed over, so the curly pair is
        // tried after the straight one.
        const int open = text.indexOf(pair[0]);
        const int close = open < 0 ? -1 : text.indexOf(pair[1], open + 1);
        if (close < 0) {
            continue;
        }
        const QString passage = text.mid(open + 1, close - open - 1);
        // What remains for the passage once it absorbs the whole excess plus two average
        // characters. A text of 200 px for a width of 150, with characters of 7.5, has to lose 65:
        // a passage of 90 is cut to 25, while one of 60 gives -5 and the whole text is cut at its
        // end.
        const int target =
            Width(metrics, passage) - int(result.width - width + 2 * metrics.averageCharWidth());
        if (target > 0) {
            result.text = text.left(open + 1) +
                          metrics.elidedText(passage, Qt::ElideRight, target) + text.mid(close);
            result.width = Width(metrics, result.text);
            return result;
        }
        break;  // the first passage decides
    }
    result.text = metrics.elidedText(text, Qt::ElideRight, width);
    result.width = Width(metrics, result.text);
    return result;
}

// Wrapping breaks between words only, so a single word wider than the line would stick out; hence
// each is shortened by itself. The line separator counts as a space here, so breaks between words
// survive.
ElidedText ZvTextWidget::ElideWords(const QString& text, const QFontMetricsF& metrics, int width) {
    ElidedText result;
    int at = 0;
    const int length = text.size();
    while (at < length) {
        const int spaceStart = at;
        while (at < length && text[at].isSpace()) {
            ++at;
        }
        const int wordStart = at;
        while (at < length && !text[at].isSpace()) {
            ++at;
        }
        if (wordStart == at) {
            break;  // spaces after the last word
        }
        result.text += text.mid(spaceStart, wordStart - spaceStart);
        result.text += ElideLine(text.mid(wordStart, at - wordStart), metrics, width).text;
    }
    // Measured on the original text as one run: 500 px in a width of 176 gives 176, and 120 gives
    // 120.
    result.width = std::min(Width(metrics, text), width);
    return result;
}

void ZvTextWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                         QWidget* /*widget*/) {
    Draw(painter);
    PaintText(painter);
    PaintDebugFrame(painter);
}

void ZvTextWidget::PaintText(QPainter* painter) {
    UpdateLayout();
    const QSizeF shownSize = staticText.size();
    // With nothing to draw, textRect keeps its value from the last paint that drew text.
    if (staticText.text().isEmpty() || int(shownSize.width()) <= 0 ||
        int(shownSize.height()) <= 0) {
        return;
    }
    const QRectF bounds = boundingRect();
    const ZvMargins* margins = GetMargins();
    const ZVRect box{int(bounds.x() + margins->left), int(bounds.y() + margins->top),
                     int(bounds.x() + bounds.width() - margins->right),
                     int(bounds.y() + bounds.height() - margins->bottom)};
    ZVRect placed{0, 0, int(shownSize.width()), int(shownSize.height())};
    AlignRect(placed, box, HorizontalRule(blockAlignment), VerticalRule(blockAlignment));
    // ZVRect holds edges while QRect takes a width and a height, hence the differences.
    textRect =
        QRect(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);

    painter->setPen(color);
    painter->setFont(font);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    // drawStaticText takes the block's top left corner, not a baseline.
    painter->drawStaticText(QPointF(placed.left, placed.top), staticText);
    if (IsDebugFrame()) {
        DrawOutline(painter, QRectF(textRect), Qt::green);
    }
}

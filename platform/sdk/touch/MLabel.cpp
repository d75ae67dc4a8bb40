/*
 * Lays out a label's text, finds the highlighted parts in it and turns taps on them into clicked
 * signals. Painting, measuring and hit testing all go through layOutText, so what is drawn, how
 * big the label asks to be and where a tap lands follow the same line breaks. Neither layouts nor
 * matches are cached: both are worked out again for each paint, press and release. The only state
 * carried from a press to its release is pressedPosition_.
 */
#include "platform/sdk/touch/MLabel.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTextLine>

#include <cmath>

#include "platform/sdk/touch/MStyleDefaults.h"

namespace {

// A label under another kind of view still measures itself by the label style.
const MLabelStyle& LabelStyleOf(const MWidgetView* view) {
    // The cast also gives null for a null view, which then measures by the fallback too.
    if (const auto* labelView = dynamic_cast<const MLabelView*>(view)) {
        return *labelView->style().operator->();
    }
    static const MLabelStyleContainer fallback;
    return *fallback.operator->();
}

}  // namespace

MCommonLabelHighlighter::MCommonLabelHighlighter(const QRegExp& pattern, QObject* parent)
    : QObject(parent), pattern_(pattern) {}

QList<QPair<int, int>> MCommonLabelHighlighter::matches(const QString& text) const {
    QList<QPair<int, int>> found;
    if (!pattern_.isValid() || pattern_.isEmpty()) {
        return found;
    }
    // QRegExp keeps the result of its last search in the object, so the search runs on a copy and
    // pattern_ stays as it was given.
    QRegExp pattern = pattern_;
    int from = 0;
    // The end of the text is still a valid place to search from. With "a*" on "baa", the empty
    // match at 0 moves from to 1, then (1, 2) is added, and the empty match at 3 moves from to 4,
    // which ends the loop.
    while (from <= text.size()) {
        const int at = pattern.indexIn(text, from);
        if (at < 0) {
            break;
        }
        const int length = pattern.matchedLength();
        if (length <= 0) {
            // An empty match marks nothing; step past it so the search ends.
            from = at + 1;
            continue;
        }
        found.append({at, length});
        from = at + length;
    }
    return found;
}

MLabel::MLabel(QGraphicsItem* parent) : MWidgetController(parent) {
    setView(new MLabelView);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

MLabel::MLabel(const QString& text, QGraphicsItem* parent) : MLabel(parent) {
    setText(text);
}

MLabel::~MLabel() = default;

void MLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void MLabel::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    if (wrap) {
        // A wrapped label's height follows its width.
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    updateGeometry();
    update();
}

// Alignment moves the text within the label but does not change its measured size, so a repaint is
// enough and no new layout is asked for.
void MLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void MLabel::addHighlighter(MCommonLabelHighlighter* highlighter) {
    // Null and a highlighter that is already there are ignored, so a match is not formatted or
    // tested twice for the same highlighter.
    if (highlighter && !highlighters().contains(highlighter)) {
        highlighters_.append(highlighter);
        update();
    }
}

void MLabel::removeHighlighter(MCommonLabelHighlighter* highlighter) {
    highlighters_.removeAll(highlighter);
    update();
}

// A deleted highlighter leaves a null QPointer in highlighters_. Callers go through this filtered
// copy, in the order of adding, and so need no null check.
QList<MCommonLabelHighlighter*> MLabel::highlighters() const {
    QList<MCommonLabelHighlighter*> live;
    for (const auto& highlighter : highlighters_) {
        if (highlighter) {
            live.append(highlighter);
        }
    }
    return live;
}

QRectF MLabel::contentsRect() const {
    const MLabelStyle& style = LabelStyleOf(view());
    return rect().marginsRemoved(style.margins()).marginsRemoved(style.paddings());
}

// Fills the caller's layout and sets its position to the top left of the text block, in the same
// coordinates as contents. Line positions stay relative to that block. Callers that compare a
// point with the lines must subtract layout.position() first, while QTextLayout::draw adds it by
// itself.
void MLabel::layOutText(QTextLayout& layout, const QRectF& contents) const {
    layout.setText(text_);
    layout.setFont(font());
    QTextOption option(alignment_ & Qt::AlignHorizontal_Mask);
    // A word longer than the line is broken inside the word when wrapping is on. Without wrapping,
    // text that is too long runs out of the contents rectangle.
    option.setWrapMode(wordWrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width has to be set before the line's height and position are used: it decides how
        // much text the line takes, where the next one starts and what horizontal alignment refers
        // to.
        line.setLineWidth(contents.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Vertical alignment moves the whole block.
    qreal top = contents.top();
    // A block 40 high in contents 100 high starts 30 below the top when centred and 60 below when
    // at the bottom. A block taller than the contents gets a negative shift, so centred text
    // overflows equally above and below.
    if (alignment_ & Qt::AlignVCenter) {
        top += (contents.height() - height) / 2;
    } else if (alignment_ & Qt::AlignBottom) {
        top += contents.height() - height;
    }
    layout.setPosition(QPointF(contents.left(), top));
}

// Measures the text without margins and paddings. The contents height of 0 is harmless, because
// vertical alignment only moves the layout's position and the line rectangles read here are
// relative to it.
QSizeF MLabel::TextSize(qreal width) const {
    QTextLayout layout;
    layOutText(layout, QRectF(0, 0, width, 0));
    QRectF bounds;
    for (int i = 0; i < layout.lineCount(); ++i) {
        bounds |= layout.lineAt(i).naturalTextRect();
    }
    const qreal height = layout.lineCount() > 0
                             ? layout.lineAt(layout.lineCount() - 1).rect().bottom()
                             : QFontMetricsF(font()).height();
    // Rounded up so that a label given exactly this size has room for its text: a natural width of
    // 57.3 becomes 58.
    return {std::ceil(bounds.width()), std::ceil(height)};
}

QSizeF MLabel::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which != Qt::PreferredSize && which != Qt::MinimumSize) {
        return MWidgetController::sizeHint(which, constraint);
    }
    const MLabelStyle& style = LabelStyleOf(view());
    const qreal extraWidth = style.marginLeft() + style.marginRight() + style.paddingLeft() +
                             style.paddingRight();
    const qreal extraHeight = style.marginTop() + style.marginBottom() + style.paddingTop() +
                              style.paddingBottom();
    // Wide enough that ordinary text stays on one line. Only a wrapped label with a width
    // constraint is measured narrower: a constraint of 200 with 20 of margins and paddings lays
    // the text out at 180, and the result adds the 20 back. The lower bound of 1 keeps the line
    // width positive when margins and paddings use up the constraint.
    qreal width = 1e6;
    if (wordWrap_ && constraint.width() > 0) {
        width = qMax<qreal>(1, constraint.width() - extraWidth);
    }
    const QSizeF text = TextSize(width);
    if (which == Qt::MinimumSize && wordWrap_) {
        // A wrapped label can be as narrow as a word wants; only its height is asked.
        return {extraWidth, text.height() + extraHeight};
    }
    return {text.width() + extraWidth, text.height() + extraHeight};
}

// Uses the same rectangle as drawContents, so a tap is tested against the text as painted. Points
// in margins, in paddings or beside a short line give -1.
int MLabel::textPositionAt(const QPointF& point) const {
    QTextLayout layout;
    layOutText(layout, contentsRect());
    const QPointF local = point - layout.position();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF box = line.naturalTextRect();
        if (local.y() < box.top() || local.y() >= box.bottom() || local.x() < box.left() ||
            local.x() >= box.right()) {
            continue;
        }
        // The character whose box holds the point, not the nearest cursor position.
        for (int at = line.textStart(); at < line.textStart() + line.textLength(); ++at) {
            // The two edges are ordered by qMin and qMax because x falls as the position grows in
            // right-to-left text.
            const qreal left = line.cursorToX(at);
            const qreal right = line.cursorToX(at + 1);
            if (local.x() >= qMin(left, right) && local.x() < qMax(left, right)) {
                return at;
            }
        }
    }
    return -1;
}

void MLabel::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // A press beside the text stores -1, which lies in no match because match starts are never
    // negative.
    pressedPosition_ = textPositionAt(event->pos());
    // Only a press on a match is the label's; the rest goes to what lies below.
    for (MCommonLabelHighlighter* highlighter : highlighters()) {
        for (const auto& match : highlighter->matches(text_)) {
            if (pressedPosition_ >= match.first && pressedPosition_ < match.first + match.second) {
                event->accept();
                return;
            }
        }
    }
    // An ignored press does not make the label the scene's mouse grabber, so the matching release
    // goes elsewhere and mouseReleaseEvent is not called for it.
    event->ignore();
}

void MLabel::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const int pressed = pressedPosition_;
    const int released = textPositionAt(event->pos());
    // Cleared before any signal goes out, so each press can count for at most one tap.
    pressedPosition_ = -1;
    if (pressed < 0 || released < 0) {
        return;
    }
    // A tap is a press and a release on the same match.
    for (MCommonLabelHighlighter* highlighter : highlighters()) {
        for (const auto& match : highlighter->matches(text_)) {
            const int end = match.first + match.second;
            // The end is exclusive: a match (4, 3) covers positions 4 to 6. Sliding from one match
            // to another therefore emits nothing, even when both belong to the same highlighter.
            if (pressed >= match.first && pressed < end && released >= match.first &&
                released < end) {
                emit highlighter->clicked(text_.mid(match.first, match.second));
                // Stops at the first hit, so where matches of several highlighters overlap, the
                // one added first gets the tap.
                return;
            }
        }
    }
}

void MLabelView::drawContents(QPainter* painter, const QStyleOptionGraphicsItem*) const {
    // The cast is unchecked, so this view may only be set on an MLabel.
    auto* label = static_cast<MLabel*>(controller());
    const MLabelStyle& style = *this->style().operator->();
    QTextLayout layout;
    label->layOutText(layout, label->contentsRect());
    QVector<QTextLayout::FormatRange> formats;
    for (MCommonLabelHighlighter* highlighter : label->highlighters()) {
        for (const auto& match : highlighter->matches(label->text())) {
            QTextLayout::FormatRange range;
            range.start = match.first;
            range.length = match.second;
            range.format.setForeground(style.highlightColor());
            range.format.setFontUnderline(true);
            formats.append(range);
        }
    }
    painter->save();
    // The pen colours the text outside the matches; the ranges in formats override it for the
    // matched parts.
    painter->setPen(style.color());
    // The offset is zero because layOutText has already put the contents position into the layout.
    layout.draw(painter, QPointF(0, 0), formats);
    painter->restore();
}

// MLabelView::style() casts to MLabelStyleContainer without a check, so the container made here
// must be of that type.
MWidgetStyleContainer* MLabelView::createStyleContainer() const {
    return new MLabelStyleContainer;
}

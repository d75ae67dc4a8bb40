#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegExp>
#include <QString>
#include <QTextLayout>

#include "platform/sdk/touch/MWidgetController.h"

// Marks the parts of a label's text that match a pattern; a tap on one emits clicked with the
// matched text.
class MCommonLabelHighlighter : public QObject {
    Q_OBJECT
public:
    explicit MCommonLabelHighlighter(const QRegExp& pattern, QObject* parent = nullptr);

    QRegExp pattern() const { return pattern_; }
    // The matches in text as (start, length), in order; a pattern that matches empty text marks
    // nothing.
    QList<QPair<int, int>> matches(const QString& text) const;

signals:
    void clicked(const QString& match);

private:
    QRegExp pattern_;
};

// A text on one line or wrapped, with highlighters whose matches answer taps.
class MLabel : public MWidgetController {
    Q_OBJECT
public:
    explicit MLabel(QGraphicsItem* parent = nullptr);
    explicit MLabel(const QString& text, QGraphicsItem* parent = nullptr);
    ~MLabel() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // Not owned; a highlighter that is deleted drops out.
    void addHighlighter(MCommonLabelHighlighter* highlighter);
    void removeHighlighter(MCommonLabelHighlighter* highlighter);
    QList<MCommonLabelHighlighter*> highlighters() const;

    // The text laid out in the label's contents rectangle, for painting and for taps.
    void layOutText(QTextLayout& layout, const QRectF& contents) const;
    QRectF contentsRect() const;
    // The text position under a point of the label, -1 when none.
    int textPositionAt(const QPointF& point) const;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QSizeF TextSize(qreal width) const;

    QString text_;
    bool wordWrap_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QList<QPointer<MCommonLabelHighlighter>> highlighters_;
    int pressedPosition_ = -1;
};

// Paints a label's text inside its margins and paddings, the highlighted matches underlined in
// the highlight colour.
class MLabelView : public MWidgetView {
public:
    void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;

    const MLabelStyleContainer& style() const {
        return static_cast<const MLabelStyleContainer&>(MWidgetView::style());
    }
    const char* styleType() const override { return "MLabelStyle"; }

protected:
    MWidgetStyleContainer* createStyleContainer() const override;
};

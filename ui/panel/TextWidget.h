#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QStaticText>
#include <QString>
#include <QTextOption>

#include "ui/panel/Widget.h"

// A shortened text and its width in pixels.
struct ElidedText {
    QString text;
    int width = 0;
};

// The system's text label: one text through a cached QStaticText, with its own font, colour,
// alignments, wrapping and a maximum width beyond which the text is shortened with an ellipsis,
// inside its first quoted passage when that is enough. Percentage margins are in the font's
// units (average characters across, line heights down). Laid out lazily, once per change, when
// the size or a paint asks. The default background until the owner sets another.
class ZvTextWidget : public ZvWidget {
    Q_OBJECT

public:
    static constexpr int kNoMaximum = -1;
    static constexpr int kWordWrap = 1;  // QTextOption::WordWrap

    explicit ZvTextWidget(const QString& text = QString(), QGraphicsItem* parent = nullptr);

    void OnMarginsChanged() override { layoutDirty = true; }
    QSizeF ContentSize() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    virtual void PaintText(QPainter* painter);
    // Only while the layout is dirty.
    virtual void UpdateLayout();

    void SetText(const QString& value);
    void SetFont(const QFont& value);
    void SetColor(const QColor& value);
    void SetTextFormat(Qt::TextFormat value);
    // Pixels; -1 no maximum, 0 the widget's own width.
    void SetMaxWidth(int value);
    // The text is as wide as the available width, not only as its shortened form.
    void SetFillWidth(bool value);
    void SetWrapMode(int value);
    // The lines inside the text block.
    void SetTextAlignment(Qt::Alignment value);
    // The block inside the margin box; shows at the next paint.
    void SetAlignment(Qt::Alignment value);
    // A one-line text that fits the maximum width is centred.
    void SetCenterShortText(bool value) { centerShortText = value; }
    void SetOptionIgnored(bool /*value*/) {}

    QString GetText() const { return text; }
    QFont GetFont() const { return font; }
    Qt::Alignment GetTextAlignment() const { return textAlignment; }
    Qt::Alignment GetAlignment() const { return blockAlignment; }
    int GetWrapMode() const { return wrapMode; }
    int GetMaxWidth() const { return maxWidth; }
    bool IsFillWidth() const { return fillWidth; }
    bool IsCenterShortText() const { return centerShortText; }
    bool IsLayoutDirty() const { return layoutDirty; }
    // The laid-out (possibly shortened) text.
    QString GetShownText() const { return staticText.text(); }
    QSizeF GetShownSize() const { return staticText.size(); }
    QTextOption GetShownOption() const { return staticText.textOption(); }
    // Where the last paint put the text block, in item coordinates.
    QRect GetTextRect() const { return textRect; }

    // One line shortened to the width: inside the first quoted passage ("..." or the curly
    // pair) when the passage is wider than the excess plus two average characters, else at the
    // right end. Unchanged when it fits or the width is negative.
    static ElidedText ElideLine(const QString& text, const QFontMetricsF& metrics, int width);
    // Each word shortened on its own; the spaces before words kept, the ones after the last
    // dropped.
    static ElidedText ElideWords(const QString& text, const QFontMetricsF& metrics, int width);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void Changed(bool relayout, bool geometry, bool repaint);

    Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignTop;
    Qt::Alignment blockAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    bool centerShortText = false;
    int wrapMode = 0;
    Qt::TextFormat textFormat = Qt::AutoText;
    int maxWidth = kNoMaximum;
    bool fillWidth = false;
    QString text;
    QColor color{Qt::white};
    QFont font;
    QStaticText staticText;
    bool layoutDirty = true;
    QRect textRect;
};

#pragma once

#include <QPixmap>
#include <QString>

#include "platform/sdk/touch/MWidgetController.h"

// A cell of a list: a title, in the first style under an optional icon's side with a subtitle
// below it. It is transparent, so that the list's selection shows behind it.
class MContentItem : public MWidgetController {
    Q_OBJECT
public:
    enum ContentItemStyle { IconAndTwoTextLabels = 0, SingleTextLabel = 1 };
    Q_ENUM(ContentItemStyle)

    explicit MContentItem(ContentItemStyle style = IconAndTwoTextLabels,
                          QGraphicsItem* parent = nullptr);
    ~MContentItem() override;

    ContentItemStyle itemStyle() const { return style_; }
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    QPixmap pixmap() const { return pixmap_; }
    void setPixmap(const QPixmap& pixmap);

    // Where the title is drawn.
    QRectF titleRect() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    static QColor textColor();
    static QColor lineColor();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    QRectF IconRect() const;
    QRectF TextRect() const;

    ContentItemStyle style_;
    QString title_;
    QString subtitle_;
    QPixmap pixmap_;
};

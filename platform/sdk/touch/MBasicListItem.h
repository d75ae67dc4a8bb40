#pragma once

#include <QString>

#include "platform/sdk/touch/MWidgetController.h"

class MImageWidget;
class MLabel;
class QGraphicsGridLayout;
class QGraphicsLayout;

// A list row: a title, with a subtitle, with an image, by item style. The parts are made on
// first use. The layout is made by createLayout when the item is first polished (or enters a
// scene, if sooner) and again at a style change (clearLayout first); the returned layout becomes
// the item's, and a part that it does not hold is hidden (until then a part lies unplaced, at no
// size). A press released inside the item clicks it.
class MBasicListItem : public MWidgetController {
    Q_OBJECT
public:
    enum ItemStyle { SingleTitle = 0, TitleWithSubtitle = 1, IconWithTitleAndSubtitle = 3 };
    Q_ENUM(ItemStyle)

    explicit MBasicListItem(ItemStyle style = SingleTitle, QGraphicsItem* parent = nullptr);
    ~MBasicListItem() override;

    ItemStyle itemStyle() const { return style_; }
    void setItemStyle(ItemStyle style);

    QString title() const;
    void setTitle(const QString& title);
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);

    MLabel* titleLabelWidget();
    MLabel* subtitleLabelWidget();
    MImageWidget* imageWidget();
    // Takes the widget as the item's child; the one before is deleted.
    void setImageWidget(MImageWidget* widget);

signals:
    void clicked();

protected:
    // The layout for the current style; the default places the parts in a grid of its own.
    virtual QGraphicsLayout* createLayout();
    // Empties the layout before a new one is made, without deleting the parts.
    virtual void clearLayout();

    void polishEvent() override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void ApplyLayout();

    ItemStyle style_;
    QString title_;
    QString subtitle_;
    MLabel* titleLabel_ = nullptr;
    MLabel* subtitleLabel_ = nullptr;
    MImageWidget* image_ = nullptr;
    QGraphicsGridLayout* grid_ = nullptr;
    bool laidOut_ = false;
};

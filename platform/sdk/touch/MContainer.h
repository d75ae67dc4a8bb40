#pragma once

#include <QString>

#include "platform/sdk/touch/MWidgetController.h"

class QGraphicsLinearLayout;

// A panel: a header bar with its title over a central widget, which it owns.
class MContainer : public MWidgetController {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool headerVisible READ headerVisible WRITE setHeaderVisible)

public:
    explicit MContainer(QGraphicsItem* parent = nullptr);
    explicit MContainer(const QString& title, QGraphicsItem* parent = nullptr);
    ~MContainer() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool headerVisible() const { return headerVisible_; }
    void setHeaderVisible(bool visible);
    // The widget before is deleted; the container is made one when none was set.
    QGraphicsWidget* centralWidget();
    void setCentralWidget(QGraphicsWidget* widget);
    qreal headerHeight() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

private:
    void UpdateMargins();

    QString title_;
    bool headerVisible_ = true;
    QGraphicsLinearLayout* layout_;
    QGraphicsWidget* central_ = nullptr;
};

#pragma once

#include <QString>

#include "platform/sdk/touch/MWidgetController.h"

// A horizontal slider: a groove filled up to the handle, an optional title above, the handle's
// label over the handle and the minimum and maximum labels at the ends. A press or a drag on the
// groove moves the handle, and every value it passes is told by valueChanged. The range keeps
// the value inside it without telling anyone.
class MSlider : public MWidgetController {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ maximum)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString handleLabel READ handleLabel WRITE setHandleLabel)
    Q_PROPERTY(QString minLabel READ minLabel WRITE setMinLabel)
    Q_PROPERTY(QString maxLabel READ maxLabel WRITE setMaxLabel)

public:
    explicit MSlider(QGraphicsItem* parent = nullptr, const QString& title = QString());
    ~MSlider() override;

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // A maximum below the minimum is taken as the minimum.
    void setRange(int minimum, int maximum);
    int value() const { return value_; }
    // Clamped into the range; a change is told.
    void setValue(int value);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString handleLabel() const { return handleLabel_; }
    void setHandleLabel(const QString& text);
    bool isHandleLabelVisible() const { return handleLabelVisible_; }
    void setHandleLabelVisible(bool visible);
    QString minLabel() const { return minLabel_; }
    void setMinLabel(const QString& text);
    QString maxLabel() const { return maxLabel_; }
    void setMaxLabel(const QString& text);
    bool isMinLabelVisible() const { return minLabelVisible_; }
    void setMinLabelVisible(bool visible);
    bool isMaxLabelVisible() const { return maxLabelVisible_; }
    void setMaxLabelVisible(bool visible);

    // The groove in item coordinates, and the value a point on it stands for.
    QRectF grooveRect() const;
    int valueAt(qreal x) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

signals:
    void valueChanged(int value);
    void sliderPressed();
    void sliderReleased();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    qreal LineHeight() const;
    void Changed();

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    QString title_;
    QString handleLabel_;
    QString minLabel_;
    QString maxLabel_;
    bool handleLabelVisible_ = false;
    bool minLabelVisible_ = false;
    bool maxLabelVisible_ = false;
};

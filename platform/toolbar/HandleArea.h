#pragma once

#include <QList>
#include <QPointer>

#include "platform/sdk/touch/MStylableWidget.h"
#include "platform/toolbar/FlickGesture.h"
#include "platform/toolbar/ToolbarStyles.h"

class MImToolbarZorvo;
class QGraphicsLayoutItem;
class QGraphicsLinearLayout;

// A stylable strip that recognises flicks and tells each finished one by its direction.
class Handle : public MStylableWidget {
    Q_OBJECT
public:
    explicit Handle(QGraphicsItem* parent = nullptr);
    ~Handle() override;

    // The handle's only content; an item there already is taken out first.
    void setContentItem(QGraphicsLayoutItem* item);
    const char* styleType() const override { return "HandleStyle"; }

signals:
    void flickUp(const FlickGesture& gesture);
    void flickDown(const FlickGesture& gesture);
    void flickLeft(const FlickGesture& gesture);
    void flickRight(const FlickGesture& gesture);

protected:
    bool event(QEvent* event) override;
    // Taken, so that the moves that follow reach the handle and its gesture.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    MWidgetStyleContainer* createStyleContainer() const override;

private:
    void emitFlick(const FlickGesture& gesture);

    QGraphicsLinearLayout* layout_;
};

// The strip that carries the toolbar above the keyboard. It counts as part of the keyboard's
// screen region and input-method area, and places itself right above the topmost visible widget
// it tracks (with none tracked it stays where its owner puts it). Its handle's flicks are passed
// on as its own.
class SharedHandleArea : public MWidget {
    Q_OBJECT
public:
    SharedHandleArea(MImToolbarZorvo* toolbar, QGraphicsItem* parent = nullptr);
    ~SharedHandleArea() override;

    void setInputMethodMode(int mode) { inputMethodMode_ = mode; }
    int inputMethodMode() const { return inputMethodMode_; }
    // A null widget is ignored; the area follows the widget's top edge and visibility.
    void trackWidget(QGraphicsWidget* widget);
    // As wide as the keyboard window's visible scene, keeping its height.
    void fitToSceneWidth();

    Handle* handle() const { return handle_; }
    QGraphicsWidget* zeroSizeWidget() const { return zeroSize_; }
    MImToolbarZorvo* toolbar() const { return toolbar_; }

signals:
    void flickUp(const FlickGesture& gesture);
    void flickDown(const FlickGesture& gesture);
    void flickLeft(const FlickGesture& gesture);
    void flickRight(const FlickGesture& gesture);

public slots:
    void updatePosition();

protected:
    bool event(QEvent* event) override;

private:
    void forwardFlicks(Handle* handle);

    QGraphicsLinearLayout* layout_;
    Handle* handle_;
    QGraphicsWidget* zeroSize_;
    QList<QPointer<QGraphicsWidget>> tracked_;
    MImToolbarZorvo* toolbar_;
    int inputMethodMode_ = 0;
};

#pragma once

#include <QString>

#include <memory>

#include "platform/sdk/touch/MWidget.h"

class MWidgetController;
class QPainter;
class QStyleOptionGraphicsItem;

// How a controller looks: it paints the controller's background and contents.
class MWidgetView {
public:
    virtual ~MWidgetView();
    MWidgetController* controller() const { return controller_; }
    virtual void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option) const;
    virtual void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const;

private:
    friend class MWidgetController;
    MWidgetController* controller_ = nullptr;
};

// A widget with a style name, an active state and a view that paints it.
class MWidgetController : public MWidget {
    Q_OBJECT
public:
    explicit MWidgetController(QGraphicsItem* parent = nullptr);
    ~MWidgetController() override;

    QString styleName() const { return styleName_; }
    void setStyleName(const QString& name);
    bool isActive() const { return active_; }
    void setActive(bool active);
    // Takes the view; null leaves the controller unpainted.
    void setView(MWidgetView* view);
    MWidgetView* view() const { return view_.get(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

private:
    QString styleName_;
    bool active_ = false;
    std::unique_ptr<MWidgetView> view_;
};

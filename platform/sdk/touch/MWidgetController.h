#pragma once

#include <QString>

#include <memory>

#include "platform/sdk/touch/MStyle.h"
#include "platform/sdk/touch/MWidget.h"

class MWidgetController;
class QPainter;
class QStyleOptionGraphicsItem;

// How a controller looks: it paints the controller's background and contents from the style
// its container picks by the style type the view names (the container is made on first use).
class MWidgetView {
public:
    MWidgetView();
    virtual ~MWidgetView();
    MWidgetView(const MWidgetView&) = delete;
    MWidgetView& operator=(const MWidgetView&) = delete;

    MWidgetController* controller() const { return controller_; }
    virtual void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option) const;
    virtual void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const;
    // The contents' size inside the margins; (-1, -1) when the view has no opinion.
    virtual QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const;

    MWidgetStyleContainer& style();
    const MWidgetStyleContainer& style() const;
    virtual const char* styleType() const { return "MWidgetStyle"; }

protected:
    virtual MWidgetStyleContainer* createStyleContainer() const;
    // Run when the view is set on its controller: what the style imposes on the controller.
    virtual void applyStyle() {}

private:
    friend class MWidgetController;
    MWidgetController* controller_ = nullptr;
    mutable std::unique_ptr<MWidgetStyleContainer> style_;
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

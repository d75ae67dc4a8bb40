#pragma once

#include <memory>

#include "platform/sdk/touch/MStyle.h"
#include "platform/sdk/touch/MWidgetController.h"

// A widget that is its own view: it reads its looks from the style its container picks, by the
// style type it names. The container is made on first use.
class MStylableWidget : public MWidgetController {
    Q_OBJECT
public:
    explicit MStylableWidget(QGraphicsItem* parent = nullptr);
    ~MStylableWidget() override;

    MWidgetStyleContainer& style();
    const MWidgetStyleContainer& style() const;
    virtual const char* styleType() const { return "MWidgetStyle"; }

protected:
    virtual MWidgetStyleContainer* createStyleContainer() const;

private:
    mutable std::unique_ptr<MWidgetStyleContainer> style_;
};

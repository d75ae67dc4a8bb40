#pragma once

#include <QString>

class QGraphicsWidget;

// A plugin's page in the platform's settings: its title, icon and content.
class MAbstractInputMethodSettings {
public:
    virtual ~MAbstractInputMethodSettings() = default;
    virtual QString title() = 0;
    virtual QString icon() = 0;
    // The caller owns the widget.
    virtual QGraphicsWidget* createContentWidget(QGraphicsWidget* parent = nullptr) = 0;
};

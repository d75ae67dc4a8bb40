#pragma once

#include <QList>
#include <QPointer>

#include "platform/sdk/touch/MStylableWidget.h"
#include "platform/toolbar/ToolbarStyles.h"

class QGraphicsLinearLayout;

// One row of toolbar widgets. It remembers every widget given to it, in order, but lays out only
// the available (visible) ones, so that hidden items leave no gap; a change of availability
// re-lays the row out and is told by regionUpdated. The widgets are the toolbar's.
class WidgetBarZorvo : public MStylableWidget {
    Q_OBJECT
public:
    explicit WidgetBarZorvo(QGraphicsItem* parent = nullptr);
    ~WidgetBarZorvo() override;

    // An index below 0 or past count() is refused with a warning.
    void insert(int index, MWidget* widget, bool available);
    void append(MWidget* widget, bool available) { insert(count(), widget, available); }
    int count() const { return widgets_.count(); }
    void removeDeletedWidgets();
    // Null for an index outside the bar.
    MWidget* widgetAt(int index) const;
    int indexOf(MWidget* widget) const;
    bool contains(MWidget* widget) const { return indexOf(widget) >= 0; }

    const char* styleType() const override { return "WidgetBarZorvoStyle"; }
    QGraphicsLinearLayout* barLayout() const { return layout_; }

signals:
    void regionUpdated();

public slots:
    // For the sender, a widget of the bar whose availability changed.
    void updateLayout();

protected:
    // (0, 0) while the bar holds no widget at all.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    // Taken, so that it does not reach the items beneath.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    MWidgetStyleContainer* createStyleContainer() const override;

private:
    // The layout position of the widget's item, the layout's count when it is not laid out.
    int layoutIndexOf(QGraphicsLayoutItem* item) const;

    QGraphicsLinearLayout* layout_;
    QList<QPointer<MWidget>> widgets_;
};

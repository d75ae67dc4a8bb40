#pragma once

#include <QHash>
#include <QList>
#include <QString>

class MWidget;

// Keeps widgets that scrolled out of a list, by class name, so that a list can take one back
// instead of making a new one. The stock is the recycler's until taken; what is left is deleted
// with the application.
class MWidgetRecycler {
public:
    static MWidgetRecycler* instance();

    // Takes the widget: it leaves its parent and scene and is hidden. Beyond the stock limit of
    // its class it is deleted.
    void recycle(MWidget* widget);
    // A kept widget of that class name (the meta-object's), null when none; it is the caller's.
    MWidget* take(const QString& className);

    int maxItemsPerClass() const { return maxItemsPerClass_; }
    void setMaxItemsPerClass(int count);
    // How many of that class are kept.
    int count(const QString& className) const;
    // Deletes every kept widget.
    void clear();

private:
    MWidgetRecycler() = default;
    ~MWidgetRecycler();
    static void DeleteInstance();

    QHash<QString, QList<MWidget*>> stock_;
    int maxItemsPerClass_ = 10;
};

#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/sdk/touch/MWidgetController.h"

class MPopupList;
class QStringListModel;

// A combo box: its title above the current item's text. A click opens a popup list of the items;
// a pick there makes the row current, closing it otherwise tells dismissed. currentIndexChanged
// tells every change of the index made by setCurrentIndex, a pick or clear (-1); adding items
// never does, so a box without a current item keeps none.
class MComboBox : public MWidgetController {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentText READ currentText)
    Q_PROPERTY(QStringList items READ items)

public:
    explicit MComboBox(QGraphicsItem* parent = nullptr);
    ~MComboBox() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QStringList items() const { return items_; }
    int count() const { return items_.size(); }
    QString itemText(int index) const { return items_.value(index); }
    void addItem(const QString& text);
    void addItems(const QStringList& texts);
    // No items and no current item.
    void clear();
    int currentIndex() const { return current_; }
    QString currentText() const { return items_.value(current_); }
    // -1 for none; an index beyond the items is ignored.
    void setCurrentIndex(int index);

    // The user's pick of a row in the popup.
    void pick(int index);
    // Opens the popup over the current window; null when none could be shown.
    MPopupList* showPopup();
    MPopupList* popup() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

signals:
    void currentIndexChanged(int index);
    void activated(int index);
    void dismissed();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString title_;
    QStringList items_;
    int current_ = -1;
    QPointer<MPopupList> popup_;
    QStringListModel* popupModel_ = nullptr;
    bool picked_ = false;
};

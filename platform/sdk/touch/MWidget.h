#pragma once

#include <QGraphicsWidget>

// The toolkit's widget: a graphics widget that knows whether it is on display, that is visible
// in a scene that a shown view draws.
class MWidget : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit MWidget(QGraphicsItem* parent = nullptr);
    ~MWidget() override;

    bool isOnDisplay() const { return onDisplay_; }
    // Texts in the current language; the toolkit calls it when the language changes.
    virtual void retranslateUi();

    // Re-checks every widget of the scene, after a view of it was shown or hidden.
    static void updateDisplayState(QGraphicsScene* scene);

signals:
    void displayEntered();
    void displayExited();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void UpdateDisplayState();

    bool onDisplay_ = false;
};

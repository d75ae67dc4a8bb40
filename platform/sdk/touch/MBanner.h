#pragma once

#include <QString>
#include <QTimer>

#include "platform/sdk/touch/MSceneWindow.h"

// A short notice: a titled box along the top of the scene that disappears by itself after
// three seconds. Its appearance is told to the toolkit's event observer ("banner", title).
class MBanner : public MSceneWindow {
    Q_OBJECT
public:
    explicit MBanner(QGraphicsItem* parent = nullptr);
    ~MBanner() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    static constexpr int kShownMs = 3000;

private:
    void HandleAppearing();

    QString title_;
    QTimer timer_;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/sdk/Namespace.h"
#include "platform/sdk/touch/MWidgetController.h"

// What a button shows and what it stands for in a dialog: its text, its standard-button value
// (0 for none) and its role.
class MButtonModel : public QObject {
    Q_OBJECT
public:
    explicit MButtonModel(QObject* parent = nullptr) : QObject(parent) {}

    QString text() const { return text_; }
    void setText(const QString& text);
    M::StandardButton standardButton() const { return standard_; }
    void setStandardButton(M::StandardButton button) { standard_ = button; }
    M::ButtonRole role() const { return role_; }
    void setRole(M::ButtonRole role) { role_ = role; }
    bool isDown() const { return down_; }
    void setDown(bool down);

    // A press released over the button.
    void click() { emit clicked(); }

signals:
    void clicked();
    void textChanged();
    void downChanged();

private:
    QString text_;
    M::StandardButton standard_ = M::NoStandardButton;
    M::ButtonRole role_ = M::InvalidRole;
    bool down_ = false;
};

// A push button over a model: a press inside and a release inside click it.
class MButton : public MWidgetController {
    Q_OBJECT
public:
    explicit MButton(QGraphicsItem* parent = nullptr);
    // Shares the model, which stays its owner's.
    explicit MButton(MButtonModel* model, QGraphicsItem* parent = nullptr);
    explicit MButton(const QString& text, QGraphicsItem* parent = nullptr);
    ~MButton() override;

    MButtonModel* model() const { return model_; }
    QString text() const { return model_ ? model_->text() : QString(); }
    void setText(const QString& text);
    // A theme icon's name; empty for none.
    QString iconID() const { return iconID_; }
    void setIconID(const QString& iconID);
    // A checkable button flips its checked state on every click, before clicked, and tells it
    // by toggled.
    bool isCheckable() const { return checkable_; }
    void setCheckable(bool checkable) { checkable_ = checkable; }
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    void click();
    // The view's kind: switchType paints an on/off switch, anything else a push button.
    static const char* const switchType;
    QString viewType() const { return viewType_; }
    void setViewType(const QString& type);

signals:
    void clicked();
    void toggled(bool checked);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void Attach(MButtonModel* model);

    QPointer<MButtonModel> model_;
    QString iconID_;
    QString viewType_;
    bool checkable_ = false;
    bool checked_ = false;
};

// Paints a button: a rounded background (another colour while down) and its centred text,
// inside the margins and paddings of its style.
class MButtonView : public MWidgetView {
public:
    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;
    void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;
    // The text inside the paddings.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

    const MButtonStyleContainer& style() const {
        return static_cast<const MButtonStyleContainer&>(MWidgetView::style());
    }
    const char* styleType() const override { return "MButtonStyle"; }

protected:
    MWidgetStyleContainer* createStyleContainer() const override;
};

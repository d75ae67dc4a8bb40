#pragma once

#include <QPixmap>
#include <QSharedPointer>
#include <QSizeF>
#include <QString>

#include <memory>

#include "platform/sdk/im/MToolbarData.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/toolbar/ToolbarStyles.h"

// A toolbar button over an application's item: its text, icon, state and visibility follow the
// item's property changes; a press reports the item.
class MToolbarZorvoButton : public MButton {
    Q_OBJECT
public:
    MToolbarZorvoButton(const QSharedPointer<MToolbarItem>& item, QGraphicsItem* parent);
    ~MToolbarZorvoButton() override;

    QSharedPointer<MToolbarItem> item() const { return item_; }
    // Null when the button has no file icon.
    const QPixmap* iconPixmap() const { return iconPixmap_.get(); }
    QString iconFile() const { return iconFile_; }
    int iconSizePercent() const { return iconSizePercent_; }
    // Stores the share without repainting.
    void setIconSizePercent(int percent) { iconSizePercent_ = percent; }

    void updateStyleName();
    // Only an existing file named by an absolute path gives the button a file icon.
    void setIconFile(const QString& path);
    // An empty text changes nothing.
    void setTextAndSize(const QString& text);

signals:
    void clicked(MToolbarItem* item);
    void availabilityChanged();

public slots:
    void updateData(const QString& property);
    void onClick();

private:
    std::unique_ptr<QPixmap> iconPixmap_;
    QString iconFile_;
    int iconSizePercent_ = 100;
    QSharedPointer<MToolbarItem> item_;
    QSizeF initialMinimumSize_{-1, -1};
};

// Draws a toolbar button and, when it has no icon id, its file icon centred in the padded area at
// its size share.
class MToolbarZorvoButtonView : public MButtonView {
public:
    explicit MToolbarZorvoButtonView(MToolbarZorvoButton* button);

    void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;
    // The view's margins around its preferred width, within the button's maximum width; the
    // maximum height.
    QSizeF preferredButtonSize() const;

    const MToolbarZorvoButtonStyleContainer& style() const {
        return static_cast<const MToolbarZorvoButtonStyleContainer&>(MWidgetView::style());
    }
    const char* styleType() const override { return "MToolbarZorvoButtonStyle"; }

protected:
    MWidgetStyleContainer* createStyleContainer() const override;
    // The style's size constraints, those it sets, become the button's.
    void applyStyle() override;

private:
    MToolbarZorvoButton* button_;
};

// A toolbar label over an application's item.
class MToolbarZorvoLabel : public MLabel {
    Q_OBJECT
public:
    MToolbarZorvoLabel(const QSharedPointer<MToolbarItem>& item, QGraphicsItem* parent);
    ~MToolbarZorvoLabel() override;

    QSharedPointer<MToolbarItem> item() const { return item_; }

signals:
    void availabilityChanged();

public slots:
    void updateData(const QString& property);

private:
    QSharedPointer<MToolbarItem> item_;
};

class MToolbarZorvoLabelView : public MLabelView {
public:
    const char* styleType() const override { return "MToolbarZorvoLabelStyle"; }

protected:
    MWidgetStyleContainer* createStyleContainer() const override;
};

// A text id's translation.
QString ToolbarText(const QString& textId);

/*
 * Provides the button and label that present a toolbar item. The constructors copy the item's
 * state into the widget and then subscribe to propertyChanged, after which updateData() re-reads
 * just the property named. Toggle buttons also write their checked state back to the item, and a
 * click is emitted again with the item attached so that the toolbar can run its actions. The
 * button's view supplies the style, works out the preferred size whenever a caption is set, and
 * paints icons loaded from files.
 */
#include "platform/toolbar/ToolbarWidgets.h"

#include <QFileInfo>
#include <QPainter>

// qtTrId() returns the id itself when no translation is found, so a missing entry shows up as the
// raw id. The -1 means that no plural form is wanted.
QString ToolbarText(const QString& textId) {
    return qtTrId(textId.toUtf8().constData(), -1);
}

MToolbarZorvoButton::MToolbarZorvoButton(const QSharedPointer<MToolbarItem>& item,
                                         QGraphicsItem* parent)
    : MButton(parent), item_(item) {
    // The view has to be in place before any caption is set, because setTextAndSize() casts view()
    // to this type.
    setView(new MToolbarZorvoButtonView(this));
    updateStyleName();
    // Taken after the style name is set and before a caption changes the minimum, so that
    // setTextAndSize() can come back to this value later.
    initialMinimumSize_ = minimumSize();
    if (!item_->name().isEmpty()) {
        setObjectName(item_->name());
    }
    // An icon id takes precedence; the file and its size percentage are read only without one.
    if (!item_->iconId().isEmpty()) {
        setIconID(item_->iconId());
    } else {
        iconSizePercent_ = item_->size();
        setIconFile(item_->icon());
    }
    if (!item_->textId().isEmpty()) {
        setTextAndSize(ToolbarText(item_->textId()));
    }
    // A plain text wins over a text id.
    if (!item_->text().isEmpty()) {
        setTextAndSize(item_->text());
    }
    setCheckable(item_->toggle());
    if (item_->toggle()) {
        // Set before the connection below, so the initial state is not written back to the item.
        setChecked(item_->pressed());
        connect(this, &MButton::toggled, item_.data(), &MToolbarItem::setPressed);
    }
    setEnabled(item_->enabled());
    setVisible(item_->isVisible());
    connect(this, &MButton::clicked, this, &MToolbarZorvoButton::onClick);
    connect(item_.data(), &MToolbarItem::propertyChanged, this, &MToolbarZorvoButton::updateData);
}

MToolbarZorvoButton::~MToolbarZorvoButton() = default;

void MToolbarZorvoButton::updateData(const QString& property) {
    if (property == QLatin1String("icon")) {
        setIconFile(item_->icon());
    } else if (property == QLatin1String("iconId")) {
        setIconID(item_->iconId());
    } else if (property == QLatin1String("text")) {
        setTextAndSize(item_->text());
    } else if (property == QLatin1String("textId")) {
        setTextAndSize(ToolbarText(item_->textId()));
    } else if (property == QLatin1String("pressed")) {
        if (item_->toggle()) {
            setChecked(item_->pressed());
        }
    } else if (property == QLatin1String("enabled")) {
        setEnabled(item_->enabled());
    } else if (property == QLatin1String("visible")) {
        setVisible(item_->isVisible());
        // Emitted after setVisible(), so listeners already see the new visibility.
        emit availabilityChanged();
    } else if (property == QLatin1String("size")) {
        iconSizePercent_ = item_->size();
        update();
    }
    // Runs for every property name, including those with no branch above, because the style name
    // depends on the texts and on the highlight and custom flags.
    updateStyleName();
}

void MToolbarZorvoButton::onClick() {
    emit clicked(item_.data());
}

// A custom, highlighted item without text or text id gets "MToolbarZorvoIconButtonHighlighted".
// Items that are not custom get an empty style name.
void MToolbarZorvoButton::updateStyleName() {
    if (!item_) {
        return;
    }
    QString name;
    if (item_->isCustom()) {
        name = item_->text().isEmpty() && item_->textId().isEmpty()
                   ? QStringLiteral("MToolbarZorvoIconButton")
                   : QStringLiteral("MToolbarZorvoTextButton");
        if (item_->highlighted()) {
            name += QLatin1String("Highlighted");
        }
    }
    setStyleName(name);
}

// Accepts only an absolute path to an existing file; anything else removes the current icon. A
// rejected path is not remembered, so setting it again retries the load, while a path already
// loaded is not read again.
void MToolbarZorvoButton::setIconFile(const QString& path) {
    if (path == iconFile_) {
        return;
    }
    iconPixmap_.reset();
    iconFile_.clear();
    const QFileInfo file(path);
    if (!path.isEmpty() && file.isAbsolute() && file.isFile()) {
        iconPixmap_ = std::make_unique<QPixmap>(path);
        iconFile_ = path;
    }
    update();
}

void MToolbarZorvoButton::setTextAndSize(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    setText(text);
    const QSizeF preferred = static_cast<MToolbarZorvoButtonView*>(view())->preferredButtonSize();
    setPreferredSize(preferred);
    // Keeps the minimum width from exceeding the preferred width. With an initial minimum of 100,
    // a caption needing 80 lowers the minimum to 80, and a later one needing 150 restores 100,
    // because the comparison uses the initial value and not the current one.
    setMinimumSize(initialMinimumSize_.width() > preferred.width() ? preferred
                                                                   : initialMinimumSize_);
}

MToolbarZorvoButtonView::MToolbarZorvoButtonView(MToolbarZorvoButton* button) : button_(button) {}

MWidgetStyleContainer* MToolbarZorvoButtonView::createStyleContainer() const {
    return new MToolbarZorvoButtonStyleContainer;
}

void MToolbarZorvoButtonView::applyStyle() {
    const MToolbarZorvoButtonStyle& own = *style().operator->();
    // A size counts as valid when neither dimension is negative; otherwise the button keeps the
    // limit it has.
    if (own.minimumSize().isValid()) {
        button_->setMinimumSize(own.minimumSize());
    }
    if (own.maximumSize().isValid()) {
        button_->setMaximumSize(own.maximumSize());
    }
}

QSizeF MToolbarZorvoButtonView::preferredButtonSize() const {
    const MToolbarZorvoButtonStyle& own = *style().operator->();
    const qreal width =
        own.marginLeft() + sizeHint(Qt::PreferredSize, QSizeF(-1, -1)).width() + own.marginRight();
    // With margins of 8 and a maximum of 284 by 56, a hint of 120 gives 136 by 56, and a hint of
    // 300 is cut from 316 to 284.
    return {qMin(button_->maximumWidth(), width), button_->maximumHeight()};
}

void MToolbarZorvoButtonView::drawContents(QPainter* painter,
                                           const QStyleOptionGraphicsItem* option) const {
    MButtonView::drawContents(painter, option);
    const QPixmap* pixmap = button_->iconPixmap();
    // The base view has drawn its contents by now; a file icon is added on top only when no icon
    // id is set.
    if (!button_->iconID().isEmpty() || !pixmap) {
        return;
    }
    const MToolbarZorvoButtonStyle& own = *style().operator->();
    const QSizeF size = button_->size();
    const QSizeF area(size.width() - own.paddingLeft() - own.paddingRight(),
                      size.height() - own.paddingTop() - own.paddingBottom());
    // For a 100 by 56 button with paddings of 8, the area is 84 by 40. At 50 percent the target is
    // 42 by 20, so a square pixmap is scaled to 20 by 20 and drawn at (40, 18), centered in the
    // area.
    const QSizeF target(area.width() * button_->iconSizePercent() / 100,
                        area.height() * button_->iconSizePercent() / 100);
    const QSizeF scaled = QSizeF(pixmap->size()).scaled(target, Qt::KeepAspectRatio);
    const QRectF into(own.paddingLeft() + area.width() / 2 - scaled.width() / 2,
                      own.paddingTop() + area.height() / 2 - scaled.height() / 2, scaled.width(),
                      scaled.height());
    painter->drawPixmap(into, *pixmap, QRectF(pixmap->rect()));
}

MToolbarZorvoLabel::MToolbarZorvoLabel(const QSharedPointer<MToolbarItem>& item,
                                       QGraphicsItem* parent)
    : MLabel(parent), item_(item) {
    setView(new MToolbarZorvoLabelView);
    if (!item_->name().isEmpty()) {
        setObjectName(item_->name());
    }
    // Here the text id wins over the plain text, the reverse of the button's order.
    setText(item_->textId().isEmpty() ? item_->text() : ToolbarText(item_->textId()));
    setVisible(item_->isVisible());
    connect(item_.data(), &MToolbarItem::propertyChanged, this, &MToolbarZorvoLabel::updateData);
}

MToolbarZorvoLabel::~MToolbarZorvoLabel() = default;

// Whichever text property changed last decides the caption; names other than these three are
// ignored.
void MToolbarZorvoLabel::updateData(const QString& property) {
    if (property == QLatin1String("text")) {
        setText(item_->text());
    } else if (property == QLatin1String("textId")) {
        setText(ToolbarText(item_->textId()));
    } else if (property == QLatin1String("visible")) {
        setVisible(item_->isVisible());
        emit availabilityChanged();
    }
}

MWidgetStyleContainer* MToolbarZorvoLabelView::createStyleContainer() const {
    return new MToolbarZorvoLabelStyleContainer;
}

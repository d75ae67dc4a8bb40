/*
 * Implements one entry of a choice bar and the styles that entries share. The style table hands
 * out one style per kind, with fonts, colours, margins and background. An item turns its text into
 * a row of text and icon parts only when its parts or its content size are asked for; a new text
 * or icon marks the parts stale, while a new style is applied to built parts at once. Two toggle
 * effects drive the highlight and press levels, which Draw paints as overlays. Taps and pans go to
 * the owner, and the result of a pan decides whether the parent may have it.
 */
#include "ui/choice/ChoiceItem.h"

#include <QEasingCurve>
#include <QGestureEvent>
#include <QGraphicsLinearLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

#include "ui/config/Config.h"
#include "ui/panel/ButtWidget.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/TextWidget.h"
#include "ui/util/Strings.h"

namespace {

const char* const kAddIconKey = "choice.item.icon.name.add";
const char* const kTextMarginKey = "choice.item.text.margin";
const char* const kIconMarginKey = "choice.item.icon.margin";
const char* const kIconKeyPrefix = "icon.";
constexpr int kPercentMargins = 1;
constexpr int kPixelMargins = 0;
constexpr int kAlphaFull = 255;

// Cuts a strip of the height off the top (or bottom) of rect and fills it.
void FillTopStrip(QPainter* painter, QRectF& rect, int height, const QColor& color) {
    const QRectF strip(rect.left(), rect.top(), rect.width(), height);
    painter->fillRect(strip, color);
    rect.setTop(rect.top() + height);
}

void FillBottomStrip(QPainter* painter, QRectF& rect, int height, const QColor& color) {
    const QRectF strip(rect.left(), rect.bottom() - height, rect.width(), height);
    painter->fillRect(strip, color);
    rect.setBottom(rect.bottom() - height);
}

void FillLeftStrip(QPainter* painter, QRectF& rect, int width, const QColor& color) {
    const QRectF strip(rect.left(), rect.top(), width, rect.height());
    painter->fillRect(strip, color);
    rect.setLeft(rect.left() + width);
}

// Works on a copy, so the style's own colour stays as it is; the clamp keeps the alpha in the 0 to
// 255 that Qt expects.
QColor WithAlpha(QColor color, int alpha) {
    color.setAlpha(std::clamp(alpha, 0, kAlphaFull));
    return color;
}

}  // namespace

// --- style ---

ZvChoiceItemStyle::ZvChoiceItemStyle(const RefPtr<ZvConfig>& config) {
    if (!config) {
        // Without a configuration the icon name and the margins keep their initial values.
        return;
    }
    addIconName = config->GetString(QLatin1String(kAddIconKey), QString());
    ZvMargins margins;
    // Read into a local and taken over only on success, so that a failed read leaves the style's
    // margins as they were.
    if (config->GetMargins(QLatin1String(kTextMarginKey), margins, kPercentMargins)) {
        textMargins = margins;
    }
    // Reset, so that the icon's read does not start from the text's margins.
    margins = ZvMargins();
    if (config->GetMargins(QLatin1String(kIconMarginKey), margins, kPixelMargins)) {
        iconMargins = margins;
    }
}

ZvChoiceItemStyleRef ZvChoiceItemStyle::Create(const RefPtr<ZvConfig>& config,
                                               const ZvFaceRef<IZvFontLoader>& fontLoader,
                                               unsigned kind) {
    // Gives a null style for a kind outside the table. The table's Get replaces such a kind by 0
    // before it calls here.
    if (kind >= kStyleKinds) {
        return {};
    }
    ZvChoiceItemStyleRef style(new ZvChoiceItemStyle(config));
    const int textStyle = kind == kDefaultCandidateKind ? kDefaultTextStyle : kTextStyle;
    if (kind == kDefaultCandidateKind) {
        style->textColor = QColor("#00a8ff");
    } else if (kind == kGradientKind) {
        style->gradientTopColor = QColor("#6a6a6a");
        style->gradientBottomColor = QColor("#454545");
    }
    // Without a loader, or without a font for the text style, the style keeps its initial font.
    if (fontLoader) {
        if (const RefPtr<ZvFont> font = fontLoader->GetStyleFont(textStyle, QString(), -1, 0)) {
            style->font = font->GetQFont();
        }
    }
    return style;
}

// Shrinks the caller's rect by the lines it paints, and Draw lays its overlays over what is left.
// If each line were 1 px, a 100 x 40 rect with left lines would come back as 98 x 37: two lines
// off the top, one off the bottom, two off the left.
void ZvChoiceItemStyle::PaintBackground(QPainter* painter, QRectF& rect, bool leftLines) const {
    painter->save();
    painter->setPen(Qt::NoPen);
    // Lines of a pixel or so keep hard edges this way; restore() gives the painter its former hint
    // and pen back.
    painter->setRenderHint(QPainter::Antialiasing, false);
    FillTopStrip(painter, rect, topLineWidth, topLineColor1);
    FillTopStrip(painter, rect, topLineWidth, topLineColor2);
    FillBottomStrip(painter, rect, bottomLineWidth, bottomLineColor);
    // Cut after the top and bottom lines, so that those span the full width and the left ones fill
    // only the height between them.
    if (leftLines) {
        FillLeftStrip(painter, rect, leftLineWidth, leftLineColor1);
        FillLeftStrip(painter, rect, leftLineWidth, leftLineColor2);
    }
    if (backgroundKind == kPlain) {
        painter->fillRect(rect, backgroundColor);
    } else {
        painter->fillRect(rect, QBrush(MakeBackgroundGradient(rect, 1.0)));
    }
    painter->restore();
}

QGradient ZvChoiceItemStyle::MakeBackgroundGradient(const QRectF& rect, qreal opacity) const {
    const int alpha = int(opacity * kAlphaFull);
    // Assigning a derived gradient to the base type loses nothing, since QGradient itself stores
    // the kind and the geometry.
    QGradient gradient;
    if (backgroundKind == kRadial) {
        // The radius is half the longer side: 50 for a rect of 100 x 40. The second colour is then
        // reached at the left and right edges, while the top and bottom edges, 20 from the centre,
        // get only 40 % of the way to it in the middle.
        gradient = QRadialGradient(rect.center(), int(std::max(rect.width(), rect.height()) / 2));
    } else {
        gradient = QLinearGradient(rect.topLeft(), rect.bottomLeft());
    }
    gradient.setColorAt(0, WithAlpha(gradientTopColor, alpha));
    gradient.setColorAt(1, WithAlpha(gradientBottomColor, alpha));
    return gradient;
}

ZvChoiceItemStyles& ZvChoiceItemStyles::Instance() {
    static ZvChoiceItemStyles table;
    return table;
}

ZvChoiceItemStyleRef ZvChoiceItemStyles::Get(int kind, const RefPtr<ZvConfig>& config,
                                             const ZvFaceRef<IZvFontLoader>& fontLoader) {
    // Creating a style for a kind beyond the table would hand an item nothing to paint with.
    if (kind < 0 || unsigned(kind) >= ZvChoiceItemStyle::kStyleKinds) {
        kind = 0;
    }
    // Looked up by kind alone: once a kind has its entry, the configuration and the loader passed
    // in are not looked at. Items of one kind thus share one style object, which SetStyle relies
    // on when it compares pointers.
    auto found = styles.find(kind);
    if (found != styles.end()) {
        return found.value();
    }
    ZvChoiceItemStyleRef style = ZvChoiceItemStyle::Create(config, fontLoader, unsigned(kind));
    styles.insert(kind, style);
    return style;
}

// --- item ---

ZvChoiceItem::ZvChoiceItem(IZvChoiceItemOwner* owner, int index, const QString& text,
                           const ZvChoiceItemStyleRef& style, QGraphicsItem* parent)
    : ZvWidget(parent), owner(owner), index(index), style(style) {
    const ZvPanelContextRef context = owner ? owner->GetItemContext() : ZvPanelContextRef();
    setAcceptTouchEvents(context && context->WantsTouchEvents());
    // Qt keeps the painted item as a pixmap and calls the painting again only after update().
    // Whatever Draw reads must therefore call update() when it changes, as the two level setters
    // do.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache, QSize(-1, -1));
    SetText(text);

    highlightEffect = new ZvToggleEffect(this, "highlightLevel");
    highlightEffect->SetValues(0.0, 1.0);
    highlightEffect->SetDurations(kHighlightInMs, kHighlightOutMs);
    highlightEffect->SetEasingCurves(QEasingCurve::OutCubic, QEasingCurve::OutCubic);
    highlightEffect->SetFirst();

    pressEffect = new ZvToggleEffect(this, "pressLevel");
    pressEffect->SetValues(0.0, 1.0);
    pressEffect->SetDurations(kPressInMs, kPressOutMs);
    pressEffect->SetEasingCurves(QEasingCurve::Linear, QEasingCurve::OutCubic);
    pressEffect->SetFirst();
    connect(pressEffect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, this,
            &ZvChoiceItem::OnPressToggleTransComplete, Qt::QueuedConnection);

    SetGesturesEnabled(true);
    // Possible only now, because SetHighlighted uses the effect made above.
    SetHighlighted(false);
}

ZvChoiceItem::~ZvChoiceItem() {
    // The effects animate this item's properties: they stop before it goes.
    highlightEffect.Release();
    pressEffect.Release();
}

void ZvChoiceItem::SetText(const QString& value) {
    if (value == text) {
        return;
    }
    text = value;
    // Only marks the parts stale. The next call that needs them, such as ContentSize or
    // GetTextParts, rebuilds them, so several changes in a row cost one rebuild if nothing asks in
    // between.
    built = false;
    updateGeometry();
}

void ZvChoiceItem::SetIconName(const QString& value) {
    if (value == iconName) {
        return;
    }
    iconName = value;
    built = false;
    updateGeometry();
}

void ZvChoiceItem::SetStyle(const ZvChoiceItemStyleRef& value) {
    // Compares the objects, not their contents: a style that was altered in place and is set again
    // counts as unchanged.
    if (value.Get() == style.Get()) {
        return;
    }
    style = value;
    // A built item shows the new look at once: a word that became the default candidate must
    // not keep the old kind's colour and font until something else restyles it.
    ApplyStyle();
    updateGeometry();
    update();
}

void ZvChoiceItem::SetFlags(int value) {
    if (value == flags) {
        return;
    }
    flags = value;
    SetGesturesEnabled((flags & kInert) == 0);
    // Clearing the flag removes the icon as well, since the name then becomes empty and the
    // rebuild adds no leading icon.
    SetIconName((flags & kAddIcon) != 0 && style ? style->addIconName : QString());
    // Needed also when the icon stays the same, because the flags decide whether the maximum text
    // width applies. After an icon change the parts are stale and this does nothing; the rebuild
    // then applies the new flags.
    ApplyTextStyle();
}

void ZvChoiceItem::SetMaxTextWidth(int pixels) {
    // Remembered even while nothing is built; the build applies it. An item with flags ignores it.
    maxTextWidth = pixels;
    ApplyTextStyle();
}

void ZvChoiceItem::SetHighlighted(bool on) {
    // No automatic return, unlike the press: the highlight stays until it is switched off.
    highlightEffect->SetSecondAutoToggle(0);
    if (on) {
        highlightEffect->ToggleToSecond();
    } else {
        highlightEffect->ToggleToFirst();
    }
}

void ZvChoiceItem::AnimatePress() {
    if (style) {
        SetTextColor(style->pressedTextColor);
    }
    // The effect rises, holds for this time and falls by itself, so the caller has no press to
    // end.
    pressEffect->SetSecondAutoToggle(kPressHoldMs);
    pressEffect->ToggleToSecond();
    // Phase 0 is the resting state. If the toggle did not leave it, no start is announced, since
    // no completed fall would follow to announce the end.
    if (pressEffect->GetPhase() != 0) {
        emit OnPressAnim(true);
    }
}

void ZvChoiceItem::OnPressToggleTransComplete(bool isFirstToSecond) {
    // The report reads the effect's state when it arrives: the rise's report that comes after
    // the fall began is not the end of the press.
    if (isFirstToSecond || pressEffect->GetPhase() != 0) {
        return;
    }
    if (style) {
        // Undoes the colour set by AnimatePress, with the colour of the present style, which may
        // have been replaced during the press.
        SetTextColor(style->textColor);
    }
    emit OnPressAnim(false);
}

void ZvChoiceItem::SetGesturesEnabled(bool on) {
    gesturesOn = on;
    const ZvGestureTypes& types = GetGestureTypes();
    if (on) {
        if (types.pan != Qt::LastGestureType) {
            // With these flags the parent also gets the later parts of a pan that this item
            // ignores, not just its start. HandlePan needs that: it ignores horizontal drags so
            // that the bar can scroll.
            grabGesture(types.pan,
                        Qt::ReceivePartialGestures | Qt::IgnoredGesturesPropagateToParent);
        }
        if (types.tap != Qt::LastGestureType) {
            grabGesture(types.tap);
        }
    } else {
        if (types.pan != Qt::LastGestureType) {
            ungrabGesture(types.pan);
        }
        if (types.tap != Qt::LastGestureType) {
            ungrabGesture(types.tap);
        }
    }
}

void ZvChoiceItem::SetHighlightLevel(qreal value) {
    highlightLevel = value;
    update();
}

void ZvChoiceItem::SetPressLevel(qreal value) {
    pressLevel = value;
    update();
}

// The list is the item's own. The next rebuild deletes the parts in it, so pointers taken from it
// must not be kept across a change of text or icon.
const QList<ZvTextWidget*>& ZvChoiceItem::GetTextParts() {
    BuildContent();
    return textParts;
}

const QList<ZvButtWidget*>& ZvChoiceItem::GetIconParts() {
    BuildContent();
    return iconParts;
}

QStringList ZvChoiceItem::DescribeParts() {
    BuildContent();
    QStringList parts;
    if (!partLayout) {
        return parts;
    }
    // Walks the layout and not the two lists, because only the layout knows how texts and icons
    // alternate. The stretches at both ends are not counted as items. An icon is reported by its
    // image name, after the configuration lookup of AddIconPart.
    for (int i = 0; i < partLayout->count(); ++i) {
        QGraphicsLayoutItem* entry = partLayout->itemAt(i);
        if (auto* textPart = dynamic_cast<ZvTextWidget*>(entry)) {
            parts << QStringLiteral("text:") + textPart->GetText();
        } else if (auto* iconPart = dynamic_cast<ZvButtWidget*>(entry)) {
            parts << QStringLiteral("icon:") + iconPart->GetImageName();
        }
    }
    return parts;
}

QSizeF ZvChoiceItem::ContentSize() const {
    // The parts are a cache of the text's shape: measuring builds them.
    auto* self = const_cast<ZvChoiceItem*>(this);
    self->BuildContent();
    if (!partLayout) {
        // No parts, no layout: the negative size is Qt's way of saying that no size is given.
        return QSizeF(-1, -1);
    }
    return partLayout->effectiveSizeHint(Qt::PreferredSize);
}

QSizeF ZvChoiceItem::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    return ZvWidget::sizeHint(which, constraint);
}

void ZvChoiceItem::Draw(QPainter* painter) {
    if (!style) {
        return;
    }
    QRectF rect = boundingRect();
    // The left lines divide an item from the one before it, so the item at index 0 goes without.
    // rect is a local copy because the call shrinks it, which keeps the overlays below off the
    // lines.
    style->PaintBackground(painter, rect, index != 0);
    // A level of 0.5 gives alpha 127. Below 1/255 the alpha is 0 and the overlay is skipped.
    const int highlightAlpha = int(highlightLevel * kAlphaFull);
    if (highlightAlpha > 0) {
        QRadialGradient highlight(rect.center(), int(std::max(rect.width(), rect.height()) / 2));
        highlight.setColorAt(0, WithAlpha(style->highlightCentreColor, highlightAlpha));
        highlight.setColorAt(1, WithAlpha(style->highlightEdgeColor, highlightAlpha));
        painter->fillRect(rect, QBrush(highlight));
    }
    const int pressAlpha = int(kAlphaFull * pressLevel);
    if (pressAlpha > 0) {
        painter->fillRect(rect, WithAlpha(style->pressColor, pressAlpha));
    }
}

bool ZvChoiceItem::sceneEvent(QEvent* event) {
    if (event->type() == QEvent::GraphicsSceneMousePress && gesturesOn) {
        // The item takes the press, so that its gestures see the moves and the release too.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::Gesture) {
        return ZvWidget::sceneEvent(event);
    }
    if (!gesturesOn) {
        // An event that was already on its way when the gestures were switched off is left
        // unhandled.
        return false;
    }
    auto* gestures = static_cast<QGestureEvent*>(event);
    const ZvGestureTypes& types = GetGestureTypes();
    if (auto* tap = qobject_cast<ZvTapGesture*>(gestures->gesture(types.tap))) {
        HandleTapGesture(tap);
        gestures->accept(tap);
    }
    // One event can carry both gestures, and each is answered separately: an ignored pan goes on
    // to the parent even if the tap was accepted. A gesture that is not in the event gives null
    // and is skipped.
    if (auto* pan = qobject_cast<ZvPanGesture*>(gestures->gesture(types.pan))) {
        if (HandlePanGesture(pan)) {
            gestures->accept(pan);
        } else {
            gestures->ignore(pan);
        }
    }
    return true;
}

void ZvChoiceItem::HandleTapGesture(ZvTapGesture* gesture) {
    // The tap's state is not looked at here: the owner gets each report and has to tell them apart
    // itself.
    if (owner) {
        owner->HandleItemTap(this, gesture);
    }
}

bool ZvChoiceItem::HandlePanGesture(ZvPanGesture* gesture) {
    return HandlePan(gesture->state(), gesture->dragDirection, gesture->Displacement().y(),
                     gesture);
}

// Returns whether the item keeps the pan. lockDirection selects the axis and is kept apart from
// the sign of the vertical travel, so the owner learns up or down even before a direction is
// locked.
bool ZvChoiceItem::HandlePan(Qt::GestureState state, int lockDirection, qreal verticalTravel,
                             ZvPanGesture* gesture) {
    // Cuts off fractions, so movement of less than a pixel has no direction: -0.8 becomes 0, while
    // -12.5 becomes -12 and counts as up.
    const int travel = int(verticalTravel);
    const int direction = travel == 0  ? zorvo::kNoDirection
                          : travel < 0 ? zorvo::kUp
                                       : zorvo::kDown;
    const bool horizontal = lockDirection == zorvo::kLeft || lockDirection == zorvo::kRight;
    const bool vertical = lockDirection == zorvo::kUp || lockDirection == zorvo::kDown;
    if (!owner) {
        return false;
    }
    if (state == Qt::GestureUpdated || state == Qt::GestureFinished) {
        if (horizontal) {
            // The bar scrolls; a vertical pick that was under way ends without a pick.
            if (owner->IsVerticalPickActive()) {
                owner->FinishItemPan(this, direction, gesture, false);
            }
            return false;
        }
        // Also reached at the end of the pan, so that the owner has the last position before
        // FinishItemPan. A pan that ends with no direction locked passes false there and so picks
        // nothing.
        owner->HandleItemPan(this, direction, gesture);
    }
    if (state == Qt::GestureFinished) {
        owner->FinishItemPan(this, direction, gesture, vertical);
    }
    // A pan that has just started gets here without any call to the owner; accepting it keeps its
    // updates coming to this item.
    return true;
}

void ZvChoiceItem::BuildContent() {
    if (built) {
        return;
    }
    ClearContent();
    // The item's own icon comes before all parts of the text.
    if (!iconName.isEmpty()) {
        AddIconPart(iconName);
    }
    // Parts are added in the order of the text: a word, a placeholder and another word become
    // text, icon, text.
    for (const TextSegment& segment : ParsePlaceholders(text)) {
        if (segment.kind == TextSegment::kPlaceholder) {
            AddIconPart(segment.text);
        } else if (!segment.text.isEmpty()) {
            AddTextPart(segment.text);
        }
    }
    // Set before the styling, because ApplyStyle and ApplyTextStyle return at once while the item
    // is not built.
    built = true;
    if (partLayout) {
        ApplyStyle();
        // Together with the stretch that EnsureLayout put in front, this one centres the parts in
        // a wider item.
        partLayout->addStretch(1);
        setLayout(partLayout);
        partLayout->invalidate();
        // Arranges the parts now, so that a caller that triggered the build from ContentSize gets
        // a size that includes them.
        partLayout->activate();
    }
    updateGeometry();
}

void ZvChoiceItem::ClearContent() {
    if (partLayout) {
        setLayout(nullptr);  // deletes the layout, not the parts
        partLayout = nullptr;
    }
    // The parts are child items that the layout never owned, so they are deleted by hand. The
    // lists are cleared because qDeleteAll leaves the old pointers in them.
    qDeleteAll(iconParts);
    iconParts.clear();
    qDeleteAll(textParts);
    textParts.clear();
}

// Called for each part, but makes the layout only for the first. An item without icon and text
// therefore has none, which ContentSize and DescribeParts take as empty.
void ZvChoiceItem::EnsureLayout() {
    if (partLayout) {
        return;
    }
    partLayout = new QGraphicsLinearLayout(Qt::Horizontal);
    partLayout->setContentsMargins(0, 0, 0, 0);
    partLayout->setSpacing(0);
    partLayout->addStretch(1);
}

void ZvChoiceItem::AddTextPart(const QString& part) {
    auto* textPart = new ZvTextWidget(part, this);
    textPart->SetWrapMode(0);
    textPart->SetDrawCallback({});
    textPart->SetMaxWidth(0);
    // Fixed in width, so that spare room goes to the stretches and not into the part.
    textPart->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    textPart->setVisible(!part.isEmpty());
    textParts.append(textPart);
    EnsureLayout();
    partLayout->addItem(textPart);
}

void ZvChoiceItem::AddIconPart(const QString& name) {
    const ZvPanelContextRef context = owner ? owner->GetItemContext() : ZvPanelContextRef();
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    // A name such as add is looked up as icon.add; without such an entry, or without a
    // configuration, the name itself is the image name.
    const QString image =
        config ? config->GetString(QLatin1String(kIconKeyPrefix) + name, name) : name;
    auto* iconPart = new ZvButtWidget(context, image, this);
    iconPart->SetScaleMode(kIconScaleMode);
    iconPart->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    iconParts.append(iconPart);
    EnsureLayout();
    partLayout->addItem(iconPart);
}

void ZvChoiceItem::ApplyStyle() {
    if (!built) {
        return;
    }
    ApplyTextStyle();
    ApplyIconMargins();
}

void ZvChoiceItem::ApplyTextStyle() {
    if (!built || !style) {
        return;
    }
    for (ZvTextWidget* textPart : textParts) {
        textPart->SetFont(style->font);
        textPart->SetColor(style->textColor);
        textPart->SetMargins(style->textMargins);
        // Any flag at all lifts the maximum; plain items are held to the width given by
        // SetMaxTextWidth.
        textPart->SetMaxWidth(flags == 0 ? maxTextWidth : ZvTextWidget::kNoMaximum);
    }
}

void ZvChoiceItem::ApplyIconMargins() {
    if (!style) {
        return;
    }
    const ZvPanelContextRef context = owner ? owner->GetItemContext() : ZvPanelContextRef();
    for (ZvButtWidget* iconPart : iconParts) {
        iconPart->SetMargins(style->iconMargins);
        // The button has no size of its own: the icon asks for its image's, inside the margins.
        const RefPtr<ZvBitmap> image =
            context ? context->GetBitmapUnscaled(iconPart->GetImageName()) : RefPtr<ZvBitmap>();
        // An image of 24 x 24 with margins of 4 on all sides asks for 32 x 32. If the image is not
        // found, the part keeps the preferred size it had.
        if (image) {
            const ZvMargins& m = style->iconMargins;
            iconPart->setPreferredSize(image->GetSize().width() + m.left + m.right,
                                       image->GetSize().height() + m.top + m.bottom);
        }
    }
}

// Colours only the parts that exist and leaves the style alone, so the next ApplyTextStyle brings
// the normal colour back.
void ZvChoiceItem::SetTextColor(const QColor& color) {
    for (ZvTextWidget* textPart : textParts) {
        textPart->SetColor(color);
    }
}

// The application context's popups: key glow bubbles by key and touch, named text bubbles, the
// one tip bubble, and their placement above the keyboard panel.
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsWidget>

#include "ui/bubbles/BubbleManager.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/bubbles/TextBubbleWidget.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/TextWidget.h"
#include "ui/tracers/PathTracer.h"
#include "ui/tracers/PathTracerManager.h"

// Two bubble managers, each built on first use, hold the popups: one for key glows, the other for
// named text bubbles and the tip. Bubbles are found again by name, so the names given here link
// showing, moving and hiding. The creating methods return an empty ref while uiOn is false, and
// callers test for that. Positions arrive in the panel item's coordinates and are mapped to the
// panel root, which is the parent of every bubble placed here. Tips go either to a bar on the
// panel or to a bubble that replaces the previous tip, depending on config.
const QString ZvAppContext::kNotifyBar = QStringLiteral("notifybar");
// Stands for "no position given"; PlaceBubble recognises it through IsUnset and falls back to a
// fixed spot.
const QPointF ZvAppContext::kUnsetPoint(-1000000, -1000000);

namespace {

QGraphicsWidget* WidgetOf(const ZvBubbleRef& bubble) {
    return bubble ? qobject_cast<QGraphicsWidget*>(bubble->GetQObject()) : nullptr;
}

bool IsUnset(const QPointF& point) {
    return qAbs(point.x() - ZvAppContext::kUnsetPoint.x()) <= 0.00001 &&
           qAbs(point.y() - ZvAppContext::kUnsetPoint.y()) <= 0.00001;
}

// Registered, then shown: the manager does not show what it is given.
void ShowIn(ZvBubbleManager& manager, const ZvBubbleRef& bubble) {
    manager.AddBubble(bubble);
    bubble->Show();
}

}  // namespace

ZvBubbleManager* ZvAppContext::GetKeyBubbleManager() const {
    return keyBubbles.Get();
}

ZvBubbleManager* ZvAppContext::GetTextBubbleManager() const {
    return textBubbles.Get();
}

// --- key bubbles ---

QString ZvAppContext::MakeKeyBubbleName(int key, int touch) {
    // Touch comes before key, so key 5 under touch 2 gives "Key:2:5". HideKeyBubblesOf matches on
    // that leading part, so the two formats must change together.
    return QStringLiteral("Key:%1:%2").arg(touch).arg(key);
}

// Config is read only on the call that builds the manager. Without a config at that moment, the
// shown limit and glowImageName stay as they were, and later calls return early.
void ZvAppContext::SetupKeyBubbles() {
    if (keyBubbles) {
        return;
    }
    keyBubbles = new ZvBubbleManager(0);
    if (config) {
        keyBubbles->SetMaxShown(config->GetInt(QStringLiteral("bubble.key.max.count"), 0));
        glowImageName = config->GetString(QStringLiteral("image.glow"), QStringLiteral("glow"));
    }
}

// A bubble already held for this key and touch is returned as it stands: rect is used only when a
// new one is made, so a repeated call does not move it.
ZvBubbleRef ZvAppContext::ShowKeyBubble(const ZVRect& rect, int key, int touch) {
    if (!uiOn) {
        return {};
    }
    SetupKeyBubbles();
    const QString name = MakeKeyBubbleName(key, touch);
    ZvBubbleRef bubble = keyBubbles->FindBubble(name);
    if (!bubble) {
        bubble = CreateKeyBubble(glowImageName, rect);
        if (bubble) {
            // The name has to be set before the bubble is added and returned, because
            // CreateKeyBubble hands it over with an empty or unset one.
            bubble->SetName(name);
            ShowIn(*keyBubbles, bubble);
            // The name can still be listed from an earlier bubble that has since gone, as the list
            // is pruned only in HideKeyBubblesOf.
            if (!keyBubbleNames.contains(name)) {
                keyBubbleNames.append(name);
            }
        }
    }
    return bubble;
}

// This bubble is not recorded in keyBubbleNames, so HideKeyBubblesOf passes it by. The caller
// keeps the returned ref to reach it, or HideKeyBubbles hides it with the rest.
ZvBubbleRef ZvAppContext::ShowKeyBubbleAt(const ZVRect& rect) {
    if (!uiOn) {
        return {};
    }
    SetupKeyBubbles();
    ZvBubbleRef bubble = CreateKeyBubble(glowImageName, rect);
    if (bubble) {
        ShowIn(*keyBubbles, bubble);
    }
    return bubble;
}

// Trims each side down to a multiple of 10 and splits the remainder between both edges, so keys of
// nearly equal size ask for the same glow size. A width of 47 from left 100 gives left 103 and
// right 143: 3 units lost on the left, 4 on the right. A side under 10 becomes zero.
ZVRect ZvAppContext::SnapKeyBubbleRect(const ZVRect& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    ZVRect snapped;
    snapped.left = rect.left + (width % 10) / 2;
    snapped.right = snapped.left + (width / 10) * 10;
    snapped.top = rect.top + (height % 10) / 2;
    snapped.bottom = snapped.top + (height / 10) * 10;
    return snapped;
}

// Prepares a bubble but neither names, adds nor shows it; ShowKeyBubble and ShowKeyBubbleAt do
// that. An empty ref comes back when the glow image cannot be set.
ZvBubbleRef ZvAppContext::CreateKeyBubble(const QString& imageName, const ZVRect& rect) {
    if (!uiOn) {
        return {};
    }
    SetupKeyBubbles();
    const ZVRect snapped = SnapKeyBubbleRect(rect);
    ZvBubbleRef bubble = keyBubbles->AcquireBubble();
    if (bubble) {
        // A reused bubble may still carry the name of its former key, which would make a lookup
        // for that key return it.
        bubble->SetName(QString());
    } else {
        bubble = ZvBubbleRef(new ZvKeyTapBubbleWidget(ZvPanelContextRef(this)));
    }
    auto* glow = qobject_cast<ZvKeyTapBubbleWidget*>(bubble->GetQObject());
    const QSize size(snapped.right - snapped.left, snapped.bottom - snapped.top);
    if (glow == nullptr || !glow->SetGlowImage(imageName, size, GetTraceColor())) {
        return {};
    }
    PlacePopup(bubble, snapped);
    return bubble;
}

// Only looks: a missing manager yields an empty ref instead of being created.
ZvBubbleRef ZvAppContext::FindKeyBubble(int key, int touch) {
    return keyBubbles ? keyBubbles->FindBubble(MakeKeyBubbleName(key, touch)) : ZvBubbleRef();
}

// keyBubbleNames is left alone here; names whose bubbles have gone are dropped by the next
// HideKeyBubblesOf.
void ZvAppContext::HideKeyBubbles() {
    if (keyBubbles) {
        keyBubbles->HideAll();
    }
}

void ZvAppContext::HideKeyBubblesOf(int touch) {
    if (!keyBubbles) {
        return;
    }
    // The closing colon matters: without it, touch 1 would also match the names of touch 10, such
    // as "Key:10:5".
    const QString prefix = QStringLiteral("Key:%1:").arg(touch);
    QStringList live;
    for (const QString& name : qAsConst(keyBubbleNames)) {
        const ZvBubbleRef bubble = keyBubbles->FindBubble(name);
        if (!bubble) {
            continue;  // gone with its hide: forgotten
        }
        // A bubble about to be hidden stays listed for now, since the manager still finds it; a
        // later pass forgets it once the lookup fails.
        live.append(name);
        if (name.startsWith(prefix)) {
            bubble->Hide();
        }
    }
    keyBubbleNames = live;
}

// --- text bubbles ---

void ZvAppContext::SetupTextBubbles() {
    if (!textBubbles) {
        textBubbles = new ZvBubbleManager(0);
        // Text bubbles are never reused.
        textBubbles->SetPoolSize(0);
    }
}

// Does not check whether the name is taken, so ShowTextBubble looks it up first. The label is set
// up before PlaceBubble runs, because placement uses the widget's preferred size.
ZvTextBubbleRef ZvAppContext::CreateTextBubble(const QString& name, const QString& text,
                                               const QPointF& point, int corner) {
    if (!uiOn) {
        return {};
    }
    SetupTextBubbles();
    const RefPtr<ZvTextBubbleWidget> widget =
        new ZvTextBubbleWidget(ZvPanelContextRef(this), text);
    if (ZvTextWidget* label = widget->GetTextWidget()) {
        label->SetFillWidth(false);
        label->SetWrapMode(1);
        label->SetMaxWidth(-1);
        label->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    widget->setParentItem(GetKeyboardPanelRoot());
    widget->setZValue(GetZValue(2));
    const ZvBubbleRef bubble = widget->QueryBubble();
    bubble->SetName(name);
    ShowIn(*textBubbles, bubble);
    PlaceBubble(bubble, point, corner);
    return widget->QueryTextBubble();
}

ZvTextBubbleRef ZvAppContext::FindTextBubble(const QString& name) {
    if (!textBubbles || name.isEmpty()) {
        return {};
    }
    const ZvBubbleRef bubble = textBubbles->FindBubble(name);
    return bubble ? bubble->QueryTextBubble() : ZvTextBubbleRef();
}

void ZvAppContext::ShowTextBubble(const QString& name, const QString& text, const QPointF& point,
                                  int corner) {
    ZvTextBubbleRef bubble = FindTextBubble(name);
    if (bubble) {
        // Text goes in before placement, since the new text can change the size that PlaceBubble
        // reads.
        bubble->SetText(text);
        PlaceTextBubble(name, point, corner);
    } else {
        bubble = CreateTextBubble(name, text, point, corner);
    }
    if (bubble) {
        // Needed for a bubble that was found but hidden earlier; a newly created one has already
        // been shown.
        bubble->QueryBubble()->Show();
    }
}

void ZvAppContext::ShowTextBubble(const QString& name, const QString& text, const QPoint& anchor,
                                  int corner) {
    ShowTextBubble(name, text, QPointF(anchor), corner);
}

void ZvAppContext::PlaceTextBubble(const QString& name, const QPointF& point, int corner) {
    if (const ZvTextBubbleRef bubble = FindTextBubble(name)) {
        PlaceBubble(bubble->QueryBubble(), point, corner);
    }
}

// Changes only an existing bubble and does nothing for an unknown name. Passing kUnsetPoint moves
// the bubble to PlaceBubble's default spot, whatever point it was given before.
void ZvAppContext::ShowTextBubbleText(const QString& name, const QString& text) {
    if (const ZvTextBubbleRef bubble = FindTextBubble(name)) {
        bubble->SetText(text);
        PlaceTextBubble(name, kUnsetPoint, 0);
        bubble->QueryBubble()->Show();
    }
}

void ZvAppContext::HideTextBubble(const QString& name) {
    if (const ZvTextBubbleRef bubble = FindTextBubble(name)) {
        bubble->QueryBubble()->Hide();
    }
}

// Tips live in the same manager, so this hides the current tip as well.
void ZvAppContext::HideTextBubbles() {
    if (textBubbles) {
        textBubbles->HideAll();
    }
}

// --- tips ---

int ZvAppContext::GetTipStyle() {
    const QString style =
        config ? config->GetString(QStringLiteral("tip.style"), QString()) : QString();
    if (style.compare(QLatin1String("bar"), Qt::CaseInsensitive) == 0) {
        return kTipBar;
    }
    if (style.compare(QLatin1String("native"), Qt::CaseInsensitive) == 0) {
        return kTipNative;
    }
    // The default: a missing config, a missing setting or an unknown word all end up here.
    return kTipBubble;
}

void ZvAppContext::ShowTip(const QString& text, int kind) {
    if (text.isEmpty() || !uiOn) {
        return;
    }
    switch (GetTipStyle()) {
        case kTipBar:
            ShowTipInBar(text);
            break;
        case kTipBubble: {
            int delay = 0;
            if (kind == 1) {
                delay = config->GetInt(QStringLiteral("bubble.text.ms.auto.hide.delay.short"), 0);
            } else if (kind == 2 || kind == 3) {
                delay = config->GetInt(QStringLiteral("bubble.text.ms.auto.hide.delay.normal"), 0);
            }
            // The empty handler leaves it to ShowTipBubble to decide from config whether a tap
            // does anything. Kinds other than 1, 2 and 3 pass a delay of 0.
            ShowTipBubble(text, RefPtr<DispatchArg0<void>>(), delay);
            break;
        }
        default:
            // The platform's banner.
            break;
    }
}

void ZvAppContext::ShowTipInBar(const QString& text) {
    KeyboardPanelWidget* const panel = keyboardPanel.data();
    if (!panel) {
        return;
    }
    // This only makes sure the bar widget exists, so that the lookup below can find it; ShowBar is
    // what brings it up, after the text is in.
    SetNotifyBarVisible(panel, true);
    if (auto* bar = qobject_cast<ZvTextWidget*>(panel->GetBarWidget(kNotifyBar))) {
        bar->SetText(text);
    }
    panel->ShowBar(kNotifyBar, true, false);
}

void ZvAppContext::SetNotifyBarVisible(KeyboardPanelWidget* panel, bool show) {
    if (!panel) {
        return;
    }
    if (!show) {
        panel->RemoveBar(kNotifyBar, false);
        return;
    }
    // An existing bar is kept, so font, colour and margins are chosen once, when it is built.
    if (panel->GetBarWidget(kNotifyBar)) {
        return;
    }
    auto* bar = new ZvTextWidget(QString());
    QFont font = GetFont();
    if (fontLoader) {
        if (const RefPtr<ZvFont> configured = fontLoader->CreateFont(
                IZvFontLoader::kFontKeyTextMedium, QString(), -1, IZvFontLoader::kUnitPoints)) {
            font = configured->GetQFont();
        }
    }
    bar->SetFont(font);
    bar->SetColor(Qt::white);
    // Margins follow the font: a height of 24 gives two margins of 24 and two of 14, as 14.4 is
    // cut to a whole number.
    const int height = QFontMetrics(font).height();
    bar->SetMargins(ZvMargins{height, height, int(0.6 * height), int(0.6 * height), 0});
    bar->SetWrapMode(ZvTextWidget::kWordWrap);
    panel->SetBarWidget(kNotifyBar, bar, false);
}

void ZvAppContext::ShowTipBubble(const QString& text, const RefPtr<DispatchArg0<void>>& tap,
                                 int delayMs) {
    if (!uiOn) {
        return;
    }
    const ZvTextBubbleRef tip = GetTipBubble(text);
    if (!tip) {
        return;
    }
    tip->SetTapHandler(tap);
    tip->SetHideOnTap(true);
    if (!tap) {
        // With no handler, a tap could only dismiss the tip, so it is enabled only if config
        // allows it; without a config it is off. A given handler leaves the widget's own tap
        // setting untouched.
        tip->SetTapEnabled(config && config->GetBool(QStringLiteral("tip.tap.dismiss.enable"), false));
    }
    const ZvBubbleRef bubble = tip->QueryBubble();
    bubble->SetDwellTime(delayMs);
    // GetTipBubble has already shown the bubble, but before its dwell time was known, so Show is
    // called again now that it is set.
    bubble->Show();
}

ZvTextBubbleRef ZvAppContext::GetTipBubble(const QString& text) {
    if (!uiOn) {
        return {};
    }
    SetupTextBubbles();
    // Must come before the new tip is recorded: tipBubbleName holds one name, and overwriting it
    // would leave the old tip with no way to be hidden through HideTipBubble.
    HideTipBubble();
    const RefPtr<ZvTextBubbleWidget> widget =
        new ZvTextBubbleWidget(ZvPanelContextRef(this), text);
    widget->setParentItem(GetKeyboardPanelRoot());
    widget->setZValue(GetZValue(2));
    const ZvBubbleRef bubble = widget->QueryBubble();
    ShowIn(*textBubbles, bubble);
    // No name is chosen here, so the one the bubble carries after being added is kept;
    // HideTipBubble has nothing else to find the tip by.
    tipBubbleName = bubble->GetName();
    const ZvTextBubbleRef tip = widget->QueryTextBubble();
    PlaceTipBubble(tip);
    return tip;
}

void ZvAppContext::PlaceTipBubble(const ZvTextBubbleRef& tip) {
    if (tip) {
        // Alignment 2 centres the tip across the width that the margins leave.
        PlaceInKeyboardArea(tip->QueryBubble(), ZvMargins{0, 0, 5, 5, 1}, 2);
    }
}

void ZvAppContext::HideTipBubble() {
    if (!tipBubbleName.isEmpty()) {
        HideTextBubble(tipBubbleName);
        tipBubbleName.clear();
    }
}

// --- placement ---

QRectF ZvAppContext::MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) {
    QGraphicsItem* const panelItem = GetKeyboardPanelItem();
    if (item == nullptr || panelItem == nullptr) {
        return IZvPanelContext::MapRectToPanelItem(item, rect);
    }
    return item->mapRectToItem(panelItem, rect);
}

// Bubbles are children of the root, so their geometry must be in its coordinates. The rect comes
// back unchanged when either item is missing or both are the same.
QRectF ZvAppContext::MapFromPanelItemToRoot(const QRectF& rect) {
    QGraphicsItem* const panelItem = GetKeyboardPanelItem();
    QGraphicsItem* const root = GetKeyboardPanelRoot();
    if (panelItem == nullptr || root == nullptr || panelItem == root) {
        return rect;
    }
    return panelItem->mapRectToItem(root, rect);
}

void ZvAppContext::PlacePopup(const ZvBubbleRef& bubble, const ZVRect& rect) {
    QGraphicsWidget* const widget = WidgetOf(bubble);
    if (widget == nullptr) {
        return;
    }
    const QRectF mapped = MapFromPanelItemToRoot(
        QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    // The parent is set before the geometry because setGeometry is relative to the parent, and the
    // rect was mapped for the root.
    widget->setParentItem(GetKeyboardPanelRoot());
    widget->setZValue(GetZValue(1));
    widget->setGeometry(mapped);
}

// Gives the widget its preferred size at the top of the area inside the margins. The widget must
// already be a child of the panel root, as the parent is not set here.
void ZvAppContext::PlaceInKeyboardArea(const ZvBubbleRef& bubble, const ZvMargins& margins,
                                       int alignment) {
    QGraphicsWidget* const widget = WidgetOf(bubble);
    QGraphicsItem* const panelItem = GetKeyboardPanelItem();
    if (widget == nullptr || panelItem == nullptr) {
        return;
    }
    const QRectF bounds = panelItem->boundingRect();
    int left = static_cast<int>(bounds.left());
    int top = static_cast<int>(bounds.top());
    int right = static_cast<int>(bounds.right());
    int bottom = static_cast<int>(bounds.bottom());
    const int width = right - left;
    const int height = bottom - top;
    if (margins.mode != 0) {
        // In this mode margins are percentages of the full panel size, taken before any edge
        // moves. Multiplying first keeps the integer division from giving zero: 320 * 5 / 100 is
        // 16, while 5 / 100 alone would be 0.
        left += width * margins.left / 100;
        right -= width * margins.right / 100;
        top += height * margins.top / 100;
        bottom -= height * margins.bottom / 100;
    } else {
        left += margins.left;
        right -= margins.right;
        top += margins.top;
        bottom -= margins.bottom;
    }
    const QSizeF size = widget->effectiveSizeHint(Qt::PreferredSize);
    QRectF placed(left, top, size.width(), size.height());
    if (alignment == 2) {
        // With 320 units free and a bubble 120 wide, spare is 200 and the bubble starts 100 in. A
        // bubble wider than the area gives a negative spare and sticks out on both sides.
        const int spare = (right - left) - static_cast<int>(size.width());
        placed.moveLeft(left + spare / 2);
    }
    widget->setGeometry(MapFromPanelItemToRoot(placed));
}

void ZvAppContext::PlaceBubble(const ZvBubbleRef& bubble, const QPointF& point, int corner) {
    QGraphicsWidget* const widget = WidgetOf(bubble);
    if (widget == nullptr) {
        return;
    }
    QPointF anchor;
    if (IsUnset(point)) {
        // This default is already in root coordinates, so it skips the mapping below, and the
        // caller's corner is dropped along with the missing point.
        anchor = QPointF(10, 10);
        corner = 0;
    } else {
        QGraphicsItem* const panelItem = GetKeyboardPanelItem();
        QGraphicsItem* const root = GetKeyboardPanelRoot();
        anchor = panelItem != nullptr && root != nullptr && panelItem != root
                     ? panelItem->mapToItem(root, point)
                     : point;
    }
    bubble->SetAnchor(QPointF(40, 40));
    // Read back from the bubble, so the offset used for placement is the one the bubble itself
    // holds.
    const QPointF offset = bubble->GetAnchor();
    // The rect starts with its top left on the anchor; PlaceRectAtCorner then gets it, with the
    // corner and offset, before it becomes the geometry.
    QRectF rect(anchor, widget->effectiveSizeHint(Qt::PreferredSize));
    PlaceRectAtCorner(rect, corner, anchor, offset);
    widget->setGeometry(rect);
}

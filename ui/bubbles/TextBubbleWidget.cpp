/*
 * Builds a text bubble from the configuration in its constructor: effect flags, toggle effect,
 * optional shadow and one text item that fills a layout without margins. Later configuration
 * changes do not alter it, since it keeps the base's empty OnConfigChanged. Showing and hiding run
 * through the base class, and their completion comes back queued. A tap arrives as a gesture in
 * event() and goes to HandleTap, which sets the tapped flag that ApplyLevelEffects reads during
 * the hide; Show clears it again.
 */
#include "ui/bubbles/TextBubbleWidget.h"

#include <QFontMetrics>
#include <QGestureEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsLinearLayout>
#include <algorithm>
#include <cmath>

#include "ui/config/Config.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/TextWidget.h"

namespace {

// The engine text style of the bubble's font: the choice list's.
constexpr int kTextStyle = 1;
// Vertical margins are this share of the font's height, horizontal ones a whole height.
constexpr double kVerticalMargin = 0.4;

// A missing time is read as 0 and becomes 10 ms, so an unconfigured bubble still has a short
// transition.
int ClampTransition(int ms) {
    return std::clamp(ms, ZvTextBubbleWidget::kMinTransitionMs,
                      ZvTextBubbleWidget::kMaxTransitionMs);
}

}  // namespace

ZvTextBubbleWidget::ZvTextBubbleWidget(const ZvPanelContextRef& context, const QString& value,
                                       QGraphicsItem* parent)
    : ZvBubbleWidget(context, parent) {
    setAcceptTouchEvents(context && context->WantsTouchEvents());
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    auto getBool = [&config](const char* key) {
        return config && config->GetBool(QLatin1String(key), false);
    };
    auto getInt = [&config](const char* key, int fallback) {
        return config ? config->GetInt(QLatin1String(key), fallback) : fallback;
    };
    auto getCurve = [&config](const char* key) {
        return config ? int(config->GetEasingCurve(QLatin1String(key), QEasingCurve::Linear))
                      : int(QEasingCurve::Linear);
    };
    // Both flags start as true in the base; without a configuration or an entry they end up off
    // here.
    rotationEffect = getBool("bubble.text.effect.rotation.enable");
    sizeEffect = getBool("bubble.text.effect.size.enable");
    shadow = getBool("bubble.text.shadow.effect.enable");

    toggleEffect = new ZvToggleEffect(this, "level");
    toggleEffect->SetEasingCurves(getCurve("bubble.text.curve.show"),
                                  getCurve("bubble.text.curve.hide"));
    toggleEffect->SetDurations(ClampTransition(getInt("bubble.text.ms.show", 0)),
                               ClampTransition(getInt("bubble.text.ms.hide", 0)));
    toggleEffect->SetFirst();

    if (shadow) {
        // One offset serves both axes; a setting of 25 becomes 10.
        const int offset = std::clamp(getInt("bubble.text.shadow.offset", kDefaultShadowOffset),
                                      kMinShadowOffset, kMaxShadowOffset);
        auto* dropShadow = new QGraphicsDropShadowEffect();
        dropShadow->setOffset(offset, offset);
        setGraphicsEffect(dropShadow);  // the item owns it
    }

    // Made without a parent: setLayout below turns it into a child item of this widget, which then
    // owns it.
    text = new ZvTextWidget(value, nullptr);
    const ZvFaceRef<IZvFontLoader> loader =
        context ? context->GetFontLoader() : ZvFaceRef<IZvFontLoader>();
    const RefPtr<ZvFont> font =
        loader ? loader->GetStyleFont(kTextStyle, QString(), -1, 0) : RefPtr<ZvFont>();
    if (font) {
        text->SetFont(font->GetQFont());
    }
    // Measured only after the font is set, as the margins follow it: a height of 20 gives 20 px
    // left and right and int(0.4 x 20) = 8 px above and below.
    const int height = QFontMetrics(text->GetFont()).height();
    ZvMargins margins;
    margins.left = height;
    margins.right = height;
    margins.top = int(kVerticalMargin * height);
    margins.bottom = margins.top;
    text->SetMargins(margins);
    SetMaxOpacity(kOpacity);
    text->SetWrapMode(getBool("bubble.text.single.line") ? 0 : ZvTextWidget::kWordWrap);

    // An unreadable share ("nan", "inf", a word) is the built-in one.
    double share =
        config ? config->GetDouble(QStringLiteral("bubble.text.max.width"), kDefaultMaxWidth)
               : kDefaultMaxWidth;
    // Checked before the clamp, because std::clamp lets a NaN through and converting one to int
    // has no defined result.
    if (!std::isfinite(share)) {
        share = kDefaultMaxWidth;
    }
    share = std::clamp(share, kMinMaxWidth, kMaxMaxWidth);
    const ZVRect keyboard = context ? context->GetKeyboardRect() : ZVRect();
    // A keyboard 1000 px wide with a share of 0.9 allows 900 px of text; a share of 5 is cut to
    // 1.0 and allows 1000.
    text->SetMaxWidth(int(double(keyboard.right - keyboard.left) * share));
    text->SetFillWidth(false);
    text->SetOptionIgnored(true);
    text->SetCenterShortText(true);

    // Queued, so that the effect has finished emitting before a completed hide can free the bubble
    // and the effect with it.
    connect(toggleEffect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, this,
            &ZvTextBubbleWidget::HandleToggleTransitionComplete, Qt::QueuedConnection);

    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(text);
    setLayout(layout);
}

ZvTextBubbleWidget::~ZvTextBubbleWidget() {
    tapHandler.Release();
}

bool ZvTextBubbleWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::GraphicsSceneMousePress:
        case QEvent::TouchBegin:
            // Taken only with taps on; else the press goes on to the items below.
            event->setAccepted(tapEnabled);
            // True only says that the event was dealt with here; the accepted flag set above
            // decides whether the press travels on.
            return true;
        case QEvent::Gesture: {
            auto* gestures = static_cast<QGestureEvent*>(event);
            ZvTapGesture* tap = nullptr;
            for (QGesture* gesture : gestures->gestures()) {
                if ((tap = qobject_cast<ZvTapGesture*>(gesture)) != nullptr) {
                    break;
                }
            }
            if (tap != nullptr) {
                gestures->setAccepted(tap, HandleTap(tap));
            } else {
                gestures->ignore();
            }
            return true;
        }
        default:
            return ZvBubbleWidget::event(event);
    }
}

bool ZvTextBubbleWidget::HandleTap(ZvTapGesture* gesture) {
    // The tap's other states are accepted without acting on them, so that one tap runs the handler
    // once.
    if (gesture->GetTapState() != ZvTapGesture::kPressed) {
        return true;
    }
    // The handler or a receiver may let go of the bubble.
    RefPtr<ZvTextBubbleWidget> self(this);
    emit OnTap();
    if (tapHandler) {
        // Set before the handler runs, so that a hide started inside it already turns the bubble.
        // A tap without a handler leaves the flag alone and the bubble hides without a turn.
        tapped = true;
        // The local reference keeps the handler alive if it replaces or clears itself through
        // SetTapHandler while it runs.
        const RefPtr<DispatchArg0<void>> handler = tapHandler;
        handler->Invoke();
    }
    // Read after the handler, which can therefore still keep the bubble open with
    // SetHideOnTap(false).
    if (hideOnTap) {
        Hide();
    }
    return true;
}

void ZvTextBubbleWidget::Show() {
    tapped = false;
    ZvBubbleWidget::Show();
}

void ZvTextBubbleWidget::SetText(const QString& value) {
    text->SetText(value);
    updateGeometry();
}

QString ZvTextBubbleWidget::GetText() {
    return text->GetText();
}

void ZvTextBubbleWidget::SetTapHandler(const RefPtr<DispatchArg0<void>>& handler) {
    tapHandler = handler;
    // Setting a handler also switches hide on tap on, and a null one switches it off. A different
    // choice has to be made with SetHideOnTap after this call.
    hideOnTap = bool(handler);
}

void ZvTextBubbleWidget::SetTapEnabled(bool on) {
    // Set even when no recognizer is registered, because event() decides by it whether to take a
    // press.
    tapEnabled = on;
    const Qt::GestureType type = GetGestureTypes().tap;
    if (type == Qt::LastGestureType) {
        return;  // no recognizers registered: nothing to grab
    }
    if (on) {
        grabGesture(type, Qt::GestureFlags());
    } else {
        ungrabGesture(type);
    }
}

void ZvTextBubbleWidget::ApplyLevelEffects() {
    const QRectF bounds = boundingRect();
    setTransformOriginPoint(bounds.width() / 2, bounds.height() / 2);
    if (sizeEffect) {
        setScale(qreal(level));
    }
    const bool leaving = !toggleEffect || toggleEffect->IsFirst();
    if (leaving && tapped && rotationEffect) {
        // The level falls from 1 to 0, so the angle runs from 360 over 270 at 0.75 to 0: a
        // completed hide leaves the bubble upright for its next showing.
        setRotation(360.0 * qreal(level));
    }
}

void ZvTextBubbleWidget::HandleToggleTransitionComplete(bool isFirstToSecond) {
    if (isFirstToSecond) {
        // Qt emits this signal too when setVisible changes the item, so a receiver can get it at
        // the start of a showing and again on arrival.
        emit visibleChanged();
    } else {
        Complete();
    }
}

#pragma once

#include <QString>

#include "ui/bubbles/Bubble.h"
#include "ui/bubbles/BubbleWidget.h"

class ZvTapGesture;
class ZvTextWidget;

// A bubble with a short text: tips, prompts and notices above the keyboard. It fades (and, with
// the size effect, grows) in and out by the "bubble.text.*" settings, up to 0.8 opacity, can
// carry a drop shadow, lays its text out on one line or wrapped to a share of the keyboard's
// width, and can react to a tap: run a handler, hide, and turn away while hiding. UI thread only.
class ZvTextBubbleWidget : public ZvBubbleWidget, public IZvTextBubble {
    Q_OBJECT

public:
    static constexpr int kMinTransitionMs = 10;
    static constexpr int kMaxTransitionMs = 20000;
    static constexpr int kDefaultShadowOffset = 5;
    static constexpr int kMinShadowOffset = 1;
    static constexpr int kMaxShadowOffset = 10;
    static constexpr double kDefaultMaxWidth = 0.9;
    static constexpr double kMinMaxWidth = 0.2;
    static constexpr double kMaxMaxWidth = 1.0;
    static constexpr float kOpacity = 0.8f;

    ZvTextBubbleWidget(const ZvPanelContextRef& context, const QString& text,
                       QGraphicsItem* parent = nullptr);
    ~ZvTextBubbleWidget() override;

    // Both faces answer for the one count of the widget.
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    bool event(QEvent* event) override;

    // --- IZvBubble ---
    // Clears the tapped flag first.
    void Show() override;
    ZvTextBubbleRef QueryTextBubble() override { return static_cast<IZvTextBubble*>(this); }

    // --- IZvTextBubble ---
    void SetText(const QString& text) override;
    QString GetText() override;
    void SetTapHandler(const RefPtr<DispatchArg0<void>>& handler) override;
    void SetHideOnTap(bool on) override { hideOnTap = on; }
    void SetTapEnabled(bool on) override;
    ZvBubbleRef QueryBubble() override { return static_cast<IZvBubble*>(this); }

    // The text widget, through which the context sets the text up.
    ZvTextWidget* GetTextWidget() const { return text; }
    bool HasShadow() const { return shadow; }
    bool IsHideOnTap() const { return hideOnTap; }
    bool IsTapped() const { return tapped; }
    bool IsTapEnabled() const { return tapEnabled; }

    // A pressed tap: OnTap, the handler (the bubble counts as tapped) and, with hide on tap, a
    // hide. Other states only accept the gesture. Always true (accepted).
    bool HandleTap(ZvTapGesture* gesture);

signals:
    void OnTap();

public slots:
    // Shown: visibleChanged(); hidden: invisible, then OnComplete.
    void HandleToggleTransitionComplete(bool isFirstToSecond) override;

protected:
    // Scale with the size effect; a turn only for a tapped bubble on its way out.
    void ApplyLevelEffects() override;

private:
    bool shadow = false;
    bool hideOnTap = false;
    bool tapped = false;
    RefPtr<DispatchArg0<void>> tapHandler;
    ZvTextWidget* text = nullptr;  // a child item, through the layout
    bool tapEnabled = false;
};

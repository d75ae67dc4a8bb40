/*
 * Checks the text bubble: its limits on times, shadow and width, the layout of its text widget,
 * taps and their handler, the effects while it hides, and its lifetime under counted references.
 * The fixture supplies a fake context with a 500 pixel wide keyboard, a clock that steps the
 * animations, and a scene for the tests that paint or press. Most tests make a bubble after
 * setting the configuration, bring it up with ShowFully, then send a gesture with Tap or call
 * Hide. Completions are queued, so DeliverCompletions has to follow the clock before the bubble's
 * state is read as settled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGestureEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <functional>

#include "TestBubbles.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/bubbles/TextBubbleWidget.h"
#include "ui/config/Config.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/TextWidget.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::DeliverCompletions;
using zorvo::test::FakePanelContext;

// A bound call that counts its runs and does what the test adds.
class CountingCall : public DispatchArg0<void> {
public:
    void Invoke() override {
        // Counted before the added action runs, since that action may drop the bubble that is
        // making this call.
        ++runs;
        if (then) {
            then();
        }
    }
    // A clone starts with no runs and no added action, so a test sees runs on its own handler only
    // when the bubble invokes the very object it was given.
    RefPtr<DispatchArg0<void>> Clone() const override { return new CountingCall(); }
    int runs = 0;
    std::function<void()> then;
};

// An item below the bubble that takes every press.
class Catcher : public QGraphicsRectItem {
public:
    Catcher() : QGraphicsRectItem(0, 0, 300, 300) {}
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        // Accepting the press stops it here and makes this item the scene's mouse grabber until
        // the release.
        ++presses;
        event->accept();
    }
};

// Text bubbles over the fake context with a 500 px wide keyboard.
struct TextBubbleFixture : ::testing::Test {
    TextBubbleFixture() : context(new FakePanelContext()) {
        // The width of 500 is what the share in bubble.text.max.width is taken of.
        context->keyboardRect = {0, 0, 500, 240};
    }
    RefPtr<ZvTextBubbleWidget> Make(const QString& text = QStringLiteral("Pick a word")) {
        return new ZvTextBubbleWidget(context.Get(), text);
    }
    ZvConfig& Config() { return context->Config(); }
    // A pressed tap gesture, as the recognizer hands it over.
    void Tap(ZvTextBubbleWidget& bubble, int state = ZvTapGesture::kPressed) {
        ZvTapGesture gesture(1.0f, ZvGestureClock());
        // Any state other than kPressed just leaves the gesture unpressed; the value itself is not
        // applied to it.
        if (state == ZvTapGesture::kPressed) {
            gesture.Press();
        }
        QGestureEvent event(QList<QGesture*>{&gesture});
        // The send is synchronous, so a gesture and an event on the stack are enough. After it
        // only these locals are touched, never the bubble, because a handler may have destroyed
        // it.
        QApplication::sendEvent(&bubble, &event);
        EXPECT_TRUE(event.isAccepted(&gesture));
    }
    void ShowFully(ZvTextBubbleWidget& bubble) {
        bubble.Show();
        // Exactly the built-in show time. A test that configures a longer one has to advance the
        // clock further before the bubble counts as shown.
        clock.Advance(100);
        DeliverCompletions();
    }

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
};

// Unlike the key bubble's times, these have a floor of 10 ms: "5" and the unreadable "fast" (taken
// as 0) both give 10, not the built-in 100. Only the show time is configured, so the hide time
// stays at 400.
TEST_F(TextBubbleFixture, TimesAreBetweenTenMsAndTwentySeconds) {
    const struct {
        const char* name;
        const char* show;
        int toShown;
        int toHidden;
    } rows[] = {
        {"built-in", nullptr, 100, 400},
        {"5 ms", "5", 10, 400},
        {"30000 ms", "30000", 20000, 400},
        {"not a number", "fast", 10, 400},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.show != nullptr) {
            Config().SetValue("bubble.text.ms.show", row.show);
        }
        const RefPtr<ZvTextBubbleWidget> bubble = Make();
        const ZvToggleEffect& effect = *bubble->GetToggleEffect();
        EXPECT_EQ(effect.GetSecondState()->GetDuration(), row.toShown);
        EXPECT_EQ(effect.GetFirstState()->GetDuration(), row.toHidden);
        EXPECT_EQ(effect.GetSecondState()->GetEasing(), QEasingCurve::OutQuad);
        EXPECT_EQ(effect.GetFirstState()->GetEasing(), QEasingCurve::OutQuad);
        EXPECT_TRUE(effect.IsFirst());
        EXPECT_EQ(bubble->GetLevel(), 0.0);
    }
}

// The offset is 5 when absent and is otherwise clamped to 1 to 10, so "25" gives 10 while "0" and
// "-3" give 1. The absent row comes first because a value that has been set stays for the rows
// after it.
TEST_F(TextBubbleFixture, TheShadowOffsetIsOneToTenPixels) {
    EXPECT_FALSE(Make()->graphicsEffect()) << "no shadow by default";
    Config().SetValue("bubble.text.shadow.effect.enable", "true");
    const struct {
        const char* name;
        const char* offset;
        qreal pixels;
    } rows[] = {
        {"absent", nullptr, 5}, {"0", "0", 1}, {"25", "25", 10}, {"7", "7", 7}, {"-3", "-3", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.offset != nullptr) {
            Config().SetValue("bubble.text.shadow.offset", row.offset);
        }
        const RefPtr<ZvTextBubbleWidget> bubble = Make();
        EXPECT_TRUE(bubble->HasShadow());
        // The cast gives null both for no effect and for an effect of another type, and the
        // assertion then stops before the offset is read.
        const auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(bubble->graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->offset(), QPointF(row.pixels, row.pixels));
    }
}

// A finite share is clamped to 0.2 to 1.0, so 0.1 of 500 pixels becomes 100 and 1.5 becomes 500.
// Values that are not finite are replaced by the built-in share instead: inf gives 450, not the
// 500 that clamping would give, and nan could not be ordered against the limits at all.
TEST_F(TextBubbleFixture, TheTextIsAtMostAShareOfTheKeyboardsWidth) {
    const struct {
        const char* name;
        const char* share;
        int pixels;
    } rows[] = {
        {"built-in .90", nullptr, 450},
        {"0.1 is raised to 20 %", "0.1", 100},
        {"1.5 is lowered to 100 %", "1.5", 500},
        {"half", "0.5", 250},
        {"nan is the built-in share", "nan", 450},
        {"inf too", "inf", 450},
        {"a word too", "wide", 450},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.share != nullptr) {
            Config().SetValue("bubble.text.max.width", row.share);
        }
        EXPECT_EQ(Make()->GetTextWidget()->GetMaxWidth(), row.pixels);
    }
}

TEST_F(TextBubbleFixture, TheTextWidgetIsLaidOutInTheFontOfStyleOne) {
    // Has to be set before the bubble is made for the 17 points to reach its text widget.
    Config().SetValue("font.choicelist", "*;17pt");
    const RefPtr<ZvTextBubbleWidget> bubble = Make("Hello");
    const ZvTextWidget& text = *bubble->GetTextWidget();
    EXPECT_EQ(text.GetFont().pointSize(), 17);
    EXPECT_EQ(text.GetText(), "Hello");
    EXPECT_EQ(bubble->GetText(), "Hello");
    const int height = QFontMetrics(text.GetFont()).height();
    const ZvMargins& margins = text.GetMarginDefinition();
    // The margins follow the font's height: at a height of 26 pixels the sides get 26 each, and
    // top and bottom get int(10.4) = 10.
    EXPECT_EQ(margins.left, height);
    EXPECT_EQ(margins.right, height);
    EXPECT_EQ(margins.top, int(0.4 * height));
    EXPECT_EQ(margins.bottom, int(0.4 * height));
    EXPECT_EQ(margins.mode, 0) << "pixels, not percent";
    EXPECT_EQ(text.GetWrapMode(), ZvTextWidget::kWordWrap);
    EXPECT_FALSE(text.IsFillWidth());
    EXPECT_TRUE(text.IsCenterShortText());
    EXPECT_EQ(text.parentItem(), bubble.Get());
    EXPECT_EQ(bubble->GetMaxOpacity(), 0.8f);

    Config().SetValue("bubble.text.single.line", "true");
    // The wrap mode is checked on a new bubble, made after the setting; the one above keeps the
    // mode it was made with.
    EXPECT_EQ(Make()->GetTextWidget()->GetWrapMode(), 0);
}

TEST_F(TextBubbleFixture, SettingTheTextRelaysTheBubbleOut) {
    const RefPtr<ZvTextBubbleWidget> bubble = Make("OK");
    const qreal narrow = bubble->effectiveSizeHint(Qt::PreferredSize).width();
    bubble->SetText("A much longer text than before");
    EXPECT_GT(bubble->effectiveSizeHint(Qt::PreferredSize).width(), narrow);
}

TEST_F(TextBubbleFixture, APressFallsThroughWithTapsOffAndIsTakenWithTapsOn) {
    // The scene owns the catcher from addItem on and deletes it, so nothing here does.
    auto* catcher = new Catcher();
    scene.addItem(catcher);
    const RefPtr<ZvTextBubbleWidget> bubble = Make();
    scene.addItem(bubble.Get());
    bubble->setGeometry(50, 50, 200, 80);
    // Puts the bubble above the catcher, whose z value is 0. The press at (100, 80) lies inside
    // both, so whichever takes it is decided by the bubble alone.
    bubble->setZValue(1);
    // A bubble at level 0 is fully transparent, which the scene passes over anyway.
    ShowFully(*bubble);
    auto press = [this] {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(QPointF(100, 80));
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        QApplication::sendEvent(&scene, &event);
        // The release carries no held buttons, which ends the mouse grab. Without it the next
        // press would go straight to the item that took the last one, whatever lies on top.
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setScenePos(QPointF(100, 80));
        release.setButton(Qt::LeftButton);
        QApplication::sendEvent(&scene, &release);
    };
    press();
    EXPECT_EQ(catcher->presses, 1) << "taps off: on to the keyboard below";
    bubble->SetTapEnabled(true);
    EXPECT_TRUE(bubble->IsTapEnabled());
    press();
    EXPECT_EQ(catcher->presses, 1) << "taps on: the bubble takes it";
    bubble->SetTapEnabled(false);
    press();
    EXPECT_EQ(catcher->presses, 2);
    // Returns the bubble to its counted reference, so the scene does not delete it too.
    scene.removeItem(bubble.Get());
}

TEST_F(TextBubbleFixture, AHandlerMakesTheBubbleHideOnTap) {
    const RefPtr<ZvTextBubbleWidget> bubble = Make();
    int taps = 0;
    QObject::connect(bubble.Get(), &ZvTextBubbleWidget::OnTap, [&taps] { ++taps; });
    RefPtr<CountingCall> handler(new CountingCall());

    ShowFully(*bubble);
    Tap(*bubble);
    EXPECT_EQ(taps, 1);
    // A tap without a handler still emits OnTap, but neither hides the bubble nor marks it as
    // tapped.
    EXPECT_TRUE(bubble->IsShown()) << "no handler, no hide";
    EXPECT_FALSE(bubble->IsTapped());

    bubble->SetTapHandler(handler);
    // Setting a handler switches hiding on tap on by itself, and the empty handler at the end
    // switches it off. SetHideOnTap(false) therefore has to come after SetTapHandler to have an
    // effect.
    EXPECT_TRUE(bubble->IsHideOnTap());
    Tap(*bubble, ZvTapGesture::kIdle);  // only a press acts
    EXPECT_EQ(handler->runs, 0);
    Tap(*bubble);
    EXPECT_EQ(handler->runs, 1);
    EXPECT_TRUE(bubble->IsTapped());
    EXPECT_EQ(bubble->GetToggleEffect()->GetPhase(), 1) << "hiding";

    // Shown again from the middle of its hide; the tapped mark belongs to one showing only.
    ShowFully(*bubble);
    EXPECT_FALSE(bubble->IsTapped()) << "a show clears it";
    bubble->SetHideOnTap(false);
    Tap(*bubble);
    EXPECT_EQ(handler->runs, 2);
    EXPECT_TRUE(bubble->IsShown()) << "kept up while the handler still runs";

    bubble->SetTapHandler(RefPtr<DispatchArg0<void>>());
    EXPECT_FALSE(bubble->IsHideOnTap());
}

TEST_F(TextBubbleFixture, AHandlerMayDropTheBubble) {
    QGraphicsRectItem root(0, 0, 300, 300);
    // The bubble is also a child of root, which would delete it at the end. The handler takes it
    // out of the scene before dropping the reference, so that it is destroyed once, through the
    // count.
    RefPtr<ZvTextBubbleWidget> bubble(new ZvTextBubbleWidget(context.Get(), "Tip", &root));
    QPointer<ZvTextBubbleWidget> watch(bubble.Get());
    // This reference keeps the call alive while it runs, even though the bubble that holds it as
    // its handler is destroyed meanwhile.
    RefPtr<CountingCall> handler(new CountingCall());
    handler->then = [&bubble] {
        bubble->RemoveFromScene();
        bubble.Release();
    };
    // Reached through the watch, because the bubble reference itself is emptied in the middle of
    // the tap.
    ShowFully(*watch);
    watch->SetTapHandler(handler);
    Tap(*watch);
    // Whatever holds the bubble while the tap is delivered must have let go of it by the time the
    // send returns.
    EXPECT_TRUE(watch.isNull());
}

TEST_F(TextBubbleFixture, OnlyATappedBubbleTurnsAwayWhileHiding) {
    Config().SetValue("bubble.text.effect.rotation.enable", "true");
    Config().SetValue("bubble.text.effect.size.enable", "true");
    Config().SetValue("bubble.text.ms.hide", "100");
    const struct {
        const char* name;
        bool tapped;
        double degrees;
    } rows[] = {{"untapped", false, 0}, {"tapped", true, 180}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RefPtr<ZvTextBubbleWidget> bubble = Make();
        // Both rows get a handler, so the only difference between them is whether a tap or a plain
        // Hide() starts the hiding.
        bubble->SetTapHandler(new CountingCall());
        ShowFully(*bubble);
        EXPECT_EQ(bubble->rotation(), 0.0) << "no turn on the way in";
        if (row.tapped) {
            Tap(*bubble);
        } else {
            bubble->Hide();
        }
        // Half of the 100 ms hide. The easing puts the level somewhere other than one half, so the
        // test takes the level as it is and checks what follows from it: at level 0.25 the scale
        // is 0.25 and a tapped bubble stands at 90 degrees.
        clock.Advance(50);
        const double level = bubble->GetLevel();
        EXPECT_GT(level, 0.0);
        EXPECT_LT(level, 1.0);
        EXPECT_NEAR(bubble->scale(), level, 1e-6) << "the size effect";
        EXPECT_NEAR(bubble->rotation(), row.tapped ? 360 * level : 0.0, 1e-3);
    }
}

TEST_F(TextBubbleFixture, TheBuiltInBubbleOnlyFadesUpToPointEight) {
    Config().SetValue("bubble.text.ms.hide", "100");
    const RefPtr<ZvTextBubbleWidget> bubble = Make();
    bubble->SetTapHandler(new CountingCall());
    int completions = 0;
    QObject::connect(bubble.Get(), &ZvBubbleWidget::OnComplete, [&completions] { ++completions; });
    ShowFully(*bubble);
    EXPECT_NEAR(bubble->opacity(), 0.8, 1e-6);
    Tap(*bubble);
    clock.Advance(50);
    // The opacity is the maximum of 0.8 times the level, so it falls together with the level
    // instead of waiting for the end.
    EXPECT_NEAR(bubble->opacity(), 0.8 * bubble->GetLevel(), 1e-6);
    EXPECT_EQ(bubble->scale(), 1.0);
    EXPECT_EQ(bubble->rotation(), 0.0);
    clock.Advance(50);
    DeliverCompletions();
    // Only the finished hide is counted. The connection was there during the show as well, and
    // arriving shown did not add to it.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(TextBubbleFixture, ArrivingShownTellsItsVisibility) {
    const RefPtr<ZvTextBubbleWidget> bubble = Make();
    int visibility = 0;
    QObject::connect(bubble.Get(), &QGraphicsObject::visibleChanged,
                     [&visibility] { ++visibility; });
    ShowFully(*bubble);
    // One signal for the whole way from Show() to the delivered completion, not one per animation
    // step.
    EXPECT_EQ(visibility, 1);
}

TEST_F(TextBubbleFixture, BothFacesAnswerForOneCountedWidget) {
    QPointer<ZvTextBubbleWidget> watch;
    ZvTextBubbleRef text;
    {
        const RefPtr<ZvTextBubbleWidget> bubble = Make("Faces");
        watch = bubble.Get();
        // The text face holds a reference of its own, so the widget outlives the block in which
        // its first reference ends.
        text = bubble->QueryTextBubble();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetText(), "Faces");
        EXPECT_EQ(text->QueryBubble()->GetQObject(), bubble.Get());
    }
    EXPECT_FALSE(watch.isNull()) << "the text face keeps it";
    const ZvBubbleRef face = text->QueryBubble();
    // From here on only the bubble face holds the widget, and it can still produce the text face
    // again.
    text.Release();
    EXPECT_FALSE(watch.isNull());
    EXPECT_EQ(face->QueryTextBubble()->GetText(), "Faces");
    // A key bubble has no text face.
    const RefPtr<zorvo::test::PlainBubble> plain(
        new zorvo::test::PlainBubble(context.Get(), nullptr));
    // The query answers with an empty reference rather than failing, so callers have to test it
    // before use.
    EXPECT_FALSE(plain->QueryTextBubble());
}

TEST_F(TextBubbleFixture, AShownBubbleDrawsItsTextInItsBoxAtPointEight) {
    const RefPtr<ZvTextBubbleWidget> bubble = Make("Trace a word without lifting your finger");
    scene.addItem(bubble.Get());
    const QSizeF size = bubble->effectiveSizeHint(Qt::PreferredSize);
    bubble->setGeometry(QRectF(QPointF(10, 10), size));
    const QRect box = bubble->geometry().toRect();
    auto render = [this, &box] {
        // The image reaches about 20 pixels past the box, so the ground can be probed below it;
        // the ground to its left is there because the box starts at 10.
        QImage image(box.right() + 20, box.bottom() + 20, QImage::Format_ARGB32);
        image.fill(QColor(0x20, 0x20, 0x20));
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(image.rect()));
        return image;
    };
    EXPECT_EQ(render().pixel(box.center()), qRgb(0x20, 0x20, 0x20)) << "level 0 shows nothing";
    ShowFully(*bubble);
    const QImage shown = render();
    // Inside the rounded box, left of the text: the stock fill #323232 at 0.8 over the ground.
    const QColor fill = shown.pixelColor(box.left() + 6, box.center().y());
    // In numbers: 50 x 0.8 + 32 x 0.2 = 46.4, clear of the bare ground at 32 even with the
    // tolerance of 2.
    EXPECT_NEAR(fill.red(), 0x32 * 0.8 + 0x20 * 0.2, 2);
    EXPECT_EQ(shown.pixel(box.left() - 3, box.center().y()), qRgb(0x20, 0x20, 0x20));
    EXPECT_EQ(shown.pixel(box.center().x(), box.bottom() + 5), qRgb(0x20, 0x20, 0x20));
    // White text, dimmed to 0.8: its brightest pixel lies well above the fill and below white.
    int brightest = 0;
    for (int x = box.left(); x < box.right(); ++x) {
        for (int y = box.top(); y < box.bottom(); ++y) {
            brightest = std::max(brightest, qRed(shown.pixel(x, y)));
        }
    }
    // White at 0.8 over a ground of 32 comes to 255 x 0.8 + 32 x 0.2, about 210. The band leaves
    // room for smoothed glyph edges, while undimmed white at 255 or a box without text at about 46
    // falls outside it.
    EXPECT_GT(brightest, 180);
    EXPECT_LT(brightest, 235);
    scene.removeItem(bubble.Get());
}

}  // namespace

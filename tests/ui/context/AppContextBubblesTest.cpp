/*
 * Exercises the key glows, text bubbles and tips that an app context shows over its keyboard. The
 * fixture starts a test context with a scripted engine and panel items in a scene; a test then
 * asks the context for bubbles and inspects the widgets behind them. Positions are checked in the
 * coordinates of the panel root, where the keyboard item begins 60 px down. Key bubbles are
 * identified by key and touch, text bubbles by name, and the context remembers the name of the
 * current tip. The last test renders the scene and looks at pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsWidget>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/TestAppContext.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/bubbles/TextBubbleWidget.h"
#include "ui/panel/Control.h"

namespace {

using zorvo::test::ScriptedEngine;
using zorvo::test::TestAppContext;

// Turns a rectangle into "left,top,right,bottom", which makes it comparable in one step and
// readable in failure messages and traces.
std::string Text(const ZVRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// The cast yields null when the object behind the bubble is not a graphics widget; the tests
// dereference the result directly.
QGraphicsWidget* WidgetOf(const ZvBubbleRef& bubble) {
    return qobject_cast<QGraphicsWidget*>(bubble->GetQObject());
}

ZvBubbleWidget* BubbleWidgetOf(const ZvBubbleRef& bubble) {
    return qobject_cast<ZvBubbleWidget*>(bubble->GetQObject());
}

// Each side is cut down to a multiple of ten, and half of what was cut is added to the near edge.
// A width of 47 becomes 40 and the left edge moves by 7 / 2 = 3, from 100 to 103; a height of 33
// becomes 30 and the top moves by 1. A 9 px key shrinks to nothing, at 14.
TEST(AppContextBubbleNamesTest, KeyRectanglesSnapToWholeTensAroundTheirCentre) {
    const struct {
        ZVRect rect;
        const char* snapped;
    } rows[] = {
        {{100, 200, 147, 233}, "103,201,143,231"},
        {{0, 0, 50, 30}, "0,0,50,30"},
        {{10, 10, 19, 19}, "14,14,14,14"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Text(row.rect));
        EXPECT_EQ(Text(ZvAppContext::SnapKeyBubbleRect(row.rect)), row.snapped);
    }
    // The arguments are key, then touch, but the name puts the touch first.
    EXPECT_EQ(ZvAppContext::MakeKeyBubbleName(17, 0), "Key:0:17");
    EXPECT_EQ(ZvAppContext::MakeKeyBubbleName(3, 1), "Key:1:3");
}

// A started context with the UI on, its panel items in the test's scene and a glow image.
class AppContextBubblesTest : public testing::Test {
protected:
    // Order matters here: settings, engine factory, z values and panel items are in place before
    // Init runs. The glow image is written afterwards but before any bubble is requested, and
    // passing false for glow leaves it out. A failed ASSERT ends only this function, not the test
    // that called it.
    void Start(const std::string& settings = std::string(), bool ui = true, bool glow = true) {
        context = new TestAppContext();
        context->WriteFactoryCopy("choice.max.items=50\n" + settings);
        // The lambda captures the fixture, so it uses whichever context is current when the
        // factory is called.
        context->engineFactory = [this] {
            return ZvFaceRef<IZvEngine>(new ScriptedEngine(IZvEngine::kStarted, &context->log));
        };
        // Bases of the stacking order that the tests look for: key bubbles are expected at 10 + 1
        // = 11, text bubbles and tips at 20 + 2 = 22.
        context->zValues[1] = 10;
        context->zValues[2] = 20;
        context->MakePanelItems();
        ASSERT_EQ(context->Init(ui), 0);
        if (glow) {
            ASSERT_TRUE(QDir().mkpath(context->GetImageFolder()));
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::white);
            ASSERT_TRUE(image.save(QDir(context->GetImageFolder()).absoluteFilePath("glow.png")));
        }
    }
    void TearDown() override {
        // Null when a test has already shut its contexts down and dropped the last one. A test
        // that calls Shutdown but keeps the pointer gets a second call here, so Shutdown has to
        // tolerate being repeated.
        if (context) {
            context->Shutdown();
        }
    }

    RefPtr<TestAppContext> context;
};

// The key snaps to 103,201,143,231, a size of 40 by 30, and the root coordinates add 60 to the
// top: 201 becomes 261.
TEST_F(AppContextBubblesTest, AKeyBubbleCoversTheSnappedKeyAboveTheKeyboard) {
    Start();
    const ZvBubbleRef bubble = context->ShowKeyBubble(ZVRect{100, 200, 147, 233}, 17, 0);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->GetName(), "Key:0:17");
    EXPECT_TRUE(bubble->IsShown());
    QGraphicsWidget* widget = WidgetOf(bubble);
    EXPECT_EQ(widget->parentItem(), context->panelRoot);
    EXPECT_EQ(widget->zValue(), 11);
    // The keyboard item lies 60 px below the root's top.
    EXPECT_EQ(widget->geometry(), QRectF(103, 261, 40, 30));
    EXPECT_EQ(context->FindKeyBubble(17, 0).Get(), bubble.Get());
}

// The lookup goes by key and touch, not by place. The second call passes another rectangle and
// still gets the bubble at its first position; a caller who wants it elsewhere cannot rely on
// showing it again.
TEST_F(AppContextBubblesTest, TheSameKeyAndTouchKeepTheirBubbleAnotherTouchGetsItsOwn) {
    Start();
    const ZvBubbleRef first = context->ShowKeyBubble(ZVRect{100, 200, 140, 230}, 17, 0);
    ASSERT_TRUE(first);
    const ZvBubbleRef again = context->ShowKeyBubble(ZVRect{0, 0, 40, 30}, 17, 0);
    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_EQ(WidgetOf(first)->geometry(), QRectF(100, 260, 40, 30)) << "not moved";
    const ZvBubbleRef other = context->ShowKeyBubble(ZVRect{100, 200, 140, 230}, 17, 1);
    ASSERT_TRUE(other);
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(other->GetName(), "Key:1:17");
}

TEST_F(AppContextBubblesTest, OneFingersKeyBubblesHideAlone) {
    Start();
    const ZvBubbleRef a = context->ShowKeyBubble(ZVRect{0, 0, 40, 40}, 1, 0);
    const ZvBubbleRef b = context->ShowKeyBubble(ZVRect{40, 0, 80, 40}, 2, 1);
    // Shares its key with the first bubble, and its touch number 11 begins with the digit 1.
    // Matching on the key, or on "Key:1" without the closing colon, would hide the wrong bubbles.
    const ZvBubbleRef c = context->ShowKeyBubble(ZVRect{80, 0, 120, 40}, 1, 11);
    ASSERT_TRUE(a && b && c);
    context->HideKeyBubblesOf(1);
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_TRUE(c->IsShown()) << "touch 11 is another finger";
    context->HideKeyBubbles();
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(c->IsShown());
}

// With room for five, the sixth request pushes out key 0. The keys have to differ, because a
// repeated key and touch would return the existing bubble and never fill the limit.
TEST_F(AppContextBubblesTest, BeyondTheMostKeyBubblesTheOldestHides) {
    Start("bubble.key.max.count=5\n");
    std::vector<ZvBubbleRef> bubbles;
    for (int key = 0; key < 6; ++key) {
        bubbles.push_back(context->ShowKeyBubble(ZVRect{key * 40, 0, key * 40 + 40, 40}, key, 0));
        ASSERT_TRUE(bubbles.back());
    }
    EXPECT_FALSE(bubbles[0]->IsShown());
    for (int key = 1; key < 6; ++key) {
        EXPECT_TRUE(bubbles[key]->IsShown()) << key;
    }
}

TEST_F(AppContextBubblesTest, WithoutAGlowImageNoKeyBubbleIsShown) {
    // The UI is on and only the image is missing, so the null results come from the image alone.
    Start("", true, false);
    EXPECT_FALSE(context->ShowKeyBubble(ZVRect{0, 0, 40, 40}, 1, 0));
    EXPECT_FALSE(context->FindKeyBubble(1, 0));
    EXPECT_FALSE(context->ShowKeyBubbleAt(ZVRect{0, 0, 40, 40}));
}

// The glow image does exist here, which leaves the UI switch as the only reason for the empty
// results. The calls must still be harmless: null references, an all-zero keyboard rectangle, and
// a tip request that does nothing.
TEST_F(AppContextBubblesTest, WithTheUiOffNothingIsMade) {
    Start("", false);
    EXPECT_FALSE(context->ShowKeyBubble(ZVRect{0, 0, 40, 40}, 1, 0));
    EXPECT_FALSE(context->CreateTextBubble("hint", "text", ZvAppContext::kUnsetPoint, 0));
    context->ShowTip("a tip", 2);
    EXPECT_FALSE(context->GetTextBubbleManager());
    EXPECT_EQ(Text(context->GetKeyboardRect()), "0,0,0,0");
    EXPECT_FALSE(context->GetKeyboardControl(true));
}

TEST_F(AppContextBubblesTest, ATextBubbleWithoutAPointSitsAtFiftyFifty) {
    Start();
    context->ShowTextBubble("hint", "Slide to the next letter", ZvAppContext::kUnsetPoint, 3);
    const ZvTextBubbleRef text = context->FindTextBubble("hint");
    ASSERT_TRUE(text);
    QGraphicsWidget* widget = WidgetOf(text->QueryBubble());
    // The fallback position counts from the root itself: neither the keyboard's 60 px nor a corner
    // offset is added, although corner 3 was passed.
    EXPECT_EQ(widget->pos(), QPointF(50, 50));
    EXPECT_EQ(widget->zValue(), 22);
    EXPECT_EQ(widget->parentItem(), context->panelRoot);
    EXPECT_TRUE(text->QueryBubble()->IsShown());
    // Shown again by name: the text changes, the bubble stays the one.
    context->ShowTextBubble("hint", "Lift to finish", QPointF(100, 20), 0);
    EXPECT_EQ(context->FindTextBubble("hint").Get(), text.Get());
    EXPECT_EQ(text->GetText(), "Lift to finish");
    // (100, 20) of the keyboard item is (100, 80) in the root; corner 0 adds the (40, 40) offset.
    EXPECT_EQ(widget->pos(), QPointF(140, 120));
    EXPECT_FALSE(context->FindTextBubble(""));
    EXPECT_FALSE(context->FindTextBubble("other"));
    context->HideTextBubble("other");
    context->HideTextBubble("hint");
    EXPECT_FALSE(text->QueryBubble()->IsShown());
}

// The style becomes a number: native is 0, bar is 1 and bubble is 2, with 2 also used when nothing
// is configured.
TEST_F(AppContextBubblesTest, TheTipStyleIsReadIgnoringCase) {
    const std::vector<std::pair<std::string, int>> rows = {
        {"tip.style=BAR\n", 1}, {"tip.style=Bar\n", 1}, {"", 2}, {"tip.style=bubble\n", 2},
        {"tip.style=native\n", 0}, {"tip.style=NATIVE\n", 0},
    };
    for (const auto& [settings, style] : rows) {
        SCOPED_TRACE(settings);
        Start(settings);
        EXPECT_EQ(context->GetTipStyle(), style);
        context->ShowTip("Trace a word", 2);
        // Only the bubble style makes a tip bubble.
        EXPECT_EQ(!context->GetTipBubbleName().isEmpty(), style == 2);
        // Each row needs a context that read its own settings at start. Clearing the pointer keeps
        // TearDown from shutting the last one down again.
        context->Shutdown();
        context = nullptr;
    }
}

// Kind 1 takes the short delay, kinds 2 and 3 the normal one, and kinds 4 and 0 get a dwell time
// of 0. The two delays are configured with different values so that a mix-up would show.
TEST_F(AppContextBubblesTest, ATipStaysByItsKind) {
    Start("bubble.text.ms.auto.hide.delay.short=1000\nbubble.text.ms.auto.hide.delay.normal=5000\n");
    for (const auto& [kind, dwell] :
         std::vector<std::pair<int, int>>{{1, 1000}, {2, 5000}, {3, 5000}, {4, 0}, {0, 0}}) {
        SCOPED_TRACE(kind);
        context->ShowTip("Trace a word", kind);
        // The name is asked for anew in every round, because showing a tip makes a new bubble
        // instead of changing the old one.
        const ZvTextBubbleRef tip = context->FindTextBubble(context->GetTipBubbleName());
        ASSERT_TRUE(tip);
        EXPECT_EQ(BubbleWidgetOf(tip->QueryBubble())->GetDwellTime(), dwell);
        EXPECT_TRUE(tip->QueryBubble()->IsShown());
    }
    // The name still refers to the tip from the last round, so an empty text neither replaces nor
    // forgets it.
    context->ShowTip("", 1);
    EXPECT_TRUE(context->FindTextBubble(context->GetTipBubbleName())) << "an empty tip shows nothing";
}

// Holding on to the first reference makes the replaced bubble observable after the context has
// moved on. Hiding the tip also clears the remembered name.
TEST_F(AppContextBubblesTest, ANewTipHidesTheOneOnShow) {
    Start();
    context->ShowTip("First tip", 4);
    const ZvTextBubbleRef first = context->FindTextBubble(context->GetTipBubbleName());
    ASSERT_TRUE(first);
    context->ShowTip("Second tip", 4);
    const ZvTextBubbleRef second = context->FindTextBubble(context->GetTipBubbleName());
    ASSERT_TRUE(second);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_FALSE(first->QueryBubble()->IsShown());
    EXPECT_TRUE(second->QueryBubble()->IsShown());
    EXPECT_EQ(second->GetText(), "Second tip");
    context->HideTipBubble();
    EXPECT_TRUE(context->GetTipBubbleName().isEmpty());
    EXPECT_FALSE(second->QueryBubble()->IsShown());
}

TEST_F(AppContextBubblesTest, ATipIsCentredFivePercentBelowTheKeyboardsTop) {
    Start();
    context->ShowTip("Trace a word without lifting your finger", 4);
    const ZvTextBubbleRef tip = context->FindTextBubble(context->GetTipBubbleName());
    ASSERT_TRUE(tip);
    QGraphicsWidget* widget = WidgetOf(tip->QueryBubble());
    // The text width depends on the fonts of the machine, so the expected position is computed
    // from the widget's own size hint. The ASSERT stops a zero width from passing as centred.
    const QSizeF size = widget->effectiveSizeHint(Qt::PreferredSize);
    ASSERT_GT(size.width(), 0);
    // The keyboard item: 480 x 240 at (0, 60) of the root; 5 % of 240 is 12.
    EXPECT_EQ(widget->pos().y(), 72);
    // The width is cut to whole pixels before the integer division: 201.5 would give (480 - 201) /
    // 2 = 139.
    EXPECT_EQ(widget->pos().x(), (480 - static_cast<int>(size.width())) / 2);
    EXPECT_EQ(widget->zValue(), 22);
}

// Bubbles of both sorts are still on show and one is still referenced by the test, so the managers
// have to be released while in use.
TEST_F(AppContextBubblesTest, TheTearDownClearsTheBubbleManagers) {
    Start();
    const ZvBubbleRef key = context->ShowKeyBubble(ZVRect{0, 0, 40, 40}, 1, 0);
    context->ShowTextBubble("hint", "text", ZvAppContext::kUnsetPoint, 0);
    ASSERT_TRUE(key);
    context->Shutdown();
    EXPECT_FALSE(context->GetKeyBubbleManager());
    EXPECT_FALSE(context->GetTextBubbleManager());
}

TEST_F(AppContextBubblesTest, TheKeyBubbleAndTheTipAreDrawnAboveTheKeyboard) {
    zorvo::AnimationClock clock;
    Start();
    const ZvBubbleRef glow = context->ShowKeyBubble(ZVRect{200, 100, 240, 140}, 6, 0);
    ASSERT_TRUE(glow);
    context->ShowTip("Trace a word without lifting your finger", 4);
    const ZvTextBubbleRef tip = context->FindTextBubble(context->GetTipBubbleName());
    ASSERT_TRUE(tip);
    // Runs 200 steps of 16 ms, 3.2 seconds of animation time, so the picture is taken well after
    // both bubbles were shown.
    for (int frame = 0; frame < 200; ++frame) {
        clock.Advance(16);
    }
    QImage shot(480, 300, QImage::Format_ARGB32);
    shot.fill(Qt::black);
    {
        // The inner block ends the painter before the image is saved and read. Source and target
        // have the same size, so one scene unit is one pixel and scene positions can be used as
        // pixel positions.
        QPainter painter(&shot);
        context->Scene().render(&painter, QRectF(0, 0, 480, 300), QRectF(0, 0, 480, 300));
    }
    // Saves the picture for viewing only when the variable names a file; the checks below do not
    // depend on it.
    if (const char* path = std::getenv("ZORVO_CONTEXT_SHOT")) {
        shot.save(QString::fromLocal8Bit(path));
    }
    // The glow lies over the key's centre (60 px lower in the root), the tip near the top.
    EXPECT_NE(shot.pixelColor(220, 180), QColor(Qt::black));
    const QRectF tipRect = WidgetOf(tip->QueryBubble())->geometry();
    EXPECT_NE(shot.pixelColor(tipRect.center().toPoint()), QColor(Qt::black));
    // Away from both: the background.
    EXPECT_EQ(shot.pixelColor(20, 290), QColor(Qt::black));
}

}  // namespace

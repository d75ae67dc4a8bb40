/*
 * Drives a keyboard control with fakes around it and checks what reaches them: bubble calls,
 * feedback, engine touches, font and bitmap requests, and the pixels it draws. The fixture builds
 * the control on first use, so a test sets up the context, configuration and keys first and only
 * then touches or paints. Touches go in through the recording host, while drawing runs between
 * BeginPaint and EndPaint on an image that is then probed pixel by pixel. Tests with several rows
 * swap in a new context and release the control, so that the next use builds a new one over it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/ui/FakePanelContext.h"
#include "support/ui/RecordingWidgetHost.h"
#include "ui/config/Config.h"
#include "ui/engine/Key.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/util/Strings.h"

namespace {

using zorvo::kTouchDown;
using zorvo::kTouchMove;
using zorvo::kTouchUp;
using zorvo::test::FakeKeyboard;
using zorvo::test::FakePanelContext;
using zorvo::test::RecordingBubble;
using zorvo::test::RecordingWidgetHost;
using Strings = std::vector<std::string>;

// Keys A, B, C side by side, 40 x 60 each.
const ZVRect kKeyA{0, 0, 40, 60};
// The last two numbers are the right and bottom edges, not a size: {40, 0, 80, 60} is 40 wide and
// starts where A ends.
const ZVRect kKeyB{40, 0, 80, 60};
const ZVRect kKeyC{80, 0, 120, 60};

bool SameColor(QRgb a, QRgb b) {
    return qRed(a) == qRed(b) && qGreen(a) == qGreen(b) && qBlue(a) == qBlue(b) &&
           qAlpha(a) == qAlpha(b);
}

// The pixels that differ from the background, as a rectangle (empty when none).
QRect InkBox(const QImage& image, QRgb background) {
    // A default QRect is null, and uniting it with another rectangle gives that other one, so the
    // first differing pixel sets the box and an untouched image returns QRect().
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!SameColor(image.pixel(x, y), background)) {
                // The box only bounds the ink: background pixels enclosed by a drawn frame are
                // inside it too, so tests that care about the inside probe single pixels as well.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A painter of a key object that notes the rectangles it was given.
class NotingPainter : public IZvControlPainter, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // The object deletes itself here, so it has to be made with new and held by RefPtr, as the
    // background test does.
    void DeleteThis() override { delete this; }
    void Paint(const RefPtr<ZvDrawContext>& /*surface*/, const QRect& rect) override {
        rects.push_back(rect);
    }
    std::vector<QRect> rects;
};

// A keyboard control on a recording host over a fake context whose engine has keys A, B, C.
class KeyboardControlTest : public testing::Test {
protected:
    // The keys can be filled here because the members' own initialisers have run before the
    // constructor's body.
    KeyboardControlTest() { keyboard->keys = {kKeyA, kKeyB, kKeyC}; }

    // The control, made once the test has set the context up.
    ZvKeyboardControl& Control() {
        // Later calls return the same control and set nothing up again. After control.Release()
        // the next call builds a new one over whatever context and host hold by then.
        if (!control) {
            // The engine's keyboard and the host's size are in place before the control is
            // constructed, since it reads its surroundings while it is made.
            context->Engine()->keyboard = keyboard.Get();
            host->size = QSize(120, 60);
            control = new ZvKeyboardControl(context.Get(), host.Get());
        }
        return *control;
    }
    void Touch(int type, int x, int y, int id = 0) {
        Control();
        // The last argument is true for finger 0 only, so a test with two fingers sends the second
        // one with false.
        host->Touch(type, x, y, id, id == 0);
    }
    // A paint bracket over an image of the host's size, cleared to the colour.
    QImage Paint(const std::function<void(ZvKeyboardControl&)>& draw, QRgb clear = 0xFF000000) {
        // Makes the control before the image, because the host has its 120 x 60 size only once the
        // control has been built.
        Control();
        QImage image(host->size, QImage::Format_ARGB32_Premultiplied);
        image.fill(clear);
        QPainter painter(&image);
        // The host has to hold the painter before BeginPaint and until EndPaint is done. It is
        // reset afterwards so that no pointer to this local painter outlives the call.
        host->painter = &painter;
        Control().BeginPaint();
        draw(Control());
        Control().EndPaint();
        host->painter = nullptr;
        // Ends the painter while the image is still local, so that none is active on the image the
        // caller receives.
        painter.end();
        return image;
    }
    void SaveImage(const char* name, const QSize& size, QRgb fill, QRgb corner = 0) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(fill);
        // A corner of 0 means that there is no corner mark, so a fully transparent black one can't
        // be asked for.
        if (corner != 0) {
            image.setPixel(0, 0, corner);
        }
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // carries on without the image.
        ASSERT_TRUE(
            image.save(QString::fromStdString(context->ImageFolder() + "/" + name + ".png")));
    }
    // The sizes come in the order they were asked for, counted from the last time the test cleared
    // the list. The last entry is therefore the font a shrinking label settled on.
    std::vector<int> AskedSizes() const {
        std::vector<int> sizes;
        for (const auto& ask : context->Fonts().asks) {
            sizes.push_back(ask.size);
        }
        return sizes;
    }

    RefPtr<FakePanelContext> context{new FakePanelContext()};
    RefPtr<FakeKeyboard> keyboard{new FakeKeyboard()};
    RefPtr<RecordingWidgetHost> host{new RecordingWidgetHost()};
    // Declared last and so destroyed first, while the context, keyboard and host that it was built
    // on still exist.
    RefPtr<ZvKeyboardControl> control;
};

TEST_F(KeyboardControlTest, ConstructionReadsTheEngineAndTheConfiguration) {
    // These values are set before the first Control() call, as the control reads them while it is
    // constructed.
    context->Engine()->textLayout = 1;
    context->Config().SetValue("image.glow.scale", "60");
    context->Config().SetValue("kb.debug.draw.regions", "1");
    context->Config().SetValue("text.line.combine.enabled", "false");
    EXPECT_TRUE(Control().HasEngineTextLayout());
    EXPECT_EQ(Control().GetGlowScale(), 60);
    EXPECT_TRUE(Control().IsDebugRegions());
    EXPECT_FALSE(Control().IsCombineTextLines());
    EXPECT_FALSE(Control().IsDebugTouchBubble()) << "no built-in row: off";
    EXPECT_EQ(Control().GetWindowId(), 0);

    // A finger down throttles the repaint to 20 frames a second.
    Touch(kTouchDown, 10, 10);
    EXPECT_EQ(Control().GetFrameInterval(), 50);

    // A change of the configuration is read at once and repaints.
    const int updates = host->updates;
    context->Config().SetValue("image.glow.scale", "0");
    Control().OnConfigChanged(false);
    EXPECT_EQ(Control().GetGlowScale(), 0);
    EXPECT_EQ(host->updates, updates + 1);
}

// The touch table: which key bubbles show, schedule their hide or hide, and the feedback of a
// finger that reaches another key. Every touch also reaches the engine.
TEST_F(KeyboardControlTest, TouchesShowAndHideTheKeyBubblesOfTheirFingers) {
    // One touch of one finger. The steps of a row are played in order through Touch().
    struct Step {
        int type;
        int x;
        int y;
        int id;
    };
    const struct {
        const char* name;
        // Becomes the row's bubble.key.moveglow.enable: whether a finger that slides onto another
        // key gets a bubble there.
        bool moveGlow;
        std::vector<Step> steps;
        Strings context;  // the context's bubble calls
        std::vector<std::pair<std::string, Strings>> bubbles;
        // One entry for each time a finger reaches another key, not for each move. In the second
        // row the moves to x = 50 and x = 60 are both on B and give a single "feedback 3".
        Strings feedback;
    } rows[] = {
        {"down on A, move within A, up",
         false,
         {{kTouchDown, 10, 10, 0}, {kTouchMove, 20, 20, 0}, {kTouchUp, 20, 20, 0}},
         {"show Key:0:0"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide"}}},
         {}},
        {"A to B with move-glow off: no bubble for B, the up hides the finger's",
         false,
         {{kTouchDown, 10, 10, 0},
          {kTouchMove, 50, 10, 0},
          {kTouchMove, 60, 10, 0},
          {kTouchUp, 60, 10, 0}},
         {"show Key:0:0", "hide of 0"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide", "hide"}}},
         {"feedback 3"}},
        {"A to B with move-glow on: B follows the finger",
         true,
         {{kTouchDown, 10, 10, 0}, {kTouchMove, 50, 10, 0}, {kTouchUp, 50, 10, 0}},
         {"show Key:0:0", "show Key:1:0"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide"}},
          {"Key:1:0", {"hide-immediately", "show", "schedule-hide"}}},
         {"feedback 3"}},
        {"down on no key, then onto A with move-glow off",
         false,
         {{kTouchDown, 200, 10, 0},
          {kTouchMove, 10, 10, 0},
          {kTouchMove, 20, 10, 0},
          {kTouchUp, 20, 10, 0}},
         {"hide of 0", "hide of 0"},
         {},
         {"feedback 3"}},
        {"down on no key, then onto A with move-glow on",
         true,
         {{kTouchDown, 200, 10, 0}, {kTouchMove, 10, 10, 0}, {kTouchUp, 10, 10, 0}},
         {"hide of 0", "show Key:0:0"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide"}}},
         {"feedback 3"}},
        {"two fingers on two keys",
         false,
         {{kTouchDown, 10, 10, 0},
          {kTouchDown, 90, 10, 1},
          {kTouchUp, 10, 10, 0},
          {kTouchUp, 90, 10, 1}},
         {"show Key:0:0", "show Key:2:1"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide"}},
          {"Key:2:1", {"hide-immediately", "show", "schedule-hide"}}},
         {}},
        {"a finger that left its key keeps the other finger's bubble",
         false,
         {{kTouchDown, 10, 10, 0},
          {kTouchDown, 90, 10, 1},
          {kTouchMove, 50, 10, 0},
          {kTouchUp, 50, 10, 0}},
         {"show Key:0:0", "show Key:2:1", "hide of 0"},
         {{"Key:0:0", {"hide-immediately", "show", "schedule-hide", "hide"}},
          {"Key:2:1", {"hide-immediately", "show"}}},
         {"feedback 3"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context = new FakePanelContext();
        host = new RecordingWidgetHost();
        // Without the release, Control() would go on returning the control of the previous row,
        // which is tied to the old context and host.
        control.Release();
        // Has to come before the row's first Touch(), which builds the control and with it reads
        // the configuration.
        context->Config().SetBool("bubble.key.moveglow.enable", row.moveGlow);
        context->Config().SetValue("image.glow.scale", "0");
        for (const Step& step : row.steps) {
            Touch(step.type, step.x, step.y, step.id);
        }
        EXPECT_EQ(context->bubbleCalls, row.context);
        for (const auto& expected : row.bubbles) {
            SCOPED_TRACE(expected.first);
            RecordingBubble* bubble = nullptr;
            // A row gives only the bubble's name, so the key and the finger are found by building
            // the names of all three keys and two fingers: "Key:2:1" is key 2 (C) under finger 1.
            // A name beyond these ranges leaves the pointer null and fails the assertion below.
            for (int key = 0; key < 3 && !bubble; ++key) {
                for (int id = 0; id < 2 && !bubble; ++id) {
                    if (expected.first == "Key:" + std::to_string(key) + ":" + std::to_string(id)) {
                        bubble = context->KeyBubble(key, id);
                    }
                }
            }
            ASSERT_NE(bubble, nullptr);
            EXPECT_EQ(bubble->calls, expected.second);
        }
        EXPECT_EQ(context->feedback->calls, row.feedback);
        // Only the number is compared. It includes the touches that hit no key, such as the one at
        // x = 200.
        EXPECT_EQ(context->Engine()->touches.size(), row.steps.size());
    }
}

TEST_F(KeyboardControlTest, TouchKeysHoldOneEntryPerFingerUntilItsUp) {
    // x = 200 is beyond the last key, which ends at 120, while x = 90 in the next line is on C,
    // index 2.
    Touch(kTouchDown, 200, 10, 0);
    Touch(kTouchDown, 90, 10, 1);
    ASSERT_EQ(Control().GetTouchKeys().size(), 2);
    EXPECT_EQ(Control().GetTouchKeys().value(0), ZvKeyboardControl::kNoKey) << "no key: 255";
    EXPECT_EQ(Control().GetTouchKeys().value(1), 2);
    Touch(kTouchUp, 90, 10, 1);
    EXPECT_FALSE(Control().GetTouchKeys().contains(1));
    Touch(kTouchUp, 300, 300, 7);  // a finger never down removes nothing
    EXPECT_EQ(Control().GetTouchKeys().size(), 1);
}

TEST_F(KeyboardControlTest, TheGlowScaleGrowsTheBubbleAroundTheKeysCentre) {
    const struct {
        const char* scale;
        // Each side moves out by the scale's percentage of half the key. A is 40 x 60, so 100 adds
        // 20 left and right and 30 above and below, and 50 adds 10 and 15. The centre stays at
        // (20, 30).
        ZVRect bubble;
    } rows[] = {{"100", {-20, -30, 60, 90}}, {"0", kKeyA}, {"50", {-10, -15, 50, 75}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        context = new FakePanelContext();
        control.Release();
        context->Config().SetValue("image.glow.scale", row.scale);
        Touch(kTouchDown, 10, 10, 0);
        RecordingBubble* bubble = context->KeyBubble(0, 0);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->rect.left, row.bubble.left);
        EXPECT_EQ(bubble->rect.top, row.bubble.top);
        EXPECT_EQ(bubble->rect.right, row.bubble.right);
        EXPECT_EQ(bubble->rect.bottom, row.bubble.bottom);
    }
    // No bubble to be had: the key still has its entry.
    context = new FakePanelContext();
    control.Release();
    // Refused before the first touch, so this control never gets a bubble. The finger's entry must
    // still name key 0.
    context->refuseBubbles = true;
    Touch(kTouchDown, 10, 10, 0);
    EXPECT_EQ(Control().GetTouchKeys().value(0), 0);
}

TEST_F(KeyboardControlTest, TheDebugTouchBubbleFollowsTheFingerWhileSwitchedOn) {
    // Both settings come before the first touch, which builds the control.
    context->Config().SetBool("kb.debug.bubble.enable", true);
    context->Config().SetValue("image.glow.scale", "0");
    Touch(kTouchDown, 12, 34, 0);
    Touch(kTouchUp, 12, 34, 0);
    // The debug text is shown before the key's bubble and hidden at the up. The key bubble's own
    // hide is missing from this list because it is called on the bubble, not on the context.
    EXPECT_EQ(context->bubbleCalls, (Strings{"text DebugTouch 0: 12,34 at 12,34 placement 2",
                                             "show Key:0:0", "hide text DebugTouch"}));
}

TEST_F(KeyboardControlTest, HostEventsReachTheEngine) {
    Control().OnVisibilityChanged(true);
    Control().OnVisibilityChanged(false);
    Control().OnMove(3, 4);
    EXPECT_EQ(context->Engine()->visibility, (std::vector<bool>{true, false}));
    // The three host events above add up to a single keyboard event.
    EXPECT_EQ(context->Engine()->keyboardEvents, 1);
    EXPECT_EQ(Control().Show(), 1);
    EXPECT_TRUE(Control().IsVisible());
    host->geometry = {0, 480, 120, 540};
    QPoint point(10, 20);
    Control().MapToScreen(point);
    EXPECT_EQ(point, QPoint(10, 20)) << "the recording host's screen geometry is at the origin";
    Control().Initialize();
    EXPECT_TRUE(host->flexible);
    EXPECT_EQ(host->hostFlag, 1);
    // Replaces the 120 x 60 that the fixture gave the host.
    EXPECT_EQ(host->size, QSize(0, 0)) << "no engine keyboard: 0 x 0";
}

// The background: exactly the control's size at the origin, "background" tiled, any other name
// centred, a missing image nothing (nor the key objects drawn with it).
TEST_F(KeyboardControlTest, DrawKeyboardPlacesTheBackgroundByItsSizeAndName) {
    SaveImage("exact", QSize(120, 60), 0xFFFF0000);
    // The blue corner marks where a tile starts. With tiles of 20 x 10 it has to come back at (20,
    // 10) and (100, 50), while (21, 10) is already green.
    SaveImage("background", QSize(20, 10), 0xFF00FF00, 0xFF0000FF);
    // Centred in 120 x 60 this starts at ((120 - 20) / 2, (60 - 10) / 2) = (50, 25) and ends at
    // (69, 34), so the probes at (49, 25) and (70, 35) lie just outside and stay black.
    SaveImage("small", QSize(20, 10), 0xFFFF0000);
    const struct {
        const char* name;
        std::vector<std::pair<QPoint, QRgb>> probes;
        bool keyObjects;
    } rows[] = {
        {"exact", {{{0, 0}, 0xFFFF0000}, {{119, 59}, 0xFFFF0000}}, true},
        {"background",
         {{{0, 0}, 0xFF0000FF},
          {{20, 10}, 0xFF0000FF},
          {{100, 50}, 0xFF0000FF},
          {{21, 10}, 0xFF00FF00}},
         true},
        {"small", {{{50, 25}, 0xFFFF0000}, {{49, 25}, 0xFF000000}, {{70, 35}, 0xFF000000}}, true},
        {"missing", {{{0, 0}, 0xFF000000}, {{60, 30}, 0xFF000000}}, false},
    };
    RefPtr<NotingPainter> painter = new NotingPainter();
    // The two key objects are expected on the rectangles at 45 and 79, so the list needs 80
    // entries. The resize keeps A, B and C at its front.
    keyboard->keys.resize(80);
    keyboard->keys[45] = {5, 5, 15, 15};
    keyboard->keys[79] = {20, 5, 30, 15};
    keyboard->AddKeyObject(new ZvKey(0, nullptr, painter.Get()));
    keyboard->AddKeyObject(new ZvKey(2, nullptr, painter.Get()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The painter is shared by all rows, so the rectangles of the previous row have to go
        // first.
        painter->rects.clear();
        const QImage image =
            Paint([&](ZvKeyboardControl& c) { c.DrawKeyboard(zorvo::ToStr(row.name)); });
        for (const auto& probe : row.probes) {
            EXPECT_TRUE(SameColor(image.pixel(probe.first), probe.second))
                << probe.first.x() << "," << probe.first.y() << ": " << std::hex
                << image.pixel(probe.first);
        }
        EXPECT_EQ(painter->rects.size(), row.keyObjects ? 2u : 0u);
        if (row.keyObjects) {
            // The key's edges {5, 5, 15, 15} arrive as a position and a size, 10 x 10 at (5, 5).
            EXPECT_EQ(painter->rects[0], QRect(5, 5, 10, 10));
            EXPECT_EQ(painter->rects[1], QRect(20, 5, 10, 10));
        }
    }
}

TEST_F(KeyboardControlTest, TheBackgroundIsLoadedOnceUntilAnotherNameAndNothingOutsideAPaint) {
    SaveImage("exact", QSize(120, 60), 0xFFFF0000);
    Control().DrawKeyboard(Str(L"exact"));
    EXPECT_TRUE(context->bitmapAsks.empty()) << "outside a paint";
    Paint([](ZvKeyboardControl& c) {
        c.DrawKeyboard(Str(L"exact"));
        c.DrawKeyboard(Str(L"exact"));
    });
    // The second draw of the same name uses the bitmap already loaded.
    EXPECT_EQ(context->bitmapAsks.size(), 1u);
    Paint([](ZvKeyboardControl& c) { c.DrawKeyboard(Str(L"other")); });
    Paint([](ZvKeyboardControl& c) { c.DrawKeyboard(Str(L"other")); });
    EXPECT_EQ(context->bitmapAsks.size(), 3u) << "a name that could not be loaded is asked again";
    // The control keeps the name even though its image could not be loaded, so the name alone does
    // not tell whether there is a background to draw.
    EXPECT_TRUE(Control().GetBackgroundName() == Str(L"other"));
    EXPECT_FALSE(Control().GetBackground());
}

TEST_F(KeyboardControlTest, DrawKeyImageLoadsByScaleModeAndPlacesByTheAlignments) {
    SaveImage("key", QSize(10, 10), 0xFFFF0000);
    const struct {
        const char* name;
        ZVRect rect;
        int mode;
        int horizontal;
        int vertical;
        bool asks;
        // The fitted row is asked for at the whole 30 x 20 rectangle, although the square image
        // then fills only 20 x 20 of it.
        QSize asked;  // QSize(): unscaled
        // Worked out from the 10 x 10 image. Centred unscaled in 30 x 20 it starts at ((30 - 10) /
        // 2, (20 - 10) / 2) = (10, 5). Fitted it becomes 20 x 20, and aligned right it starts at
        // 30 - 20 = 10.
        QRect drawn;  // the red pixels; empty: none
    } rows[] = {
        {"as it is, centred", {0, 0, 30, 20}, 0, 4, 8, true, QSize(), QRect(10, 5, 10, 10)},
        {"as it is in an empty rectangle",
         {5, 5, 5, 5},
         0,
         1,
         16,
         true,
         QSize(),
         QRect(5, 5, 10, 10)},
        {"fitted, right and bottom",
         {0, 0, 30, 20},
         1,
         2,
         32,
         true,
         QSize(30, 20),
         QRect(10, 0, 20, 20)},
        {"stretched", {0, 0, 30, 20}, 2, 1, 16, true, QSize(30, 20), QRect(0, 0, 30, 20)},
        {"fitted into nothing", {0, 0, 0, 20}, 1, 4, 8, false, QSize(), QRect()},
        {"an unknown mode", {0, 0, 30, 20}, 5, 4, 8, false, QSize(), QRect()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context->bitmapAsks.clear();
        const QImage image = Paint([&](ZvKeyboardControl& c) {
            c.DrawKeyImage(Str(L"key"), row.rect, row.mode, row.horizontal, row.vertical);
        });
        if (!row.asks) {
            EXPECT_TRUE(context->bitmapAsks.empty());
        } else {
            ASSERT_EQ(context->bitmapAsks.size(), 1u);
            EXPECT_EQ(context->bitmapAsks[0].second, row.asked);
        }
        // For the rows that draw nothing both sides are the default QRect().
        EXPECT_EQ(InkBox(image, 0xFF000000), row.drawn);
    }
}

TEST_F(KeyboardControlTest, DrawImageScalesTheSourcePartAndSkipsAnEmptySource) {
    SaveImage("sheet", QSize(20, 10), 0xFF00FF00);
    QImage image = Paint([](ZvKeyboardControl& c) {
        c.DrawImage(Str(L"sheet"), {0, 0, 10, 10}, {40, 20, 80, 40});
    });
    // Width and height scale separately: the 10 x 10 part is stretched to 40 x 20.
    EXPECT_EQ(InkBox(image, 0xFF000000), QRect(40, 20, 40, 20));
    context->bitmapAsks.clear();
    image = Paint([](ZvKeyboardControl& c) {
        c.DrawImage(Str(L"sheet"), {0, 0, 0, 10}, {40, 20, 80, 40});
        c.DrawImage(Str(L"missing"), {0, 0, 10, 10}, {40, 20, 80, 40});
    });
    // Two draws but one request, the one for the missing image.
    EXPECT_EQ(context->bitmapAsks.size(), 1u) << "the empty source loads nothing";
    EXPECT_TRUE(InkBox(image, 0xFF000000).isEmpty());
}

TEST_F(KeyboardControlTest, HighlightsInvertOrFrameByTypeAndTheBorderFramesTheControl) {
    // The image starts out white so that inverting shows as black. On a white ground the reddish
    // frame shows too, by its green falling below its red.
    const QRgb white = 0xFFFFFFFF;
    const ZVRect key{10, 10, 30, 30};
    const struct {
        const char* name;
        int type;
        QRect changed;  // empty: nothing drawn
    } rows[] = {{"2 inverts", 2, QRect(10, 10, 20, 20)},
                {"3 frames", 3, QRect(10, 10, 20, 20)},
                {"1 is the key bubble's", 1, QRect()},
                {"other types", 9, QRect()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image =
            Paint([&](ZvKeyboardControl& c) { c.DrawKeyHighlight(key, row.type); }, white);
        // Both types change the same outer box, so the probes below tell a filled area from a
        // frame.
        EXPECT_EQ(InkBox(image, white), row.changed);
        if (row.type == 2) {
            EXPECT_TRUE(SameColor(image.pixel(20, 20), 0xFF000000));
        }
        if (row.type == 3) {
            EXPECT_GT(qRed(image.pixel(10, 20)), qGreen(image.pixel(10, 20))) << "reddish edge";
            EXPECT_TRUE(SameColor(image.pixel(12, 20), white)) << "2 pixels wide";
        }
    }
    const QImage framed = Paint([](ZvKeyboardControl& c) { c.DrawBorder(0xFF0000FF); });
    EXPECT_TRUE(SameColor(framed.pixel(0, 0), 0xFF0000FF));
    // The border is 4 pixels wide: columns 0 to 3 on the left and, in a control 120 wide, 116 to
    // 119 on the right.
    EXPECT_TRUE(SameColor(framed.pixel(3, 30), 0xFF0000FF));
    EXPECT_TRUE(SameColor(framed.pixel(4, 30), 0xFF000000));
    EXPECT_TRUE(SameColor(framed.pixel(116, 30), 0xFF0000FF));
}

// With the engine's text layout off the size is 90 % of the rectangle's height (at most the
// keyboard's label size), then fitted by tenths into the key's inner area (10 % in from every
// side).
TEST_F(KeyboardControlTest, ASingleLineStartsAtTheRectanglesHeightAndShrinksIntoItsKey) {
    const ZVRect rect{0, 20, 40, 34};  // 14 high, on key A
    ZvKeyboardControl::LabelSizes labels;
    QImage image = Paint([&](ZvKeyboardControl& c) {
        // Measured first and the requests cleared after it, so that the list holds only what
        // DrawText asks for.
        labels = c.GetLabelSizes(Str());
        context->Fonts().asks.clear();
        c.DrawText(Str(L"WWWW"), rect, 0xFFFFFFFF, Str(), 0, 4, 64);
    });
    // The label size caps the start size, so the expected 12 below means something only while the
    // cap is above it.
    ASSERT_GT(labels.word, 12) << "the label size leaves the rectangle's start";
    const std::vector<int> sizes = AskedSizes();
    ASSERT_GT(sizes.size(), 1u) << "four letters shrink";
    // 90 % of the height of 14 is 12.6, cut to 12.
    EXPECT_EQ(sizes.front(), 12);
    for (size_t i = 1; i < sizes.size(); ++i) {
        // Whole-number steps that round down: 12, 10, 9, 8 and so on, until the text fits.
        EXPECT_EQ(sizes[i], sizes[i - 1] * 90 / 100);
    }
    for (const auto& ask : context->Fonts().asks) {
        EXPECT_EQ(ask.kind, 5);
    }
    // The last size asked for is the one that fitted. Key A is 40 x 60, so a tenth off every side
    // leaves 32 x 48 from (4, 6).
    const RefPtr<ZvFont> fitted = context->Fonts().CreateFont(5, QString(), sizes.back(), 0);
    EXPECT_LE(fitted->GetTextWidth("WWWW"), 32) << "fits the key area 4..36";
    const QRect ink = InkBox(image, 0xFF000000);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(4, 6, 32, 48).contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

    // The engine's layout with a start size of 6: no shrinking at all.
    context = new FakePanelContext();
    host = new RecordingWidgetHost();
    control.Release();
    context->Engine()->textLayout = 1;
    Paint([&](ZvKeyboardControl& c) {
        // Eight wide letters and a start size given by the caller: the single request for 6 shows
        // that nothing was fitted.
        c.DrawText(Str(L"WWWWWWWW"), rect, 0xFFFFFFFF, Str(), 6, 4, 64);
    });
    EXPECT_EQ(AskedSizes(), std::vector<int>{6});

    // No key under the rectangle: the plain font, not fitted.
    context->Fonts().asks.clear();
    Paint([&](ZvKeyboardControl& c) {
        // The keys end at y = 60, so a rectangle from 70 to 90 is on none of them. It is also
        // below the 60 pixel high image, which is why only the font request is checked.
        c.DrawText(Str(L"WWWWWWWW"), {0, 70, 40, 90}, 0xFFFFFFFF, Str(), 30, 4, 64);
    });
    EXPECT_EQ(AskedSizes(), std::vector<int>{30});
}

// Every one-character label takes the keyboard's one letter size, at which the widest letters
// and the font's height fit the narrowest key's inner area, whatever its own letter or key; every
// longer label takes half of it, and only a word that still overflows its key shrinks further.
TEST_F(KeyboardControlTest, SingleLinesOfOneKindShareOneSizeFromTheNarrowestKey) {
    const ZVRect wide{0, 60, 120, 120};
    // The empty rectangle at the end must not be taken for the narrowest key. A, B and C are the
    // narrowest at 40 wide.
    keyboard->keys = {kKeyA, kKeyB, kKeyC, wide, ZVRect()};
    Control();
    // Set after Control(), which would otherwise put the host back to 120 x 60 and leave the
    // second row of keys outside the image.
    host->size = QSize(120, 120);
    enum Expect { kLetter, kWord, kSmaller };
    const struct {
        // An e followed by a combining accent is two code units but one visible character, so it
        // counts as a letter, not as a word.
        const wchar_t* text;
        ZVRect rect;
        Expect expect;
    } rows[] = {
        {L"W", kKeyA, kLetter},  {L"i", kKeyB, kLetter},      {L"m", kKeyC, kLetter},
        {L"i", wide, kLetter},   {L"\u00e9", kKeyB, kLetter}, {L"e\u0301", kKeyB, kLetter},
        {L"Shift", wide, kWord}, {L"123", wide, kWord},       {L"Enter", kKeyA, kSmaller},
    };
    ZvKeyboardControl::LabelSizes labels;
    std::vector<std::vector<int>> asked;
    const QImage image = Paint([&](ZvKeyboardControl& c) {
        labels = c.GetLabelSizes(Str());
        for (const auto& row : rows) {
            // Cleared for each label, so that every entry of asked holds the requests of one row
            // only.
            context->Fonts().asks.clear();
            c.DrawText(Str(row.text), row.rect, 0xFFFFFFFF, Str(), 0, 4, 64);
            asked.push_back(AskedSizes());
        }
    });
    const RefPtr<ZvFont> letter = context->Fonts().CreateFont(5, QString(), labels.letter, 0);
    ASSERT_TRUE(letter);
    EXPECT_LE(letter->GetTextWidth("W"), 32);
    EXPECT_LE(letter->GetTextWidth("m"), 32);
    EXPECT_LE(letter->GetHeight(), 48);
    // Undoes one shrinking step, rounded up, to show that the letter size is not needlessly small.
    // From 18 it gives 18 * 100 / 90 + 1 = 21, and at that size a W or the font's height must no
    // longer fit.
    const RefPtr<ZvFont> larger =
        context->Fonts().CreateFont(5, QString(), labels.letter * 100 / 90 + 1, 0);
    EXPECT_TRUE(larger->GetTextWidth("W") > 32 || larger->GetHeight() > 48)
        << "a tenth larger would still fit";
    EXPECT_EQ(labels.word, labels.letter / 2);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(zorvo::FromStr(Str(row.text)).toStdString());
        ASSERT_FALSE(asked[i].empty());
        const int drawn = asked[i].back();
        switch (row.expect) {
            case kLetter:
                EXPECT_EQ(drawn, labels.letter);
                break;
            case kWord:
                EXPECT_EQ(drawn, labels.word);
                break;
            case kSmaller: {
                // A word that is too wide still starts at the common word size and shrinks from
                // there, for its own key only.
                EXPECT_EQ(asked[i].front(), labels.word);
                EXPECT_LT(drawn, labels.word);
                const RefPtr<ZvFont> fitted = context->Fonts().CreateFont(5, QString(), drawn, 0);
                EXPECT_LE(fitted->GetTextWidth(zorvo::FromStr(Str(row.text))), 32);
                break;
            }
        }
    }

    // Without a key with a width there is nothing to measure: the rectangle's size holds.
    keyboard->keys = {ZVRect()};
    // The same control measures again after its keys have changed, so sizes from the earlier keys
    // must not be returned here.
    Paint([&](ZvKeyboardControl& c) { labels = c.GetLabelSizes(Str()); });
    EXPECT_EQ(labels.letter, 0);
    EXPECT_EQ(labels.word, 0);
}

TEST_F(KeyboardControlTest, TextColoursWithoutAlphaAreDrawnOpaque) {
    const QImage image = Paint([](ZvKeyboardControl& c) {
        // The colour has an alpha of 0, which taken literally would draw nothing visible.
        c.DrawText(Str(L"W"), {0, 0, 40, 60}, 0x0000FF00, Str(), 0, 4, 8);
    });
    bool green = false;
    for (int y = 0; y < image.height() && !green; ++y) {
        for (int x = 0; x < image.width() && !green; ++x) {
            // One fully green pixel is enough. The edges of a glyph may be blended with the black
            // ground, so an exact match is looked for over the whole image.
            green = SameColor(image.pixel(x, y), 0xFF00FF00);
        }
    }
    EXPECT_TRUE(green);
}

TEST_F(KeyboardControlTest, LinesTakeTheMediumOrSmallKeyFontAtItsConfiguredSize) {
    const struct {
        const char* name;
        const wchar_t* text;
        // Two lines take kind 5 and four lines kind 4. The leading empty line counts as one, while
        // a line feed at the end does not.
        int kind;  // 0: nothing drawn
    } rows[] = {
        {"two lines", L"abc\ndef", 5},
        {"a first empty line and three more", L"\nab\ncd\nef", 4},
        {"a final line feed adds no line", L"abc\ndef\n", 5},
        {"one line", L"abc", 5},
        {"empty", L"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context->Fonts().asks.clear();
        Paint([&](ZvKeyboardControl& c) {
            // The 18 is a start size for a single line. The texts with a line feed are expected to
            // ignore it and ask for -1.
            c.DrawText(Str(row.text), kKeyA, 0xFFFFFFFF, Str(), 18, 4, 8);
        });
        if (row.kind == 0) {
            EXPECT_TRUE(context->Fonts().asks.empty());
            continue;
        }
        ASSERT_FALSE(context->Fonts().asks.empty());
        EXPECT_EQ(context->Fonts().asks.front().kind, row.kind);
        // The single line is left out of the size check, as its size comes from the start size and
        // the fit to its key.
        if (std::wstring(row.text).find(L'\n') != std::wstring::npos) {
            EXPECT_EQ(context->Fonts().asks.front().size, -1) << "the configured size";
        }
    }
}

}  // namespace

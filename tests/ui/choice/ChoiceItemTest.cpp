/*
 * Checks one item of the choice bar: its style by kind, the split of its text into text and icon
 * parts, its painted frame and background, its highlight and press animations, and the gestures it
 * passes on. Items report to an owner, here a recorder that turns each call into a string the
 * tests compare. The fixture lays 60 x 40 items into a scene, and tests of the look read single
 * pixels from a grab of it. Animations are stepped with the fixture's clock, while queued reports
 * also need the event loop to run. The style table is shared by the whole process, so the fixture
 * clears it around each test.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/SceneGrab.h"
#include "support/ui/TestFonts.h"
#include "ui/choice/ChoiceItem.h"
#include "ui/config/Config.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/ButtWidget.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/TextWidget.h"

namespace zorvo::test {

// The bar as its items see it: it records what they call.
struct RecordingItemOwner : IZvChoiceItemOwner {
    ZvPanelContextRef GetItemContext() override { return context; }
    void HandleItemTap(ZvChoiceItem* item, ZvTapGesture* gesture) override {
        // Only the item's index and the gesture's numbers are kept, so the record stays readable
        // after the item is gone.
        calls.push_back("tap " + std::to_string(item->GetIndex()) + " state " +
                        std::to_string(gesture->GetTapState()));
    }
    void HandleItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* /*gesture*/) override {
        calls.push_back("pan " + std::to_string(item->GetIndex()) + " direction " +
                        std::to_string(direction));
    }
    void FinishItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* /*gesture*/,
                       bool vertical) override {
        calls.push_back("finish " + std::to_string(item->GetIndex()) + " direction " +
                        std::to_string(direction) + (vertical ? " vertical" : " not vertical"));
    }
    // Answers what the test has set in pickActive; the calls above never change it.
    bool IsVerticalPickActive() const override { return pickActive; }

    ZvPanelContextRef context;
    std::vector<std::string> calls;
    bool pickActive = false;
};

}  // namespace zorvo::test

namespace {

using zorvo::AnimationClock;
using zorvo::test::FakePanelContext;
using zorvo::test::GrabScene;
using zorvo::test::NearColor;
using zorvo::test::RecordingItemOwner;
using zorvo::test::TestFontContext;

struct ChoiceItemFixture : ::testing::Test {
    ChoiceItemFixture() : context(new FakePanelContext()) {
        // Registered before any item exists, so that the tap and pan gestures are known by the
        // time items are made.
        RegisterGestureRecognizers(context->Config());
        owner.context = context.Get();
        // Cleared at both ends: here against styles left by an earlier test, and in the destructor
        // so that none made with this context's configuration stay behind.
        ZvChoiceItemStyles::Instance().Reset();
    }
    ~ChoiceItemFixture() override { ZvChoiceItemStyles::Instance().Reset(); }

    ZvChoiceItemStyleRef PlainStyle(int backgroundKind = ZvChoiceItemStyle::kPlain) {
        // Made directly instead of through the table or Create, so it needs no font loader, and a
        // test may change its colours without touching any other item.
        ZvChoiceItemStyleRef style(new ZvChoiceItemStyle(context->GetConfig()));
        style->backgroundKind = backgroundKind;
        return style;
    }
    // An item of the scene at (x, 0), 60 x 40.
    ZvChoiceItem* AddItem(int index, const QString& text, const ZvChoiceItemStyleRef& style,
                          int x = 0) {
        auto* item = new ZvChoiceItem(&owner, index, text, style);
        // The scene owns the item from here on and deletes it with itself, unless a test deletes
        // it first.
        scene.addItem(item);
        item->setGeometry(x, 0, 60, 40);
        return item;
    }

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    // Items keep a pointer to this owner. It is declared before the scene, so it outlives the
    // items the scene deletes.
    RecordingItemOwner owner;
    QGraphicsScene scene;
};

TEST_F(ChoiceItemFixture, CreateGivesEachKindItsLook) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    TestFontContext fonts;
    RefPtr<ZvFontLoader> loader(new ZvFontLoader(&fonts));
    const QFont listFont = loader->GetStyleFont(1, QString(), -1, 0)->GetQFont();
    const QFont defaultFont = loader->GetStyleFont(2, QString(), -1, 0)->GetQFont();
    // Were the two fonts equal, the font check of each row would pass with either one and prove
    // nothing.
    ASSERT_NE(listFont, defaultFont);
    const struct {
        unsigned kind;
        const char* text;
        const char* top;
        const char* bottom;
        bool defaultCandidateFont;
    } rows[] = {
        {0, "#ffffff", "#393939", "#1b1b1b", false}, {1, "#00a8ff", "#393939", "#1b1b1b", true},
        {2, "#ffffff", "#6a6a6a", "#454545", false}, {3, "#ffffff", "#393939", "#1b1b1b", false},
        {4, "#ffffff", "#393939", "#1b1b1b", false}, {5, "#ffffff", "#393939", "#1b1b1b", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const ZvChoiceItemStyleRef style =
            ZvChoiceItemStyle::Create(context->GetConfig(), loader.Get(), row.kind);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->textColor.name(), row.text);
        EXPECT_EQ(style->gradientTopColor.name(), row.top);
        EXPECT_EQ(style->gradientBottomColor.name(), row.bottom);
        // Of the six kinds only kind 1 takes the font of style 2; the others share the list font.
        EXPECT_EQ(style->font, row.defaultCandidateFont ? defaultFont : listFont);
        EXPECT_EQ(style->backgroundKind, ZvChoiceItemStyle::kLinear);
        EXPECT_EQ(style->pressColor.name(), "#00a8ff");
        EXPECT_EQ(style->addIconName, "AddIcon");
        EXPECT_EQ(style->textMargins.left, 150);
        EXPECT_EQ(style->textMargins.right, 150);
        EXPECT_EQ(style->textMargins.top, 20);
        EXPECT_EQ(style->textMargins.bottom, 25);
        EXPECT_EQ(style->textMargins.mode, 1);
        EXPECT_EQ(style->iconMargins.top, 6);
        EXPECT_EQ(style->iconMargins.bottom, 6);
        EXPECT_EQ(style->iconMargins.mode, 0);
    }
    for (unsigned kind : {6u, 7u, 65535u}) {
        // Create itself refuses kinds past 5 with an empty reference. Falling back to kind 0 is
        // the work of the style table, checked in the next test.
        EXPECT_FALSE(ZvChoiceItemStyle::Create(context->GetConfig(), loader.Get(), kind)) << kind;
    }
}

TEST_F(ChoiceItemFixture, TheStyleTableSharesByKindAndShowsKindsBeyondFiveInKindZerosLook) {
    ZvChoiceItemStyles& table = ZvChoiceItemStyles::Instance();
    const ZvChoiceItemStyleRef zero = table.Get(0, context->GetConfig(), {});
    ASSERT_TRUE(zero);
    EXPECT_EQ(table.Get(0, context->GetConfig(), {}).Get(), zero.Get());
    EXPECT_NE(table.Get(1, context->GetConfig(), {}).Get(), zero.Get());
    for (int kind : {6, 9, 65535, -1}) {
        // The fallback covers negative kinds as well, and it shares kind 0's style object rather
        // than making an equal one.
        EXPECT_EQ(table.Get(kind, context->GetConfig(), {}).Get(), zero.Get()) << kind;
    }
    // Kinds 0 and 1 only: the four lookups that fell back have added no entries of their own.
    EXPECT_EQ(table.All().size(), 2);
    table.Reset();
    EXPECT_TRUE(table.All().isEmpty());
    // The old style is still held by zero, so its address cannot be reused, and a different
    // pointer really means a new style.
    EXPECT_NE(table.Get(0, context->GetConfig(), {}).Get(), zero.Get());
}

TEST_F(ChoiceItemFixture, TheTextSplitsIntoTextAndIconPartsAndFlagEightPutsTheAddIconFirst) {
    // A name between percent signs is looked up as "icon." plus the name. STAR therefore gives
    // StarImage, while IC, which is not configured, is used as the icon name itself.
    context->Config().SetValue("icon.STAR", "StarImage");
    const struct {
        const char* name;
        const char* text;
        int flags;
        QStringList parts;
    } rows[] = {
        {"plain word", "hello", 0, {"text:hello"}},
        {"marker between words", "w%IC%w", 0, {"text:w", "icon:IC", "text:w"}},
        {"configured icon name", "%STAR%go", 0, {"icon:StarImage", "text:go"}},
        {"lower-case marker stays text", "50%off%", 0, {"text:50%off%"}},
        {"add icon first", "hello", 8, {"icon:AddIcon", "text:hello"}},
        {"inert keeps no icon", "hello", 4, {"text:hello"}},
        {"empty", "", 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvChoiceItem* item = AddItem(1, QString::fromUtf8(row.text), PlainStyle());
        item->SetFlags(row.flags);
        EXPECT_EQ(item->DescribeParts(), row.parts);
        if (row.parts.isEmpty()) {
            // An item with no parts reports (-1, -1), an invalid size, rather than a zero one.
            EXPECT_EQ(item->ContentSize(), QSizeF(-1, -1));
        }
        // Deleting the item also takes it out of the scene, so the next row's item does not lie on
        // top of it.
        delete item;
    }
}

TEST_F(ChoiceItemFixture, AnItemIsRebuiltOnlyWhenItsTextOrIconChanges) {
    ZvChoiceItem* item = AddItem(1, "one", PlainStyle());
    // The size query makes the item build its parts, which are needed as the starting point here.
    item->ContentSize();
    ASSERT_TRUE(item->IsBuilt());
    ZvTextWidget* part = item->GetTextParts().value(0);
    item->SetText("one");
    // Neither the same text nor a new width limit discards the parts: the same part object is
    // still there below.
    item->SetMaxTextWidth(100);
    EXPECT_TRUE(item->IsBuilt());
    EXPECT_EQ(item->GetTextParts().value(0), part);
    // A new text or icon makes new parts (the next size query, here at once).
    item->SetText("two");
    EXPECT_EQ(item->DescribeParts(), QStringList{"text:two"});
    EXPECT_NE(item->GetTextParts().value(0), part);
    part = item->GetTextParts().value(0);
    item->SetIconName("Plus");
    EXPECT_EQ(item->DescribeParts(), (QStringList{"icon:Plus", "text:two"}));
    EXPECT_NE(item->GetTextParts().value(0), part);
}

TEST_F(ChoiceItemFixture, ALongWordIsLimitedToTheWidthOnlyWithFlagsZero) {
    const QString word = QStringLiteral("extraordinarily");
    for (int flags : {0, 4, 8}) {
        SCOPED_TRACE(flags);
        ZvChoiceItem* item = AddItem(1, word, PlainStyle());
        item->SetFlags(flags);
        item->SetMaxTextWidth(60);
        // Taken after both the flags and the width are set, as together they decide whether the
        // part gets a limit.
        ZvTextWidget* part = item->GetTextParts().value(0);
        ASSERT_TRUE(part);
        // Asked for its size first, so that the part is laid out before its shown text is read.
        part->ContentSize();
        if (flags == 0) {
            EXPECT_NE(part->GetShownText(), word) << "shortened to the bar's width";
            EXPECT_LE(part->GetShownSize().width(), 60);
        } else {
            EXPECT_EQ(part->GetShownText(), word);
        }
        delete item;
    }
}

TEST_F(ChoiceItemFixture, FlagFourMakesTheItemIgnoreGestures) {
    ZvChoiceItem* item = AddItem(1, "word", PlainStyle());
    EXPECT_TRUE(item->AreGesturesEnabled());
    item->SetFlags(ZvChoiceItem::kInert);
    EXPECT_FALSE(item->AreGesturesEnabled());
    item->SetFlags(0);
    // Clearing the flags turns gestures back on, so an item can be made inert and used again.
    EXPECT_TRUE(item->AreGesturesEnabled());
}

TEST_F(ChoiceItemFixture, TheFirstItemHasNoLeftLinesAndEveryLaterOneTwo) {
    // Empty texts leave nothing but frame and background in the probed pixels. The items touch at
    // x = 60, where the second one's left lines are expected.
    AddItem(0, QString(), PlainStyle(), 0);
    AddItem(1, QString(), PlainStyle(), 60);
    const QImage image = GrabScene(scene, 120, 40);
    // Item 0: the black background from its first column.
    EXPECT_TRUE(NearColor(image.pixel(0, 20), 0xFF000000));
    EXPECT_TRUE(NearColor(image.pixel(1, 20), 0xFF000000));
    // Item 1: #4c4c4c, then #000000, then the background.
    EXPECT_TRUE(NearColor(image.pixel(60, 20), 0xFF4C4C4C));
    EXPECT_TRUE(NearColor(image.pixel(61, 20), 0xFF000000));
    // Top lines #4c4c4c and #000000, the bottom line #2c2c2c, on both.
    for (int x : {5, 30, 65, 100}) {
        SCOPED_TRACE(x);
        // The probes at 5 and 30 fall into the first item, those at 65 and 100 into the second,
        // all clear of the left lines in columns 60 and 61.
        EXPECT_TRUE(NearColor(image.pixel(x, 0), 0xFF4C4C4C));
        EXPECT_TRUE(NearColor(image.pixel(x, 1), 0xFF000000));
        EXPECT_TRUE(NearColor(image.pixel(x, 39), 0xFF2C2C2C));
    }
}

TEST_F(ChoiceItemFixture, TheBackgroundIsPlainRadialOrLinearByKind) {
    const QRgb top = 0xFF393939;
    const QRgb bottom = 0xFF1B1B1B;
    // Plain: the background colour, set apart from the black lines.
    ZvChoiceItemStyleRef plain = PlainStyle(ZvChoiceItemStyle::kPlain);
    plain->backgroundColor = QColor("#204080");
    // All three have index 0 and so no left lines, which would otherwise cover the first two
    // columns of each background.
    AddItem(0, QString(), plain, 0);
    AddItem(0, QString(), PlainStyle(ZvChoiceItemStyle::kRadial), 60);
    AddItem(0, QString(), PlainStyle(ZvChoiceItemStyle::kLinear), 120);
    const QImage image = GrabScene(scene, 180, 40);
    EXPECT_TRUE(NearColor(image.pixel(30, 20), 0xFF204080));
    EXPECT_TRUE(NearColor(image.pixel(5, 35), 0xFF204080));
    // Radial: the top colour at the centre of the inner rectangle (rows 2 to 38), darker out.
    EXPECT_TRUE(NearColor(image.pixel(90, 20), top, 4));
    // The probe sits in the corner of the second item, which starts at x = 60; its centre is at 60
    // + 30 = 90.
    EXPECT_LT(qRed(image.pixel(61, 3)), qRed(image.pixel(90, 20)));
    // Linear: top colour at the first inner row, bottom colour at the last, the same across.
    EXPECT_TRUE(NearColor(image.pixel(150, 2), top, 4));
    // From 0x39 to 0x1b is 30 steps of grey over some 36 rows, less than one per row, so a
    // tolerance of 4 also covers a probe a row or two from the end.
    EXPECT_TRUE(NearColor(image.pixel(150, 37), bottom, 4));
    EXPECT_EQ(image.pixel(125, 20), image.pixel(175, 20));
}

TEST_F(ChoiceItemFixture, TheHighlightIsFullEightyMillisecondsAfterItIsSetAndFadesInThreeHundred) {
    ZvChoiceItem* item = AddItem(1, QString(), PlainStyle());
    item->SetHighlighted(true);
    // Half of the 80 ms rise; the level has to be on its way here and not have jumped.
    clock.Advance(40);
    EXPECT_GT(item->GetHighlightLevel(), 0.0);
    EXPECT_LT(item->GetHighlightLevel(), 1.0);
    clock.Advance(40);
    EXPECT_DOUBLE_EQ(item->GetHighlightLevel(), 1.0);
    const QImage lit = GrabScene(scene, 60, 40);
    // The centre stop is light grey, the edge dark grey, over the whole inner rectangle.
    EXPECT_TRUE(NearColor(lit.pixel(30, 20), QColor(Qt::lightGray).rgb(), 4));
    EXPECT_LT(qRed(lit.pixel(3, 3)), qRed(lit.pixel(30, 20)));
    // Brighter than the black background could ever be, so the highlight does reach the corner.
    EXPECT_GT(qRed(lit.pixel(3, 3)), 0x60);
    item->SetHighlighted(false);
    // One millisecond short of the 300 ms fade, so that the next step pins its length exactly.
    clock.Advance(299);
    EXPECT_GT(item->GetHighlightLevel(), 0.0);
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(item->GetHighlightLevel(), 0.0);
    const QImage dark = GrabScene(scene, 60, 40);
    EXPECT_TRUE(NearColor(dark.pixel(30, 20), 0xFF000000));
}

TEST_F(ChoiceItemFixture, ThePressOverlayBlendsThePressColourByItsLevel) {
    ZvChoiceItem* item = AddItem(1, QString(), PlainStyle());
    const struct {
        qreal level;
        QRgb expected;  // #00a8ff at alpha int(255 x level) over black
    } rows[] = {
        {0.0, 0xFF000000}, {0.5, qRgb(0, 0xA8 * 127 / 255, 0xFF * 127 / 255)}, {1.0, 0xFF00A8FF}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        // Sets the overlay's level directly, without an animation. At 0.5 the alpha is int(127.5)
        // = 127, and over black that leaves green 168 x 127 / 255 = 83 and blue 127.
        item->SetPressLevel(row.level);
        const QImage image = GrabScene(scene, 60, 40);
        EXPECT_TRUE(NearColor(image.pixel(30, 20), row.expected));
        // The frame lines stay under the overlay's inner rectangle.
        EXPECT_TRUE(NearColor(image.pixel(30, 0), 0xFF4C4C4C));
    }
}

TEST_F(ChoiceItemFixture, APressRisesHoldsOneMillisecondFallsAndReportsBothEnds) {
    ZvChoiceItemStyleRef style = PlainStyle();
    style->pressedTextColor = QColor("#ff0000");
    ZvChoiceItem* item = AddItem(1, "word", style);
    ZvTextWidget* part = item->GetTextParts().value(0);
    ASSERT_TRUE(part);
    std::vector<bool> said;
    // Collects true at the start of a press and false once it has fully faded.
    QObject::connect(item, &ZvChoiceItem::OnPressAnim, [&](bool on) { said.push_back(on); });

    item->AnimatePress();
    EXPECT_EQ(said, std::vector<bool>{true}) << "at once";
    // The hold is a timer on the second state and not part of the animation, so advancing the
    // clock does not end it.
    EXPECT_EQ(item->GetPressEffect()->GetSecondState()->GetAutoToggleTimer().interval(), 1);
    clock.Advance(80);
    EXPECT_DOUBLE_EQ(item->GetPressLevel(), 1.0);
    // The 1 ms return: its timer's slot, run by hand once the rise has been reported.
    zorvo::SpinPastPostedEvents();
    // Reaching the full level is not reported; the listener hears of the two ends of the press
    // only.
    EXPECT_EQ(said, std::vector<bool>{true});
    item->GetPressEffect()->GetSecondState()->HandleAutoToggle();
    // Half of the 300 ms fall, so the level must lie between its ends while the text still has the
    // pressed colour.
    clock.Advance(150);
    EXPECT_GT(item->GetPressLevel(), 0.0);
    EXPECT_EQ(part->GetColor(), QColor("#ff0000")) << "the pressed colour while it fades";
    clock.Advance(150);
    EXPECT_DOUBLE_EQ(item->GetPressLevel(), 0.0);
    EXPECT_EQ(said, std::vector<bool>{true}) << "the end is reported a loop turn later";
    // The level is already 0, but the report is queued, so the event loop has to run until it
    // arrives.
    ASSERT_TRUE(zorvo::SpinUntil([&] { return said.size() == 2; }, 5000));
    EXPECT_FALSE(said[1]);
    // The normal text colour is back once the end has been reported.
    EXPECT_EQ(part->GetColor(), QColor("#ffffff"));
}

TEST_F(ChoiceItemFixture, PanGesturesGoToTheOwnerByStateAndLock) {
    const struct {
        const char* name;
        Qt::GestureState state;
        int lock;
        qreal travel;
        bool pickActive;
        bool taken;
        std::vector<std::string> calls;
    } rows[] = {
        {"started", Qt::GestureStarted, 2, -5, false, true, {}},
        {"up", Qt::GestureUpdated, 2, -5, false, true, {"pan 3 direction 2"}},
        {"down", Qt::GestureUpdated, 3, 12, false, true, {"pan 3 direction 3"}},
        {"under a pixel", Qt::GestureUpdated, 3, 0.7, false, true, {"pan 3 direction 4"}},
        {"finished down",
         Qt::GestureFinished,
         3,
         12,
         false,
         true,
         {"pan 3 direction 3", "finish 3 direction 3 vertical"}},
        {"finished unlocked",
         Qt::GestureFinished,
         4,
         0,
         false,
         true,
         {"pan 3 direction 4", "finish 3 direction 4 not vertical"}},
        {"horizontal", Qt::GestureUpdated, 0, 3, false, false, {}},
        {"horizontal ends a pick",
         Qt::GestureUpdated,
         1,
         -3,
         true,
         false,
         {"finish 3 direction 2 not vertical"}},
        {"horizontal finish",
         Qt::GestureFinished,
         1,
         0,
         true,
         false,
         {"finish 3 direction 4 not vertical"}},
    };
    ZvChoiceItem* item = AddItem(3, "word", PlainStyle());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        owner.calls.clear();
        owner.pickActive = row.pickActive;
        // The direction comes from the travel, not from the lock: -3 gives 2 even under lock 1, 12
        // gives 3, and less than a pixel gives 4. Locks 0 and 1 are horizontal, so the item does
        // not take the pan and only ends a pick that is active. The gesture may be null because
        // the recorder ignores it.
        EXPECT_EQ(item->HandlePan(row.state, row.lock, row.travel, nullptr), row.taken);
        EXPECT_EQ(owner.calls, row.calls);
    }
}

TEST_F(ChoiceItemFixture, ATapThroughAViewReachesTheOwnerUnlessTheItemIsInert) {
    ZvChoiceItem* word = AddItem(0, "word", PlainStyle(), 0);
    ZvChoiceItem* inert = AddItem(1, "none", PlainStyle(), 60);
    inert->SetFlags(ZvChoiceItem::kInert);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    // With no frame and a view as large as this rectangle, viewport points equal scene points:
    // (30, 20) hits the first item and (90, 20) the second.
    view.setSceneRect(0, 0, 120, 40);
    view.resize(120, 40);
    view.show();
    // The window has to be exposed before the simulated mouse events are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    // Lets events posted by the press and release run, so that both calls are recorded before they
    // are compared.
    zorvo::SpinPastPostedEvents();
    // One press and release make two calls, one for each state of the tap.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"tap 0 state 1", "tap 0 state 2"}));

    owner.calls.clear();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    zorvo::SpinPastPostedEvents();
    // The inert item got the same press and release as the first one, yet nothing reaches the
    // owner.
    EXPECT_TRUE(owner.calls.empty());
    (void)word;
}

}  // namespace

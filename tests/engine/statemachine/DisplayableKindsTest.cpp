/*
 * Drives a started state machine with its input window and checks what the objects placed on that
 * window are and what they draw. Most tests call Begin first, which writes config.dat and starts
 * the machine, then make a displayable from a record, a name and a property string, and compare
 * the calls it sends to a recording handler with a table. The host's answers come from one
 * integration object, whose fields a test changes between two draws to show that the answer is
 * read while drawing. The nine-patch parser and the keyboard image name are checked without a
 * machine. TraceTest builds on the same fixture and feeds pen samples to the finger trace.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/InputWindowImages.h"
#include "statemachine/InputWindowTexts.h"
#include "statemachine/StickyKeys.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::InputWindowCall;
using zorvo::test::InputWindowLog;
using zorvo::test::MachineFactory;
using zorvo::test::RecordingInputWindowHandler;
using zorvo::test::RecordingIntegration;
using zorvo::test::StateMachineAccess;

using Ints = std::vector<int>;

// The recording integration with the return key's mode and label, the host's trace drawing and
// a count of the field questions.
class DisplayIntegration : public RecordingIntegration {
public:
    int GetReturnKeyMode() override { return returnKeyMode; }
    Str GetReturnKeyLabel() override { return returnLabel; }
    bool IsTraceVisible() override { return hostDrawsTrace; }
    // Counts the question and passes it on, so the attributes a test sets still give the answer.
    // The count lets a test prove that a question was not asked at all.
    int QueryFieldAttribute(int attribute) override {
        ++fieldQueries;
        return RecordingIntegration::QueryFieldAttribute(attribute);
    }

    // Mode 1 draws the return icon, so a test that doesn't set the mode gets the plain return key.
    int returnKeyMode = 1;
    Str returnLabel;
    // Returned by IsTraceVisible: true means that the host paints the trace and the window has
    // nothing of its own to repaint for it.
    bool hostDrawsTrace = false;
    int fieldQueries = 0;
};

// Builds the record a displayable is made from. Position and size are narrowed to 16 bits, so the
// arguments must fit int16_t. The default shift mask has its five low bits set; a mask of 0 gives
// a displayable that draws nothing, which the blink test uses.
ZVDisplayRecord Record(uint8_t kind, int x, int y, int width, int height, uint8_t shiftMask = 0x1f,
                       int8_t condition = 0) {
    ZVDisplayRecord record;
    record.kind = kind;
    record.shiftMask = shiftMask;
    record.condition = condition;
    record.x = static_cast<int16_t>(x);
    record.y = static_cast<int16_t>(y);
    record.width = static_cast<int16_t>(width);
    record.height = static_cast<int16_t>(height);
    return record;
}

// A started machine whose window paints into a recording handler; config.dat as each test asks.
class DisplayableKindsTest : public zorvo::test::MachineTest {
protected:
    void TearDown() override { StopEngine(); }

    // Starts the engine for one test. The configuration has to be written before the machine is
    // built and started, and a test must call this before it uses Window(), Machine() or
    // integration.
    void Begin(const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& config = {}) {
        WriteConfig(config);
        // Build hands back a reference to a factory that the fixture keeps; made just points at
        // it. The replaced makeIntegration creates a DisplayIntegration, and that is what makes
        // the static_cast below valid.
        made = &Build([](MachineFactory& f) {
            f.makeIntegration = [&f] {
                f.integration = new DisplayIntegration();
                return f.integration;
            };
        });
        Machine().Start();
        ASSERT_NE(Window().GetHandler(), nullptr);
        integration = static_cast<DisplayIntegration*>(made->integration);
    }

    // What a displayable draws, recorded apart from the window's own handler.
    static std::vector<InputWindowCall> DrawnBy(ZVInputWindowDisplayable& displayable) {
        // The handler writes into this local log, so the log is declared first and the handler
        // released before it goes. The handler is given up with Release and not deleted; the calls
        // are returned as a copy.
        InputWindowLog log;
        auto* handler = new RecordingInputWindowHandler(log);
        displayable.Draw(*handler, displayable.GetRect());
        handler->Release();
        return log.calls;
    }
    // Reduces each call to its name and its text, such as "DrawAlignedImage tip_Normal" or
    // "DrawText Go". Coordinates and alignments are dropped, so tests that need them use DrawnBy.
    static std::vector<std::string> ImagesDrawnBy(ZVInputWindowDisplayable& displayable) {
        std::vector<std::string> names;
        for (const InputWindowCall& call : DrawnBy(displayable)) {
            names.push_back(call.name + " " + call.text);
        }
        return names;
    }
    // Sends the record through the real factory, so the kind, name, condition and data files
    // decide the class. The result can be null, which is how the factory answers for a record that
    // makes nothing; the caller owns what it gets.
    std::unique_ptr<ZVInputWindowDisplayable> Make(const ZVDisplayRecord& record,
                                                   const wchar_t* name,
                                                   const wchar_t* properties = L"") {
        ZVDisplayFactoryContext context;
        context.noPermanentHighlights = noPermanentHighlights;
        return std::unique_ptr<ZVInputWindowDisplayable>(ZVInputWindowDisplayable::CreateFor(
            context, &Window(), record, Str(name), Str(properties)));
    }

    // Set by Begin and not owned here, like integration below.
    MachineFactory* made = nullptr;
    DisplayIntegration* integration = nullptr;
    // Read by Make on each call, so a test can change it between two displayables.
    uint8_t noPermanentHighlights = 0;
};

// True when the object is a T or is derived from T, and false for null. A match on a base class
// therefore doesn't rule out a derived one: to show that something is a plain image, a test must
// also check that it is not a nine-patch.
template <typename T>
bool Is(const std::unique_ptr<ZVInputWindowDisplayable>& made) {
    return dynamic_cast<T*>(made.get()) != nullptr;
}

TEST_F(DisplayableKindsTest, TheFactoryMakesEachKindFromItsRecordAndName) {
    Begin();
    // The factory looks for a description named after the image plus "_patch.dat". This file has
    // to exist before the row "Img:patched" is made, or that row would give an ordinary image.
    WriteDataFile("patched_patch.dat", "30,20,10,20,5,15");
    const struct {
        const char* name;
        uint8_t kind;
        const wchar_t* label;
        int8_t condition;
        bool (*is)(const std::unique_ptr<ZVInputWindowDisplayable>&);
    } rows[] = {
        {"kind 0", 0, L"", 0, Is<ZVInputWindowPermHighlight>},
        {"kind 5", 5, L"Img:tip", 0, Is<ZVInputWindowBlink>},
        {"kind 6", 6, L"", 0, Is<ZVInputWindowKeyLabel>},
        {"kind 7", 7, L"", 0, Is<ZVInputWindowKeyLabel>},
        {"escape alone", 1, L"\x1B", 0, Is<ZVInputWindowLangIndicator>},
        {"return key", 4, L"\x1BRET", 0, Is<ZVInputWindowReturnKey>},
        {"language switch", 2, L"\x1BLANGSWITCH", 0, Is<ZVInputWindowLangSwitch>},
        {"other escape name", 3, L"\x1BXY", 0, Is<ZVInputWindowText>},
        {"image", 1, L"Img:key_back", 0, Is<ZVInputWindowImage>},
        {"microphone", 1, L"Img:icon_Microphone_on", 0, Is<ZVInputWindowMicrophone>},
        {"condition bit 3: automatic space", 1, L"Img:space", 8, Is<ZVInputWindowAutoSpace>},
        {"condition -8 has bit 3 too", 1, L"Img:space", -8, Is<ZVInputWindowAutoSpace>},
        {"a patch description", 1, L"Img:patched", 0, Is<ZVInputWindowNinePatchImage>},
        {"plain word", 9, L"Hello", 0, Is<ZVInputWindowText>},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVDisplayRecord record = Record(row.kind, 10, 10, 20, 20);
        // The condition is a signed byte and is tested by its bits. 8 is 00001000 and -8 is
        // 11111000, so both have bit 3 set and both make an automatic space out of the same name.
        record.condition = row.condition;
        const auto made = Make(record, row.label);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(row.is(made));
    }
    // Kind 1 is made from its name, so an empty name gives no object, whereas kinds 0, 6 and 7 in
    // the table are made with an empty name.
    EXPECT_EQ(Make(Record(1, 0, 0, 5, 5), L""), nullptr);

    // The "Img:" mark alone is enough to make an image; the name is what follows it, here nothing.
    // A blink drops the same mark and keeps the rest as its base name.
    const auto image = Make(Record(1, 0, 0, 5, 5), L"Img:");
    ASSERT_TRUE(Is<ZVInputWindowImage>(image));
    EXPECT_EQ(static_cast<ZVInputWindowImage&>(*image).GetImageName(), Str(L""));
    const auto blink = Make(Record(5, 0, 0, 5, 5), L"Img:tip_indicator");
    EXPECT_EQ(static_cast<ZVInputWindowBlink&>(*blink).GetBaseName(), Str(L"tip_indicator"));

    // With this flag in the context the factory returns null for kind 0, which the first row of
    // the table shows being made without it.
    noPermanentHighlights = 1;
    EXPECT_EQ(Make(Record(0, 0, 0, 5, 5), L""), nullptr);
}

TEST_F(DisplayableKindsTest, EachBuildReplacesTheDisplayablesStartingWithTheBackground) {
    Begin();
    // The second pass is the one that matters: had the build added to the old list, the count
    // would be 2.
    for (int build = 0; build < 2; ++build) {
        Window().BuildDisplayables();
        // Without a keyboard there is only the background.
        ASSERT_EQ(Window().GetDisplayableCount(), 1);
        EXPECT_NE(dynamic_cast<ZVInputWindowKeyboard*>(Window().GetDisplayable(0)), nullptr);
    }
}

TEST_F(DisplayableKindsTest, ABlinkShowsNormalThenBlinkAndIsDirtyOnlyWhenVisible) {
    Begin();
    ZVDisplayRecord shown = Record(5, 10, 10, 20, 20);
    // Shift mask 0 keeps this blink out of sight, while its state can still be changed.
    ZVDisplayRecord hidden = Record(5, 40, 10, 20, 20, 0);
    // The condition does not count for a blink.
    shown.condition = 5;
    {
        // Both blinks register with the window as they are constructed and leave it when the block
        // ends, which the counts of 2 here and 0 after the block show.
        ZVInputWindowBlink blink(&Window(), &shown, Str(L"tip"));
        ZVInputWindowBlink unseen(&Window(), &hidden, Str(L"tip"));
        EXPECT_EQ(Window().GetBlinkCount(), 2);
        blink.UpdateLayout();
        EXPECT_EQ(ImagesDrawnBy(blink), std::vector<std::string>{"DrawAlignedImage tip_Normal"});
        EXPECT_FALSE(blink.IsDirty());
        // State 0 is the blink picture and state 1 the normal one. The change marks the visible
        // blink as needing a repaint; the hidden one below takes the new state without becoming
        // dirty.
        blink.SetState(0);
        EXPECT_TRUE(blink.IsDirty());
        EXPECT_EQ(ImagesDrawnBy(blink), std::vector<std::string>{"DrawAlignedImage tip_Blink"});
        unseen.SetState(0);
        EXPECT_FALSE(unseen.IsDirty());
        EXPECT_TRUE(ImagesDrawnBy(unseen).empty());
        // No tip is pending: the indicator sets every blink back to its normal state.
        Window().UpdateTipIndicator();
        // The hidden blink is reset as well, so visibility decides about painting and not about
        // the state.
        EXPECT_EQ(blink.GetState(), 1);
        EXPECT_EQ(unseen.GetState(), 1);
    }
    EXPECT_EQ(Window().GetBlinkCount(), 0);
}

// The order is width, height, x1, x2, y1, y2. Parsing goes from left to right and writes each
// number as it is read, so a description that breaks off leaves the later fields as the caller set
// them. The result is true when all six were read.
TEST(NinePatchTest, TheDescriptionParsesSixNumbers) {
    const struct {
        const char* name;
        const wchar_t* text;
        bool complete;
        Ints fields;
    } rows[] = {
        {"six", L"100,40,10,90,8,32", true, {100, 40, 10, 90, 8, 32}},
        {"runs of commas are one separator", L"100,40,,10,90,8,32", true, {100, 40, 10, 90, 8, 32}},
        {"a trailing line break keeps y2", L"100,40,10,90,8,32\n", true, {100, 40, 10, 90, 8, 32}},
        {"CR LF and spaces", L" 100 , 40,10,90,8,32\r\n", true, {100, 40, 10, 90, 8, 32}},
        {"signs", L"-1,+2,3,4,5,6", true, {-1, 2, 3, 4, 5, 6}},
        {"too few", L"100,40,10", false, {100, 40, 10, -1, -1, -1}},
        {"a bad number stores 0 and stops", L"100,4x,10,90,8,32", false, {100, 0, -1, -1, -1, -1}},
        {"blank field", L"100, ,10,90,8,32", false, {100, 0, -1, -1, -1, -1}},
        {"empty", L"", false, {0, 0, -1, -1, -1, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The preset values tell untouched fields from stored ones: in "100,4x,10,..." the second
        // field becomes 0, and the four after it keep their -1 because parsing stopped there.
        int fields[ZVInputWindowNinePatchImage::kFieldCount] = {0, 0, -1, -1, -1, -1};
        EXPECT_EQ(ZVInputWindowNinePatchImage::ParseDescription(Str(row.text), fields),
                  row.complete);
        EXPECT_EQ(Ints(fields, fields + 6), row.fields);
    }
}

// The cuts x1 = 10, x2 = 20, y1 = 5 and y2 = 15 divide a 30 by 20 image into three columns and
// three rows. Corners keep their size, the edges stretch in one direction and the centre in both.
TEST_F(DisplayableKindsTest, ANinePatchDrawsNinePartsOfItsRectangle) {
    Begin();
    WriteDataFile("frame_patch.dat", "30,20,10,20,5,15\n");
    const ZVDisplayRecord record = Record(1, 0, 0, 10, 10);
    ZVInputWindowNinePatchImage patch(&Window(), &record, Str(L"frame"));
    // The file ends in a line break, and the last number must survive it: a lost y2 would spoil
    // the whole bottom row.
    EXPECT_EQ(patch.GetY2(), 15);
    // Replaces the 10 by 10 rectangle of the record. The right column is 30 - 20 = 10 wide, so it
    // starts at 200 - 10 = 190; the bottom row is 20 - 15 = 5 high and starts at 110 - 5 = 105.
    // The middle parts fill 110 to 190 and 55 to 105.
    patch.SetRect({100, 50, 200, 110});
    std::vector<Ints> parts;
    for (const InputWindowCall& call : DrawnBy(patch)) {
        EXPECT_EQ(call.name, "DrawImageInRect");
        EXPECT_EQ(call.text, "frame");
        parts.push_back(call.ints);
    }
    // Source left, top, right, bottom; destination; mode 2, centred both ways.
    const std::vector<Ints> expected = {
        {0, 0, 10, 5, 100, 50, 110, 55, 2, 1, 1},       // top left
        {10, 0, 20, 5, 110, 50, 190, 55, 2, 1, 1},      // top
        {20, 0, 30, 5, 190, 50, 200, 55, 2, 1, 1},      // top right
        {0, 5, 10, 15, 100, 55, 110, 105, 2, 1, 1},     // left
        {10, 5, 20, 15, 110, 55, 190, 105, 2, 1, 1},    // centre
        {20, 5, 30, 15, 190, 55, 200, 105, 2, 1, 1},    // right
        {0, 15, 10, 20, 100, 105, 110, 110, 2, 1, 1},   // bottom left
        {10, 15, 20, 20, 110, 105, 190, 110, 2, 1, 1},  // bottom
        {20, 15, 30, 20, 190, 105, 200, 110, 2, 1, 1},  // bottom right
    };
    EXPECT_EQ(parts, expected);
}

// A cut may lie on the image's edge but not beyond it: with a height of 20, y2 = 20 is taken and
// 21 refused. A refusal puts all six fields back to 0, 0, -1, -1, -1, -1, even those that were
// good. A description that is merely cut short keeps what it loaded, provided those numbers pass
// the same check.
TEST_F(DisplayableKindsTest, ADescriptionOutsideItsImageIsRefusedWithAReason) {
    Begin();
    const struct {
        const char* name;
        const char* text;
        Ints fields;         // what the image keeps
        const char* reason;  // in the log; null: taken
    } rows[] = {
        {"x2 of 2147483647", "30,20,10,2147483647,5,15", {0, 0, -1, -1, -1, -1}, "x2 lies outside"},
        {"a negative x1", "30,20,-1,20,5,15", {0, 0, -1, -1, -1, -1}, "x1 lies outside"},
        {"y2 past the height", "30,20,10,20,5,21", {0, 0, -1, -1, -1, -1}, "y2 lies outside"},
        {"a huge height", "30,2147483647,10,20,5,15", {0, 0, -1, -1, -1, -1}, "the height"},
        {"a negative width", "-30,20,10,20,5,15", {0, 0, -1, -1, -1, -1}, "the width"},
        {"the image's own edges", "30,20,0,30,0,20", {30, 20, 0, 30, 0, 20}, nullptr},
        {"cut short, what loaded is checked", "30,20,10", {30, 20, 10, -1, -1, -1}, nullptr},
        {"cut short past the width", "30,20,31", {0, 0, -1, -1, -1, -1}, "x1 lies outside"},
    };
    const ZVDisplayRecord record = Record(1, 0, 0, 10, 10);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is searched for "refused" below, so a message left from an earlier row would
        // fail a row that expects none.
        FakeBridge::ClearLog();
        WriteDataFile("frame_patch.dat", row.text);
        // The file is read during construction, so every row needs a new object after its file is
        // written.
        ZVInputWindowNinePatchImage patch(&Window(), &record, Str(L"frame"));
        EXPECT_EQ((Ints{patch.GetImageWidth(), patch.GetImageHeight(), patch.GetX1(), patch.GetX2(),
                        patch.GetY1(), patch.GetY2()}),
                  row.fields);
        const std::string log = FakeBridge::LogText();
        if (row.reason == nullptr) {
            EXPECT_EQ(log.find("refused"), std::string::npos) << log;
        } else {
            // The message must name the file and the first field at fault, so that a bad
            // description can be found from the log.
            EXPECT_NE(log.find("frame_patch.dat refused: " + std::string(row.reason)),
                      std::string::npos)
                << log;
        }
    }
}

TEST_F(DisplayableKindsTest, ANinePatchAtTheEdgeOfTheCoordinatesDrawsWithoutOverflow) {
    Begin();
    WriteDataFile("frame_patch.dat", "30,20,10,20,5,15");
    const ZVDisplayRecord record = Record(1, 0, 0, 10, 10);
    ZVInputWindowNinePatchImage patch(&Window(), &record, Str(L"frame"));
    constexpr int kMax = std::numeric_limits<int>::max();
    // Right and bottom are the largest int. Anything added to them would overflow, which is
    // undefined for signed numbers, so the parts must be worked out by subtracting from these
    // edges.
    patch.SetRect({kMax - 100, kMax - 50, kMax, kMax});
    const std::vector<InputWindowCall> calls = DrawnBy(patch);
    ASSERT_EQ(calls.size(), 9u);
    // The right column starts 10 before the right edge, the bottom row 5 above the bottom.
    EXPECT_EQ(calls[2].ints[4], kMax - 10);
    EXPECT_EQ(calls[8].ints[5], kMax - 5);
}

TEST_F(DisplayableKindsTest, TheDescriptionIsLookedForUnderThePrefixedName) {
    // With this setting on, the window puts "display0_" before image names. The description file
    // follows the prefixed name, and the image keeps that name too.
    Begin({{kConfigDisplayPrefix, Bool(true)}});
    WriteDataFile("display0_prefixed_patch.dat", "30,20,10,20,5,15");
    WriteDataFile("bare_patch.dat", "30,20,10,20,5,15");
    const auto prefixed = Make(Record(1, 0, 0, 10, 10), L"Img:prefixed");
    ASSERT_TRUE(Is<ZVInputWindowNinePatchImage>(prefixed));
    const auto& patch = static_cast<ZVInputWindowNinePatchImage&>(*prefixed);
    EXPECT_EQ(patch.GetImageName(), Str(L"display0_prefixed"));
    EXPECT_EQ(patch.GetImageWidth(), 30);
    EXPECT_EQ(patch.GetY2(), 15);
    // A file under the bare name only is not the image's: a plain image.
    const auto bare = Make(Record(1, 0, 0, 10, 10), L"Img:bare");
    // Both checks are needed, because the second alone would not tell a plain image from a class
    // derived from it.
    EXPECT_FALSE(Is<ZVInputWindowNinePatchImage>(bare));
    EXPECT_TRUE(Is<ZVInputWindowImage>(bare));
}

TEST_F(DisplayableKindsTest, TheLanguageSwitchDrawsIconOffWhateverItsNameAndPrefix) {
    Begin({{kConfigDisplayPrefix, Bool(true)}});
    // The prefix is on, yet the drawn name has none: this key uses a fixed image. The record holds
    // a width and a height while the call holds edges, so 10 + 30 = 40 and 20 + 40 = 60.
    const auto key = Make(Record(2, 10, 20, 30, 40), L"\x1BLANGSWITCH", L"4:Right;");
    const std::vector<InputWindowCall> calls = DrawnBy(*key);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "DrawAlignedImage");
    EXPECT_EQ(calls[0].text, "icon_off");
    EXPECT_EQ(calls[0].ints, (Ints{10, 20, 40, 60, 1, 2, 0}));
}

TEST_F(DisplayableKindsTest, TheMicrophoneIsDrawnDisabledWhileTheFieldTurnsVoiceOff) {
    Begin();
    const auto key = Make(Record(1, 0, 0, 20, 20), L"Img:icon_Microphone");
    ASSERT_TRUE(Is<ZVInputWindowMicrophone>(key));
    EXPECT_EQ(ImagesDrawnBy(*key), std::vector<std::string>{"DrawAlignedImage icon_Microphone"});
    // The key isn't made again after this, so the attribute must be asked for at each draw. The
    // "_Disabled" suffix applies to that draw alone; if it stayed in the name, the next draw would
    // add it once more.
    integration->attributes[ZVInputWindowMicrophone::kVoiceOffAttribute] = 1;
    EXPECT_EQ(ImagesDrawnBy(*key),
              std::vector<std::string>{"DrawAlignedImage icon_Microphone_Disabled"});
    // The name is its own again afterwards.
    EXPECT_EQ(static_cast<ZVInputWindowImage&>(*key).GetImageName(), Str(L"icon_Microphone"));
}

// The record gives the rectangle 10, 20, 30, 50, and the image gets twice the width and height.
// The aligned edge stays where it is: right alignment keeps 30 and moves the left edge to 30 - 40
// = -10, while centring adds half on each side, 10 - 10 = 0 and 30 + 10 = 40. Negative coordinates
// are allowed.
TEST_F(DisplayableKindsTest, AnImageGrowsTowardItsAlignmentExceptOnAnImageKeyboard) {
    Begin();
    const struct {
        const char* name;
        const wchar_t* properties;
        bool imageKeyboard;
        Ints rect;
    } rows[] = {
        {"left, top", L"4:Left;3:Top;", false, {10, 20, 50, 80}},
        {"right, bottom", L"4:Right;3:Bottom;", false, {-10, -10, 30, 50}},
        {"centre", L"4:Center;3:Center;", false, {0, 5, 40, 65}},
        {"image keyboard", L"4:Right;3:Bottom;", true, {10, 20, 30, 50}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the image is made, so the mode already holds when its rectangle is worked
        // out.
        Window().SetImageKeyboard(row.imageKeyboard);
        const auto image = Make(Record(1, 10, 20, 20, 30), L"Img:key", row.properties);
        const ZVRect r = image->GetRect();
        EXPECT_EQ((Ints{r.left, r.top, r.right, r.bottom}), row.rect);
    }
    Window().SetImageKeyboard(false);
}

// The key is 40 wide and 60 high, so the glow reaches 0.75 * 40 = 30 further left and right and
// 0.75 * 60 = 45 further up and down. In total it is two and a half times the key, 100 by 150.
TEST_F(DisplayableKindsTest, AGlowCoversTheKeyAndThreeQuartersOfItOnEverySide) {
    Begin();
    ZVStateMachine::_HiLight key;
    key.keyId = 3;
    key.left = 100;
    key.top = 100;
    key.right = 140;
    key.bottom = 160;
    key.mode = 1;
    // The window already has overlays after the start, the trace among them. The old count is
    // therefore also the index of the overlay added next.
    const int overlays = Window().GetOverlayCount();
    Window().OnHighlightSet(&Machine(), key);
    ASSERT_EQ(Window().GetOverlayCount(), overlays + 1);
    auto* glow = dynamic_cast<ZVInputWindowTempHighlight*>(Window().GetOverlay(overlays));
    ASSERT_NE(glow, nullptr);
    const ZVRect r = glow->GetRect();
    EXPECT_EQ((Ints{r.left, r.top, r.right, r.bottom}), (Ints{70, 55, 170, 205}));
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(glow->GetImageName(), Str(L"glow"));
    EXPECT_EQ(glow->GetDrawMode(), 2);
    // Adding the glow must also mark its area for repainting, or it would not show until something
    // else was painted there.
    EXPECT_FALSE(Window().GetDirtyRect().IsEmpty());
}

TEST_F(DisplayableKindsTest, ARepeatedAnnouncementReplacesTheGlow) {
    Begin();
    const int overlays = Window().GetOverlayCount();
    ZVStateMachine::_HiLight key;
    key.left = 10;
    key.top = 10;
    key.right = 30;
    key.bottom = 30;
    key.mode = 1;
    Window().OnHighlightSet(&Machine(), key);
    // Same highlight with a wider rectangle. The pair count must stay at 1, and the glow must
    // follow the new size rather than keep the old one.
    key.right = 50;
    Window().OnHighlightSet(&Machine(), key);
    EXPECT_EQ(Window().GetHighlightPairCount(), 1);
    ASSERT_EQ(Window().GetOverlayCount(), overlays + 1);
    EXPECT_EQ(Window().GetOverlay(overlays)->GetRect().right, 80);  // 50 + 0.75 * 40
    // One removal notice takes it all away.
    Window().OnHighlightRemoved(&Machine(), key);
    EXPECT_EQ(Window().GetHighlightPairCount(), 0);
    EXPECT_EQ(Window().GetOverlayCount(), overlays);
    // Mode 2 makes no glow, and announced again as mode 2 a glow of mode 1 goes.
    Window().OnHighlightSet(&Machine(), key);
    key.mode = 2;
    Window().OnHighlightSet(&Machine(), key);
    EXPECT_EQ(Window().GetHighlightPairCount(), 0);
    EXPECT_EQ(Window().GetOverlayCount(), overlays);
    // A notice for a highlight never announced changes nothing.
    ZVStateMachine::_HiLight other;
    // No highlight is left at this point, so the notice finds no partner and must leave the other
    // overlays alone.
    Window().OnHighlightRemoved(&Machine(), other);
    EXPECT_EQ(Window().GetOverlayCount(), overlays);
}

TEST_F(DisplayableKindsTest, TheMachinesHighlightsComeAndGoWithTheirGlow) {
    Begin();
    const int overlays = Window().GetOverlayCount();
    const ZVPoint topLeft(20, 20);
    ZVPoint bottomRight(40, 50);
    // Four calls with two ids must give two pairs. Id -1 comes back with another corner and id 4
    // unchanged, and neither may leave a second glow behind. Here the machine sends the notices
    // itself, where the tests above called the window directly.
    Machine().SetHighlight(-1, &topLeft, &bottomRight, 1, 0);
    bottomRight = ZVPoint(60, 50);
    Machine().SetHighlight(-1, &topLeft, &bottomRight, 1, 0);
    Machine().SetHighlight(4, &topLeft, &bottomRight, 1, 0);
    Machine().SetHighlight(4, &topLeft, &bottomRight, 1, 0);
    EXPECT_EQ(Window().GetHighlightPairCount(), 2);
    // The machine has to announce each removal to the window; otherwise the glows would stay
    // without a highlight.
    Machine().RemoveAllHighlights();
    EXPECT_EQ(Window().GetHighlightPairCount(), 0);
    EXPECT_EQ(Window().GetOverlayCount(), overlays);
}

TEST_F(DisplayableKindsTest, TheReturnKeyDrawsByTheEditorsMode) {
    Begin();
    const auto key = Make(Record(4, 10, 10, 40, 30), L"\x1BRET");
    ASSERT_TRUE(Is<ZVInputWindowReturnKey>(key));
    // config.dat boolean 25 is off: the visible flag is cleared, and the record still shows it.
    EXPECT_TRUE(key->IsVisible());
    const struct {
        const char* name;
        int mode;
        const wchar_t* label;
        std::string drawn;
    } rows[] = {
        {"mode 1", 1, L"", "DrawAlignedImage ZorvoReturnKeyIcon"},
        {"mode 2 with a label", 2, L"Go", "DrawText Go"},
        {"mode 2 without one", 2, L"", "DrawAlignedImage ZorvoReturnKeyIcon"},
        {"mode 3", 3, L"Go", "DrawAlignedImage ZorvoHideKeyboardIcon"},
        {"another mode", 7, L"Go", "DrawAlignedImage ZorvoReturnKeyIcon"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One key object serves all rows, so mode and label must be read from the host at each
        // draw. The label counts in mode 2 alone, and an empty one falls back to the return icon;
        // mode 3 ignores "Go", and the unlisted mode 7 draws like mode 1.
        integration->returnKeyMode = row.mode;
        integration->returnLabel = Str(row.label);
        EXPECT_EQ(ImagesDrawnBy(*key), std::vector<std::string>{row.drawn});
    }
}

// The name is put together as prefix, keyboard, layer and shift parts, suffixes, then dimension.
// On layer 0, shift states 0 to 2 give "_Standard" and 3 and 4 give "_Blue"; layers 1 and 2 have
// neither. The result selects an image, so a changed part or order would ask for a different one.
TEST(KeyboardImageNameTest, TheNameFollowsLayerShiftStateAndSuffixes) {
    using Parts = ZVInputWindowKeyboard::NameParts;
    auto parts = [](int layer, int shift) {
        Parts p;
        p.keyboard = Str(L"K");
        p.layer = layer;
        p.shiftState = shift;
        p.dimension = Str(L"_854x240");
        return p;
    };
    Parts prefixed = parts(0, 1);
    prefixed.prefix = Str(L"display1_");
    Parts blue = parts(0, 0);
    blue.blueKey = true;
    // Shift state 4 already selects the "_Blue" images, so the blue key flag must not add "_wBlue"
    // there as it does for the plain standard layer.
    Parts blueAlternate = parts(0, 4);
    blueAlternate.blueKey = true;
    Parts edit = parts(2, 0);
    edit.editSuffix = true;
    edit.jump = true;
    edit.select = true;
    // Jump and select stay true in this copy, which shows that editSuffix alone decides whether
    // their suffixes appear.
    Parts editWithout = edit;
    editWithout.editSuffix = false;
    const struct {
        const char* name;
        Parts parts;
        const wchar_t* expected;
    } rows[] = {
        {"caps lock", parts(0, 2), L"K_Standard_CapsLock_854x240"},
        {"plain", parts(0, 0), L"K_Standard_854x240"},
        {"shift", parts(0, 1), L"K_Standard_Shifted_854x240"},
        {"alternate", parts(0, 3), L"K_Blue_854x240"},
        {"alternate with shift", parts(0, 4), L"K_Blue_Shifted_854x240"},
        {"prefix", prefixed, L"display1_K_Standard_Shifted_854x240"},
        {"blue keys", blue, L"K_Standard_wBlue_854x240"},
        {"blue keys on the alternate layer", blueAlternate, L"K_Blue_Shifted_854x240"},
        {"number layer", parts(1, 2), L"K_CapsLock_854x240"},
        {"edit layer suffixes", edit, L"K_Jump_Select_854x240"},
        {"edit layer without them", editWithout, L"K_854x240"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ZVInputWindowKeyboard::MakeImageName(row.parts), Str(row.expected));
    }
}

TEST_F(DisplayableKindsTest, AnImageKeyboardIgnoresKeyAndLayerChanges) {
    Begin();
    GetDbm()->SetScreenSize(320, 200);  // the background covers the screen
    for (const bool imageKeyboard : {false, true}) {
        SCOPED_TRACE(imageKeyboard ? "image keyboard" : "drawn keyboard");
        Window().SetImageKeyboard(imageKeyboard);
        ZVInputWindowKeyboard keyboard(&Window());
        // Refresh and the cleared flag give both passes the same clean start, so a dirty mark seen
        // later comes from the change under test.
        keyboard.Refresh();
        keyboard.SetDirty(false);
        keyboard.OnLayerChanged(&Machine());
        EXPECT_EQ(keyboard.IsDirty(), !imageKeyboard);
        EXPECT_EQ(keyboard.NeedsNewName(), !imageKeyboard);
        keyboard.SetDirty(false);
        // Nothing is called on the keyboard here, so its dirty mark shows that it hears of sticky
        // keys as a listener. ClearAll then undoes the toggle, because the sticky keys are static
        // and would carry over into the next pass.
        ZVStickyKeys::Toggle(0);  // tells the listeners
        ZVStickyKeys::ClearAll();
        EXPECT_EQ(keyboard.IsDirty(), !imageKeyboard);
    }
    Window().SetImageKeyboard(false);
}

TEST_F(DisplayableKindsTest, ATextShowsItsAlternateWhileTheFieldHasItsAttribute) {
    Begin();
    const ZVDisplayRecord record = Record(1, 0, 0, 40, 20);
    ZVInputWindowText text(&Window(), &record);
    // Property 13 names the field attribute to watch, here 3. The text to show is chosen on each
    // GetDisplayText, so setting the attribute is enough to switch it.
    text.ApplyProperties(Str(L"13:3;"));
    text.SetText(Str(L"main"));
    text.SetAltText(Str(L"alternate"));
    EXPECT_EQ(text.GetDisplayText(), Str(L"main"));
    integration->attributes[3] = 1;
    EXPECT_EQ(text.GetDisplayText(), Str(L"alternate"));
    // Attribute 14 means none: the field is never asked.
    text.SetFieldAttribute(ZVInputWindowText::kNoFieldAttribute);
    // Set on purpose: if the text did ask for attribute 14, it would get a yes and show the
    // alternate. The unchanged count proves that it doesn't even ask.
    integration->attributes[14] = 1;
    const int asked = integration->fieldQueries;
    EXPECT_EQ(text.GetDisplayText(), Str(L"main"));
    EXPECT_EQ(integration->fieldQueries, asked);
}

TEST_F(DisplayableKindsTest, ATextDrawsAsHighAsItsRectangleInOpaqueWhiteUnlessItsPropertiesSay) {
    Begin();
    const ZVDisplayRecord record = Record(1, 10, 20, 60, 30);
    const auto plain = Make(record, L"Hello");
    auto& text = static_cast<ZVInputWindowText&>(*plain);
    text.SetText(Str(L"Hello"));
    std::vector<InputWindowCall> calls = DrawnBy(text);
    ASSERT_EQ(calls.size(), 1u);
    // Rectangle, colour, size, font (none), the last value, alignments (left, top).
    EXPECT_EQ(calls[0].ints, (Ints{10, 20, 70, 50, -1, 30, -1, 0, 0, 0}));
    EXPECT_EQ(calls[0].text, "Hello");

    // The bridge now answers 0 to a font request, so the text must drop the name and go on without
    // a font.
    FakeBridge::SetAnswer("LoadEngineFont", 0);
    const auto refused = Make(record, L"Hello", L"2:Fancy;");
    EXPECT_TRUE(static_cast<ZVInputWindowText&>(*refused).GetFontName().IsEmpty());
    FakeBridge::SetAnswer("LoadEngineFont", 1);
    // Property 1 is the size, 2 the font, 6 the colour with its alpha first, and 4 the horizontal
    // alignment.
    const auto styled = Make(record, L"Hello", L"1:12;2:Serif;6:0xFF102030;4:Center;");
    auto& second = static_cast<ZVInputWindowText&>(*styled);
    EXPECT_EQ(second.GetFontName(), Str(L"Serif"));
    EXPECT_EQ(second.GetFontSize(), 12);
    EXPECT_EQ(second.GetColor(), static_cast<int>(0xFF102030u));
    EXPECT_TRUE(Window().HasFontName(Str(L"Serif")));
    // Listed once: a second text gets the name without asking the host again.
    FakeBridge::SetAnswer("LoadEngineFont", 0);
    const auto again = Make(record, L"Hello", L"2:Serif;");
    EXPECT_EQ(static_cast<ZVInputWindowText&>(*again).GetFontName(), Str(L"Serif"));
    // The array receives pointers that the caller must free, hence DeleteAll. One entry means that
    // the refused "Fancy" was not listed and "Serif" was not listed twice.
    Array<Str*> names;
    Window().GetFontNames(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(*names[0], Str(L"Serif"));
    names.DeleteAll();
    second.SetText(Str(L"x"));
    calls = DrawnBy(second);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ints[6], 0);  // the font's place in the window's list
}

// The finger trace over samples 10 units apart along a line, the pen down.
class TraceTest : public DisplayableKindsTest {
protected:
    ZVInputWindowTrace& Trace() { return *Window().GetTrace(); }
    // The setting is refreshed before the samples arrive, so the tail is limited from the first
    // one on. Times grow with x, so the positions must be given in rising order to keep the
    // samples in time order. The pen is still down afterwards; PenUp ends the stroke.
    void Stroke(int setting, std::initializer_list<int> xs = {10, 20, 30, 40, 50}) {
        Machine().SetTraceDisplay(setting);
        Trace().Refresh();
        StateMachineAccess::SetPenDown(true);
        for (const int x : xs) {
            Machine().TrackTracePoint(
                NewMouseData(ZVCMouseData::kFirstTime + x, ZVPoint(x, 10), 0, false));
        }
    }
    // Changing the flag alone tells nobody. The notice is what lets the trace see that the pen is
    // up.
    void PenUp() {
        StateMachineAccess::SetPenDown(false);
        Machine().NotifyMouseDataListeners();
    }
    // The calls with the points they take.
    std::vector<std::string> Drawn() {
        std::vector<std::string> calls;
        for (const InputWindowCall& call : DrawnBy(Trace())) {
            std::string text = call.name;
            // DrawTrace carries no point, so its name stands alone.
            if (call.ints.size() >= 2) {
                text += " " + std::to_string(call.ints[0]) + "," + std::to_string(call.ints[1]);
            }
            calls.push_back(text);
        }
        return calls;
    }
};

TEST_F(TraceTest, TheFirstStartMakesTheTraceOnce) {
    Begin();
    ASSERT_NE(Window().GetTrace(), nullptr);
    const int overlays = Window().GetOverlayCount();
    Machine().Stop();
    Machine().Start();
    EXPECT_EQ(Window().GetOverlayCount(), overlays);
    // Compared after the restart: the trace is still the first overlay, below the glows that are
    // added later.
    EXPECT_EQ(Window().GetOverlay(0), Window().GetTrace());
}

TEST_F(TraceTest, TheTailLengthFollowsTheSettingAndTheField) {
    Begin();
    const struct {
        const char* name;
        int setting;
        bool restricted;
        int expected;
    } rows[] = {
        {"visible length", 300, false, 300},
        {"restricted field: the short length", 300, true, 200},
        {"990 is still a limit", 990, false, 990},
        {"no limit above 990", 995, false, ZVInputWindowTrace::kNoLimit},
        {"restricted even so", 995, true, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Setting and field flag both have to be in place before Refresh, which works out the
        // length from them. A restricted field wins over the setting: 300 and 995 both become 200.
        Machine().SetTraceDisplay(row.setting);
        StateMachineAccess::SetRestrictedAtPenDown(row.restricted);
        Trace().Refresh();
        EXPECT_EQ(Trace().GetMaxTailLength(), row.expected);
    }
    // The flag is set through a static call that names no machine, so it is put back for the tests
    // that follow.
    StateMachineAccess::SetRestrictedAtPenDown(false);
}

TEST_F(TraceTest, TheTraceIsDrawnBackwardAsFarAsItsLengthLasts) {
    Begin();
    Stroke(15);
    EXPECT_TRUE(Trace().IsVisible());
    // From the newest point; the segment that exhausts the budget is still drawn.
    using Calls = std::vector<std::string>;
    // A budget of 15: the segment from 50 to 40 uses 10, and the one from 40 to 30 uses the other
    // 5 and is drawn whole. The points 20 and 10 are left out.
    EXPECT_EQ(Drawn(), (Calls{"BeginTrace 50,10", "AddTracePoint 40,10", "AddTracePoint 30,10",
                              "DrawTrace"}));
    // The stroke isn't repeated. The older samples are still held, so raising the limit and
    // refreshing brings all five points back.
    Machine().SetTraceDisplay(995);
    Trace().Refresh();
    EXPECT_EQ(Drawn(), (Calls{"BeginTrace 50,10", "AddTracePoint 40,10", "AddTracePoint 30,10",
                              "AddTracePoint 20,10", "AddTracePoint 10,10", "DrawTrace"}));
    // In the trace's colour (id 14) and pen width.
    const std::vector<InputWindowCall> calls = DrawnBy(Trace());
    ASSERT_FALSE(calls.empty());
    // BeginTrace carries the start point first, then the colour and the pen width.
    EXPECT_EQ(calls[0].ints[2], static_cast<int>(GetOS()->GetColor(14)));
    EXPECT_EQ(calls[0].ints[3], Trace().GetPenWidth());
}

// Whether the trace outlives the stroke depends on the length in force and not on the setting
// alone: 995 means no limit and stays, but in a restricted field it is cut to 200 and ends with
// the pen.
TEST_F(TraceTest, PenUpHidesTheTraceUnlessItHasNoLimit) {
    Begin();
    const struct {
        const char* name;
        int setting;
        bool restricted;
        bool shownWhileDown;
        bool shownAfter;
    } rows[] = {
        {"995 keeps it", 995, false, true, true},
        {"200 ends with the stroke", 200, false, true, false},
        {"0 hides it", 0, false, false, false},
        {"a restricted field ends it", 995, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StateMachineAccess::SetRestrictedAtPenDown(row.restricted);
        Stroke(row.setting);
        EXPECT_EQ(Trace().IsVisible(), row.shownWhileDown);
        PenUp();
        EXPECT_EQ(Trace().IsVisible(), row.shownAfter);
        // A trace without a limit stays after pen up, so its samples must go before the next row
        // draws its own stroke.
        Machine().ClearTraceSamples();
    }
    StateMachineAccess::SetRestrictedAtPenDown(false);
}

TEST_F(TraceTest, TheTailRepaintsItsSegmentsUnlessTheHostDrawsTheTrace) {
    Begin();
    Stroke(995);
    // Four segments of 10 units each.
    EXPECT_EQ(Trace().GetPathLength(), 40);
    const ZVRect r = Trace().GetRect();
    // The samples' box grown by the pen width.
    EXPECT_EQ((Ints{r.left, r.top, r.right, r.bottom}), (Ints{7, 7, 53, 13}));
    Machine().ClearTraceSamples();
    PenUp();

    integration->hostDrawsTrace = true;
    // The first stroke left areas to repaint. They are flushed here so that the empty rectangle
    // checked at the end speaks for the second stroke alone.
    Window().FlushDirtyRect();
    Stroke(995);
    // The trace still counts as visible when the host paints it; it just claims no area and asks
    // for no repaint.
    EXPECT_TRUE(Trace().IsVisible());
    EXPECT_TRUE(Trace().GetRect().IsEmpty());
    EXPECT_FALSE(Trace().IsDirty());
    EXPECT_TRUE(Window().GetDirtyRect().IsEmpty());
}

TEST_F(TraceTest, ALimitedTailDropsItsOldestSegments) {
    Begin();
    Stroke(25);
    // 40 units walked; the tail keeps at least 25 of them.
    EXPECT_EQ(Trace().GetTail(), 1);
    EXPECT_EQ(Trace().GetHead(), 4);
    EXPECT_EQ(Trace().GetPathLength(), 30);
}

}  // namespace

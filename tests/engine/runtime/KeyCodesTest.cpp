/*
 * Checks the table that maps key positions to key codes, its reverse index, the set of special
 * characters and the labels shown on special keys. The reverse index has to be built before it is
 * read, and labels stay empty until a help text lookup is installed.
 */
#include "runtime/KeyCodes.h"

#include <gtest/gtest.h>

#include "TextOf.h"

namespace {

TEST(KeyCodesTest, ReverseIndexGivesThePositionOfEveryCode) {
    BuildKeyCodeIndex();
    EXPECT_EQ(KeyCodeIndex[13], 3);
    EXPECT_EQ(KeyCodeIndex[46], 21);
    EXPECT_EQ(KeyCodeIndex[253], 91);
    // 0 stands both for a code without a position and for the position of code 0, so a caller
    // cannot tell the two apart by the index alone.
    EXPECT_EQ(KeyCodeIndex[100], 0);
    EXPECT_EQ(KeyCodeIndex[0], 0);
    for (int position = 0; position < kKeyCodeCount; ++position) {
        EXPECT_EQ(KeyCodeIndex[KeyCodeTable[position]], position) << position;
    }
    int used = 0;
    for (int code = 1; code < kKeyCodeIndexSize; ++code) {
        used += KeyCodeIndex[code] != 0 ? 1 : 0;
    }
    // Two positions sharing a code would overwrite each other in the index and lower this count.
    EXPECT_EQ(used, kKeyCodeCount - 1);  // every position but 0 has its own code
}

// Runs and single entries together cover positions 0 to 91 without a gap. Within a run the code
// rises with the position: position 14 holds 33 + 14 - 11 = 36.
TEST(KeyCodesTest, TableRuns) {
    struct Run {
        int firstPosition;
        int lastPosition;
        int firstCode;
    };
    const Run runs[] = {{11, 18, 33}, {25, 36, 112}, {39, 64, 193}, {65, 69, 224}, {70, 91, 232}};
    for (const Run& run : runs) {
        for (int p = run.firstPosition; p <= run.lastPosition; ++p) {
            EXPECT_EQ(KeyCodeTable[p], run.firstCode + p - run.firstPosition) << p;
        }
    }
    const int singles[][2] = {{0, 0},   {1, 8},   {2, 9},   {3, 13},   {4, 16},  {5, 17},  {6, 18},
                              {7, 19},  {8, 20},  {9, 27},  {10, 32},  {19, 44}, {20, 45}, {21, 46},
                              {22, 47}, {23, 91}, {24, 93}, {37, 145}, {38, 146}};
    for (const auto& single : singles) {
        EXPECT_EQ(KeyCodeTable[single[0]], single[1]) << single[0];
    }
}

TEST(KeyCodesTest, SpecialKeyCodeReadsTheTableNotTheReverseIndex) {
    BuildKeyCodeIndex();  // the reverse index must not leak into the answer
    const int cases[][2] = {
        {0, 0},              // no key
        {1, 8},              // backspace
        {3, 13},             // return
        {4, 16},             // shift
        {10, 32},            // space
        {41, 195},           // an engine key
        {72, 234},           // read by the trace analysis
        {82, 244},           // clear word
        {91, 253},           // the last position
        {-1, 0},             // outside the table
        {kKeyCodeCount, 0},  // outside the table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSpecialKeyCode(c[0]), c[1]) << c[0];
    }
}

TEST(KeyCodesTest, SpecialKeyCharacters) {
    const int special[] = {4, 42, 61, 62, 63, 71, 73, 74, 75, 76, 80, 81};
    int count = 0;
    // Starts at -1, so a negative character must be answered with no as well.
    for (int c = -1; c < 256; ++c) {
        count += IsSpecialKeyCode(c) ? 1 : 0;
    }
    EXPECT_EQ(count, 12);
    for (int c : special) {
        EXPECT_TRUE(IsSpecialKeyCode(c)) << c;
    }
    EXPECT_FALSE(IsSpecialKeyCode(5));
}

// Returns the code it was asked for inside a fixed text, which makes the label code chosen for a
// position visible.
Str EchoCode(const Str& code) {
    return Str(L"text of ") + code;
}

TEST(KeyCodesTest, LabelsComeFromTheHelpTexts) {
    EXPECT_TRUE(GetSpecialKeyLabel(1).IsEmpty());  // no help texts yet
    SetHelpTextLookup(EchoCode);
    EXPECT_EQ(TextOf(GetSpecialKeyLabel(1)), L"text of BD");
    EXPECT_EQ(TextOf(GetSpecialKeyLabel(22)), L"text of B-");
    EXPECT_EQ(TextOf(GetSpecialKeyLabel(76)), L"text of 4");
    EXPECT_EQ(TextOf(GetSpecialKeyLabel(91)), L"text of DN");
    // Position 23 has a key code but no label code, so the lookup's text must not appear.
    EXPECT_TRUE(GetSpecialKeyLabel(23).IsEmpty());
    EXPECT_TRUE(GetSpecialKeyLabel(0).IsEmpty());
    EXPECT_TRUE(GetSpecialKeyLabel(-1).IsEmpty());
    EXPECT_TRUE(GetSpecialKeyLabel(kKeyCodeCount).IsEmpty());
    int labelled = 0;
    for (int p = 0; p < kKeyCodeCount; ++p) {
        labelled += KeyLabelCodes[p][0] != 0 ? 1 : 0;
    }
    EXPECT_EQ(labelled, 75);
    // The lookup is global; left in place it would give later tests labels.
    SetHelpTextLookup(nullptr);
}

}  // namespace

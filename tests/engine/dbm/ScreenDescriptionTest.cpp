/*
 * Feeds small label-and-value texts to zorvo::ReadScreenDescription and checks which fields of
 * ZVScreenValues change and which issues are reported. Each test goes through Read, which gives
 * the parser a copy of some starting values and gathers the reports of its callback in the same
 * Reading. The parser must leave alone what the text does not set, so several tests start from a
 * recognisable value and look for it afterwards. The tests share no state.
 */
#include "dbm/ScreenDescription.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Reading {
    ZVScreenValues values;
    std::vector<std::pair<zorvo::ScreenIniIssue, std::string>> issues;
};

// The length goes along with the bytes, so a text holding a NUL reaches the parser in full. The
// starting values are copied, so the caller's object can be compared or used again after the read.
Reading Read(const std::string& text, ZVScreenValues values = ZVScreenValues()) {
    Reading r;
    r.values = values;
    zorvo::ReadScreenDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                 r.values,
                                 [&r](zorvo::ScreenIniIssue issue, const std::string& label) {
                                     r.issues.emplace_back(issue, label);
                                 });
    return r;
}

// Built from pointer and length, so a stray NUL inside a Str shows up as a difference instead of
// cutting the comparison short.
std::wstring W(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

TEST(ScreenDescriptionTest, ReadsEveryLabelOfTheTable) {
    const Reading r = Read(
        "NumberKeyboardNameLS = Number-LS\n"
        "EditKeyboardNameLS = Edit-LS\n"
        "ScreenHeightLS = 240\n"
        "ScreenWidthLS = 854\n"
        "ScreenDimensionLS = _854x240\n"
        "NumberKeyboardNamePT = Number-PT\n"
        "EditKeyboardNamePT = Edit-PT\n"
        "ScreenHeightPT = 320\n"
        "ScreenWidthPT = 480\n"
        "ScreenDimensionPT = _480x320\n"
        "MainKeyboardNamePT = Ignored-PT\n"
        "MainKeyboardNameLS = Ignored-LS\n"
        "ScreenBoarderXPT = 3\n"
        "ScreenBoarderXLS = 4\n");
    // The two MainKeyboardName lines must raise no issue either, though no field checked below
    // receives their values.
    EXPECT_TRUE(r.issues.empty());
    EXPECT_EQ(W(r.values.numberKeyboardNameLS), L"Number-LS");
    EXPECT_EQ(W(r.values.editKeyboardNameLS), L"Edit-LS");
    EXPECT_EQ(r.values.screenHeightLS, 240);
    EXPECT_EQ(r.values.screenWidthLS, 854);
    EXPECT_EQ(W(r.values.screenDimensionLS), L"_854x240");
    EXPECT_EQ(W(r.values.numberKeyboardNamePT), L"Number-PT");
    EXPECT_EQ(W(r.values.editKeyboardNamePT), L"Edit-PT");
    EXPECT_EQ(r.values.screenHeightPT, 320);
    EXPECT_EQ(r.values.screenWidthPT, 480);
    EXPECT_EQ(W(r.values.screenDimensionPT), L"_480x320");
    EXPECT_EQ(r.values.borderXPT, 3);
    EXPECT_EQ(r.values.borderXLS, 4);
}

TEST(ScreenDescriptionTest, IntegersAreTheNumberAtTheStartOfTheValue) {
    // A size the scale arithmetic cannot take is refused: the value before (here 7) stays.
    const struct {
        const char* value;
        int expected;
        bool refused;
    } cases[] = {
        {"480", 480, false}, {"480px", 480, false}, {"px", 0, false},      {"8192", 8192, false},
        {"8193", 7, true},   {"-12", 7, true},      {"44444444", 7, true}, {"99999999999", 7, true},
    };
    // Text after the digits is dropped (480px gives 480), and a value without leading digits
    // counts as 0, which is accepted. 8192 is still taken; 8193, a negative number and one too
    // large for 32 bits are refused alike.
    for (const auto& c : cases) {
        for (const char* label : {"ScreenWidthLS", "ScreenHeightPT", "ScreenBoarderXLS"}) {
            ZVScreenValues before;
            // No text in the table holds a 7, so it tells an untouched field from a written one:
            // px must end as 0, 8193 must end as 7.
            before.screenWidthLS = before.screenHeightPT = before.borderXLS = 7;
            const Reading r = Read(std::string(label) + " = " + c.value + "\n", before);
            // Must name the field of each label in the loop; a label added there without a branch
            // here would be checked against borderXLS.
            const int read = std::string(label) == "ScreenWidthLS"    ? r.values.screenWidthLS
                             : std::string(label) == "ScreenHeightPT" ? r.values.screenHeightPT
                                                                      : r.values.borderXLS;
            EXPECT_EQ(read, c.expected) << label << " " << c.value;
            if (c.refused) {
                ASSERT_EQ(r.issues.size(), 1u) << label << " " << c.value;
                EXPECT_EQ(r.issues[0], std::make_pair(zorvo::ScreenIniIssue::kSizeOutOfRange,
                                                      std::string(label)));
            } else {
                EXPECT_TRUE(r.issues.empty()) << label << " " << c.value;
            }
        }
    }
}

TEST(ScreenDescriptionTest, KeyboardNamesMustBePlainNames) {
    const struct {
        const char* value;
        bool plain;
    } cases[] = {
        {"Number-LS", true}, {"Edit_2-PT", true}, {"../x", false},     {"/etc/x", false},
        {"a/b", false},      {"a\\b", false},     {"x.qkb.le", false}, {"N\xc3\xa9", false},
    };
    // Path separators, dots and non-ASCII letters each spoil a name, so neither a path nor an
    // extension gets through. A refused name leaves the earlier one in place.
    for (const auto& c : cases) {
        ZVScreenValues before;
        before.numberKeyboardNameLS = L"Before";
        const Reading r = Read(std::string("NumberKeyboardNameLS = ") + c.value + "\n", before);
        if (c.plain) {
            EXPECT_EQ(W(r.values.numberKeyboardNameLS), Str(c.value).GetBufferPointer());
            EXPECT_TRUE(r.issues.empty()) << c.value;
        } else {
            EXPECT_EQ(W(r.values.numberKeyboardNameLS), L"Before") << c.value;
            ASSERT_EQ(r.issues.size(), 1u) << c.value;
            EXPECT_EQ(r.issues[0].first, zorvo::ScreenIniIssue::kUnsafeKeyboardName);
        }
    }
}

TEST(ScreenDescriptionTest, TextsAreUtf8) {
    const Reading r = Read("ScreenDimensionPT = _\xc3\xa9\n");
    EXPECT_EQ(W(r.values.screenDimensionPT), L"_\u00e9");
}

TEST(ScreenDescriptionTest, ALineWithoutAValueIsReportedAndSkipped) {
    // Among them the last line without a newline: every case ends, none loops.
    const char* texts[] = {
        "ScreenWidthLS\nScreenHeightLS = 240\n",
        "# a comment\nScreenHeightLS = 240\n",
        "ScreenHeightLS = 240\nScreenWidthLS",
        "ScreenHeightLS = 240\nScreenWidthLS = ",
    };
    // The comment line must give one issue, not one per word: once # has no = behind it, the rest
    // of that line is dropped. After a bare label the following line must still be read, hence the
    // check for 240.
    for (const char* text : texts) {
        const Reading r = Read(text);
        ASSERT_EQ(r.issues.size(), 1u) << text;
        EXPECT_EQ(r.issues[0].first, zorvo::ScreenIniIssue::kMissingValue) << text;
        EXPECT_EQ(r.values.screenHeightLS, 240) << text;
        EXPECT_EQ(r.values.screenWidthLS, 0) << text;
    }
}

TEST(ScreenDescriptionTest, AnUnknownLabelIsReportedAndTheRestRead) {
    const Reading r = Read("ScreenWideLS = 480\nscreenwidthls = 1\nScreenWidthLS = 854\n");
    ASSERT_EQ(r.issues.size(), 2u);
    EXPECT_EQ(r.issues[0],
              std::make_pair(zorvo::ScreenIniIssue::kUnknownLabel, std::string("ScreenWideLS")));
    // Labels are case-sensitive. An unknown label is skipped together with its value, else the
    // leftover = 480 would raise further issues.
    EXPECT_EQ(r.issues[1].second, "screenwidthls");
    EXPECT_EQ(r.values.screenWidthLS, 854);
}

TEST(ScreenDescriptionTest, ScansLikeTheFixedWidthFormat) {
    // A pair may cross lines, a value ends at a blank, and the text ends at a NUL.
    static const char text[] = "ScreenWidthLS\n=\n854 ScreenHeightLS=5 = 7\0ScreenWidthPT = 1\n";
    // The - 1 removes only the literal's closing NUL; the one in the middle stays and must end the
    // scan before ScreenWidthPT.
    const Reading r = Read(std::string(text, sizeof text - 1));
    EXPECT_EQ(r.values.screenWidthLS, 854);
    EXPECT_EQ(r.values.screenWidthPT, 0);
    // "ScreenHeightLS=5" is one label of its own, followed by "= 7".
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].second, "ScreenHeightLS=5");
}

TEST(ScreenDescriptionTest, ValuesNotInTheTextKeepWhatTheyHeld) {
    ZVScreenValues before;
    before.screenWidthPT = 360;
    before.editKeyboardNamePT = L"Old";
    const Reading r = Read("ScreenWidthLS = 854\n", before);
    EXPECT_EQ(r.values.screenWidthPT, 360);
    EXPECT_EQ(W(r.values.editKeyboardNamePT), L"Old");
    // An empty text is accepted and leaves the default.
    EXPECT_EQ(Read("").values.screenWidthLS, 0);
}

}  // namespace

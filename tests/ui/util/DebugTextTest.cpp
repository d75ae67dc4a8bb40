/*
 * Compares the debug text of directions, strings, geometry, objects and selections with the exact
 * wording expected. ToDebugText gives a buffer of wide characters, and Text checks its terminator
 * before turning it into a string to compare.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QSizeF>
#include <QTimer>

#include <climits>
#include <cwchar>
#include <string>

#include "runtime/Str.h"
#include "ui/util/DebugText.h"

namespace {

// The text of a debug buffer, checking its terminator.
std::wstring Text(const QVector<wchar_t>& buffer) {
    EXPECT_FALSE(buffer.isEmpty());
    EXPECT_EQ(buffer.last(), L'\0');
    // A zero inside the text would shorten wcslen and spare characters after it would lengthen the
    // buffer, so both break this equality.
    EXPECT_EQ(std::wcslen(buffer.constData()) + 1, size_t(buffer.size()));
    return std::wstring(buffer.constData());
}

TEST(DebugTextTest, DirectionNames) {
    const struct {
        int direction;
        // Values outside 0 to 4, negative ones included, give the question marks.
        const wchar_t* name;
    } rows[] = {{0, L"Left"},        {1, L"Right"}, {2, L"Up"},  {3, L"Down"},
                {4, L"NoDirection"}, {5, L"???"},   {-1, L"???"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.direction);
        EXPECT_STREQ(GetDirectionName(row.direction), row.name);
        EXPECT_EQ(DirectionToString(row.direction), QString::fromWCharArray(row.name));
    }
    EXPECT_EQ(Text(ToDebugText(zorvo::kGestureUp)), L"Up");
}

TEST(DebugTextTest, StrCharactersWithTheirCodes) {
    EXPECT_EQ(Text(ToDebugText(Str(L"ab"))), L"a [0x61] b [0x62]");
    EXPECT_EQ(Text(ToDebugText(Str())), L"");
    // The second character counts as one with its full code, even where wchar_t has 16 bits and
    // the literal holds two units.
    EXPECT_EQ(Text(ToDebugText(Str(L"\u00e9\U0001F600"))), L"\u00e9 [0xe9] \U0001F600 [0x1f600]");
}

TEST(DebugTextTest, PointsSizesAndRectangles) {
    EXPECT_EQ(Text(ToDebugText(QPoint(-3, 4))), L"-3,4");
    EXPECT_EQ(Text(ToDebugText(QSize(10, 20))), L"10,20");
    // Six significant digits are kept, so 1e7 turns to exponent form and 1/3 ends after six
    // threes.
    EXPECT_EQ(Text(ToDebugText(QPointF(0.5, 1e7))), L"0.5,1e+07");
    EXPECT_EQ(Text(ToDebugText(QSizeF(1.0 / 3, 2))), L"0.333333,2");
    // QRectF ends at x + width, 1.5 + 10 = 11.5, while QRect names the last pixel inside, 1 + 10 -
    // 1 = 10.
    EXPECT_EQ(Text(ToDebugText(QRectF(1.5, 2, 10, 20))), L"(1.5,2),(11.5,22)[10x20]");
    EXPECT_EQ(Text(ToDebugText(QRect(1, 2, 10, 20))), L"(1,2),(10,21)[10x20]");
    EXPECT_EQ(Text(ToDebugText(ZVRect{1, 2, 11, 22})), L"(1,2),(11,22)[10x20]");
    // This width is 2^32 - 1, too large for an int, so the subtraction needs a wider type.
    EXPECT_EQ(Text(ToDebugText(ZVRect{INT_MIN, 0, INT_MAX, 0})),
              L"(-2147483648,0),(2147483647,0)[4294967295x0]");
    QRegion region(QRect(0, 0, 5, 5));
    region += QRect(10, 10, 5, 5);
    // A region prints as its bounding rectangle: 0 to 14 is 15 pixels.
    EXPECT_EQ(Text(ToDebugText(region)), L"(0,0),(14,14)[15x15]");
}

TEST(DebugTextTest, ObjectAddressAndClass) {
    QTimer timer;
    const std::wstring text = Text(ToDebugText(&timer));
    // The address differs from run to run, so only the text around it is compared.
    EXPECT_EQ(text.rfind(L"QObject [0x", 0), 0u) << QString::fromStdWString(text).toStdString();
    EXPECT_NE(text.find(L"]: class: QTimer"), std::wstring::npos);
    const std::wstring null = Text(ToDebugText(static_cast<const QObject*>(nullptr)));
    // A null object has no class name, so the text stops after the 10 characters of the label.
    EXPECT_EQ(null.substr(null.size() - 10), L"]: class: ");
}

TEST(DebugTextTest, Selections) {
    // The brackets give the lower end first: 5 with length -3 is [2,5]. INT_MIN has no positive
    // counterpart in int and prints like no length. INT_MAX + 2 must come out as 2147483649, so
    // the end is computed in a wider type.
    const struct {
        const char* name;
        int start;
        int length;
        const wchar_t* text;
    } rows[] = {
        {"forwards", 5, 3, L"(sel) beg: 5; len: 3 [5,8]"},
        {"backwards", 5, -3, L"(sel) beg: 5; len: -3 [2,5]"},
        {"no length", 7, 0, L"(sel) pos: 7"},
        {"most negative length", 7, INT_MIN, L"(sel) pos: 7"},
        {"one above the most negative", 7, INT_MIN + 1,
         L"(sel) beg: 7; len: -2147483647 [-2147483640,7]"},
        {"end past int", INT_MAX, 2, L"(sel) beg: 2147483647; len: 2 [2147483647,2147483649]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(ToDebugText(zorvo::TextSelection{row.start, row.length})), row.text);
    }
}

}  // namespace

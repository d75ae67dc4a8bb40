/*
 * Tests a bounded, read-only view over bytes and the refusal record that says what is wrong with a
 * file and where. The view cases check that every range is judged against the view's own size and
 * that a range that does not fit yields an empty view or a null string. The refusal cases follow
 * one record from its truth value through the formatted text to the log.
 */
#include "runtime/ByteView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/Refusal.h"
#include "support/fakes/FakeBridge.h"

namespace {

using zorvo::ByteView;
using zorvo::Refusal;

// A slice of no bytes at the end fits and keeps its address, bytes + 8, while a refused slice has
// a null address and size 0.
TEST(ByteViewTest, FitsAndSliceAtTheEdges) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const ByteView view(bytes, sizeof bytes);
    // The huge values catch a check that adds first: 8 + (SIZE_MAX - 7) wraps to 0, which would
    // pass as within 8 bytes. Comparing the count with what remains after the offset avoids this.
    const struct {
        const char* name;
        size_t offset;
        size_t count;
        bool fits;
    } rows[] = {
        {"the whole view", 0, 8, true},
        {"the last byte", 7, 1, true},
        {"nothing at the end", 8, 0, true},
        {"one byte at the end", 8, 1, false},
        {"nothing past the end", 9, 0, false},
        {"one byte too many", 1, 8, false},
        {"count SIZE_MAX", 1, SIZE_MAX, false},
        {"offset + count wraps to 0", 8, SIZE_MAX - 7, false},
        {"offset + count wraps to the start", 1, SIZE_MAX, false},
        {"offset SIZE_MAX", SIZE_MAX, 1, false},
        {"both SIZE_MAX", SIZE_MAX, SIZE_MAX, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(view.Fits(row.offset, row.count), row.fits);
        const ByteView slice = view.Slice(row.offset, row.count);
        if (row.fits) {
            EXPECT_EQ(slice.Data(), bytes + row.offset);
            EXPECT_EQ(slice.Size(), row.count);
        } else {
            EXPECT_EQ(slice.Data(), nullptr);
            EXPECT_EQ(slice.Size(), 0u);
        }
    }
}

// Numbers are read low byte first: 0x34, 0x12 gives 0x1234, and 0xFE, 0xFF read as signed gives
// -2.
TEST(ByteViewTest, ASliceEndsWhereItSays) {
    const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 0, 'c'};
    const ByteView view(bytes, sizeof bytes);
    EXPECT_EQ(view.U8(1), 0x12);
    EXPECT_EQ(view.U16(0), 0x1234);
    EXPECT_EQ(view.I16(2), -2);
    EXPECT_EQ(view.U32(4), 0x12345678u);

    // Offsets in a slice count from its own start, so U16(0) reads the parent's bytes 2 and 3. A
    // nested slice of 2 + 3 bytes is refused by the slice's 4, although the parent has more.
    const ByteView slice = view.Slice(2, 4);
    EXPECT_EQ(slice.U16(0), 0xFFFE);
    EXPECT_TRUE(slice.Fits(4, 0));
    EXPECT_FALSE(slice.Fits(4, 1)) << "the parent's next byte is not the slice's";
    EXPECT_EQ(slice.Slice(2, 3).Data(), nullptr);

    EXPECT_STREQ(view.StringAt(8), "ab");
    EXPECT_STREQ(view.StringAt(10), "");
    EXPECT_EQ(view.StringAt(11), nullptr) << "no NUL before the end";
    EXPECT_EQ(view.StringAt(12), nullptr) << "offset at the end";
    EXPECT_EQ(view.Slice(8, 2).StringAt(0), nullptr) << "the NUL lies past the slice";
}

// Slice(0, 0) fits here and still has null data, so null data alone does not prove a refusal.
TEST(ByteViewTest, AViewOfNothing) {
    const ByteView empty;
    EXPECT_TRUE(empty.Fits(0, 0));
    EXPECT_FALSE(empty.Fits(0, 1));
    EXPECT_EQ(empty.Slice(0, 0).Data(), nullptr);
    EXPECT_EQ(empty.StringAt(0), nullptr);
    EXPECT_EQ(ByteView(nullptr, 10).Size(), 0u) << "no bytes, whatever the size says";
}

TEST(RefusalTest, NamesWhatAndWhereInTheTextAndTheLog) {
    FakeBridgeScope scope;
    // The buffer starts with old text so that the test fails if formatting an empty refusal leaves
    // it untouched.
    char text[80] = "old";
    zorvo::FormatRefusal(Refusal(), text, sizeof text);
    EXPECT_STREQ(text, "") << "a sound file";
    // A refusal converts to true when it names a problem; a default one is false and stands for
    // acceptance.
    EXPECT_FALSE(Refusal());

    const Refusal refusal{"the key table lies outside the file", 64};
    EXPECT_TRUE(refusal);
    zorvo::FormatRefusal(refusal, text, sizeof text);
    EXPECT_STREQ(text, "the key table lies outside the file at offset 64");
    // Eight bytes take seven letters and the terminator; the text is cut, never written past the
    // given size.
    char small[8];
    zorvo::FormatRefusal(refusal, small, sizeof small);
    EXPECT_STREQ(small, "the key");

    zorvo::LogRefusal(L"Test", L"/data/English-LS-Latin1.qkb.le", refusal);
    EXPECT_TRUE(FakeBridge::LogContains(
        "/data/English-LS-Latin1.qkb.le refused: the key table lies outside the file at offset 64"))
        << FakeBridge::LogText();
    // The entry from the call above must go first, or the check for an empty log would fail.
    FakeBridge::ClearLog();
    zorvo::LogRefusal(L"Test", L"/data/x", Refusal());
    EXPECT_TRUE(FakeBridge::LogCalls().empty()) << "nothing to log for a sound file";
}

}  // namespace

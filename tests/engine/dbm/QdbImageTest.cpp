/*
 * Runs zorvo::QdbImage over small databases that QdbFixture builds in memory. The decoding tests
 * attach a good image, gather its words through DecodeAll and compare them with results worked out
 * by hand from the fixture's stream bytes. The refusal tests spoil a fixture or its built image
 * and expect Attach or Bind to reject it, in places down to the offset and wording of the
 * complaint. Expected offsets and indices are tied to the exact stream bytes in QdbFixtures.h, so
 * a change there has to be carried through here. FindWrapIndex is static and is tested on a bare
 * byte array.
 */
#include "dbm/QdbImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QdbFixtures.h"

namespace {

// A copy of one QdbEntry that outlives the walk. Root 0 means no root and suffix 0 no suffix; a
// suffix index of suffixCount plus a letter, such as 304 + 'x', means the root stands alone and
// ends in that letter. freqClass is 255 for a two-section head without a class of its own.
struct Decoded {
    uint32_t id;
    std::string letters;
    int freqClass;
    int suffixClass;
    int root;
    int suffix;
};

// Collects a section's words in stream order, which the tests rely on when they compare by
// position.
std::vector<Decoded> DecodeAll(const zorvo::QdbImage& view, int section) {
    std::vector<Decoded> out;
    view.ForEachEntry(section, [&](const zorvo::QdbEntry& e) {
        // The initialiser is positional and four of the fields are plain ints, so reordering
        // Decoded would swap values without a compile error. The letters are taken by letterCount,
        // not up to a terminating zero.
        out.push_back({e.id, std::string(reinterpret_cast<const char*>(e.letters), e.letterCount),
                       e.freqClass, e.suffixClass, e.rootIndex, e.suffixIndex});
        // Returning true keeps the walk going to the next entry.
        return true;
    });
    return out;
}

// Root and suffix indices are both running sums. Under root 301 the codes 1, 1 and 422 give
// suffixes 1, 2 and 424; the next root delta, 1, gives root 302 and the suffix sum starts again
// from 0. The root sum restarts with a new column: "ca" reaches 300 from its own delta alone.
TEST(QdbImageTest, DecodesTheHandCheckedStream) {
    std::vector<uint8_t> image = qdbtest::SingleSection().Build();
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    ASSERT_EQ(view.GetSectionCount(), 1);

    struct Row {
        const char* name;
        Decoded want;
    };
    // The flag byte splits into last (0x80), bit 6 (adds 256 to the suffix code), frequency class
    // (bits 3 to 5) and suffix class (bits 0 to 2). For 0xFA that is last, bit 6 set, class 7 and
    // suffix class 2.
    const Row rows[] = {
        {"no root, one-byte suffix code", {1, "abs", 5, 1, 0, 3}},
        {"two-byte root delta, code 15 doubles the root's last letter",
         {2, "abxxed", 2, 3, 301, 1}},
        {"the accumulator adds the next code", {3, "abxe", 0, 0, 301, 2}},
        {"bit 6 and a second byte: the root alone, c is its last letter",
         {4, "abx", 7, 2, 301, 304 + 'x'}},
        {"a final code 14 is dropped", {5, "abz", 1, 0, 302, 304 + 'z'}},
        {"second suffix byte times 512 - limit", {6, "caf\xE9", 3, 4, 300, 304 + 0xE9}},
    };
    std::vector<Decoded> got = DecodeAll(view, 0);
    // Must be an ASSERT: the loop below indexes rows by got's size, so surplus entries would read
    // past the array.
    ASSERT_EQ(got.size(), std::size(rows));
    for (size_t i = 0; i < got.size(); ++i) {
        const Decoded& want = rows[i].want;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(got[i].id, want.id);
        EXPECT_EQ(got[i].letters, want.letters);
        EXPECT_EQ(got[i].freqClass, want.freqClass);
        EXPECT_EQ(got[i].suffixClass, want.suffixClass);
        EXPECT_EQ(got[i].root, want.root);
        EXPECT_EQ(got[i].suffix, want.suffix);
    }
}

// Suffix slot 0 stands for no suffix, as root slot 0 stands for no root: the binding accepts
// such an entry, so the walk must deliver it rather than end the section there.
TEST(QdbImageTest, SuffixSlotZeroIsTheWordWithoutASuffix) {
    QdbFixture f;
    f.sections[0].wordCount = 2;
    f.sections[0].suffixes = {"s"};
    QdbFixture::Column ab;
    ab.first = 'a';
    ab.second = 'b';
    ab.stream = {0, 0x08, 0, 0x80, 1};  // no root: suffix 0 (class 1), then suffix 1 ("s")
    f.sections[0].columns = {ab};
    std::vector<uint8_t> image = f.Build();
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    std::vector<Decoded> got = DecodeAll(view, 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].letters, "ab");
    EXPECT_EQ(got[0].suffix, 0);
    EXPECT_EQ(got[0].freqClass, 1);
    EXPECT_EQ(got[1].letters, "abs");
}

// The engine writes mark bits and frequency classes in place: a database whose mark bits share
// bytes with another table (or the stream) is refused, as such a write would change what the
// binding checked.
TEST(QdbImageTest, RefusesMarkBitsThatShareBytesWithAnotherTable) {
    QdbFixture fixture = qdbtest::SingleSection();
    const std::vector<uint8_t> sound = fixture.Build();
    // Position in the image of the section record's mark bits field, which holds the table's
    // offset; the rows replace that value and leave the table itself where it was.
    const uint32_t field = zorvo::qdb::SectionRecordOffset(0) + zorvo::qdb::kMarkBits;
    const struct {
        const char* name;
        uint32_t markBits;
    } rows[] = {
        {"inside the word stream", fixture.streamOffset},
        {"inside the section record", zorvo::qdb::SectionRecordOffset(0) + 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the sound image again, so that one row's damage doesn't carry over into the
        // next.
        std::vector<uint8_t> image = sound;
        zorvo::WriteU32(image.data() + field, row.markBits);
        zorvo::QdbImage view;
        // Bind answers the other way round from Attach: its Refusal tests true when the image is
        // rejected, while Attach returns true on success.
        const zorvo::Refusal refusal = view.Bind(zorvo::ByteView(image.data(), image.size()));
        ASSERT_TRUE(refusal);
        EXPECT_NE(std::string(refusal.what).find("share bytes"), std::string::npos) << refusal.what;
    }
}

TEST(QdbImageTest, TextsAndPairTables) {
    std::vector<uint8_t> image = qdbtest::SingleSection().Build();
    zorvo::QdbImage view;
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size())));
    uint8_t text[40];
    int length = 0;
    ASSERT_TRUE(view.AppendRootText(0, 1, text, &length, 32));  // empty entry: block letter only
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), size_t(length)), "q");
    // The append calls write at the current length and advance it, so it goes back to 0 before the
    // next text.
    length = 0;
    ASSERT_TRUE(view.AppendSuffixText(0, 1, text, &length, 32));  // reading order, 15 kept
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), size_t(length)),
              "\x0F"
              "ed");
    EXPECT_EQ(view.ColumnFirstLetter(0, 1), 'c');
    EXPECT_EQ(view.ColumnSecondLetter(0, 1), 'a');
    EXPECT_EQ(view.GetPairWordIndex(0, 1), 6u);
    // Columns count from 0, so 1 is "ca". Its stream starts right after the 16 bytes of column
    // "ab", and its first word has id 6 because "ab" holds words 1 to 5.
    EXPECT_EQ(view.GetPairStreamOffset(0, 1), 16u);
}

TEST(QdbImageTest, WrapIndexTakesTheLastEntryNotAboveTheColumn) {
    // Four 16-bit values, low byte first. With the duplicate 5 the later index wins: column 5
    // gives 2, not 1, and column 4 still gives 0.
    const uint8_t wrap[] = {0, 0, 5, 0, 5, 0, 9, 0};  // 0, 5, 5, 9
    struct Row {
        uint32_t col;
        uint32_t index;
    } const rows[] = {{0, 0}, {4, 0}, {5, 2}, {8, 2}, {9, 3}, {500, 3}};
    for (const Row& row : rows) {
        EXPECT_EQ(zorvo::QdbImage::FindWrapIndex(wrap, 4, row.col), row.index)
            << "column " << row.col;
    }
    // With no entries the answer is index 0, whatever the column.
    EXPECT_EQ(zorvo::QdbImage::FindWrapIndex(wrap, 0, 7), 0u);
}

TEST(QdbImageTest, TwoSectionEntries) {
    std::vector<uint8_t> image = qdbtest::TwoSections(1).Build();
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    ASSERT_EQ(view.GetSectionCount(), 2);
    std::vector<Decoded> heads = DecodeAll(view, 0);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].letters, "abcd");
    EXPECT_EQ(heads[0].freqClass, 4);
    EXPECT_EQ(heads[0].suffixClass, 1);
    EXPECT_EQ(heads[1].letters, "abe");
    // The flag byte of "abe" is 0x02, without the 0x40 that "abcd" has in 0x61, and so it reports
    // 255. In a one-section database the same bits can be plain class 0, as for "abxe".
    EXPECT_EQ(heads[1].freqClass, 255);
    std::vector<Decoded> tails = DecodeAll(view, 1);
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails[0].letters, "xyz") << "as stored: the continuation \"zyx\" from its end";
}

TEST(QdbImageTest, RefusesAContinuationGroupPastTheGroupCount) {
    QdbFixture f = qdbtest::TwoSections(1);
    // The fourth byte of "abcd" holds the group in its upper bits and a class in the low three.
    // Groups count from 0, so with a groupCount of 1 only group 0 exists.
    f.sections[0].columns[0].stream[3] = (1 << 3) | 2;  // group 1 of 1
    std::vector<uint8_t> image = f.Build();
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    EXPECT_FALSE(view.Attach(image.data(), uint32_t(image.size()), reason));
    EXPECT_NE(std::string(reason).find("group"), std::string::npos) << reason;
}

}  // namespace

namespace {

// Moves tables so that they start or end outside the image. The patches are captureless lambdas,
// as the plain function pointer type Patch requires; they can still call flagsAtTheEnd because it
// is static.
TEST(QdbImageTest, RefusesTablesThatLeaveTheImage) {
    using Patch = void (*)(std::vector<uint8_t>&);
    // The word flag table runs from its offset to the root index, in either kind of database:
    // its first entry is the image's last four bytes, the next ones lie past the end.
    static const auto flagsAtTheEnd = [](std::vector<uint8_t>& b, int s) {
        const uint32_t r = zorvo::qdb::SectionRecordOffset(s);
        zorvo::qdb::WriteU32(b.data() + r + zorvo::qdb::kWordFlagTable, uint32_t(b.size()) - 4);
        // The table now spans 64 bytes, from size - 4 to size + 60: sixteen four-byte entries, of
        // which only the first lies in the image.
        zorvo::qdb::WriteU32(b.data() + r + zorvo::qdb::kRootBlockIndex, uint32_t(b.size()) + 60);
    };
    const struct {
        const char* name;
        bool twoSections;
        Patch patch;
    } cases[] = {
        {"word flags of a one-section database", false,
         [](std::vector<uint8_t>& b) { flagsAtTheEnd(b, 0); }},
        {"word flags of a two-section head", true,
         [](std::vector<uint8_t>& b) { flagsAtTheEnd(b, 0); }},
        {"word flags of a two-section continuation", true,
         [](std::vector<uint8_t>& b) { flagsAtTheEnd(b, 1); }},
        {"mark bits", false,
         [](std::vector<uint8_t>& b) {
             zorvo::qdb::WriteU32(
                 b.data() + zorvo::qdb::SectionRecordOffset(0) + zorvo::qdb::kMarkBits,
                 uint32_t(b.size()));
         }},
        {"first-letter ranges", false,
         [](std::vector<uint8_t>& b) {
             // The start is still inside the image, with eight bytes left, so a check of the start
             // alone would let this pass.
             zorvo::qdb::WriteU32(b.data() + zorvo::qdb::kFirstLetterRangesOffset,
                                  uint32_t(b.size()) - 8);
         }},
        {"name", false,
         [](std::vector<uint8_t>& b) {
             // The largest value a 16-bit field can hold; the case works only while the fixture's
             // image is smaller than that.
             zorvo::qdb::WriteU16(b.data() + zorvo::qdb::kNameOffsetOffset, 0xFFFF);
         }},
        {"group slices", true,
         [](std::vector<uint8_t>& b) {
             // Leaves room for one 16-bit offset, while a single group needs two, its start and
             // its end.
             zorvo::qdb::WriteU32(
                 b.data() + zorvo::qdb::SectionRecordOffset(1) + zorvo::qdb::kGroupOffsets,
                 uint32_t(b.size()) - 2);
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image =
            c.twoSections ? qdbtest::TwoSections(1).Build() : qdbtest::SingleSection().Build();
        c.patch(image);
        // A block of exactly the image's size, so that a read past its end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size()]);
        std::memcpy(exact.get(), image.data(), image.size());
        zorvo::QdbImage view;
        char reason[zorvo::QdbImage::kReasonSize] = "";
        EXPECT_FALSE(view.Attach(exact.get(), uint32_t(image.size()), reason)) << c.name;
        // A refused image must also leave the view unbound, not half set up.
        EXPECT_FALSE(view.IsBound()) << c.name;
    }
}

}  // namespace

namespace {

// Where a refusal says the fault lies: the field holding the bad value or locating the table
// that does not fit, or the size of a file that ends too early.
TEST(QdbImageTest, RefusalNamesTheOffsetOfTheFault) {
    namespace q = zorvo::qdb;
    const uint32_t r0 = q::SectionRecordOffset(0);
    const uint32_t r1 = q::SectionRecordOffset(1);
    // Reads a table's offset from a section record, so that a row can reach the table's contents.
    auto table = [](const std::vector<uint8_t>& b, uint32_t record, uint32_t field) {
        return q::ReadU32(b.data() + record + field);
    };
    const struct {
        const char* name;
        bool twoSections;
        // Corrupts the image and answers the offset the refusal must name.
        std::function<uint32_t(std::vector<uint8_t>&, const QdbFixture&)> corrupt;
    } rows[] = {
        {"format version 0x46", false,
         [](std::vector<uint8_t>& b, const QdbFixture&) {
             b[q::kFormatVersionOffset] = 0x46;
             return q::kFormatVersionOffset;
         }},
        {"endian marker 2", false,
         [](std::vector<uint8_t>& b, const QdbFixture&) {
             b[q::kEndianOffset] = 2;
             return q::kEndianOffset;
         }},
        {"truncated inside the header: its size", false,
         [](std::vector<uint8_t>& b, const QdbFixture&) {
             b.resize(500);
             // The fault here is the missing rest of the header, so the offset named is the file's
             // new size and not a field.
             return 500u;
         }},
        {"name offset past the end", false,
         [](std::vector<uint8_t>& b, const QdbFixture&) {
             q::WriteU16(b.data() + q::kNameOffsetOffset, 0xFFFF);
             return q::kNameOffsetOffset;
         }},
        {"mark bits past the end", false,
         [=](std::vector<uint8_t>& b, const QdbFixture&) {
             q::WriteU32(b.data() + r0 + q::kMarkBits, uint32_t(b.size()));
             return r0 + q::kMarkBits;
         }},
        {"word count above what the stream holds", false,
         [=](std::vector<uint8_t>& b, const QdbFixture&) {
             // The fixture's stream holds six words, so 7 is the smallest count that is too high.
             q::WriteU32(b.data() + r0 + q::kWordCount, 7);
             return r0 + q::kWordCount;
         }},
        {"second word flag not above the first", false,
         [=](std::vector<uint8_t>& b, const QdbFixture&) {
             const uint32_t flags = table(b, r0, q::kWordFlagTable);
             // The fixture's one flag entry, and the first root block record read as a second.
             q::WriteU32(b.data() + r0 + q::kRootBlockIndex, flags + 8);
             // Makes the second entry equal to the first. Entries must rise strictly, so a tie is
             // enough, and the second entry is the one named.
             q::WriteU32(b.data() + flags + 4, q::ReadU32(b.data() + flags));
             return flags + 4;
         }},
        {"root delta past the root count: the entry's offset", false,
         [](std::vector<uint8_t>& b, const QdbFixture& f) {
             // The delta becomes 252 + 200 * 6 = 1452, far above the last root, 302. The refusal
             // names byte 16, where the entry begins, not the changed byte 17.
             b[f.streamOffset + 17] = 200;  // column "ca", second byte of its root delta
             return f.streamOffset + 16;
         }},
        {"continuation group past the group count: the entry's offset", true,
         [=](std::vector<uint8_t>& b, const QdbFixture&) {
             const uint32_t stream = table(b, r0, q::kWordStream);
             b[stream + 3] = (1 << 3) | 2;  // group 1 of 1
             return stream;
         }},
        {"group slices out of order", true,
         [=](std::vector<uint8_t>& b, const QdbFixture&) {
             const uint32_t offsets = table(b, r1, q::kGroupOffsets);
             // The slice bounds turn from 0, 1 into 5, 1. The second bound is the one found to be
             // lower than its predecessor, hence the offset two bytes on.
             q::WriteU16(b.data() + offsets, 5);
             return offsets + 2;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QdbFixture fixture = row.twoSections ? qdbtest::TwoSections(1) : qdbtest::SingleSection();
        // Build comes before corrupt, since a row may use the fixture's streamOffset to find its
        // bytes in the finished image.
        std::vector<uint8_t> image = fixture.Build();
        const uint32_t expected = row.corrupt(image, fixture);
        zorvo::QdbImage view;
        const zorvo::Refusal refusal = view.Bind(zorvo::ByteView(image.data(), image.size()));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal.offset, expected) << refusal.what;
        EXPECT_FALSE(view.IsBound());
        char reason[zorvo::QdbImage::kReasonSize] = "";
        EXPECT_FALSE(view.Attach(image.data(), uint32_t(image.size()), reason));
        // Attach must report the same fault as Bind, as Bind's text followed by the offset in
        // decimal.
        EXPECT_EQ(std::string(reason),
                  std::string(refusal.what) + " at offset " + std::to_string(expected));
    }
}

}  // namespace

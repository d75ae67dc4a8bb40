#include "dbm/QdbImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QdbFixtures.h"

namespace {

struct Decoded {
    uint32_t id;
    std::string letters;
    int freqClass;
    int suffixClass;
    int root;
    int suffix;
};

std::vector<Decoded> DecodeAll(const QdbImage& view, int section) {
    std::vector<Decoded> out;
    view.ForEachEntry(section, [&](const QdbEntry& e) {
        out.push_back({e.id, std::string(reinterpret_cast<const char*>(e.letters), e.letterCount),
                       e.freqClass, e.suffixClass, e.rootIndex, e.suffixIndex});
        return true;
    });
    return out;
}

TEST(QdbImageTest, DecodesTheHandCheckedStream) {
    std::vector<uint8_t> image = qdbtest::SingleSection().Build();
    QdbImage view;
    char reason[QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    ASSERT_EQ(view.GetSectionCount(), 1);

    struct Row {
        const char* name;
        Decoded want;
    };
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

TEST(QdbImageTest, TextsAndPairTables) {
    std::vector<uint8_t> image = qdbtest::SingleSection().Build();
    QdbImage view;
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size())));
    uint8_t text[40];
    int length = 0;
    ASSERT_TRUE(view.AppendRootText(0, 1, text, &length, 32));  // empty entry: block letter only
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), size_t(length)), "q");
    length = 0;
    ASSERT_TRUE(view.AppendSuffixText(0, 1, text, &length, 32));  // reading order, 15 kept
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), size_t(length)),
              "\x0F"
              "ed");
    EXPECT_EQ(view.ColumnFirstLetter(0, 1), 'c');
    EXPECT_EQ(view.ColumnSecondLetter(0, 1), 'a');
    EXPECT_EQ(view.GetPairWordIndex(0, 1), 6u);
    EXPECT_EQ(view.GetPairStreamOffset(0, 1), 16u);
}

TEST(QdbImageTest, WrapIndexTakesTheLastEntryNotAboveTheColumn) {
    const uint8_t wrap[] = {0, 0, 5, 0, 5, 0, 9, 0};  // 0, 5, 5, 9
    struct Row {
        uint32_t col;
        uint32_t index;
    } const rows[] = {{0, 0}, {4, 0}, {5, 2}, {8, 2}, {9, 3}, {500, 3}};
    for (const Row& row : rows) {
        EXPECT_EQ(QdbImage::FindWrapIndex(wrap, 4, row.col), row.index) << "column " << row.col;
    }
    EXPECT_EQ(QdbImage::FindWrapIndex(wrap, 0, 7), 0u);
}

TEST(QdbImageTest, TwoSectionEntries) {
    std::vector<uint8_t> image = qdbtest::TwoSections(1).Build();
    QdbImage view;
    char reason[QdbImage::kReasonSize] = "";
    ASSERT_TRUE(view.Attach(image.data(), uint32_t(image.size()), reason)) << reason;
    ASSERT_EQ(view.GetSectionCount(), 2);
    std::vector<Decoded> heads = DecodeAll(view, 0);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].letters, "abcd");
    EXPECT_EQ(heads[0].freqClass, 4);
    EXPECT_EQ(heads[0].suffixClass, 1);
    EXPECT_EQ(heads[1].letters, "abe");
    EXPECT_EQ(heads[1].freqClass, 255);
    std::vector<Decoded> tails = DecodeAll(view, 1);
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails[0].letters, "xyz");
}

TEST(QdbImageTest, RefusesAContinuationGroupPastTheGroupCount) {
    QdbFixture f = qdbtest::TwoSections(1);
    f.sections[0].columns[0].stream[3] = (1 << 3) | 2;  // group 1 of 1
    std::vector<uint8_t> image = f.Build();
    QdbImage view;
    char reason[QdbImage::kReasonSize] = "";
    EXPECT_FALSE(view.Attach(image.data(), uint32_t(image.size()), reason));
    EXPECT_NE(std::string(reason).find("group"), std::string::npos) << reason;
}

}  // namespace

namespace {

TEST(QdbImageTest, RefusesTablesThatLeaveTheImage) {
    using Patch = void (*)(std::vector<uint8_t>&);
    // The word flag table runs from its offset to the root index, in either kind of database:
    // its first entry is the image's last four bytes, the next ones lie past the end.
    static const auto flagsAtTheEnd = [](std::vector<uint8_t>& b, int s) {
        const uint32_t r = zorvo::qdb::SectionRecordOffset(s);
        zorvo::qdb::WriteU32(b.data() + r + zorvo::qdb::kWordFlagTable, uint32_t(b.size()) - 4);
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
             zorvo::qdb::WriteU32(b.data() + zorvo::qdb::SectionRecordOffset(0) + zorvo::qdb::kMarkBits,
                           uint32_t(b.size()));
         }},
        {"first-letter ranges", false,
         [](std::vector<uint8_t>& b) {
             zorvo::qdb::WriteU32(b.data() + zorvo::qdb::kFirstLetterRangesOffset, uint32_t(b.size()) - 8);
         }},
        {"name", false,
         [](std::vector<uint8_t>& b) { zorvo::qdb::WriteU16(b.data() + zorvo::qdb::kNameOffsetOffset, 0xFFFF); }},
        {"group slices", true,
         [](std::vector<uint8_t>& b) {
             zorvo::qdb::WriteU32(b.data() + zorvo::qdb::SectionRecordOffset(1) + zorvo::qdb::kGroupOffsets,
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
        QdbImage view;
        char reason[QdbImage::kReasonSize] = "";
        EXPECT_FALSE(view.Attach(exact.get(), uint32_t(image.size()), reason)) << c.name;
        EXPECT_FALSE(view.IsBound()) << c.name;
    }
}

}  // namespace

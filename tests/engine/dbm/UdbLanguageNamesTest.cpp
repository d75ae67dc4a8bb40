#include "dbm/UdbLanguageNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes only inside the table it was given; any other address is a failure, and not written.
class CountingWriter : public zorvo::UdbByteWriter {
public:
    CountingWriter(uint8_t* slots, uint8_t* names) : slots(slots), names(names) {}
    void WriteByte(uint8_t* at, uint8_t value) override {
        ++writes;
        if ((at >= slots && at < slots + 16) || (at >= names && at < names + 256)) {
            *at = value;
        } else {
            ++outside;
        }
    }
    uint8_t* slots;
    uint8_t* names;
    int writes = 0;
    int outside = 0;
};

class UdbLanguageNamesTest : public ::testing::Test {
protected:
    UdbLanguageNamesTest() {
        table.slots = slots;
        table.names = names;
    }
    int Intern(const char* name, uint16_t historyUse = 0) {
        return zorvo::InternLanguageName(table, Str(name), historyUse, writer);
    }
    std::string NameOf(int slot) const {
        return slots[slot] == 0 ? "" : reinterpret_cast<const char*>(names + slots[slot]);
    }

    void Clear() {
        std::memset(slots, 0, sizeof slots);
        std::memset(names, 0, sizeof names);
    }
    bool Sound() const { return !zorvo::CheckLanguageTable(slots, names); }

    uint8_t slots[16] = {};
    uint8_t names[256] = {};
    zorvo::UdbLanguageTable table;
    CountingWriter writer{slots, names};
};

TEST_F(UdbLanguageNamesTest, AddsNewNamesAndFindsKnownOnes) {
    EXPECT_EQ(Intern("English"), 0);
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(names[0], 1 + 8);
    EXPECT_EQ(Intern("German"), 1);
    EXPECT_EQ(slots[1], 9);
    const int writes = writer.writes;
    EXPECT_EQ(Intern("English"), 0);
    EXPECT_EQ(writer.writes, writes);  // nothing written for a known name
    EXPECT_EQ(NameOf(1), "German");
}

TEST_F(UdbLanguageNamesTest, TheSeventeenthReplacesTheLowestSlotNoRecordUses) {
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(Intern(("L" + std::to_string(i)).c_str()), i);
    }
    // Records use slots 0 and 1: slot 2 ("L2") gives way to a longer name.
    EXPECT_EQ(Intern("Portuguese", 0x0003), 2);
    EXPECT_EQ(NameOf(2), "Portuguese");
    for (int i = 3; i < 16; ++i) {
        EXPECT_EQ(NameOf(i), "L" + std::to_string(i)) << "slot " << i;
    }
    EXPECT_EQ(NameOf(0), "L0");
    EXPECT_EQ(names[0], slots[15] + 4);  // "L15" and its NUL end the used bytes
    // A shorter name shrinks the buffer again.
    EXPECT_EQ(Intern("X", 0x0003), 2);
    EXPECT_EQ(NameOf(2), "X");
    EXPECT_EQ(NameOf(15), "L15");
}

TEST_F(UdbLanguageNamesTest, ALongNameForcesAReplacementEvenWithAFreeSlot) {
    ASSERT_EQ(Intern("Dutch"), 0);  // 1 + 6 bytes: 7 in use
    ASSERT_EQ(Intern("Fi"), 1);     // 10 in use
    ASSERT_EQ(names[0], 10);
    // Slot 2 is free, but 10 + 247 bytes do not fit: "Dutch", which no record uses, gives way.
    const std::string longName(246, 'n');
    EXPECT_EQ(Intern(longName.c_str(), 0x0002), 0);
    EXPECT_EQ(NameOf(0), longName);
    EXPECT_EQ(NameOf(1), "Fi");
    EXPECT_EQ(names[0], 251);
    EXPECT_EQ(slots[2], 0);
}

TEST_F(UdbLanguageNamesTest, RefusesWhatCannotBeStored) {
    ASSERT_EQ(Intern("Dutch"), 0);
    const std::string tooLong(254, 'n');
    EXPECT_EQ(Intern(tooLong.c_str(), 0x0000), 255);  // even replacing slot 0 it overflows
    EXPECT_EQ(NameOf(0), "Dutch");
    for (int i = 1; i < 16; ++i) {
        ASSERT_EQ(Intern(("L" + std::to_string(i)).c_str()), i);
    }
    EXPECT_EQ(Intern("Welsh", 0xFFFF), 255);  // every slot is named by a record
}

// Tables that interning does not leave behind; interning in them could move names past the
// buffer, so nothing is written and no slot is answered.
TEST_F(UdbLanguageNamesTest, RefusesADamagedTableWithoutWriting) {
    const struct {
        const char* name;
        std::vector<uint8_t> slots;
        uint8_t used;
        std::vector<std::pair<int, std::string>> names;  // texts at their offsets
        const char* what;
        uint32_t offset;  // from the first slot; the buffer follows the 16 slots
    } rows[] = {
        {"every slot names the last byte",
         std::vector<uint8_t>(16, 255),
         10,
         {},
         "a language slot does not name the byte after the previous name",
         0},
        {"a slot past the first name",
         {1, 200},
         7,
         {{1, "Dutch"}, {200, "x"}},
         "a language slot does not name the byte after the previous name",
         1},
        {"a name without its end before the used length",
         {1},
         4,
         {{1, "Dutchy"}},
         "a language name runs past the used length",
         16 + 1},
        {"a used length past the last name",
         {1},
         20,
         {{1, "Dutch"}},
         "the used length of the language names is not the end of the last name",
         16},
        {"a slot after a free one",
         {1, 0, 7},
         7,
         {{1, "Dutch"}},
         "a language slot follows a free one",
         2},
        {"slots in an empty buffer",
         {1},
         0,
         {{1, "Dutch"}},
         "language slots name an empty name buffer",
         16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Clear();
        std::copy(row.slots.begin(), row.slots.end(), slots);
        names[0] = row.used;
        for (const auto& [offset, text] : row.names) {
            std::memcpy(names + offset, text.data(), text.size());
        }
        const zorvo::Refusal refusal = zorvo::CheckLanguageTable(slots, names);
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal.what, row.what);
        EXPECT_EQ(refusal.offset, row.offset);
        writer.writes = 0;
        EXPECT_EQ(Intern("Portuguese"), 255);
        EXPECT_EQ(writer.writes, 0);
    }
}

TEST_F(UdbLanguageNamesTest, RefusesANameThatItsNulWouldCut) {
    // U+0100 has the low byte 0: stored, it would end the name and break the table.
    EXPECT_EQ(zorvo::InternLanguageName(table, Str(L"Fran\u0100ais"), 0, writer), 255);
    EXPECT_EQ(writer.writes, 0);
    EXPECT_TRUE(Sound());
}

// Whatever the bytes, no write leaves the slots and the buffer.
TEST_F(UdbLanguageNamesTest, NeverWritesOutsideTheTable) {
    std::mt19937 random(46);
    for (int round = 0; round < 20000; ++round) {
        for (uint8_t& b : slots) {
            const unsigned pick = random() % 4;
            b = uint8_t(pick == 0 ? 0 : pick == 1 ? 255 - random() % 8 : random());
        }
        for (uint8_t& b : names) {
            b = uint8_t(random() % 3 == 0 ? 0 : random());
        }
        const std::string name(1 + random() % 40, char('a' + random() % 26));
        Intern(name.c_str(), uint16_t(random()));
        ASSERT_EQ(writer.outside, 0) << "round " << round;
    }
}

// Against a plain model of the slots: each answer and the names after it, for a long run of
// random names and edit-history uses, and the table stays sound throughout.
TEST_F(UdbLanguageNamesTest, AgreesWithAModelOfTheSlots) {
    std::mt19937 random(7);
    std::vector<std::optional<std::string>> model(16);
    auto used = [&model] {
        int n = 1;
        for (const auto& slot : model) {
            n += slot ? int(slot->size()) + 1 : 0;
        }
        return n;
    };
    for (int round = 0; round < 3000; ++round) {
        // Names from a small pool, so that known ones come back; lengths up to the whole buffer.
        const int pool = int(random() % 24);
        const size_t length = pool < 20 ? 1 + pool % 9 : size_t(100 + random() % 160);
        const std::string name = std::string(1, char('A' + pool)) + std::string(length - 1, 'x');
        const uint16_t history = uint16_t(random() & random());

        int expected = 255;
        for (int i = 0; i < 16 && expected == 255; ++i) {
            if (model[size_t(i)] == name) {
                expected = i;
            }
        }
        if (expected == 255) {
            int slot = -1;
            for (int i = 0; i < 16 && slot < 0; ++i) {
                if (!model[size_t(i)]) {
                    slot = i;
                }
            }
            if (slot < 0 || used() + int(name.size()) + 1 > 255) {
                slot = -1;
                for (int i = 0; i < 16 && slot < 0; ++i) {
                    if (model[size_t(i)] && (history & (1u << i)) == 0) {
                        slot = i;
                    }
                }
                if (slot >= 0 &&
                    used() - int(model[size_t(slot)]->size()) + int(name.size()) > 255) {
                    slot = -1;
                }
            }
            if (slot >= 0) {
                model[size_t(slot)] = name;
                expected = slot;
            }
        }
        ASSERT_EQ(Intern(name.c_str(), history), expected) << "round " << round;
        ASSERT_TRUE(Sound()) << "round " << round;
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(NameOf(i), model[size_t(i)].value_or("")) << "round " << round;
        }
        ASSERT_EQ(names[0] == 0 ? 1 : names[0], used()) << "round " << round;
    }
}

}  // namespace

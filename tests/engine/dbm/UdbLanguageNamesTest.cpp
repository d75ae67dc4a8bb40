#include "dbm/UdbLanguageNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CountingWriter : public zorvo::UdbByteWriter {
public:
    void WriteByte(uint8_t* at, uint8_t value) override {
        *at = value;
        ++writes;
    }
    int writes = 0;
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

    uint8_t slots[16] = {};
    uint8_t names[256] = {};
    zorvo::UdbLanguageTable table;
    CountingWriter writer;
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

}  // namespace

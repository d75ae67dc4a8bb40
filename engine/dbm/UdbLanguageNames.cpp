#include "dbm/UdbLanguageNames.h"

namespace zorvo {

namespace {

constexpr int kMaxUsed = UdbLanguageTable::kBufferSize - 1;  // the used length is one byte

// Length of the name at offset, or -1 when it does not end inside the buffer.
int NameLength(const uint8_t* names, int offset) {
    for (int i = offset; i < UdbLanguageTable::kBufferSize; ++i) {
        if (names[i] == 0) {
            return i - offset;
        }
    }
    return -1;
}

bool NameEquals(const uint8_t* names, int offset, const Str& name) {
    if (NameLength(names, offset) != name.GetLength()) {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        if (names[offset + i] != uint8_t(name.GetAt(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int InternLanguageName(const UdbLanguageTable& table, const Str& name, uint16_t historyUse,
                       UdbByteWriter& writer) {
    int freeSlot = -1;
    for (int i = 0; i < UdbLanguageTable::kSlots; ++i) {
        if (table.slots[i] == 0) {
            freeSlot = i;
            break;
        }
        if (NameEquals(table.names, table.slots[i], name)) {
            return i;
        }
    }
    uint8_t* names = table.names;
    if (names[0] == 0) {
        writer.WriteByte(&names[0], 1);
    }
    const int used = names[0];
    const int length = name.GetLength();
    int offset = 0;
    int slot = freeSlot;
    if (freeSlot < 0 || used + length + 1 > kMaxUsed) {
        slot = -1;
        for (int i = 0; i < UdbLanguageTable::kSlots && slot < 0; ++i) {
            if (table.slots[i] != 0 && (historyUse & (1u << i)) == 0) {
                slot = i;
            }
        }
        if (slot < 0) {
            return UdbLanguageTable::kNoSlot;
        }
        offset = table.slots[slot];
        const int oldLength = NameLength(names, offset);
        const int shift = length - oldLength;
        if (oldLength < 0 || used + shift > kMaxUsed) {
            return UdbLanguageTable::kNoSlot;
        }
        const int tail = offset + oldLength + 1;  // the names after the old one
        if (shift > 0) {
            for (int i = used - 1; i >= tail; --i)
                writer.WriteByte(&names[i + shift], names[i]);
        } else if (shift < 0) {
            for (int i = tail; i < used; ++i)
                writer.WriteByte(&names[i + shift], names[i]);
        }
        for (int i = slot + 1; i < UdbLanguageTable::kSlots && table.slots[i] != 0; ++i) {
            writer.WriteByte(&table.slots[i], uint8_t(table.slots[i] + shift));
        }
        writer.WriteByte(&names[0], uint8_t(used + shift));
    } else {
        offset = used;
        writer.WriteByte(&table.slots[slot], uint8_t(offset));
        writer.WriteByte(&names[0], uint8_t(used + length + 1));
    }
    for (int i = 0; i < length; ++i) {
        writer.WriteByte(&names[offset + i], uint8_t(name.GetAt(i)));
    }
    writer.WriteByte(&names[offset + length], 0);
    return slot;
}

}  // namespace zorvo

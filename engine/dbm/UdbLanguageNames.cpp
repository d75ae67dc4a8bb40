/*
 * Checks a packed table of language names and finds, appends or replaces a name in it. Interning
 * validates the table first because its moves trust the stored offsets, then looks for the name,
 * then appends, and replaces a name only when appending is impossible. Each refusal comes before
 * the first write, and changes go through the writer byte by byte.
 */
#include "dbm/UdbLanguageNames.h"

namespace zorvo {

namespace {

constexpr int kMaxUsed = UdbLanguageTable::kBufferSize - 1;  // the used length is one byte
constexpr uint32_t kNamesFromSlots = UdbLanguageTable::kSlots;

// Length of the name at offset, or -1 when it does not end before limit.
int NameLength(const uint8_t* names, int offset, int limit = UdbLanguageTable::kBufferSize) {
    for (int i = offset; i < limit; ++i) {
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

Refusal CheckLanguageTable(const uint8_t* slots, const uint8_t* names) {
    int named = 0;
    while (named < UdbLanguageTable::kSlots && slots[named] != 0) {
        ++named;
    }
    // The slot at index named, if there is one, is already known to be free, so the scan for
    // stragglers starts after it.
    for (int i = named + 1; i < UdbLanguageTable::kSlots; ++i) {
        if (slots[i] != 0) {
            return {"a language slot follows a free one", uint32_t(i)};
        }
    }
    const int used = names[0];
    if (used == 0) {
        return named == 0 ? Refusal{}
                          : Refusal{"language slots name an empty name buffer", kNamesFromSlots};
    }
    // Names of 2 and 3 bytes must sit at offsets 1 and 4, which takes next from 1 to 4 to 8, and
    // the used length must then be 8.
    int next = 1;
    for (int i = 0; i < named; ++i) {
        if (slots[i] != next) {
            return {"a language slot does not name the byte after the previous name", uint32_t(i)};
        }
        // The limit is the used length, not the buffer size, so a terminator among leftover bytes
        // beyond it does not count.
        const int length = NameLength(names, next, used);
        if (length < 0) {
            return {"a language name runs past the used length", kNamesFromSlots + next};
        }
        next += length + 1;
    }
    if (used != next) {
        return {"the used length of the language names is not the end of the last name",
                kNamesFromSlots};
    }
    return {};
}

int InternLanguageName(const UdbLanguageTable& table, const Str& name, uint16_t historyUse,
                       UdbByteWriter& writer) {
    // Moving names and offsets stays inside the buffer only in a sound table.
    if (table.slots == nullptr || table.names == nullptr ||
        CheckLanguageTable(table.slots, table.names)) {
        return UdbLanguageTable::kNoSlot;
    }
    const int length = name.GetLength();
    for (int i = 0; i < length; ++i) {
        if (uint8_t(name.GetAt(i)) == 0) {
            return UdbLanguageTable::kNoSlot;  // it would end the stored name early
        }
    }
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
    // Byte 0 holds the length itself, so an untouched buffer already counts as one byte used.
    const int used = names[0] == 0 ? 1 : names[0];
    int offset = 0;
    int slot = freeSlot;
    // With 250 bytes used, a 4-letter name ends at 255 and fits; a 5-letter one would need 256,
    // which one byte cannot hold. A free slot without room therefore also leads to replacement.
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
        // Only the slot chosen above is tried, and the test precedes the moves so that a refusal
        // leaves the table intact.
        if (used + shift > kMaxUsed) {
            return UdbLanguageTable::kNoSlot;
        }
        // Replacing a 2-byte name at offset 4 with a 5-byte one gives tail 7 and shift 3, so the
        // next name moves from 7 to 10.
        const int tail = offset + oldLength + 1;  // the names after the old one
        if (shift > 0) {
            // Moving up starts at the last byte, since the ranges can overlap and a forward copy
            // would overwrite bytes not yet read. Moving down runs forward for the same reason.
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
        // The first free slot takes the first free offset, which keeps slots and names in the same
        // order.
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

#pragma once

#include <cstdint>

#include "dbm/UserDbFormat.h"
#include "runtime/Refusal.h"
#include "runtime/Str.h"

namespace zorvo {

// The user database's table of language names: 16 one-byte slot offsets into a 256-byte name
// buffer whose byte 0 holds the bytes in use (the next free offset). A slot is free when its
// offset is 0; names are NUL-terminated single-byte texts, in slot order. Edit-history records
// name their language by slot.
struct UdbLanguageTable {
    static constexpr int kSlots = EHLANG_COUNT;
    static constexpr int kBufferSize = 256;  // LANGUAGE_NAME_BUFFER_SIZE
    static constexpr uint8_t kNoSlot = 255;

    uint8_t* slots = nullptr;  // kSlots offsets
    uint8_t* names = nullptr;  // kBufferSize bytes
};

// Every byte of the table changes through the user database's checksummed write.
class UdbByteWriter {
public:
    virtual ~UdbByteWriter() = default;
    virtual void WriteByte(uint8_t* at, uint8_t value) = 0;
};

// Whether a table is as interning leaves it: the named slots come first, slot 0 names offset 1
// and every further slot the byte after the previous name's NUL, and the used length ends the last
// name (0 or 1 without names). Only such a table is changed in place: in any other, moving names
// and offsets would reach past the buffer. The refusal's offset counts from the first slot, as
// the file lays out the slots and then the buffer.
Refusal CheckLanguageTable(const uint8_t* slots, const uint8_t* names);

// The slot of a language name, adding it when it is new. historyUse has bit i set when an
// edit-history record refers to slot i. When no slot is free or the name does not fit, the
// lowest named slot that no record uses is replaced and the names after it move. 255 when the
// name cannot be stored (every named slot in use, the buffer would overflow, or a character's
// low byte is 0) or the table is one that CheckLanguageTable refuses; nothing is written then.
// Every write stays inside the 16 slots and the buffer, whatever the table holds.
int InternLanguageName(const UdbLanguageTable& table, const Str& name, uint16_t historyUse,
                       UdbByteWriter& writer);

}  // namespace zorvo

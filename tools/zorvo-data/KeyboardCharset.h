#pragma once

#include <cstdint>
#include <string>

namespace zorvo {

// Character sets of the keyboard descriptions, by the names the engine appends to keyboard file
// names.
bool CharsetIdFromName(const std::string& name, int& id);
// The byte of a code point in a set; false when the set has no byte for it.
bool UnicodeToCharsetByte(char32_t c, int charsetId, uint8_t& byte);
// The code point of a byte of a set.
char32_t CharsetByteToUnicode(uint8_t byte, int charsetId);
// Whether a character counts as a letter (the engine's letter class).
bool IsCharsetLetter(char32_t c);

}  // namespace zorvo

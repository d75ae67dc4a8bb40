#include "KeyboardCharset.h"

// Stand-in until the engine's character sets land: Latin1 for the characters that map to
// themselves. Replaced by the engine's tables.

bool CharsetIdFromName(const std::string& name, int& id) {
    if (name == "Latin1") {
        id = 1;
        return true;
    }
    return false;
}

namespace {
bool Identity(unsigned c) {
    return (c >= 0x08 && c <= 0x0F) || (c >= 0x11 && c <= 0x13) || (c >= 0x16 && c <= 0x7E) ||
           c >= 0xA0;
}
}  // namespace

bool UnicodeToCharsetByte(char32_t c, int, uint8_t& byte) {
    if (c > 0xFF || !Identity(static_cast<unsigned>(c))) {
        return false;
    }
    byte = static_cast<uint8_t>(c);
    return true;
}

char32_t CharsetByteToUnicode(uint8_t byte, int) { return Identity(byte) ? byte : 0xFFFD; }

bool IsCharsetLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

#include "KeyboardCharset.h"

#include "runtime/CharClass.h"
#include "runtime/Charset.h"

namespace zorvo {

bool CharsetIdFromName(const std::string& name, int& id) {
    for (int i = 0; i < kCharsetNameCount; ++i) {
        if (!name.empty() && name == CharsetNames[i]) {
            id = i;
            return true;
        }
    }
    return false;
}

bool UnicodeToCharsetByte(char32_t c, int charsetId, uint8_t& byte) {
    // The engine answers a character's own value for some characters a set does not have, so
    // only a byte that reads back as the character counts.
    const wchar_t character = static_cast<wchar_t>(c);
    byte = UnicodeToCodePageByte(character, charsetId);
    return byte != 0 && CodePageByteToUnicode(byte, charsetId) == character;
}

char32_t CharsetByteToUnicode(uint8_t byte, int charsetId) {
    return static_cast<char32_t>(CodePageByteToUnicode(byte, charsetId));
}

bool IsCharsetLetter(char32_t c) {
    return IsLetterChar(static_cast<wchar_t>(c));
}

}  // namespace zorvo

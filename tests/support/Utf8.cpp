/*
 * Copies the converted text into a std::string and frees the buffer.
 */
#include "support/Utf8.h"

#include <cstdlib>

std::string Utf8Of(const Str& text) {
    char* bytes = text.ToUtf8(nullptr, -1);
    std::string result(bytes);
    std::free(bytes);
    return result;
}

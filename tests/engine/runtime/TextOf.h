#pragma once

#include <string>

#include "runtime/Str.h"

// A Str as std::wstring, so that failed comparisons print the text.
inline std::wstring TextOf(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

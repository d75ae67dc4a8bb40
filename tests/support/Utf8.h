#pragma once

#include <string>

#include "runtime/Str.h"

// The text as UTF-8.
std::string Utf8Of(const Str& text);

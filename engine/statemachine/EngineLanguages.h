#pragma once

#include "runtime/Str.h"

// The flat interface's languages and help pages.

// Makes the named language (its English name) the dictionary language: 1 when it is current
// afterwards, 0 when the switch failed (the previous language stays).
int SwitchLanguage(const Str& englishName);

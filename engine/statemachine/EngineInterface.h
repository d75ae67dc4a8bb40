#pragma once

#include "runtime/Str.h"

// Stand-in for the flat engine interface until it lands: the calls the UI makes so far. The host
// defines them (tests link a fake of tests/support, tools the host of runtime/qt/host).

// The text of the code's section in the help-text store of the current help language while the
// engine is started; an empty text otherwise, for a code that is not one or two characters long,
// and for a code the store has no section for.
Str GetHelpText(const Str& code);

#pragma once

#include "runtime/Str.h"

namespace zorvo {

// Renames the file a name stands for (a data file's name: the user's copy of it) to the name
// followed by mark and the local time, "YYYYMMDD-HHMMSS", then "-1", "-2", ... so that nothing is
// ever replaced; aside (when given) receives the name used. False when it could not be moved.
bool MoveFileAsideStamped(const Str& name, const wchar_t* mark, Str* aside);
// The same name, but the file also stays where it is (CopyEngineFileAside): for a file that is
// replaced whole only afterwards, so that a stop in between leaves it as it was.
bool CopyFileAsideStamped(const Str& name, const wchar_t* mark, Str* aside);

}  // namespace zorvo

#pragma once

#include "runtime/Str.h"

// The language codes kept in the user database, read and written by language names as the
// language lists and the settings give them.

// The user database's help language, resp. current language, in a column of the language table
// (LanguageColumn). A stored code that may not become a file name counts as none. With fallBack
// an empty result becomes the default language (its native name for the columns other than 0).
Str GetUdbHelpLanguageName(int column, bool fallBack);
Str GetUdbCurrentLanguageName(int column, bool fallBack);
// Stores the code of a language name given in a column as the help language.
void StoreUdbHelpLanguage(const Str& name, int column);
// Records a switch to a language name given in a column: the current language becomes the
// previous one and the new code the current one; in a restricted editor field (with the field
// setting on) the code is only the initial language unless both languages are written in Latin.
void SwitchUdbLanguage(const Str& name, int column);

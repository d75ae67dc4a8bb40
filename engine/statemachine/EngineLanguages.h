#pragma once

#include "runtime/Array.h"
#include "runtime/LanguageList.h"
#include "runtime/Str.h"
#include "statemachine/HelpPages.h"

class ZVFileManager;

// The flat interface's languages and help pages (the help pages' functions are declared with
// their navigator). UI thread only. Without a started engine, or without a service they need,
// the functions answer an empty text, 0 or an empty handle.

// The installed languages as EnumerateLanguages found them, in list order: the UI reads the
// three parallel arrays and frees the handle with FreeLanguageEnumeration.
class LanguageEnumerationHandle {
public:
    LanguageEnumerationHandle() = default;
    virtual ~LanguageEnumerationHandle();
    LanguageEnumerationHandle(const LanguageEnumerationHandle&) = delete;
    LanguageEnumerationHandle& operator=(const LanguageEnumerationHandle&) = delete;

    int GetCount() const { return displayNames.GetCount(); }

    Array<Str*> displayNames;   // native names, owned
    Array<Str*> languageNames;  // English names, the base names of the language databases, owned
    Array<bool> activeFlags;    // false for a language of the inactive-language list
};

// A new handle, filled while the engine is started; count is then the number of languages and is
// left as it was otherwise.
LanguageEnumerationHandle* EnumerateLanguages(int& count);
// Entry i of the handle; the index must be below the count (an index outside answers an empty
// text or false).
Str GetEnumeratedLanguageName(const LanguageEnumerationHandle* handle, int i);
Str GetEnumeratedLanguageDisplayName(const LanguageEnumerationHandle* handle, int i);
bool IsEnumeratedLanguageActive(const LanguageEnumerationHandle* handle, int i);
// Null is allowed.
void FreeLanguageEnumeration(LanguageEnumerationHandle* handle);

// Makes the named language (its English name) the dictionary language: 1 when it is current
// afterwards, 0 when the switch failed (the previous language stays).
int SwitchLanguage(const Str& englishName);
// The English name of the installed language for a platform locale ("en", "GB"): the entry of the
// same language and country, else the last of the same language without a country, else the
// first of the same language. Without one: an empty text while a language is loaded, else the
// default language.
Str FindLanguageForLocale(const Str& language, const Str& country);
// The same choice over "helplanguages.lst": the entry as listed, or an empty text.
Str FindLanguageByPrefix(const Str& language, const Str& country);
// Switches to the locale's language and records it as the help language; without an installed
// one only the help language is recorded.
void SetLanguageForLocale(const Str& language, const Str& country);
// Stores the inactive-language list (English names, comma-separated) and, when the loaded
// language is listed there, switches to an active one: the user database's stored current
// language when it is active, else its initial language when that is active, else the first
// active installed language; none when every language is inactive.
void SetActiveLanguages(const Str& inactiveList);
// The dictionary's loaded language (an English name).
Str GetCurrentLanguageName();
// The user database's help language as an English name.
Str GetCurrentLanguageCode();

// AddInstalledLanguage and RemoveInstalledLanguage, which edit "languages.lst" and
// "helplanguages.lst", are the language lists' own (runtime/LanguageList.h).

// The display prefix followed by the text into out; nothing without the utility.
void AddDisplayPrefix(const Str& text, Str& out);

// The data folder's "<name>.txt" followed by "\n\n"; an empty text without a file manager or
// when the file does not open.
Str ReadLanguageNoticeText(const Str& name, ZVFileManager* fileManager);
// The legal notice: a first line, then, when any notice file exists, the licence heading and the
// notices of the installed languages and of the fonts of the keyboard window. Names that may not
// become file names are skipped.
Str CollectNoticeTexts();

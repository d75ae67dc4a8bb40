#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"

// The engine's comma-separated list files: the installed language databases ("languages.lst")
// and the languages with help pages ("helplanguages.lst") in the data folder, and the user's
// switched-off languages ("inactivelang.txt") in the user folder. Items are separated by single
// commas, with no spaces, quotes or line end; the program writes them as UTF-8. Every call reads
// or writes the file anew.
//
// Arrays of Str pointers that these functions fill own their new elements: the caller deletes
// them (DeleteAll).

constexpr wchar_t kInactiveLanguagesFileName[] = L"inactivelang.txt";
constexpr wchar_t kLanguageListEditFileName[] = L"languagelists.edit";

// Whether a language name read from a list, the user database or the configuration may become
// part of a file name: a name of the language table (English name or code) or a plain name of
// letters, digits, '_' and '-'. Never a path.
bool IsSafeLanguageName(const Str& name);

// Appends one new Str per item of a data-folder list file, each trimmed of white space at both
// ends, and returns the number appended: 0 without a utility object or when the file cannot be
// opened. A text ending in a comma has no empty last item; two adjacent commas give an empty
// item.
int ReadListFile(const Str& name, Array<Str*>& items);
// Replaces the list file by the items joined by commas, the old file staying whole until the new
// one is complete; 1 when it was written.
int WriteListFile(const Str& name, const Array<Str*>& items);
// Remove the first item equal to the text (exact), or append the text when no item equals it,
// and write the list back: 1 when it was rewritten, 0 when there was nothing to do or the write
// failed.
int RemoveFromListFile(const Str& name, const Str& item);
int AddToListFile(const Str& name, const Str& item);

// "helplanguages.lst" through the factory's utility object; names that may not become file
// names are left out.
int ReadHelpLanguageList(Array<Str*>& items);

// Apply RemoveFromListFile, resp. AddToListFile, to "languages.lst" and, when that rewrote it,
// to "helplanguages.lst"; the result is the last call's.
int RemoveInstalledLanguage(const Str& item);
int AddInstalledLanguage(const Str& item);
// The edits above note themselves in "languagelists.edit" of the user folder before they write
// the first list and drop the note after the second, as a stop in between would leave the lists
// apart for good. Called at start: completes a noted edit on both lists (each list that has it
// already stays as it is) and drops the note; 1 when an edit was completed.
int CompleteLanguageListEdit();

// The installed languages in file order: English names (the items without the file-name prefix
// and the language-database suffix, both removed ignoring case), native names (the English name
// when the table has none) and active flags (0 for a language of "inactivelang.txt"). Every
// output is optional. Returns the number listed; 0 without the dictionary manager.
int ListInstalledLanguages(Array<Str*>* nativeNames, Array<Str*>* englishNames,
                           Array<uint8_t>* activeFlags);
int ListInstalledLanguageNames(Array<Str*>* nativeNames, Array<uint8_t>* activeFlags);
// The installed languages' English names, language codes and region codes ("zh", "TW" for
// ChineseTW; "de", "" for German). Returns the number listed; 0 without the dictionary manager.
int BuildLanguageEnumeration(Array<Str*>* englishNames, Array<Str*>* languageCodes,
                             Array<Str*>* regionCodes);

// A new Str with the list of "inactivelang.txt" in the user folder, its items trimmed as
// ReadListFile trims them: empty when the file is missing or cannot be read whole. The caller
// deletes it.
Str* LoadInactiveLanguages();

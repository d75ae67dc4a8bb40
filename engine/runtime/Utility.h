#pragma once

#include "runtime/Array.h"
#include "runtime/Str.h"

// The engine's platform utility: the names of every data file the engine opens and the display
// prefix of keyboard files (implemented here), and the platform's file operations (pure, filled
// in by the platform implementations). The language-list operations join it with the language
// lists.
class ZVUtility {
public:
    virtual ~ZVUtility() = default;

    // Appends a new Str per file of the folder that matches the pattern.
    virtual void ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) = 0;
    // Appends one new Str per item of "languages.lst" and returns their number; items whose
    // language name may not become a file name are left out (runtime/LanguageList.h).
    virtual int ReadLanguageList(Array<Str*>& items);
    virtual bool CopyFile(const Str& source, const Str& target, bool failIfExists) = 0;
    virtual bool DeleteFile(const Str& name) = 0;
    virtual Str GetHelpProgramName() = 0;
    virtual Str GetTutorialProgramName() = 0;
    virtual bool GetPlatformFlag() { return false; }
    virtual Str GetFileNamePrefix() { return Str(); }
    virtual Str GetUserDbSuffix() { return Str(L".udb"); }
    virtual Str GetUserDataName() { return Str(L"UserData"); }
    virtual Str GetLanguageDbSuffix() { return Str(L".qdb.le"); }
    virtual Str GetKeyboardDbSuffix() { return Str(L".qkb.le"); }
    virtual Str GetHelpFileSuffix() { return Str(L".htm"); }
    virtual Str GetOptionsFileName() { return Str(L"Options.bin"); }
    virtual Str GetScreenIniName() { return Str(L"ZorvoScreen.ini"); }
    virtual Str GetSavedDataFileName() { return Str(L"Zorvo_Saved_Data.bin"); }
    virtual Str GetStatsRecordFileName() { return Str(L"Zorvo_Trial_Data.bin"); }
    virtual Str GetLanguageListName() { return Str(L"languages.lst"); }
    virtual Str GetHelpLanguageListName() { return Str(L"helplanguages.lst"); }
    virtual Str GetStateFileName() { return Str(L"state.bin"); }
    // "display<n>_" for the active display when the configuration asks for display prefixes
    // and the state machine exists; else empty.
    virtual Str GetDisplayPrefix();
    // The display prefix (when enabled) followed by the name.
    virtual void AddDisplayPrefix(const Str& name, Str& out);
};

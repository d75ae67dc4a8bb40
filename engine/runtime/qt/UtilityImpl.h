#pragma once

#include "runtime/Utility.h"

// The device utility: file copy and deletion on the C library, the help programs' names; it
// lists no files. UtilityImplQt, the Qt build's, lists them through the engine facade.
class UtilityImpl : public ZVUtility {
public:
    // Nothing: the output stays as it was.
    void ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) override;
    // Copies the source's bytes over the target (created owner-only, truncated). A copy onto
    // itself copies nothing and answers failIfExists; with failIfExists an existing target is
    // left alone and the answer is false, as for a source or target that cannot be opened.
    bool CopyFile(const Str& source, const Str& target, bool failIfExists) override;
    // True when the file was removed.
    bool DeleteFile(const Str& name) override;
    Str GetHelpProgramName() override { return Str(L"ZorvoHelp.exe"); }
    Str GetTutorialProgramName() override { return Str(L"ZorvoTutorial.exe"); }
    bool GetPlatformFlag() override { return false; }
};

class UtilityImplQt : public UtilityImpl {
public:
    // Appends one new Str per matching file of the resolved folder (ListEngineFiles).
    void ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) override;
};

#pragma once

#include "runtime/Utility.h"

namespace zorvo {

// A utility for the tools and the tests: files are listed through the host's engine files; it
// copies, deletes and starts nothing.
class HostUtility : public ZVUtility {
public:
    void ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) override;
    bool CopyFile(const Str&, const Str&, bool) override { return false; }
    bool DeleteFile(const Str&) override { return false; }
    Str GetHelpProgramName() override { return Str(); }
    Str GetTutorialProgramName() override { return Str(); }
};

}  // namespace zorvo

#pragma once

#include "cpe/DictLookup.h"
#include "cpe/FileSystem.h"
#include "cpe/Log.h"

namespace CPE {

// How every prediction object reaches the log, the files and the dictionaries (none owned).
struct EngineServices {
    ILog* log = nullptr;
    IFileSystem* fileSystem = nullptr;
    IDictLookup* dictLookup = nullptr;
};

}  // namespace CPE

#pragma once

#include <QString>

#include "runtime/qt/EngineFolders.h"
#include "ui/engine/bridge/BridgeContext.h"
#include "ui/files/PathResolver.h"
#include "ui/runtime/RefCounted.h"

// The engine's bridge finds the UI through one counted application context. It lives here, not
// in a bridge library, so that a context links with either bridge (the UI's or the tools' host).
//
// SetAppContext and ReleaseAppContext run on the UI thread while no engine thread runs; engine
// threads take a counted copy under a lock (GetAppContext).

// Holds a reference to the context (dropping the one held on a previous context) and takes the
// engine's folders from its configuration, following every later change of it.
void SetAppContext(const ZvBridgeContextRef& context);
// Drops the reference and clears the pointer.
void ReleaseAppContext();
bool IsAppContextSet();
// A counted copy of the context; null while none is set. Any thread.
ZvBridgeContextRef GetAppContext();

namespace zorvo {

// What the engine's files see of the context's configuration: the user folder ("dir.user", or
// "dir.data" when that is empty) and the data prefix, each ending in "/", the folder rules of the
// data folder and the user's copy ("folder.name.data" in the user folder), and the context's
// path resolver. Taken on the UI thread when the context is set and again after every change of
// its configuration, so that engine threads never read the configuration itself.
struct EngineFileSettings {
    // A context is set: without one the engine has no files.
    bool set = false;
    QString userDirectory;
    QString dataPrefix;
    EngineFolders folders;
    RefPtr<ZvPathResolver> resolver;
};

// A copy of the settings of the context set; empty ones while none is set. Any thread.
EngineFileSettings GetEngineFileSettings();

}  // namespace zorvo

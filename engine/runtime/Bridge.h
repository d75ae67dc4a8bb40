#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"

// The host calls of the engine. The UI's engine bridge defines them in the plugin; tests link a
// fake (tests/support/FakeBridge.cpp) and tools link a small host of their own.

// Milliseconds since local midnight: the engine clock of the trace analysis and the trace log.
int GetEngineTimeOfDayMs();

// --- events and debug output ---

// Hands engine event eventId (101 to 179) with its value and pointer to the state machine:
// at once on the UI thread, posted to it from any other thread. Callable from any thread.
void DeliverSMUIEvent(int eventId, int value, void* pointer);

// The engine's debug output, one formatted line per call (the engine's printf conventions:
// in this wide format "%s" takes a wide text). The host writes it where a developer can read
// it (Qt's message output, or standard error: see PrintEngineLogV in runtime/Logger.h).
// Returns the level.
int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...);

// Levels of the runtime's WriteEngineLog calls: input refused, a write that failed.
enum EngineLogLevel {
    kEngineLogError = 1,
    kEngineLogWarning = 2,
};

// --- engine files ---
//
// Folders end with "/" and names are full paths. A name under the data folder is looked up in
// the user's copy of the data folder first, then in the data folder itself; opening such a file
// for anything but plain reading first copies it into the user's copy. A file handle is opaque to
// the engine; null means failure.

struct EngineFile;

// Access of OpenEngineFile.
enum EngineFileAccess {
    kEngineFileRead = 0,
    kEngineFileWrite = 1,
    kEngineFileReadWrite = 2,
};

// Position argument of ReadEngineFile and WriteEngineFile: transfer at the current position.
constexpr int kEngineFileCurrentPosition = -1;

// The folder of the engine's user files and the folder of the read-only data files.
Str GetUserDirectory();
Str GetDataDirPrefix();

// Opens a file. With truncate the file is created empty; else with create it is opened as it is
// (created when missing, in the write modes); else it must already exist. Null on any failure.
EngineFile* OpenEngineFile(const Str& name, int access, bool create, bool truncate);
// Bytes transferred, or -1 when positioning or the transfer failed.
int ReadEngineFile(EngineFile* file, void* buffer, int count, int position);
int WriteEngineFile(EngineFile* file, const void* buffer, int count, int position);
int64_t GetEngineFileSize(EngineFile* file);
// Closes and frees the file; null is ignored.
void CloseEngineFile(EngineFile* file);
// Replaces the whole content of an open file: the bytes go into a new file beside it that takes
// the file's place only once all of them are written, keeping its permissions. On success the
// handle reads and writes the new content; on failure the old content stays and false returns.
bool ReplaceEngineFileContent(EngineFile* file, const void* bytes, int count);
void DeleteEngineFile(const Str& name);
bool EngineFileExists(const Str& name);
// Renames a file that the engine cannot use to asideName in the same folder, so that it is kept
// rather than lost, and makes it readable and writable by its owner only; a data file's name
// stands for the user's copy of it when there is one, and the aside name then lies beside the
// copy; the data folder's own files are never moved. Never replaces an existing file: false then,
// or when the rename fails, and the file stays where it was.
bool MoveEngineFileAside(const Str& name, const Str& asideName);
// Opens the data folder's own file of a name under the data folder for reading, passing over
// the user's copy of it. Null when the data folder has no such file or the name lies elsewhere.
EngineFile* OpenFactoryDataFile(const Str& name);
// Appends a new Str (the caller owns it) with the name of every readable file of the folder that
// matches the wildcard pattern, ignoring case. For the data folder, the user's copy and the data
// folder are listed, a name in the user's copy hiding the data folder's file of that name.
void ListEngineFiles(const Str& folder, const Str& pattern, Array<Str*>& out);

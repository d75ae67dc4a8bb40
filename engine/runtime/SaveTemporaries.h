#pragma once

#include <string>

namespace zorvo {

// A whole-file save (QSaveFile, on the engine's host and in the UI) writes into a temporary
// beside the file, named "name." and six random ASCII letters, and renames it over the file once
// complete. A save killed between the temporary's naming and the rename leaves the temporary
// behind; these find and remove such leftovers. Paths are in the file system's encoding.

// Whether entry names such a temporary of the file called target: its random part has letters
// of both cases, as nearly every one QSaveFile draws has (".backup" or ".BACKUP" is a person's).
bool IsSaveTemporaryName(const std::string& entry, const std::string& target);

// Removes the temporaries of saves of the file at path from its folder: plain files of this user
// with no other name only (never a link, a folder or a file with a second name). The caller makes
// sure that no save of that file is running in this process.
void RemoveSaveTemporaries(const std::string& path);

}  // namespace zorvo

/*
 * Lists files for tools by passing the request unchanged to ListEngineFiles.
 */
#include "runtime/qt/host/HostUtility.h"

#include "runtime/Bridge.h"

namespace zorvo {

void HostUtility::ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) {
    ListEngineFiles(folder, pattern, out);
}

}  // namespace zorvo

/*
 * Moves whole files between disk and strings, byte for byte, and reports a failure as text that
 * names the path.
 */
#include "KeyboardFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zorvo {

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Flushing here matters: a write error that surfaced later, in the destructor, would go
    // unreported.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace zorvo

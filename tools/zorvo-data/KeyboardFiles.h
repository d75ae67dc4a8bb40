#pragma once

#include <string>

namespace zorvo {

// Whole-file reads and writes of the keyboard commands; false with a message on failure.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error);
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace zorvo

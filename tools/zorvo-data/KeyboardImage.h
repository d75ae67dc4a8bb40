#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KeyboardDescription.h"

namespace zorvo {

// The file name of a generated keyboard: <file>-<orientation>-<charset>.qkb.le
std::string KeyboardFileName(const KeyboardDescription& description,
                             const std::string& orientation);

// Builds the keyboard layout database of one orientation of a description.
bool BuildKeyboardImage(const KeyboardDescription& description, const KbdImageSize& image,
                        std::vector<uint8_t>& out, std::string& error);

// Reads a keyboard layout database back into a description. The file name gives the base name,
// orientation and character set. Fails for files this generator could not have written.
bool DescribeKeyboardImage(const std::vector<uint8_t>& image, const std::string& fileName,
                           KeyboardDescription& out, std::string& error);

}  // namespace zorvo

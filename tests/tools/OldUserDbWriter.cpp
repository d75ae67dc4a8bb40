// zorvo-old-udb-writer VERSION FILE WORD[:USES]...: writes a user database of an earlier release
// (VERSION in hex: 39, 3C, 3E or 3F) holding the words, for the tool tests of the conversion.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/OldUserDatabase.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zorvo-old-udb-writer VERSION FILE WORD[:USES]...\n");
        return 2;
    }
    OldUdbContent content;
    content.version = uint16_t(std::strtoul(argv[1], nullptr, 16));
    bool known = false;
    for (uint16_t version : OldUdbVersions()) {
        known = known || version == content.version;
    }
    if (!known) {
        std::fprintf(stderr, "zorvo-old-udb-writer: no layout for version %s\n", argv[1]);
        return 2;
    }
    // The lab's data folders hold English only.
    content.previousLanguage = "en-US";
    content.currentLanguage = "en-US";
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        OldUdbWord word;
        word.text = arg.substr(0, colon);
        if (colon != std::string::npos) {
            word.useCount = uint8_t(std::atoi(arg.c_str() + colon + 1));
        }
        content.words.push_back(word);
    }
    const std::string image = BuildOldUserDatabase(content);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    if (!out) {
        std::fprintf(stderr, "zorvo-old-udb-writer: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lays out small language database images from explicit parts, so that tests can write the word
// stream bytes by hand and check what the engine decodes from them.
struct QdbFixture {
    // A letter-pair column with its letters as the database stores them: in section 1 of a
    // two-section database those are a word's last letter and the one before it.
    struct Column {
        uint8_t first = 0;
        uint8_t second = 0;
        uint32_t firstId = 1;
        std::vector<uint8_t> stream;  // the column's entries, byte for byte
    };

    // Section contents (section 1 is written only when extraSections is not 0).
    struct Section {
        std::vector<std::string> roots;     // full root texts, root 1 first; blocks by letter
        std::vector<std::string> suffixes;  // reading order, suffix 1 first; blocks by last letter
        std::vector<Column> columns;        // in column order
        uint32_t wordCount = 0;
        uint16_t rootDeltaLimit = 256;
        uint16_t suffixDeltaLimit = 512;
        std::vector<uint32_t> wordFlags;     // (id << 8) | flags, ascending
        std::vector<uint16_t> groupOffsets;  // section 1 of two-section databases
        std::vector<uint16_t> groupMembers;
        uint16_t lengthBounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    };

    uint8_t extraSections = 0;
    uint16_t groupCount = 0;
    uint16_t groupCodeLimit = 32;
    std::string name = "Test-XX";
    std::vector<uint32_t> firstLetterRanges;  // whole table (257 heads and spans); empty: none
    Section sections[2];

    // Image offsets of the tables the last Build wrote (section 0).
    uint32_t streamOffset = 0;
    uint32_t markBitsOffset = 0;

    std::vector<uint8_t> Build();
};

// The four checksum lanes of an image, as the file manager computes them.
void ComputeLanes(const std::vector<uint8_t>& image, uint8_t lanes[4]);

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/QdbFixture.h"

// A two-section database of heads (section 0) and continuations (section 1, stored from the
// last letter back), small enough to follow by hand.
namespace compoundtest {

constexpr uint8_t kNoClass = 255;

// One entry {b0, b1, b2, continuation list, letters}; groups below 32 take one code byte.
inline std::vector<uint8_t> Entry(const std::string& letters, uint8_t freqClass,
                                  uint8_t suffixClass,
                                  const std::vector<std::pair<uint8_t, uint8_t>>& groups) {
    std::vector<uint8_t> bytes{
        uint8_t(groups.size()), uint8_t(letters.size()),
        uint8_t((freqClass != kNoClass ? 0x40 | (freqClass << 3) : 0) | suffixClass)};
    for (const auto& [group, cls] : groups) {
        bytes.push_back(uint8_t(group << 3 | cls));
    }
    bytes.insert(bytes.end(), letters.begin(), letters.end());
    return bytes;
}

inline QdbFixture::Column Column(uint8_t first, uint8_t second, uint32_t firstId,
                                 std::vector<std::vector<uint8_t>> entries) {
    QdbFixture::Column column;
    column.first = first;
    column.second = second;
    column.firstId = firstId;
    for (const auto& entry : entries) {
        column.stream.insert(column.stream.end(), entry.begin(), entry.end());
    }
    return column;
}

const std::string kHead19 = "habcdefghijklmnopqr";
const std::string kHead20 = "habcdefghijklmnopqrs";
const std::string kMember13 = "mmmmmmmmmmmmm";

// Section 0, by id: 1 "a" (one letter, class 5); 2 "abcd" (class 4, group 7 with class 2),
// 3 "abce", 4 "abde" (class 4); 5 kHead19 and 6 kHead20 (class 2, group 5 with class 1);
// 7 "xyabcd" (class 3); 8 "zug" (no class of its own, group 3 with class 1).
// Section 1: 1 "ung" (groups 3 with class 2 and 7 with class 3, no class of its own); 2 kMember13
// (class 1, group 5 with class 2).
inline QdbFixture Database() {
    QdbFixture f;
    f.extraSections = 1;
    f.groupCount = 8;
    f.groupCodeLimit = 32;
    QdbFixture::Section& heads = f.sections[0];
    heads.columns = {
        Column('a', 14, 1, {Entry("", 5, 0, {})}),
        Column('a', 'b', 2,
               {Entry("cd", 4, 1, {{7, 2}}), Entry("ce", 4, 1, {}), Entry("de", 4, 1, {})}),
        Column(
            'h', 'a', 5,
            {Entry(kHead19.substr(2), 2, 5, {{5, 1}}), Entry(kHead20.substr(2), 2, 6, {{5, 1}})}),
        Column('x', 'y', 7, {Entry("abcd", 3, 2, {})}),
        Column('z', 'u', 8, {Entry("g", kNoClass, 1, {{3, 1}})}),
    };
    heads.wordCount = 8;
    QdbFixture::Section& continuations = f.sections[1];
    continuations.columns = {
        Column('g', 'n', 1, {Entry("u", kNoClass, 1, {{3, 2}, {7, 3}})}),
        Column('m', 'm', 2, {Entry(kMember13.substr(2), 1, 2, {{5, 2}})}),
    };
    continuations.wordCount = 2;
    // Groups 3 and 7: "ung"; group 5: kMember13.
    continuations.groupOffsets = {0, 0, 0, 0, 1, 1, 2, 2, 3};
    continuations.groupMembers = {1, 2, 1};
    return f;
}

}  // namespace compoundtest

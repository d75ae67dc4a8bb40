#pragma once

#include <string>
#include <vector>

#include "support/QdbFixture.h"

// Hand-checked databases for the decoding and binding tests.
namespace qdbtest {

// One section, two columns "ab" and "ca"; the expected words are listed in the tests.
inline QdbFixture SingleSection() {
    QdbFixture f;
    QdbFixture::Section& s = f.sections[0];
    s.roots.assign(299, "q");    // roots 1..299, so that deltas need two bytes
    s.roots.push_back("f\xE9");  // 300
    s.roots.push_back("x");      // 301
    s.roots.push_back("z\x0E");  // 302: ends in the dropped letter
    s.suffixes = {
        "\x0F"
        "ed",
        "e", "s"};                                  // 1..3
    s.suffixes.insert(s.suffixes.end(), 300, "t");  // 4..303: suffixCount 304
    s.rootDeltaLimit = 250;                         // two-byte deltas: d + e * 6
    s.suffixDeltaLimit = 100;                       // two-byte codes: c + s1 * 412
    QdbFixture::Column ab;
    ab.first = 'a';
    ab.second = 'b';
    ab.firstId = 1;
    ab.stream = {
        0,             // root delta 0: no root
        0xA9, 3,       // last of root, class 5, suffix class 1, suffix 3: "abs"
        253, 8,        // root delta 253 + 8 * 6 = 301: "x"
        0x13, 1,       // class 2, suffix class 3, suffix 1 ("+ed"): "abxxed"
        0x00, 1,       // class 0, suffix 2 ("e"): "abxe"
        0xFA, 166, 0,  // last, bit 6, class 7, suffix class 2: 256 + 166 = 422, + 2 = 424
                       //   = 304 + 'x': the root alone, "abx"
        1,             // root delta 1: 302 "z" + code 14
        0xC8, 170, 0,  // last, bit 6, class 1: 426 = 304 + 'z': "abz" (code 14 dropped)
    };
    QdbFixture::Column ca;
    ca.first = 'c';
    ca.second = 'a';
    ca.firstId = 6;
    ca.stream = {
        252,  8,       // root delta 252 + 8 * 6 = 300: "f\xE9"
        0x9C, 125, 1,  // last, class 3, suffix class 4: 125 + 1 * 412 = 537 = 304 + 0xE9
    };
    s.columns = {ab, ca};
    s.wordCount = 6;
    s.wordFlags = {(3u << 8) | 0x20};
    return f;
}

// Two sections: heads "abcd" (class 4, continues with group 0) and "abe" (no class of its own);
// continuation "zyx" in group 0, stored from its last letter: column "xy", then "z".
inline QdbFixture TwoSections(uint8_t extraSections) {
    QdbFixture f;
    f.extraSections = extraSections;
    f.groupCount = 1;
    f.groupCodeLimit = 16;
    QdbFixture::Column ab;
    ab.first = 'a';
    ab.second = 'b';
    ab.firstId = 1;
    ab.stream = {1,
                 2,
                 0x40 | (4 << 3) | 1,
                 (0 << 3) | 2,
                 'c',
                 'd',  // "abcd", group 0 class 2
                 0,
                 1,
                 0x02,
                 'e'};  // "abe", class 255
    f.sections[0].columns = {ab};
    f.sections[0].wordCount = 2;
    QdbFixture::Column xy;
    xy.first = 'x';
    xy.second = 'y';
    xy.firstId = 1;
    xy.stream = {1, 1, 0x40 | (1 << 3), (0 << 3) | 3, 'z'};
    f.sections[1].columns = {xy};
    f.sections[1].wordCount = 1;
    f.sections[1].groupOffsets = {0, 1};
    f.sections[1].groupMembers = {1};
    return f;
}

}  // namespace qdbtest

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/QdbFixture.h"

// Small language databases made from word lists, so that an enumeration can be compared with a
// plain filter over the same list. One section: every word is filed under its first two letters,
// the rest split into a root and the longest suffix of the list that leaves the pair (a suffix
// starting with code 15 matches after a doubled letter); ids follow column, root and suffix.
struct ListWord {
    std::string letters;  // stored letters (a one-letter word is the letter and a space)
    uint8_t freqClass = 0;
    uint8_t suffixClass = 0;
    uint8_t flags = 0;  // display flags
};

struct WordListDatabase {
    QdbFixture fixture;
    // The words by id: words[id - 1].
    std::vector<ListWord> words;

    // Lays out the words; suffixes in reading order.
    static WordListDatabase Build(std::vector<ListWord> list, std::vector<std::string> suffixes);
    // The id of the word with these letters; 0 when the list has none.
    uint32_t IdOf(const std::string& letters) const;
};

// A user database "UserData.udb" image holding the given words, chained and scrambled as the
// engine keeps them.
struct UserWordSpec {
    std::string text;  // plain bytes
    uint8_t flags = 0;
    uint8_t suffixClass = 0;
    uint8_t charset = 0;
};
std::string BuildUserDatabase(const std::vector<UserWordSpec>& words);

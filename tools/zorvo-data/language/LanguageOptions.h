#pragma once

#include <string>
#include <vector>

#include "language/LanguageBuilder.h"
#include "language/WordList.h"

namespace zorvo {

// Command-line options shared by the language commands: where the words come from and how the
// database is described.
struct LanguageOptions {
    std::string out;
    std::string database;      // check-language: the database to compare
    std::string wordsFile;     // our own word list, instead of SCOWL and the ranks
    std::string ranksFile;     // npm norvig-frequencies lib/data.js
    std::string listOut;       // where to write the prepared word list, when given
    std::string keyboardFile;  // the main keyboard the length classes are measured on
    ScowlOptions scowl;
    size_t topWords = 0;  // keep only that many of the most frequent words (0: all)
    LanguageSpec spec;
    bool verify = false;
    bool useScowl = false;
};

// Parses the arguments; false with a message for a bad one.
bool ParseLanguageOptions(const std::vector<std::string>& args, LanguageOptions* options,
                          std::string* error);
// The word list and key geometry the options name.
bool PrepareLanguageInput(const LanguageOptions& options, std::vector<SourceWord>* words,
                          KeyGeometry* keys, std::string* error);

extern const char* const kLanguageSourceUsage;

}  // namespace zorvo

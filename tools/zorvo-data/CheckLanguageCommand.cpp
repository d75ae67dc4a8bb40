// zorvo-data check-language: compares a language database with the word list it came from.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolCommand.h"
#include "language/LanguageOptions.h"

namespace zorvo {

namespace {

// Returns 0 only if the database was read and decoded and agrees with the word list, otherwise 1.
int RunCheckLanguage(const std::vector<std::string>& args) {
    LanguageOptions options;
    std::string error;
    std::vector<SourceWord> words;
    KeyGeometry keys;
    // The order matters: the options must be parsed before the database path is tested, and the
    // words are prepared only once both are in order. The comma expression sets the message and
    // yields true, so a missing path takes the same exit as the other failures.
    if (!ParseLanguageOptions(args, &options, &error) ||
        (options.database.empty() && (error = "--db is required", true)) ||
        !PrepareLanguageInput(options, &words, &keys, &error)) {
        std::fprintf(stderr, "zorvo-data check-language: %s\n", error.c_str());
        return 1;
    }
    std::ifstream in(options.database, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::vector<DecodedWord> decoded;
    std::string report;
    if (!in.good() && !in.eof()) {
        error = "cannot read " + options.database;
    }
    // A read error from above ends the chain before anything is decoded. If decoding fails the
    // comparison doesn't run, so the report is still empty when both texts are printed.
    if (!error.empty() || !DecodeLanguageDatabase(image, &decoded, &error) ||
        !CompareWordLists(words, decoded, &report)) {
        std::fprintf(stderr, "zorvo-data check-language: %s: %s%s\n", options.database.c_str(),
                     error.c_str(), report.c_str());
        return 1;
    }
    std::printf("%s: all %zu words decode with their classes, nothing else\n",
                options.database.c_str(), decoded.size());
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("check-language", "--db FILE <sources as for language>",
                   "check that every word of the list decodes back from the database with its "
                   "class, and nothing else does",
                   RunCheckLanguage);

}  // namespace zorvo

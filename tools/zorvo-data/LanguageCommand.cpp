// zorvo-data language: builds a language database from a word list.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ToolCommand.h"
#include "language/LanguageOptions.h"

namespace zorvo {

namespace {

// Runs the whole build in memory and writes the database last. Failures return 1, wrong options
// included.
int RunLanguage(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    LanguageOptions options;
    std::string error;
    std::vector<SourceWord> words;
    KeyGeometry keys;
    std::vector<uint8_t> image;
    LanguageStats stats;
    // The steps are joined by || so that the first failure skips the rest and leaves its message
    // in error. The comma expression sets the message for a missing --out and then yields true.
    // The word list is written before the build, so it is there to inspect even when the build
    // fails.
    if (!ParseLanguageOptions(args, &options, &error) ||
        (options.out.empty() && (error = "--out is required", true)) ||
        !PrepareLanguageInput(options, &words, &keys, &error) ||
        (!options.listOut.empty() && !WriteWordListFile(options.listOut, words, &error)) ||
        !BuildLanguageDatabase(words, options.spec, keys, &image, &stats, &error)) {
        std::fprintf(stderr, "zorvo-data language: %s\n", error.c_str());
        return 1;
    }
    // Verification runs on the image before the output file is opened, so a failed round trip
    // leaves an existing database untouched. Decoding reports through error and the comparison
    // through report; both are printed because either may be the one that failed.
    if (options.verify) {
        std::vector<DecodedWord> decoded;
        std::string report;
        if (!DecodeLanguageDatabase(image, &decoded, &error) ||
            !CompareWordLists(words, decoded, &report)) {
            std::fprintf(stderr, "zorvo-data language: round trip failed: %s%s\n", error.c_str(),
                         report.c_str());
            return 1;
        }
    }
    std::ofstream out(options.out, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // An unsuccessful open leaves the stream failed, so this one test reports that as well as a
    // failed write.
    if (!out) {
        std::fprintf(stderr, "zorvo-data language: cannot write %s\n", options.out.c_str());
        return 1;
    }
    // The time covers verification and writing too, not just the build.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu words, %zu roots, %zu suffixes, %zu letter pairs, %zu bytes, %.2f s%s\n",
                options.out.c_str(), stats.words, stats.roots, stats.suffixes, stats.columns,
                stats.bytes, seconds, options.verify ? ", round trip checked" : "");
    // Skipped words are reported but do not change the exit code.
    if (stats.skipped > 0) {
        std::printf("  %zu words skipped (longer than 32 letters or not storable)\n",
                    stats.skipped);
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("language", "--out FILE [--verify] [--list-out LIST] <sources>",
                   "build a language database (.qdb.le) from a word list; sources: "
                   "--words LIST | --scowl DIR [--level N] --ranks DATA.JS, --keyboard QKB, "
                   "--name NAME, --code XX, --codepage N",
                   RunLanguage);

}  // namespace zorvo

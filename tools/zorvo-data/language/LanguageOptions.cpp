/*
 * Turns command-line arguments into a LanguageOptions, then loads the words and the keyboard
 * geometry those options name. ParseLanguageOptions goes first: it makes sure that exactly one
 * word source is chosen, and PrepareLanguageInput relies on this when it takes any options without
 * a words file as SCOWL plus ranks. Both functions stop at the first problem and return false with
 * a message in *error, by which time their outputs may be partly filled.
 */
#include "language/LanguageOptions.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zorvo {

const char* const kLanguageSourceUsage =
    "(--words LIST | --scowl DIR [--level N] --ranks DATA.JS) [--keyboard QKB] [--name NAME] "
    "[--code XX] [--codepage N] [--top N]";

bool ParseLanguageOptions(const std::vector<std::string>& args, LanguageOptions* options,
                          std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves the loop's own index onto it, so the
        // value is not parsed again as an option. With "--top 500" at positions 0 and 1, i becomes
        // 1 here and the loop goes on at 2.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--out") {
            ok = value(&options->out);
        } else if (a == "--db") {
            ok = value(&options->database);
        } else if (a == "--words") {
            ok = value(&options->wordsFile);
        } else if (a == "--ranks") {
            ok = value(&options->ranksFile);
        } else if (a == "--list-out") {
            ok = value(&options->listOut);
        } else if (a == "--keyboard") {
            ok = value(&options->keyboardFile);
        } else if (a == "--scowl") {
            ok = value(&options->scowl.directory);
            options->useScowl = true;
        } else if (a == "--top") {
            ok = value(&v);
            const long n = std::atol(v.c_str());
            // ok is tested first because a missing value leaves v empty, which reads as 0 and
            // would replace the "needs a value" message with this one.
            if (ok && n <= 0) {
                *error = "--top needs a positive count";
                return false;
            }
            options->topWords = size_t(n);
        } else if (a == "--level") {
            ok = value(&v);
            options->scowl.maxLevel = std::atoi(v.c_str());
        } else if (a == "--name") {
            ok = value(&options->spec.name);
        } else if (a == "--code") {
            ok = value(&options->spec.languageCode);
        } else if (a == "--codepage") {
            ok = value(&v);
            options->spec.codePage = uint8_t(std::atoi(v.c_str()));
        } else if (a == "--verify") {
            options->verify = true;
        } else {
            *error = "unknown argument " + a;
            return false;
        }
        if (!ok) {
            return false;
        }
    }
    // True when both sources or neither are given. With neither, both sides are true; with both,
    // both sides are false; a single source makes them differ.
    if (options->wordsFile.empty() == !options->useScowl) {
        *error = "give either --words or --scowl with --ranks";
        return false;
    }
    if (options->useScowl && options->ranksFile.empty()) {
        *error = "--scowl needs --ranks";
        return false;
    }
    return true;
}

bool PrepareLanguageInput(const LanguageOptions& options, std::vector<SourceWord>* words,
                          KeyGeometry* keys, std::string* error) {
    // The keyboard is optional: without one, keys stays as the caller passed it.
    if (!options.keyboardFile.empty() &&
        !keys->Load(options.keyboardFile, options.spec.codePage, error)) {
        return false;
    }
    if (!options.wordsFile.empty()) {
        if (!LoadWordListFile(options.wordsFile, words, error)) {
            return false;
        }
        FileLonePronoun(options.spec.languageCode, words);
        return true;
    }
    std::map<std::string, int> levels;
    std::map<std::string, uint32_t> ranks;
    size_t skipped = 0;
    if (!LoadScowl(options.scowl, &levels, &skipped, error) ||
        !LoadNorvigRanks(options.ranksFile, &ranks, error)) {
        return false;
    }
    *words = MergeWordList(levels, ranks);
    // Done before the cut to topWords, so that a dropped "i" does not use up one of the places.
    FileLonePronoun(options.spec.languageCode, words);
    if (options.topWords > 0) {
        KeepMostFrequent(words, options.topWords);
    }
    if (skipped > 0) {
        std::fprintf(stderr, "zorvo-data: %zu words skipped: not Latin-1\n", skipped);
    }
    return true;
}

}  // namespace zorvo

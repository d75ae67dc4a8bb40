// zorvo-data dump-language: decodes a language database back into words, ids and classes.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolCommand.h"
#include "dbm/QdbImage.h"
#include "language/LanguageBuilder.h"

namespace zorvo {

namespace {

// All checks come before the first printf, so a refused file leaves stdout empty. Wrong arguments
// answer 2, an unreadable or undecodable file 1.
int RunDumpLanguage(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data dump-language FILE\n");
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zorvo-data dump-language: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    zorvo::QdbImage view;
    // Starts as an empty string because the failure message prints it together with error,
    // whichever of the two checks failed.
    char reason[zorvo::QdbImage::kReasonSize] = "";
    std::vector<DecodedWord> words;
    std::string error;
    if (!view.Attach(image.data(), uint32_t(image.size()), reason) ||
        !DecodeLanguageDatabase(image, &words, &error)) {
        std::fprintf(stderr, "zorvo-data dump-language: %s: %s%s\n", args[0].c_str(), reason,
                     error.c_str());
        return 1;
    }
    // The word, root and suffix figures, the bounds and the suffix list below all come from
    // section 0, even when the header line reports more sections.
    const zorvo::QdbImage::Section& sec = view.GetSection(0);
    std::printf("# name %s, code %c%c, character set %u, %d section(s)\n", view.GetName(),
                image[zorvo::qdb::kLanguageCodeOffset], image[zorvo::qdb::kLanguageCodeOffset + 1],
                view.GetCodePage(), view.GetSectionCount());
    // Entry 0 of the roots and of the suffixes is left out of the counts, just as the suffix loop
    // below starts at 1.
    std::printf("# %u words, %u roots, %u suffixes, %u letter pairs, %u flagged, %u bytes\n",
                sec.wordCount, sec.rootCount - 1u, sec.suffixCount - 1u, sec.columnCount,
                sec.wordFlagCount, view.Size());
    std::printf("# length-class bounds");
    for (int i = 0; i < zorvo::qdb::kLengthClassCount; ++i) {
        std::printf(" %u", view.GetLengthClassBound(0, i));
    }
    std::printf("\n# suffixes");
    for (uint16_t i = 1; i < sec.suffixCount; ++i) {
        // One byte larger than the letter limit passed to AppendSuffixText. The text is read by
        // length, not up to a terminator.
        uint8_t text[zorvo::qdb::kMaxWordLetters + 1];
        int length = 0;
        view.AppendSuffixText(0, i, text, &length, zorvo::qdb::kMaxWordLetters);
        std::string shown = "-";
        // The marker for a doubled letter is shown as "+", so a marker followed by "ing" prints as
        // "-+ing".
        for (int k = 0; k < length; ++k) {
            shown += text[k] == zorvo::qdb::kDoubledLetter ? std::string("+")
                                                           : std::string(1, char(text[k]));
        }
        // The letters are single Latin-1 bytes, so they are converted before they go into the
        // UTF-8 output.
        std::printf(" %s", Latin1ToUtf8(shown).c_str());
    }
    std::printf("\n# identity ");
    for (uint32_t i = 0; i < zorvo::qdb::kIdentitySize; ++i) {
        std::printf("%02x", view.GetIdentity()[i]);
    }
    std::printf("\n# id\tword\tclass\tlength class\tflags\n");
    for (const DecodedWord& word : words) {
        std::printf("%u\t%s\t%u\t%u\t0x%02x\n", word.id, Latin1ToUtf8(word.text).c_str(),
                    word.freqClass, word.lengthClass, word.flags);
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("dump-language", "FILE",
                   "decode a language database back into words, ids, frequency and length "
                   "classes",
                   RunDumpLanguage);

}  // namespace zorvo

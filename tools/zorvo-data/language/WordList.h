#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zorvo {

// Preparation of a language's word list: the words with their frequency classes, as the
// language database generator takes them. Words are single-byte texts of the database's
// character set (Latin-1 for English).

struct SourceWord {
    std::string text;       // as displayed, character-set bytes
    uint8_t freqClass = 0;  // 0 rare .. 7 most frequent
    uint32_t rank = 0;      // order among words of one class (lower first); 0 unranked
    int lengthClass = -1;   // -1: computed by the generator from the key geometry
};

// Frequency classes from word ranks, in bins of log-frequency: a class spans a factor of four
// in rank (7: ranks 1..64, 6: ..256, 5: ..1024, 4: ..4096, 3: ..16384, 2: ..65536, 1: beyond).
uint8_t FrequencyClassFromRank(uint32_t rank);
// Words that no rank list knows take a class from their SCOWL level: 10 -> 4, 20 -> 3,
// 35..40 -> 2, 50..55 -> 1, 60 and above -> 0.
uint8_t FrequencyClassFromLevel(int level);

// UTF-8 to Latin-1; false when a character has no Latin-1 byte or is a control character.
bool Utf8ToLatin1(const std::string& utf8, std::string* latin1);

struct ScowlOptions {
    std::string directory = "/usr/share/dict/scowl";
    int maxLevel = 60;
    std::vector<std::string> spellings = {"english", "american"};
    std::vector<std::string> kinds = {"words", "upper", "contractions"};
};

// Reads the SCOWL lists into word -> lowest level; counts words skipped for their characters.
bool LoadScowl(const ScowlOptions& options, std::map<std::string, int>* levels, size_t* skipped,
               std::string* error);

// Reads the rank list of npm "norvig-frequencies" (lib/data.js: one string of upper-case words
// separated by "\n", most frequent first) into upper-case word -> rank (1-based).
bool LoadNorvigRanks(const std::string& path, std::map<std::string, uint32_t>* ranks,
                     std::string* error);

// Merges levels and ranks into the word list, sorted by text.
std::vector<SourceWord> MergeWordList(const std::map<std::string, int>& levels,
                                      const std::map<std::string, uint32_t>& ranks);

// Keeps the count most frequent words: ranked words by rank, then unranked ones by class, ties
// by text; the list stays sorted by text.
void KeepMostFrequent(std::vector<SourceWord>* words, size_t count);
// English ("en") files the pronoun only as "I": the list's lower-case "i" (a numeral) goes when
// "I" is listed, so that the input's lookup of the letter finds the initial-capital flag.
void FileLonePronoun(const std::string& languageCode, std::vector<SourceWord>* words);

// Our own text list: one word a line, optionally followed by a tab and its frequency class
// and another tab and its length class; '#' starts a comment line. UTF-8.
bool LoadWordListFile(const std::string& path, std::vector<SourceWord>* words, std::string* error);
bool WriteWordListFile(const std::string& path, const std::vector<SourceWord>& words,
                       std::string* error);

// Latin-1 case of one byte.
uint8_t Latin1Lower(uint8_t c);
uint8_t Latin1Upper(uint8_t c);
bool Latin1IsUpper(uint8_t c);
std::string Latin1ToUtf8(const std::string& latin1);

}  // namespace zorvo

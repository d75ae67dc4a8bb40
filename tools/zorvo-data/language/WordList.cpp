/*
 * Reads word lists, gives each word a frequency class and rank, and trims or writes the result. On
 * one path LoadScowl collects words with their levels, LoadNorvigRanks collects ranks, and
 * MergeWordList joins the two into SourceWord records; on the other, LoadWordListFile reads
 * finished records from a single text file. FileLonePronoun and KeepMostFrequent then edit a list
 * in place. Texts are held as Latin-1 bytes in the records and converted from and to UTF-8 at the
 * files. The loaders add to the containers they are given without clearing them.
 */
#include "language/WordList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zorvo {

namespace {

// Must stay in ascending order: LoadScowl stops at the first level above the maximum.
constexpr int kScowlLevels[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};

// Binary mode leaves the "\r" of CRLF line ends in the text, so the line readers below strip it
// themselves.
bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// Changes only a to z; accented Latin-1 bytes stay as they are, so a word's key for the rank
// lookup may still hold lower-case accented letters.
std::string UpperAscii(const std::string& word) {
    std::string upper = word;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return upper;
}

}  // namespace

// Tries the classes from 7 down while the limit grows fourfold. Rank 300 fails 64 and 256, passes
// 1024 and gets class 5. Ranks must start at 1, since 0, the mark of an unranked word, would come
// out as class 7.
uint8_t FrequencyClassFromRank(uint32_t rank) {
    uint32_t limit = 64;
    for (int cls = 7; cls > 1; --cls, limit *= 4) {
        if (rank <= limit) {
            return uint8_t(cls);
        }
    }
    return 1;
}

uint8_t FrequencyClassFromLevel(int level) {
    if (level <= 10)
        return 4;
    if (level <= 20)
        return 3;
    if (level <= 40)
        return 2;
    if (level <= 55)
        return 1;
    return 0;
}

// Capitals lie 32 below their small letters in both ranges, so 0xC9 becomes 0xE9. 0xD7 is the
// multiplication sign in the middle of the capitals and has no case.
uint8_t Latin1Lower(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return uint8_t(c + 32);
    }
    return c;
}

// Leaves out 0xF7, the division sign, and also 0xDF and 0xFF, whose capitals have no Latin-1 byte.
uint8_t Latin1Upper(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return uint8_t(c - 32);
    }
    return c;
}

bool Latin1IsUpper(uint8_t c) {
    return Latin1Lower(c) != c;
}

bool Utf8ToLatin1(const std::string& utf8, std::string* latin1) {
    latin1->clear();
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = uint8_t(utf8[i]);
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                   (uint8_t(utf8[i + 1]) & 0xC0) == 0x80) {
            // Joins the low five bits of the lead byte with the low six of the next: C3 A9 gives
            // 0xC0 | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (uint8_t(utf8[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            return false;  // three- and four-byte sequences lie beyond Latin-1
        }
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            return false;
        }
        latin1->push_back(char(cp));
    }
    // An empty text counts as a failure too, so callers never take an empty word from a successful
    // call.
    return !latin1->empty();
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    for (char ch : latin1) {
        uint8_t c = uint8_t(ch);
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // A byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool LoadScowl(const ScowlOptions& options, std::map<std::string, int>* levels, size_t* skipped,
               std::string* error) {
    size_t files = 0;
    *skipped = 0;
    for (const std::string& spelling : options.spellings) {
        for (const std::string& kind : options.kinds) {
            for (int level : kScowlLevels) {
                if (level > options.maxLevel) {
                    break;
                }
                std::string text;
                std::string path =
                    options.directory + "/" + spelling + "-" + kind + "." + std::to_string(level);
                if (!ReadFile(path, &text)) {
                    continue;  // not every spelling has every kind at every level
                }
                ++files;
                std::istringstream lines(text);
                std::string line;
                while (std::getline(lines, line)) {
                    if (!line.empty() && line.back() == '\r') {
                        line.pop_back();
                    }
                    std::string word;
                    if (line.empty()) {
                        continue;
                    }
                    if (!Utf8ToLatin1(line, &word)) {
                        // Counts lines, not distinct words: a word refused in two files adds two.
                        ++*skipped;
                        continue;
                    }
                    auto it = levels->find(word);
                    if (it == levels->end()) {
                        levels->emplace(word, level);
                    } else {
                        // A word can stand in several lists, and a later spelling or kind starts
                        // again from the lowest level, so the first level seen need not be the
                        // smallest.
                        it->second = std::min(it->second, level);
                    }
                }
            }
        }
    }
    // Single missing files are passed over above; only finding none at all is an error.
    if (files == 0) {
        *error = "no SCOWL word lists in " + options.directory + " (install Debian's scowl)";
        return false;
    }
    return true;
}

bool LoadNorvigRanks(const std::string& path, std::map<std::string, uint32_t>* ranks,
                     std::string* error) {
    std::string text;
    if (!ReadFile(path, &text)) {
        *error = "cannot read " + path + " (install npm norvig-frequencies)";
        return false;
    }
    size_t begin = text.find('"');
    // With no opening quote, end becomes npos as well, so the one test below covers both a missing
    // opening and a missing closing quote.
    size_t end = begin == std::string::npos ? begin : text.find('"', begin + 1);
    if (end == std::string::npos) {
        *error = path + ": no word string";
        return false;
    }
    uint32_t rank = 0;
    size_t pos = begin + 1;
    while (pos < end) {
        // The separator is the two characters backslash and n as they stand in the script's
        // source, not a line feed, which is why pos moves on by 2.
        size_t next = text.find("\\n", pos);
        // A separator past the closing quote belongs to later text, so the last word ends at the
        // quote. pos then becomes end + 2 and the loop stops.
        if (next == std::string::npos || next > end) {
            next = end;
        }
        std::string word = text.substr(pos, next - pos);
        if (!word.empty()) {
            // emplace keeps the first rank of a repeated word, but rank is still raised, so each
            // later word keeps its position among the non-empty entries.
            ranks->emplace(word, ++rank);
        }
        pos = next + 2;
    }
    if (ranks->empty()) {
        *error = path + ": no words";
        return false;
    }
    return true;
}

// The levels decide which words exist: a ranked word without a level is left out. Walking the map
// in key order is what makes the result sorted by text.
std::vector<SourceWord> MergeWordList(const std::map<std::string, int>& levels,
                                      const std::map<std::string, uint32_t>& ranks) {
    std::vector<SourceWord> words;
    words.reserve(levels.size());
    for (const auto& entry : levels) {
        SourceWord word;
        word.text = entry.first;
        // The rank list is upper case, so spellings that differ only in ASCII case share a rank:
        // "May" and "may" both look up "MAY".
        auto rank = ranks.find(UpperAscii(entry.first));
        if (rank != ranks.end()) {
            word.freqClass = FrequencyClassFromRank(rank->second);
            word.rank = rank->second;
        } else {
            word.freqClass = FrequencyClassFromLevel(entry.second);
            word.rank = 0;
        }
        words.push_back(word);
    }
    return words;
}

void FileLonePronoun(const std::string& languageCode, std::vector<SourceWord>* words) {
    const auto capital = [](const SourceWord& word) { return word.text == "I"; };
    // A list without "I" keeps its "i", as otherwise the letter would be missing altogether.
    if (languageCode != "en" || std::none_of(words->begin(), words->end(), capital)) {
        return;
    }
    words->erase(std::remove_if(words->begin(), words->end(),
                                [](const SourceWord& word) { return word.text == "i"; }),
                 words->end());
}

void KeepMostFrequent(std::vector<SourceWord>* words, size_t count) {
    if (words->size() <= count) {
        return;
    }
    auto moreFrequent = [](const SourceWord& a, const SourceWord& b) {
        // Ranked words must be separated from unranked ones first, because the unranked 0 would
        // otherwise sort ahead of rank 1.
        if ((a.rank != 0) != (b.rank != 0)) {
            return a.rank != 0;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.freqClass != b.freqClass) {
            return a.freqClass > b.freqClass;
        }
        return a.text < b.text;
    };
    std::sort(words->begin(), words->end(), moreFrequent);
    words->resize(count);
    // The first sort put the list in order of frequency; this one restores the order by text that
    // MergeWordList set up.
    std::sort(words->begin(), words->end(),
              [](const SourceWord& a, const SourceWord& b) { return a.text < b.text; });
}

bool LoadWordListFile(const std::string& path, std::vector<SourceWord>* words, std::string* error) {
    std::string text;
    if (!ReadFile(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    // Counts comment and blank lines too, so that error messages give the line as an editor shows
    // it.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        SourceWord word;
        // The line is not empty here, so there is at least one field; a line that starts with a
        // tab has an empty first field and fails.
        if (!Utf8ToLatin1(fields[0], &word.text)) {
            *error = path + ":" + std::to_string(number) + ": not a Latin-1 word";
            return false;
        }
        if (fields.size() > 1) {
            int cls = std::atoi(fields[1].c_str());
            if (cls < 0 || cls > 7) {
                *error = path + ":" + std::to_string(number) + ": class out of 0..7";
                return false;
            }
            word.freqClass = uint8_t(cls);
        }
        if (fields.size() > 2) {
            word.lengthClass = std::atoi(fields[2].c_str());
            if (word.lengthClass < 0 || word.lengthClass > 7) {
                *error = path + ":" + std::to_string(number) + ": length class out of 0..7";
                return false;
            }
        }
        // Rank follows the order of the word lines, so moving a line changes its standing among
        // words of one class. Comment and blank lines do not count.
        word.rank = uint32_t(words->size() + 1);
        words->push_back(word);
    }
    return true;
}

// Writes the text and the frequency class only. When such a file is read back, ranks come from the
// order of its lines and the length class is left at -1, to be computed.
bool WriteWordListFile(const std::string& path, const std::vector<SourceWord>& words,
                       std::string* error) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    for (const SourceWord& word : words) {
        out << Latin1ToUtf8(word.text) << '\t' << int(word.freqClass) << '\n';
    }
    return bool(out);
}

}  // namespace zorvo

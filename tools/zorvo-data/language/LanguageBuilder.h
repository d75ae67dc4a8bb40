#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "language/WordList.h"

namespace zorvo {

// The language database generator: turns a word list with frequency classes into the image of
// a one-section ".qdb.le" database. Every word is filed under its first two letters and the rest
// split into a root and one of the most used word endings, which the word search scores on
// their own. The layout and every rule the generator follows (suffix choice, length and
// frequency classes, order, flags): engine/dbm/LanguageFormat.md.

// The main keyboard the length classes are measured on, bound through the engine's own keyboard:
// a word's length is the summed key distance of its key path as the engine builds it
// (zorvo::MeasureKeyPath), the rule of engine/dbm/LanguageFormat.md.
class KeyGeometry {
public:
    KeyGeometry();
    ~KeyGeometry();
    KeyGeometry(KeyGeometry&&) noexcept;
    KeyGeometry& operator=(KeyGeometry&&) noexcept;

    // A main keyboard layout database (.qkb.le) whose texts are in the character set charset.
    bool Load(const std::string& path, int charset, std::string* error);
    bool LoadImage(std::vector<uint8_t> bytes, int charset, std::string* error);
    bool IsEmpty() const { return keyboard == nullptr; }
    // The length of the key path of a word's letters; false when a letter has no key.
    bool PathLength(const std::string& letters, int* length) const;

private:
    std::vector<uint8_t> image;  // bound by the keyboard
    std::unique_ptr<ZVDbm::Keyboard> keyboard;
};

struct LanguageSpec {
    std::string name = "EnglishUS";  // names the keyboards: the part before the last '-', if any
    std::string languageCode = "en";
    uint8_t codePage = 1;  // Latin1
    std::string generatorVersion = "zorvo-data language 1";
    size_t maxSuffixes = 300;   // suffix texts kept
    size_t minSuffixUses = 20;  // words an ending must end to become a suffix
    size_t maxSuffixLength = 5;
    size_t firstLetterListSize = 8;  // words offered for a single tapped first letter
};

struct LanguageStats {
    size_t words = 0;
    size_t roots = 0;
    size_t suffixes = 0;
    size_t columns = 0;
    size_t flagged = 0;
    size_t skipped = 0;  // too long, or letters the stream cannot hold
    size_t bytes = 0;
    std::array<uint16_t, 8> lengthBounds{};
};

// Stored letters and display flags of a displayed word, and back.
bool StoredForm(const std::string& text, std::string* letters, uint8_t* flags);
std::string DisplayForm(const std::string& letters, uint8_t flags);

bool BuildLanguageDatabase(const std::vector<SourceWord>& words, const LanguageSpec& spec,
                           const KeyGeometry& keys, std::vector<uint8_t>* image,
                           LanguageStats* stats, std::string* error);

struct DecodedWord {
    uint32_t id = 0;
    std::string text;  // as displayed
    uint8_t freqClass = 0;
    uint8_t lengthClass = 0;
    uint8_t flags = 0;
};

// Decodes every word of a database (checked first: a corrupt image gives the reason).
bool DecodeLanguageDatabase(const std::vector<uint8_t>& image, std::vector<DecodedWord>* words,
                            std::string* error);

// True when every word of expected decodes back once with its class and nothing else does.
bool CompareWordLists(const std::vector<SourceWord>& expected,
                      const std::vector<DecodedWord>& decoded, std::string* report);

}  // namespace zorvo

/*
 * Packs a word list into the binary image of a language database, and unpacks such an image to
 * check it against the list. Each word is brought to a stored form, cut into a letter pair, a root
 * and a suffix, sorted, numbered and written as steps from the word before it; the tables around
 * the stream let a reader find its way in. A loaded KeyGeometry supplies the key-path lengths
 * behind the length classes, and without one the words that bring no class get class 0.
 * DecodeLanguageDatabase reverses the packing, and CompareWordLists reports how its result differs
 * from the source words.
 */
#include "language/LanguageBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "dbm/Keyboard.h"
#include "dbm/LanguageFormat.h"
#include "dbm/QdbImage.h"
#include "runtime/Charset.h"

namespace zorvo {

using namespace zorvo::qdb;

namespace {

// The first bound not below the length; the last class beyond them all.
int LengthClassOf(const std::array<uint16_t, kLengthClassCount>& bounds, int length) {
    // A bound belongs to its class: with bounds 10, 20, 30 and so on, length 20 takes class 1 and
    // length 21 class 2. Where neighbouring bounds are equal, the first of them wins.
    for (int c = 0; c < kLengthClassCount; ++c) {
        if (bounds[size_t(c)] >= length) {
            return c;
        }
    }
    return kLengthClassCount - 1;
}

// One word on its way into the stream. StoredForm fills the letters and flags, the source word
// gives the classes and rank, the split sets the texts, and the indexes and id follow once roots
// and entries are sorted. A lengthClass of -1 means not given, and rank 0 means unranked.
struct Entry {
    std::string letters;  // stored form
    uint8_t flags = 0;
    uint8_t freqClass = 0;
    int lengthClass = -1;
    uint32_t rank = 0;
    std::string rootText;    // after the pair letters, before the suffix
    std::string suffixText;  // reading order, may start with code 15; empty: none
    uint16_t root = 0;
    uint32_t suffix = 0;  // suffix index, or suffixCount + last letter
    uint32_t id = 0;
};

// The letters a word's length is measured on: the stored letters without the blank that stands
// for a dropped last letter (one-letter words), which lies on no letter key and adds nothing.
std::string MeasuredLetters(const Entry& e) {
    if ((e.flags & kFlagDropLast) != 0 && !e.letters.empty()) {
        return e.letters.substr(0, e.letters.size() - 1);
    }
    return e.letters;
}

// A suffix candidate of a word's remainder: its text (code 15 first for a doubled letter) and
// the number of the word's letters it covers.
struct Ending {
    std::string text;
    size_t covers;
};

// Needs at least two letters, which StoredForm ensures. Endings come out shortest first, with the
// plain one before the doubled one of the same length; the split in BuildLanguageDatabase relies
// on that order.
void CollectEndings(const std::string& letters, size_t maxLength, std::vector<Ending>* out) {
    out->clear();
    // The first two letters are the word's column and may not be part of an ending.
    const size_t rest = letters.size() - 2;
    for (size_t k = 1; k <= std::min(maxLength, rest); ++k) {
        size_t p = letters.size() - k;
        out->push_back({letters.substr(p), k});
        // The code stands for the second of two equal letters, and at least one more letter must
        // follow it. "stopping" at k = 4 gives "ping" and also code 15 + "ing", both covering four
        // letters and leaving "stop".
        if (k >= 2 && letters[p - 1] == letters[p]) {
            out->push_back({std::string(1, char(kDoubledLetter)) + letters.substr(p + 1), k});
        }
    }
}

// Collects the image front to back and hands out offsets rather than pointers, since an offset
// stays right when the vector grows and moves its bytes.
class ImageWriter {
public:
    uint32_t Offset() const { return uint32_t(bytes.size()); }
    void Align() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
    // Adds no padding. A caller that needs an aligned start calls Align first.
    uint32_t Put(const void* data, size_t n) {
        uint32_t at = Offset();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return at;
    }
    // Little-endian 16- or 32-bit values, aligned to 4 bytes.
    template <typename T>
    uint32_t PutValues(const std::vector<T>& values) {
        Align();
        uint32_t at = Offset();
        for (T v : values) {
            // Taking the bytes out by shifts gives the same image whatever the byte order of the
            // building machine.
            for (size_t b = 0; b < sizeof(T); ++b) {
                bytes.push_back(uint8_t(v >> (8 * b)));
            }
        }
        return at;
    }
    std::vector<uint8_t> bytes;
};

// Smallest total size among the limits that can encode every value; -1 when none can.
// Values below the limit take one unit, others two; a two-unit value reaches at most
// (base - 1) + 255 * (base - limit).
int ChooseLimit(const std::vector<uint32_t>& histogram, uint32_t maxValue, int base) {
    // The histogram needs at least `base` entries, because each limit tried adds the count of the
    // value just below it.
    uint64_t below = 0;  // values below the limit tried
    uint64_t total = 0;
    for (uint32_t n : histogram) {
        total += n;
    }
    int best = -1;
    uint64_t bestCost = UINT64_MAX;
    for (int limit = 1; limit <= base; ++limit) {
        below += histogram[size_t(limit - 1)];
        // At limit == base no first unit is left to announce a second one, so only values below
        // the base can be written. With base 256 and limit 250 the reach is 255 + 255 * 6 = 1785.
        uint64_t reach = limit == base ? uint64_t(base) - 1
                                       : uint64_t(base) - 1 + 255ull * uint64_t(base - limit);
        // One unit for each value and one more for those at or above the limit.
        uint64_t cost = total + (total - below);
        // The strict comparison keeps the smallest of equally cheap limits.
        if (maxValue <= reach && cost < bestCost) {
            bestCost = cost;
            best = limit;
        }
    }
    return best;
}

// Splits a value into its first unit and second byte for a limit (see ChooseLimit).
void SplitCode(uint32_t value, int limit, int base, uint32_t* first, int* second) {
    // A second of -1 tells the caller to write no second byte.
    if (value < uint32_t(limit)) {
        *first = value;
        *second = -1;
        return;
    }
    // The span is zero when the limit equals the base, but ChooseLimit picks that limit only if
    // every value lies below it, so the division is not reached. With limit 250 and base 256,
    // value 263 has span 6 and gives first 251 and second 2; back again, 251 + 2 * 6 = 263.
    uint32_t span = uint32_t(base - limit);
    *first = uint32_t(limit) + (value - uint32_t(limit)) % span;
    *second = int((value - uint32_t(limit)) / span);
}

// Identity of a database: four 64-bit FNV-1a lanes with distinct seeds over the generator's
// version and the word list, each finished with a mixing step. Not cryptographic; it only tells
// databases apart for the prediction models tied to them.
void ComputeIdentity(const std::string& version, const std::vector<Entry>& entries,
                     uint8_t out[kIdentitySize]) {
    // Only letters, flags and frequency class of a word enter. A change of rank, length class or
    // root and suffix split alone leaves the identity as it was. The result depends on the order
    // of the entries, so the caller passes them sorted.
    uint64_t lanes[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull,
                         0xbf58476d1ce4e5b9ull};
    // Each lane sees the byte shifted by its own number, so the lanes differ by more than their
    // seeds.
    auto feed = [&](uint8_t b) {
        for (int i = 0; i < 4; ++i) {
            lanes[i] = (lanes[i] ^ (b + uint64_t(i))) * 0x100000001b3ull;
        }
    };
    for (char c : version)
        feed(uint8_t(c));
    for (const Entry& e : entries) {
        for (char c : e.letters)
            feed(uint8_t(c));
        // The zero marks where the letters end. StoredForm refuses zero bytes, so it cannot be
        // mistaken for a letter.
        feed(0);
        feed(e.flags);
        feed(e.freqClass);
    }
    for (int i = 0; i < 4; ++i) {
        uint64_t z = lanes[i] + 0x9e3779b97f4a7c15ull * uint64_t(i + 1);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        for (int b = 0; b < 8; ++b) {
            out[8 * i + b] = uint8_t(z >> (8 * b));
        }
    }
}

// Four byte sums modulo 256, each over every fourth byte from offset 4 on; the byte at offset 4
// goes to lane 0, the one at 5 to lane 1. The image must already be long enough to hold the four
// bytes at kChecksumOffset.
void StoreChecksum(std::vector<uint8_t>* image) {
    uint8_t lanes[4] = {0, 0, 0, 0};
    if (image->size() >= 5) {
        for (size_t k = 4; k < image->size(); ++k) {
            lanes[k % 4] = uint8_t(lanes[k % 4] + (*image)[k]);
        }
    }
    std::memcpy(image->data() + kChecksumOffset, lanes, 4);
}

// Column-relative wrap tables: low 16 bits per column and the first column of every 64K block.
void BuildWrapTables(const std::vector<uint32_t>& values, std::vector<uint16_t>* low,
                     std::vector<uint16_t>* wrap) {
    // The values must not decrease. 10, 70000 and 200000 give the low parts 10, 4464 and 3392 and
    // the wrap entries 0, 1, 2, 2.
    low->clear();
    wrap->clear();
    for (size_t col = 0; col < values.size(); ++col) {
        low->push_back(uint16_t(values[col] & 0xFFFF));
        // A value that skips whole 64K blocks adds an entry for each one skipped, all naming the
        // same column, so that the table can be indexed by block number.
        while (wrap->size() <= (values[col] >> 16)) {
            wrap->push_back(uint16_t(col));
        }
    }
}

}  // namespace

// The special members are defined in this file because dbm/Keyboard.h makes the type of the held
// keyboard complete here.
KeyGeometry::KeyGeometry() = default;
KeyGeometry::~KeyGeometry() = default;
KeyGeometry::KeyGeometry(KeyGeometry&&) noexcept = default;
KeyGeometry& KeyGeometry::operator=(KeyGeometry&&) noexcept = default;

bool KeyGeometry::Load(const std::string& path, int charset, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A failed open leaves the stream in a failed state and ends here. Reading through buffer
    // iterators does not touch that state, so an empty file passes on to LoadImage, which decides
    // about it.
    if (!in.good() && !in.eof()) {
        *error = "cannot read " + path;
        return false;
    }
    if (!LoadImage(std::move(bytes), charset, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool KeyGeometry::LoadImage(std::vector<uint8_t> bytes, int charset, std::string* error) {
    // The old keyboard goes before the bytes it was loaded from are replaced. If the new image is
    // refused, no keyboard is left and PathLength answers false.
    keyboard.reset();
    image = std::move(bytes);
    // The keyboard tells letters from other keys by the character set of its texts.
    zorvo::CurrentCharsetScope scope(charset);
    auto loaded = std::make_unique<ZVDbm::Keyboard>();
    if (!loaded->LoadImage(image.data(), image.size())) {
        *error = std::string("not a usable main keyboard: ") + loaded->GetLoadError();
        return false;
    }
    // The repeat distance is worked out from this very keyboard and must be set before any path is
    // measured on it.
    loaded->SetRepeatDistance(zorvo::KeyPathRepeatDistance(*loaded));
    // Taken over only once loading and set-up are done, so a half-prepared keyboard is not seen by
    // PathLength.
    keyboard = std::move(loaded);
    return true;
}

bool KeyGeometry::PathLength(const std::string& letters, int* length) const {
    *length = 0;
    return keyboard != nullptr &&
           zorvo::MeasureKeyPath(*keyboard, ByteString(letters.c_str()), length);
}

// Gives the letters a word is filed under and the flags that DisplayForm needs to get the word
// back. On false the letters are left untouched and the flags are 0.
bool StoredForm(const std::string& text, std::string* letters, uint8_t* flags) {
    *flags = 0;
    if (text.empty() || text.size() > size_t(kMaxWordLetters)) {
        return false;
    }
    // Refusing control characters also keeps code 15 out of the words, which the suffix texts use
    // as the mark of a doubled letter.
    for (char c : text) {
        if (uint8_t(c) <= ' ' || uint8_t(c) == 0x7F) {
            return false;
        }
    }
    *letters = text;
    // Only a lone capital at the front can be folded into a flag. "Paris" becomes "paris" with the
    // flag, while "NASA" keeps its capitals in the stored letters.
    bool restHasCapital = false;
    for (size_t i = 1; i < text.size(); ++i) {
        restHasCapital = restHasCapital || Latin1IsUpper(uint8_t(text[i]));
    }
    if (Latin1IsUpper(uint8_t(text[0])) && !restHasCapital) {
        (*letters)[0] = char(Latin1Lower(uint8_t(text[0])));
        *flags |= kFlagInitialCapital;
    }
    // With the added blank each stored form has at least two letters, which the letter pairs and
    // CollectEndings depend on. "I" becomes "i " with both flags set.
    if (text.size() == 1) {
        letters->push_back(char(kSpaceLetter));  // one-letter words are filed under letter-space
        *flags |= kFlagDropLast;
    }
    return true;
}

// Undoes StoredForm. The dropped letters go first, so that the capital lands on the first letter
// that is shown: "i " with both flags gives "I".
std::string DisplayForm(const std::string& letters, uint8_t flags) {
    std::string text = letters;
    if ((flags & kFlagDropFirst) && !text.empty()) {
        text.erase(0, 1);
    }
    if ((flags & kFlagDropLast) && !text.empty()) {
        text.pop_back();
    }
    if ((flags & kFlagInitialCapital) && !text.empty()) {
        text[0] = char(Latin1Upper(uint8_t(text[0])));
    }
    return text;
}

// The image is handed over only on success; on failure the error says why and the image argument
// is unchanged. The statistics are reset at the start in either case.
bool BuildLanguageDatabase(const std::vector<SourceWord>& words, const LanguageSpec& spec,
                           const KeyGeometry& keys, std::vector<uint8_t>* image,
                           LanguageStats* stats, std::string* error) {
    *stats = LanguageStats();
    if (spec.languageCode.size() != 2) {
        *error = "the language code has two letters";
        return false;
    }

    // Stored forms, each displayed word once.
    std::vector<Entry> entries;
    entries.reserve(words.size());
    std::set<std::string> seen;
    for (const SourceWord& word : words) {
        Entry e;
        if (!StoredForm(word.text, &e.letters, &e.flags)) {
            ++stats->skipped;
            continue;
        }
        // The first of equal words wins, with its classes and rank, and repeats do not count as
        // skipped. "Polish" and "polish" both stay: they share their stored letters and differ in
        // flags.
        if (!seen.insert(word.text).second) {
            continue;
        }
        // The class is later shifted into the header byte beside other fields, so it may not carry
        // more bits than the mask.
        e.freqClass = word.freqClass & kClassMask;
        e.lengthClass = word.lengthClass;
        e.rank = word.rank;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) {
        *error = "no words";
        return false;
    }
    // Ids run from 1 to the number of entries, so the count itself must be a valid id.
    if (entries.size() > kMaxWordId) {
        *error = "too many words";
        return false;
    }

    // Suffixes: the endings that most often turn one word of the list into another ("walk" ->
    // "walking", "stop" -> "stopping", "make" -> "making"), weighed by the letters they cover.
    std::unordered_set<std::string> known;
    for (const Entry& e : entries) {
        known.insert(e.letters);
    }
    std::unordered_map<std::string, size_t> uses;
    std::vector<Ending> endings;
    for (const Entry& e : entries) {
        CollectEndings(e.letters, spec.maxSuffixLength, &endings);
        for (const Ending& ending : endings) {
            // A doubled ending's stem keeps the letter it doubles: "stop" of "stopping".
            std::string stem = e.letters.substr(0, e.letters.size() - ending.covers);
            // The added 'e' covers stems that lose theirs: "making" without "ing" leaves "mak",
            // and "make" is in the list.
            if (stem.size() >= 2 && (known.count(stem) != 0 || known.count(stem + 'e') != 0)) {
                ++uses[ending.text];
            }
        }
    }
    std::vector<std::pair<std::string, size_t>> ranked;
    for (const auto& u : uses) {
        if (u.second >= spec.minSuffixUses) {
            ranked.push_back(u);
        }
    }
    // Weighs uses by the letters covered plus one, with the doubling code not counted as a letter.
    // "ing" used 40 times weighs 160, as does a doubled "ing" with 40 uses.
    auto weight = [](const std::pair<std::string, size_t>& u) {
        size_t letters = u.first.size() - (u.first[0] == char(kDoubledLetter) ? 1 : 0);
        return u.second * (letters + 1);
    };
    // The text breaks ties because the order of an unordered map is not fixed; without it the same
    // list could yield different databases.
    std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        return weight(a) != weight(b) ? weight(a) > weight(b) : a.first < b.first;
    });
    if (ranked.size() > spec.maxSuffixes) {
        ranked.resize(spec.maxSuffixes);
    }
    // Suffix texts are stored last letter first and filed in blocks by that letter.
    std::vector<std::string> stored;
    // "ing" is stored as "gni", and a doubled one as "gni" followed by code 15. Sorting the
    // reversed texts brings endings with the same last letter together.
    for (const auto& r : ranked) {
        stored.emplace_back(r.first.rbegin(), r.first.rend());
    }
    std::sort(stored.begin(), stored.end());
    std::unordered_map<std::string, uint32_t> suffixIndex;  // reading order -> index
    // Indexes start at 1 and follow the stored order, and suffixCount includes the unused index 0.
    // The values from suffixCount up are thus free to mean "no suffix, this last letter".
    for (size_t i = 0; i < stored.size(); ++i) {
        suffixIndex.emplace(std::string(stored[i].rbegin(), stored[i].rend()), uint32_t(i + 1));
    }
    const uint32_t suffixCount = uint32_t(stored.size() + 1);

    // Split every word: the longest suffix that fits, preferring a doubled letter.
    for (Entry& e : entries) {
        CollectEndings(e.letters, spec.maxSuffixLength, &endings);
        // This points into `endings` and holds only until CollectEndings fills that list for the
        // next word.
        const Ending* best = nullptr;
        for (const Ending& ending : endings) {
            // Endings arrive shortest first with the doubled form last, so >= ends on the longest
            // and, at equal length, on the doubled one.
            if (suffixIndex.count(ending.text) != 0 &&
                (best == nullptr || ending.covers >= best->covers)) {
                best = &ending;
            }
        }
        size_t rootEnd = e.letters.size();
        if (best != nullptr) {
            e.suffixText = best->text;
            e.suffix = suffixIndex[best->text];
            rootEnd -= best->covers;
        } else {
            // Without a suffix the last letter stays in the root text too; the code merely repeats
            // it. "stop" then has the root "op" and the suffix value suffixCount + 'p'.
            e.suffix = suffixCount + uint8_t(e.letters.back());
        }
        // The pair and the ending are cut away: "walking" with the suffix "ing" has the pair "wa"
        // and the root "lk". A word of just its pair and an ending has an empty root.
        e.rootText = e.letters.substr(2, rootEnd - 2);
    }

    // Roots, sorted, so that their blocks follow the first letters.
    std::vector<std::string> roots;
    for (const Entry& e : entries) {
        if (!e.rootText.empty()) {
            roots.push_back(e.rootText);
        }
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    // Root numbers are 16 bits wide and 0 stands for the empty root, so the count written to the
    // section record is one more than the roots listed.
    if (roots.size() + 1 > 0xFFFF) {
        *error = "too many roots (" + std::to_string(roots.size()) + "): take more suffixes";
        return false;
    }
    std::unordered_map<std::string, uint16_t> rootIndex;
    for (size_t i = 0; i < roots.size(); ++i) {
        rootIndex.emplace(roots[i], uint16_t(i + 1));
    }
    for (Entry& e : entries) {
        e.root = e.rootText.empty() ? 0 : rootIndex[e.rootText];
    }

    // Stream order: by letter pair, root, suffix.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Letters are compared as unsigned bytes, in line with the order of std::string and of the
        // first-letter index. Root and suffix must rise within a pair, since the stream stores
        // unsigned steps. The flags settle words with equal letters.
        uint8_t a0 = uint8_t(a.letters[0]), b0 = uint8_t(b.letters[0]);
        uint8_t a1 = uint8_t(a.letters[1]), b1 = uint8_t(b.letters[1]);
        if (a0 != b0)
            return a0 < b0;
        if (a1 != b1)
            return a1 < b1;
        if (a.root != b.root)
            return a.root < b.root;
        if (a.suffix != b.suffix)
            return a.suffix < b.suffix;
        return a.flags < b.flags;
    });
    // An id is the word's place in the stream, so ids can be given only now, and the entries must
    // keep this order from here on.
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].id = uint32_t(i + 1);
    }

    // Length classes: eight bounds at the eighths of the words' key-path lengths; a word without
    // a key path takes class 0 and no part in the bounds.
    std::vector<int> lengths(entries.size(), -1);
    std::array<uint16_t, kLengthClassCount> bounds{};
    std::vector<int> sorted;
    for (size_t i = 0; i < entries.size() && !keys.IsEmpty(); ++i) {
        int length = 0;
        if (keys.PathLength(MeasuredLetters(entries[i]), &length)) {
            // The bounds are 16-bit values, so longer paths are cut to the largest one.
            lengths[i] = std::min(length, 0xFFFF);
            sorted.push_back(lengths[i]);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kLengthClassCount && !sorted.empty(); ++i) {
        // With 20 lengths the first bound is the 2nd smallest (20 * 1 / 8 = 2) and the last one
        // the longest. With fewer than eight lengths the early quotients are 0, and the maximum
        // with 1 then picks the shortest.
        size_t at = (sorted.size() * size_t(i + 1)) / kLengthClassCount;
        bounds[size_t(i)] = uint16_t(sorted[std::max<size_t>(at, 1) - 1]);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        // A class given by the source stays as it is, though the word's length still took part in
        // the bounds.
        if (e.lengthClass < 0) {
            e.lengthClass = lengths[i] < 0 ? 0 : LengthClassOf(bounds, lengths[i]);
        }
    }

    // Columns and the values of the stream's variable-length codes.
    struct Column {
        // One column per letter pair, covering the entries from `begin` up to but not including
        // `end`. The sort has made these runs contiguous.
        uint8_t first, second;
        size_t begin, end;  // entries
    };
    std::vector<Column> columns;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j < entries.size() && entries[j].letters[0] == entries[i].letters[0] &&
               entries[j].letters[1] == entries[i].letters[1]) {
            ++j;
        }
        columns.push_back({uint8_t(entries[i].letters[0]), uint8_t(entries[i].letters[1]), i, j});
        i = j;
    }
    // The tables below get one closing entry after the last column, and its index must still fit
    // in 16 bits.
    if (columns.size() > 0xFFFF) {
        *error = "too many letter pairs";
        return false;
    }
    std::vector<uint32_t> deltaHistogram(65536, 0), codeHistogram(65536 + 512, 0);
    uint32_t maxDelta = 0, maxCode = 0;
    for (const Column& col : columns) {
        // This walk must take the same steps as the one that writes the stream; otherwise the
        // limits would be chosen for values other than those written.
        uint16_t previousRoot = 0;
        uint32_t accumulator = 0;
        for (size_t i = col.begin; i < col.end; ++i) {
            // The first word of a column carries a root step even when its root is 0, because a
            // reader starting at the column has nothing before it.
            if (i == col.begin || entries[i].root != entries[i - 1].root) {
                uint32_t delta = uint32_t(entries[i].root - previousRoot);
                ++deltaHistogram[delta];
                maxDelta = std::max(maxDelta, delta);
                previousRoot = entries[i].root;
                accumulator = 0;
            }
            // Suffixes count up from zero again at each root: 3, 7, 7 under one root give the
            // codes 3, 4, 0. The last 0 comes from two words that differ only in flags.
            uint32_t code = entries[i].suffix - accumulator;
            ++codeHistogram[code];
            maxCode = std::max(maxCode, code);
            accumulator = entries[i].suffix;
        }
    }
    const int rootDeltaLimit = ChooseLimit(deltaHistogram, maxDelta, kRootDeltaBase);
    const int suffixDeltaLimit = ChooseLimit(codeHistogram, maxCode, kSuffixCodeBase);
    if (rootDeltaLimit < 0 || suffixDeltaLimit < 0) {
        *error = "root or suffix steps too large for the stream's codes";
        return false;
    }

    // Word stream.
    std::vector<uint8_t> stream;
    std::vector<uint32_t> columnWord, columnStream;
    for (const Column& col : columns) {
        columnWord.push_back(entries[col.begin].id);
        columnStream.push_back(uint32_t(stream.size()));
        uint16_t previousRoot = 0;
        uint32_t accumulator = 0;
        for (size_t i = col.begin; i < col.end; ++i) {
            const Entry& e = entries[i];
            if (i == col.begin || e.root != entries[i - 1].root) {
                uint32_t first = 0;
                int second = 0;
                SplitCode(uint32_t(e.root - previousRoot), rootDeltaLimit, kRootDeltaBase, &first,
                          &second);
                stream.push_back(uint8_t(first));
                if (second >= 0) {
                    stream.push_back(uint8_t(second));
                }
                previousRoot = e.root;
                accumulator = 0;
            }
            // Tells a reader that the next word, if the column has one, begins with a new root
            // step.
            bool lastOfRoot = i + 1 == col.end || entries[i + 1].root != e.root;
            uint32_t first = 0;
            int second = 0;
            SplitCode(e.suffix - accumulator, suffixDeltaLimit, kSuffixCodeBase, &first, &second);
            accumulator = e.suffix;
            // The first unit of a suffix code may need nine bits; the ninth goes into the header
            // and the lower eight into the next byte. A unit of 300 sets kSuffixHighBit and writes
            // 44.
            uint8_t header = uint8_t(
                (lastOfRoot ? kLastOfRootBit : 0) | (first >= 256 ? kSuffixHighBit : 0) |
                (e.freqClass << kFrequencyClassShift) | (uint8_t(e.lengthClass) & kClassMask));
            stream.push_back(header);
            stream.push_back(uint8_t(first & 0xFF));
            if (second >= 0) {
                stream.push_back(uint8_t(second));
            }
        }
    }
    // The closing entries give the last column an end, so that a column's extent can be taken as
    // the next start less its own.
    columnWord.push_back(uint32_t(entries.size() + 1));
    columnStream.push_back(uint32_t(stream.size()));

    // Root texts in blocks of one first letter, each at most 64K bytes.
    std::vector<uint16_t> rootBlocks;
    std::vector<uint8_t> rootText;
    for (size_t i = 0; i < roots.size();) {
        size_t blockStart = rootText.size();
        uint8_t letter = uint8_t(roots[i][0]);
        // The block's length is not known yet; this place is filled in once its texts are written.
        rootBlocks.push_back(0);
        rootBlocks.push_back(uint16_t(i + 1));
        rootBlocks.push_back(letter);
        // A letter whose roots exceed 64K bytes simply gets a further block. A root takes exactly
        // as many bytes as it has letters, because its length byte replaces the first letter,
        // which the block already names: "lk" is written as 1, 'k'.
        for (; i < roots.size() && uint8_t(roots[i][0]) == letter &&
               rootText.size() - blockStart + roots[i].size() <= 0xFFFF;
             ++i) {
            rootText.push_back(uint8_t(roots[i].size() - 1));
            rootText.insert(rootText.end(), roots[i].begin() + 1, roots[i].end());
        }
        rootBlocks[rootBlocks.size() - 3] = uint16_t(rootText.size() - blockStart);
    }

    // Suffix texts in blocks of one stored first letter; a zero letter ends the index.
    std::vector<uint16_t> suffixBlocks;
    std::vector<uint8_t> suffixText;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (i == 0 || stored[i][0] != stored[i - 1][0]) {
            // Only the start of a block is stored as a 16-bit offset, so the size is checked here
            // and not for each text.
            if (suffixText.size() > 0xFFFF) {
                *error = "suffix texts too long";
                return false;
            }
            suffixBlocks.push_back(uint16_t(suffixText.size()));
            suffixBlocks.push_back(uint16_t(i + 1));
            suffixBlocks.push_back(uint8_t(stored[i][0]));
        }
        suffixText.push_back(uint8_t(stored[i].size()));
        suffixText.insert(suffixText.end(), stored[i].begin(), stored[i].end());
    }
    suffixBlocks.insert(suffixBlocks.end(), {0, 0, 0});

    // Display flags and the words offered for a single tapped letter.
    std::vector<uint32_t> wordFlags;
    // Entries are in stream order, so this table rises by id; DecodeLanguageDatabase depends on
    // that to read it with one forward cursor.
    for (const Entry& e : entries) {
        if (e.flags != 0) {
            wordFlags.push_back((e.id << kWordFlagIdShift) | e.flags);
        }
    }
    std::vector<std::vector<const Entry*>> byFirst(256);
    for (const Entry& e : entries) {
        byFirst[uint8_t(e.letters[0])].push_back(&e);
    }
    std::vector<uint32_t> ranges(kFirstLetterRangeHeads, 0);
    for (int c = 0; c < 256; ++c) {
        std::vector<const Entry*>& list = byFirst[size_t(c)];
        // Higher frequency class first, then lower rank, with unranked words after the ranked
        // ones. The id makes the order complete, so the lists do not depend on how the sort treats
        // equals.
        std::sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) {
            if (a->freqClass != b->freqClass)
                return a->freqClass > b->freqClass;
            uint32_t ra = a->rank == 0 ? UINT32_MAX : a->rank;
            uint32_t rb = b->rank == 0 ? UINT32_MAX : b->rank;
            return ra != rb ? ra < rb : a->id < b->id;
        });
        // Each head holds where its letter's ids begin, counted from the start of this same table.
        // A letter without words gets the same start as the next, and the last head closes the
        // final list.
        ranges[size_t(c)] = uint32_t(ranges.size());
        for (size_t i = 0; i < std::min(list.size(), spec.firstLetterListSize); ++i) {
            ranges.push_back(list[i]->id);
        }
    }
    ranges[kFirstLetterRangeHeads - 1] = uint32_t(ranges.size());
    if (ranges.size() > kRangeIndexMask) {
        *error = "first-letter lists too long";
        return false;
    }

    // Layout: header, both section records, name, then the tables.
    ImageWriter out;
    // Reserves zeroed room for the header and records, which are filled at the end because they
    // hold offsets not known before the tables are placed.
    out.bytes.assign(SectionRecordOffset(2), 0);
    const uint32_t nameAt = out.Put(spec.name.c_str(), spec.name.size() + 1);
    if (nameAt > 0xFFFF) {
        *error = "name too far";
        return false;
    }
    const uint32_t rangesAt = out.PutValues(ranges);
    const uint32_t secondAt = out.Offset();
    for (const Column& col : columns) {
        out.bytes.push_back(col.second);
    }
    std::vector<uint16_t> low, wrap;
    BuildWrapTables(columnWord, &low, &wrap);
    const uint32_t wordLowAt = out.PutValues(low);
    const uint32_t wordWrapAt = out.PutValues(wrap);
    // The count must be taken now: `low` and `wrap` are filled again for the stream offsets.
    const uint16_t wordWrapCount = uint16_t(wrap.size());
    BuildWrapTables(columnStream, &low, &wrap);
    const uint32_t streamLowAt = out.PutValues(low);
    const uint32_t streamWrapAt = out.PutValues(wrap);
    const uint16_t streamWrapCount = uint16_t(wrap.size());
    const uint32_t suffixBlocksAt = out.PutValues(suffixBlocks);
    const uint32_t suffixTextAt = out.Put(suffixText.data(), suffixText.size());
    const uint32_t flagsAt = out.PutValues(wordFlags);
    const uint32_t rootBlocksAt = out.PutValues(rootBlocks);  // right after the flags: their end
    const uint32_t rootTextAt = out.Put(rootText.data(), rootText.size());
    out.Align();
    // Enough bytes for one bit per id from 0 to the word count, all clear: 8 words take 2 bytes.
    const std::vector<uint8_t> marks(entries.size() / 8 + 1, 0);
    const uint32_t marksAt = out.Put(marks.data(), marks.size());
    out.Align();
    const uint32_t streamAt = out.Put(stream.data(), stream.size());
    out.Align();
    // The section record has no count for the flags; their end is where the root index starts.
    // Padding or another table in between would be read as flags.
    if (flagsAt + 4 * wordFlags.size() != rootBlocksAt) {
        *error = "internal: word flags must end at the root index";
        return false;
    }

    // Taken after the last append, as growing the vector would leave this pointer dangling. From
    // here on bytes are only overwritten.
    uint8_t* h = out.bytes.data();
    WriteU16(h + kEndianOffset, kEndian);
    WriteU16(h + kFormatVersionOffset, kFormatVersion);
    // A copy sorted by letters and flags keeps the identity free of the input order and of how the
    // words were split, while `entries` keeps its id order.
    std::vector<Entry> byText = entries;
    std::sort(byText.begin(), byText.end(), [](const Entry& a, const Entry& b) {
        return a.letters != b.letters ? a.letters < b.letters : a.flags < b.flags;
    });
    ComputeIdentity(spec.generatorVersion, byText, h + kIdentityOffset);
    h[kLanguageCodeOffset] = uint8_t(spec.languageCode[0]);
    h[kLanguageCodeOffset + 1] = uint8_t(spec.languageCode[1]);
    h[kCodePageOffset] = spec.codePage;
    h[kExtraSectionsOffset] = 0;
    WriteU16(h + kNameOffsetOffset, uint16_t(nameAt));
    WriteU32(h + kFirstLetterRangesOffset, rangesAt);

    uint8_t* r = h + SectionRecordOffset(0);
    WriteU16(r + kRootCount, uint16_t(roots.size() + 1));
    WriteU16(r + kSuffixCount, uint16_t(suffixCount));
    WriteU32(r + kWordCount, uint32_t(entries.size()));
    WriteU16(r + kPairWordWrapCount, wordWrapCount);
    WriteU16(r + kPairStreamWrapCount, streamWrapCount);
    WriteU16(r + kRootDeltaLimit, uint16_t(rootDeltaLimit));
    WriteU16(r + kSuffixDeltaLimit, uint16_t(suffixDeltaLimit));
    // The places here must match those of kSectionTables, which says where in the record each
    // offset goes. The two zeros at the end name no table.
    const uint32_t tables[kSectionTableCount] = {
        flagsAt,   rootBlocksAt, suffixBlocksAt, rootTextAt,   suffixTextAt, streamAt, secondAt,
        wordLowAt, wordWrapAt,   streamLowAt,    streamWrapAt, marksAt,      0,        0};
    for (int t = 0; t < kSectionTableCount; ++t) {
        WriteU32(r + kSectionTables[t], tables[t]);
    }
    for (int i = 0; i < kLengthClassCount; ++i) {
        WriteU16(r + kLengthClassBounds + 2 * i, bounds[size_t(i)]);
    }
    // Entry c is the first column whose first letter is not below c, so a letter's columns run up
    // to the next entry. With columns for "ab", "ac" and "ca", the entries for 'a', 'b', 'c' and
    // 'd' are 0, 2, 2 and 3.
    for (int c = 0, col = 0; c < kFirstLetterIndexEntries; ++c) {
        while (col < int(columns.size()) && columns[size_t(col)].first < c) {
            ++col;
        }
        WriteU16(r + kFirstLetterIndex + 2 * c, uint16_t(c == 256 ? columns.size() : size_t(col)));
    }
    // Has to come after all other writes, since the sums cover the header fields and tables just
    // filled in.
    StoreChecksum(&out.bytes);

    stats->words = entries.size();
    stats->roots = roots.size();
    stats->suffixes = stored.size();
    stats->columns = columns.size();
    stats->flagged = wordFlags.size();
    stats->bytes = out.bytes.size();
    stats->lengthBounds = bounds;
    *image = std::move(out.bytes);
    return true;
}

bool DecodeLanguageDatabase(const std::vector<uint8_t>& image, std::vector<DecodedWord>* words,
                            std::string* error) {
    zorvo::QdbImage view;
    char reason[zorvo::QdbImage::kReasonSize] = "";
    // The size is tested first because Attach is given it as 32 bits. The word list is cleared
    // only after the image is accepted, so a refused image leaves it unchanged.
    if (image.size() > UINT32_MAX || !view.Attach(image.data(), uint32_t(image.size()), reason)) {
        *error = reason;
        return false;
    }
    words->clear();
    const zorvo::QdbImage::Section& sec = view.GetSection(0);
    const uint8_t* flagTable = view.Table(0, kTableWordFlags);
    uint32_t flagCursor = 0;
    view.ForEachEntry(0, [&](const zorvo::QdbEntry& entry) {
        uint8_t flags = 0;
        // Moves past flags of earlier ids and does not go back. This works because both the flag
        // table and the entries rise by id.
        while (flagCursor < sec.wordFlagCount &&
               (ReadU32(flagTable + 4 * flagCursor) >> kWordFlagIdShift) < entry.id) {
            ++flagCursor;
        }
        if (flagCursor < sec.wordFlagCount &&
            (ReadU32(flagTable + 4 * flagCursor) >> kWordFlagIdShift) == entry.id) {
            // The cast keeps the low byte, which holds the flags; the id lies above
            // kWordFlagIdShift.
            flags = uint8_t(ReadU32(flagTable + 4 * flagCursor));
        }
        DecodedWord word;
        word.id = entry.id;
        word.text = DisplayForm(
            std::string(reinterpret_cast<const char*>(entry.letters), entry.letterCount), flags);
        word.freqClass = entry.freqClass;
        // The reader's suffixClass is the field that the builder filled with the length class.
        word.lengthClass = entry.suffixClass;
        word.flags = flags;
        words->push_back(std::move(word));
        return true;
    });
    return true;
}

// The words are matched by their displayed text, and the result is true only if no difference was
// found.
bool CompareWordLists(const std::vector<SourceWord>& expected,
                      const std::vector<DecodedWord>& decoded, std::string* report) {
    std::map<std::string, const SourceWord*> wanted;
    for (const SourceWord& word : expected) {
        std::string letters;
        uint8_t flags = 0;
        // Words that cannot be stored are left out, as the builder skips them, and of equal words
        // the first is kept, as it is there.
        if (StoredForm(word.text, &letters, &flags)) {
            wanted.emplace(word.text, &word);
        }
    }
    std::ostringstream problems;
    size_t problemCount = 0;
    auto note = [&](const std::string& line) {
        // Counts each problem but writes out the first 20; the remainder appears as a number at
        // the end of the report.
        if (++problemCount <= 20) {
            problems << line << '\n';
        }
    };
    // A word enters this set as soon as its text matches, before its classes are compared, so one
    // with a wrong class is not also reported as missing.
    std::set<std::string> found;
    for (const DecodedWord& word : decoded) {
        auto it = wanted.find(word.text);
        if (it == wanted.end()) {
            note("extra word " + Latin1ToUtf8(word.text) + " (id " + std::to_string(word.id) + ")");
        } else if (!found.insert(word.text).second) {
            note("word " + Latin1ToUtf8(word.text) + " decoded twice");
        } else if (it->second->freqClass != word.freqClass) {
            note("word " + Latin1ToUtf8(word.text) + " has class " +
                 std::to_string(word.freqClass) + ", expected " +
                 std::to_string(it->second->freqClass));
        } else if (it->second->lengthClass >= 0 && it->second->lengthClass != word.lengthClass) {
            // Reached only for words that gave their own length class; those computed from key
            // paths have nothing to be compared with.
            note("word " + Latin1ToUtf8(word.text) + " has length class " +
                 std::to_string(word.lengthClass));
        }
    }
    for (const auto& w : wanted) {
        if (found.count(w.first) == 0) {
            note("missing word " + Latin1ToUtf8(w.first));
        }
    }
    *report = problems.str();
    if (problemCount > 20) {
        *report += "... " + std::to_string(problemCount - 20) + " more\n";
    }
    return problemCount == 0;
}

}  // namespace zorvo

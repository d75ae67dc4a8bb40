// zorvo-data model: counts the bigrams of running text as the engine reads words (sentence
// marks as the sentence start, numbers as one id), writes them as a text n-gram file and imports
// that with the engine's own text import and image writer into a static prediction model tied to
// the language database. zorvo-data dump-model prints a model file.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFileInfo>
#include <QString>

#include "ModelText.h"
#include "ToolCommand.h"
#include "cpe/CpMgrDictLookup.h"
#include "cpe/CpeParameters.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"
#include "cpe/ModelFormat.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/LanguageFormat.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Str.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"

namespace zorvo {

namespace {

using Clock = std::chrono::steady_clock;

// Sets ok from the open alone: an empty file gives ok with no bytes, so callers that read fixed
// offsets must check the size themselves.
std::vector<uint8_t> ReadFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// ToUtf8 hands over a buffer that is released here with free; a null result becomes an empty
// string.
std::string Utf8Of(const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    std::string out = utf8 != nullptr ? utf8 : "";
    free(utf8);
    return out;
}

// Level-0 lines go to standard error, except the text import's unresolved words, which are
// counted.
class ToolLog : public CPE::ILog {
public:
    void Log(int level, const char* format, ...) override {
        if (level != 0) {
            return;
        }
        // Messages longer than the buffer are cut by vsnprintf, which still terminates them.
        char line[1000];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // Compares just the 19 characters of the fixed beginning, since the rest of the message
        // varies.
        if (std::strncmp(line, "Unable to obtain ID", 19) == 0) {
            ++unresolved;
            return;
        }
        std::fprintf(stderr, "zorvo-data: %s\n", line);
    }
    // Printed by RunModel as the number of import failures.
    int unresolved = 0;
};

// Plain files by path; a write replaces the file through a temporary beside it.
class ToolFileSystem : public CPE::IFileSystem {
public:
    // Holds a path and no open stream: each operation opens the file anew, so a read after
    // ReplaceContent sees the new content.
    class File : public IFileObject {
    public:
        explicit File(std::string path) : path(std::move(path)) {}
        // Returns the number of bytes really read, which is smaller than size near the end of the
        // file and 0 when the file cannot be opened.
        int Read(void* buffer, int size, int position) override {
            std::ifstream in(path, std::ios::binary);
            in.seekg(position);
            in.read(static_cast<char*>(buffer), size);
            return int(in.gcount());
        }
        // Writing at a position is refused with -1; content changes only as a whole, through
        // ReplaceContent.
        int Write(const void*, int, int) override { return -1; }
        int GetSize() override {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            return in ? int(in.tellg()) : 0;
        }
        // The inner block closes the temporary, and so flushes it, before the rename. If writing
        // fails, the function returns before the rename and the old file stays as it was.
        bool ReplaceContent(const void* bytes, int size) override {
            const std::string temporary = path + ".part";
            {
                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                out.write(static_cast<const char*>(bytes), size);
                if (!out) {
                    return false;
                }
            }
            return std::rename(temporary.c_str(), path.c_str()) == 0;
        }

    private:
        std::string path;
    };

    // A file counts as existing when it can be opened for reading.
    bool FileExists(const wchar_t* name) override { return bool(std::ifstream(Utf8Of(Str(name)))); }
    // Opening for writing succeeds without touching the disk; the file first appears in
    // ReplaceContent. The object belongs to the caller until Close deletes it.
    IFileObject* Open(const wchar_t* name, bool forWriting) override {
        const std::string path = Utf8Of(Str(name));
        if (!forWriting && !FileExists(name)) {
            return nullptr;
        }
        return new File(path);
    }
    void Close(IFileObject* file) override { delete file; }
    void Delete(const wchar_t* name) override { std::remove(Utf8Of(Str(name)).c_str()); }
    // Taken from the steady clock, so the values are good for measuring intervals but are not a
    // time of day.
    int64_t GetTimeMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::now().time_since_epoch())
            .count();
    }
};

// The engine's services without the engine's own dictionary manager: the tool opens its own on
// one database, and the engine's would look for a user database that no data folder has.
class ModelFactory : public ObjectFactoryImplQt {
public:
    ZVDbm* CreateDbm() override { return nullptr; }
};

// A dictionary manager on one language database and its main keyboard, as the engine looks
// words up.
class Dictionary {
public:
    // Loads in a fixed order: both files, then the keyboard, then the language image, and last the
    // lookup built on the bound database. The other methods rely on a successful return, since
    // Identity and Lookup use members that are filled here.
    bool Open(const std::string& dbPath, const std::string& keyboardPath, std::string* error) {
        bool ok = false;
        image = ReadFile(dbPath, &ok);
        // Rejects a file too short to hold a header before its bytes are attached or its identity
        // is read.
        if (!ok || image.size() < zorvo::qdb::kHeaderSize) {
            *error = "cannot read " + dbPath;
            return false;
        }
        keyboardImage = ReadFile(keyboardPath, &ok);
        if (!ok) {
            *error = "cannot read " + keyboardPath;
            return false;
        }
        dbm = std::make_unique<ZVDbm>();
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        if (!main.LoadImage(keyboardImage.data(), keyboardImage.size())) {
            *error = keyboardPath + ": " + main.GetLoadError();
            return false;
        }
        // Derived from the loaded keyboard, so it has to follow LoadImage.
        main.SetRepeatDistance(KeyPathRepeatDistance(main));
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        // Only the result 1 means success; it works on the image attached just above, so the two
        // calls cannot change places.
        if (dbm->BindLanguageDatabase() != 1) {
            *error = dbPath + ": " + dbm->GetBindFailure();
            return false;
        }
        uint32_t words = 0;
        int16_t continuations = 0;
        int16_t groups = 0;
        dbm->GetQdbVersionInfo(&words, &continuations, &groups);
        lookup = std::make_unique<CpMgrDictLookup>(nullptr, dbm.get());
        // Places the ids of user words behind those of the language database: with 1000 words the
        // base is kQdbBase + 1001.
        lookup->SetUdbBase(words + CpMgrDictLookup::kQdbBase + 1);
        return true;
    }
    // Points into the image member, so it is valid only after Open has succeeded and while the
    // dictionary lives.
    const uint8_t* Identity() const { return image.data() + zorvo::qdb::kIdentityOffset; }
    CpMgrDictLookup& Lookup() { return *lookup; }
    // The ids of one token, in text order.
    const std::vector<uint32_t>& IdsOf(const std::string& token) {
        // Running text repeats its tokens constantly, so each distinct token is looked up once and
        // then answered from the map. Entries are not erased and unordered_map does not move its
        // elements, so a returned reference stays valid when later tokens are added.
        auto found = tokens.find(token);
        if (found != tokens.end()) {
            return found->second;
        }
        // Room for ten ids, the limit passed to LookupWord, which also returns how many it filled
        // in.
        uint32_t ids[10];
        Str text(token.c_str());
        int n = lookup->LookupWord(text.GetBufferPointer(), ids, 10);
        std::vector<uint32_t>& out = tokens[token];
        out.assign(ids, ids + n);
        // The lookup delivers the last id first; CountText needs them in reading order to form
        // pairs.
        std::reverse(out.begin(), out.end());
        return out;
    }
    // Gives a text that should lead back to the id when looked up. The sentence start and the
    // number id are written as a sample mark and a sample digit; RunModel checks the way back
    // before it uses any of these texts.
    std::string TextOf(uint32_t id) {
        if (id == CPE::kSentenceStartId) {
            return ".";
        }
        if (id == CPE::kNumberId) {
            return "7";
        }
        ZVWordBase word;
        // An id without a word gives an empty text, which RunModel treats as not usable.
        if (!lookup->GetWordById(id, word)) {
            return std::string();
        }
        std::string text = Utf8Of(word.text);
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();  // one-letter words are filed with a space
        }
        return text;
    }

private:
    // The two byte vectors are declared before dbm and lookup and so are destroyed after them;
    // keep this order, because the manager is set up from their data.
    std::vector<uint8_t> image;
    std::vector<uint8_t> keyboardImage;
    std::unique_ptr<ZVDbm> dbm;
    std::unique_ptr<CpMgrDictLookup> lookup;
    std::unordered_map<std::string, std::vector<uint32_t>> tokens;
};

// Knows the ASCII blanks alone, so bytes of multi-byte UTF-8 characters stay inside their token.
bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A token of no dictionary word, written for the words after an unknown one (the model's
// static unigram level): the first of these that the lookup answers with the unknown id alone.
constexpr const char* kUnknownTokens[] = {"qxzvj", "zqxjv", "xjqzv"};

// The letters of a token without the punctuation around it.
std::string Core(const std::string& token) {
    // Trims from both ends until a letter is met, leaving inner marks alone: "(don't," becomes
    // "don't", and "42" becomes empty. The casts keep bytes above 127 from reaching isalpha as
    // negative values.
    size_t a = 0;
    size_t b = token.size();
    while (a < b && !std::isalpha(static_cast<unsigned char>(token[a]))) {
        ++a;
    }
    while (b > a && !std::isalpha(static_cast<unsigned char>(token[b - 1]))) {
        --b;
    }
    return token.substr(a, b - a);
}

// Accepts "God" and the single letter "I"; rejects "USA" and "McDonald", which have a further
// capital, and the empty string.
bool InitialCapitalOnly(const std::string& word) {
    if (word.empty() || !std::isupper(static_cast<unsigned char>(word[0]))) {
        return false;
    }
    return std::none_of(word.begin() + 1, word.end(),
                        [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
}

std::string Lowered(std::string word) {
    for (char& c : word) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

// Reads backwards through closing punctuation until a sentence mark or an alphanumeric character
// decides: a full stop followed by a quotation mark ends the sentence, while "3.14" stops at the 4
// and does not. A token with neither, such as "--", gives false.
bool EndsSentence(const std::string& token) {
    for (size_t i = token.size(); i-- > 0;) {
        const char c = token[i];
        if (c == '.' || c == '!' || c == '?') {
            return true;
        }
        if (std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return false;
}

// How each word is written inside sentences: with an initial capital ("I", "God") or in lower
// case ("he", "may"). A sentence's first word is read as it is written there, so that "He" at a
// sentence start counts as "he", not as the capitalised entry of the same letters.
class CaseCounts {
public:
    // Adds to the counts of earlier calls, so RunModel can feed it one source after another. The
    // first word of a sentence is left out, because its capital says nothing about how the word is
    // normally written.
    void Count(const std::string& text) {
        bool start = true;
        int newlines = 0;
        size_t i = 0;
        while (i < text.size()) {
            if (IsBlank(uint8_t(text[i]))) {
                // The second line break without a token between starts a sentence. Spaces do not
                // reset the count, so a line holding only blanks also separates paragraphs.
                if (text[i] == '\n' && ++newlines >= 2) {
                    start = true;
                }
                ++i;
                continue;
            }
            newlines = 0;
            const size_t begin = i;
            while (i < text.size() && !IsBlank(uint8_t(text[i]))) {
                ++i;
            }
            const std::string token = text.substr(begin, i - begin);
            const std::string word = Core(token);
            // Words such as "USA" or "McDonald" match neither case and are not counted.
            if (!start && !word.empty()) {
                if (InitialCapitalOnly(word)) {
                    ++capital[Lowered(word)];
                } else if (Lowered(word) == word) {
                    ++plain[word];
                }
            }
            // Tests the whole token, as its core has already lost the closing mark.
            start = EndsSentence(token);
        }
    }
    // The token as a sentence's first word is looked up.
    std::string AtSentenceStart(const std::string& token) const {
        // Lowers the first letter only when the word was seen more often in lower case within
        // sentences. With "he" 40 times and "He" twice, "He" becomes "he"; on a tie, including a
        // word never seen elsewhere, the token is kept.
        const std::string word = Core(token);
        if (!InitialCapitalOnly(word)) {
            return token;
        }
        const std::string lower = Lowered(word);
        const auto p = plain.find(lower);
        const auto c = capital.find(lower);
        const uint32_t plainCount = p != plain.end() ? p->second : 0;
        const uint32_t capitalCount = c != capital.end() ? c->second : 0;
        if (plainCount <= capitalCount) {
            return token;
        }
        std::string out = token;
        // Core returned a piece of this token, so find succeeds; changing just that letter keeps
        // the punctuation around the word, which the lookup still has to see.
        const size_t at = out.find(word);
        out[at] = char(std::tolower(static_cast<unsigned char>(out[at])));
        return out;
    }

private:
    std::unordered_map<std::string, uint32_t> plain;
    // Keyed by the lower-case form like plain, so that one key finds both counts of a word.
    std::unordered_map<std::string, uint32_t> capital;
};

// Counts the bigrams of a text: paragraphs (blank lines, or fortune separators) start with the
// sentence start; a word after an unknown word counts under the unknown id.
void CountText(const std::string& text, Dictionary& dictionary, const CaseCounts& cases,
               std::unordered_map<uint64_t, uint32_t>& bigrams, uint64_t* tokens) {
    // Holds the id before the current one across tokens; each call begins as if at a sentence
    // start, so no pair spans two sources.
    uint32_t previous = CPE::kSentenceStartId;
    size_t i = 0;
    int newlines = 0;
    while (i < text.size()) {
        if (IsBlank(uint8_t(text[i]))) {
            if (text[i] == '\n' && ++newlines >= 2) {
                previous = CPE::kSentenceStartId;
            }
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !IsBlank(uint8_t(text[i]))) {
            ++i;
        }
        std::string token(text.data() + start, i - start);
        // A "%" as the first token of a line separates entries and is not counted as a token; one
        // in the middle of a line, as in "100 %", is an ordinary token.
        if (newlines > 0 && token == "%") {
            previous = CPE::kSentenceStartId;
            newlines = 0;
            continue;
        }
        newlines = 0;
        ++*tokens;
        // True at the start of a paragraph and also after a token whose last id was a sentence
        // mark, so "He" following "home." is changed here before its lookup.
        if (previous == CPE::kSentenceStartId) {
            token = cases.AtSentenceStart(token);
        }
        for (uint32_t id : dictionary.IdsOf(token)) {
            // Ids below kQdbBase are not dictionary words: they are not counted as the second of a
            // pair, yet they still become the context of the next word. A token may yield several
            // ids, which are chained in the same way.
            if (id >= CpMgrDictLookup::kQdbBase) {
                ++bigrams[uint64_t(previous) << 32 | id];
            }
            previous = id;
        }
    }
}

// One source of running text: its files, read in its format, and its largest share.
struct Source {
    std::string name;
    modeltext::Format format = modeltext::Format::kPlain;
    double cap = 1.0;
    std::vector<std::string> files;
    std::string text;
    uint64_t available = 0;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: zorvo-data model --db DB --keyboard KBD --out FILE [--ngrams FILE]\n"
                 "       [--min-count N] [TEXT...] [--source NAME FORMAT CAP TEXT...]...\n"
                 "       (FORMAT plain, brown, mail or json; CAP the largest share, 0 to 1)\n");
    return 2;
}

int RunModel(const std::vector<std::string>& args) {
    std::string db;
    std::string keyboard;
    std::string out;
    std::string ngrams;
    uint32_t minCount = 2;
    // The first entry collects texts given before any --source; a later text goes to the source
    // named last.
    std::vector<Source> sources(1);
    sources[0].name = "text";
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that lacks its value matches none of the value branches and falls through to
        // the usage message.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--db" && hasValue) {
            db = args[++i];
        } else if (args[i] == "--keyboard" && hasValue) {
            keyboard = args[++i];
        } else if (args[i] == "--out" && hasValue) {
            out = args[++i];
        } else if (args[i] == "--ngrams" && hasValue) {
            ngrams = args[++i];
        } else if (args[i] == "--min-count" && hasValue) {
            // atoi gives 0 for text that is not a number, and max raises that to 1, the smallest
            // count that makes sense.
            minCount = uint32_t(std::max(1, std::atoi(args[++i].c_str())));
        } else if (args[i] == "--source" && i + 3 < args.size()) {
            Source source;
            source.name = args[i + 1];
            char* end = nullptr;
            source.cap = std::strtod(args[i + 3].c_str(), &end);
            // The end pointer rejects both an empty number and trailing characters such as "0.5x".
            // The range is written as a negated condition so that a NaN is refused too.
            if (!modeltext::ParseFormat(args[i + 2], &source.format) || end == args[i + 3].c_str() ||
                *end != '\0' || !(source.cap > 0.0 && source.cap <= 1.0)) {
                return Usage();
            }
            sources.push_back(source);
            // Steps over the three values; the loop's own increment then passes the option itself.
            i += 3;
        } else if (args[i].rfind("--", 0) == 0) {
            return Usage();
        } else {
            sources.back().files.push_back(args[i]);
        }
    }
    // Without plain texts the first entry is removed, so it takes no part in the shares or the
    // printed list.
    if (sources[0].files.empty()) {
        sources.erase(sources.begin());
    }
    size_t fileCount = 0;
    for (const Source& source : sources) {
        fileCount += source.files.size();
    }
    if (db.empty() || keyboard.empty() || out.empty() || fileCount == 0) {
        return Usage();
    }
    if (ngrams.empty()) {
        ngrams = out + ".ngrams.txt";
    }
    const Clock::time_point start = Clock::now();
    EngineFileHost::Instance().SetFolders(QFileInfo(QString::fromStdString(db)).absolutePath(),
                                          QString());
    // Declared before the dictionary, so the engine is still there when the dictionary is
    // destroyed.
    HostEngine engine(new ModelFactory);
    Dictionary dictionary;
    std::string error;
    if (!dictionary.Open(db, keyboard, &error)) {
        std::fprintf(stderr, "zorvo-data model: %s\n", error.c_str());
        return 1;
    }

    // Every source as plain text, then held to its share.
    std::vector<uint64_t> available;
    std::vector<double> caps;
    for (Source& source : sources) {
        for (const std::string& path : source.files) {
            bool ok = false;
            std::vector<uint8_t> bytes = ReadFile(path, &ok);
            if (!ok) {
                std::fprintf(stderr, "zorvo-data model: cannot read %s\n", path.c_str());
                return 1;
            }
            source.text += modeltext::ToPlainText(std::string(bytes.begin(), bytes.end()),
                                                  source.format);
            // Ends each file with a blank line, so that the last word of one file forms no pair
            // with the first word of the next.
            source.text += "\n\n";
        }
        source.available = modeltext::CountTokens(source.text);
        available.push_back(source.available);
        caps.push_back(source.cap);
    }
    // The result is indexed like sources; each source is then cut to that many of its first
    // tokens.
    const std::vector<uint64_t> taken = modeltext::BalanceShares(available, caps);
    uint64_t takenTotal = 0;
    for (uint64_t t : taken) {
        takenTotal += t;
    }
    std::vector<std::string> keptTexts;
    CaseCounts cases;
    for (size_t s = 0; s < sources.size(); ++s) {
        keptTexts.push_back(modeltext::FirstTokens(sources[s].text, taken[s]));
        // All kept texts must pass through here before the first CountText, because the choice of
        // case at a sentence start depends on the totals over all sources.
        cases.Count(keptTexts.back());
    }
    // Pairs of ids (the first in the high half), counted in a hash table and sorted once kept:
    // every database's model counts the whole corpus.
    std::unordered_map<uint64_t, uint32_t> bigrams;
    uint64_t tokens = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        const Source& source = sources[s];
        std::printf("source %s: %llu of %llu tokens, share %.1f%% (cap %.1f%%)\n",
                    source.name.c_str(), static_cast<unsigned long long>(taken[s]),
                    static_cast<unsigned long long>(source.available),
                    takenTotal > 0 ? 100.0 * double(taken[s]) / double(takenTotal) : 0.0,
                    100.0 * source.cap);
        CountText(keptTexts[s], dictionary, cases, bigrams, &tokens);
    }
    // If none of the candidates qualifies, this stays empty and readsBack then drops the pairs
    // that contain the unknown id.
    std::string unknownToken;
    for (const char* token : kUnknownTokens) {
        const std::vector<uint32_t>& ids = dictionary.IdsOf(token);
        if (ids.size() == 1 && ids[0] == CPE::kNoWordId) {
            unknownToken = token;
            break;
        }
    }

    // The kept bigrams, their words written as the engine reads them back (a word whose text
    // does not read back as its own id is left out).
    std::unordered_map<uint32_t, std::string> texts_;
    std::unordered_map<uint32_t, uint32_t> wordUse;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> kept;
    // The n-gram file carries words as text and the import looks them up again, so a text leading
    // to another id would credit the count to the wrong word. Where two entries share a spelling,
    // at most the one that the lookup returns passes.
    auto readsBack = [&](uint32_t id) {
        auto found = texts_.find(id);
        if (found != texts_.end()) {
            return !found->second.empty();
        }
        std::string text = id == CPE::kNoWordId ? unknownToken : dictionary.TextOf(id);
        const std::vector<uint32_t>& ids = dictionary.IdsOf(text);
        if (ids.size() != 1 || ids[0] != id) {
            text.clear();
        }
        // The answer is remembered by id, with an empty text standing for a rejected word; the
        // file writer below takes its texts from here.
        texts_[id] = text;
        return !text.empty();
    };
    for (const auto& [key, count] : bigrams) {
        const std::pair<uint32_t, uint32_t> pair(uint32_t(key >> 32), uint32_t(key));
        // The count is tested first, so rare pairs cost no dictionary lookup.
        if (count >= minCount && readsBack(pair.first) && readsBack(pair.second)) {
            kept.push_back({pair, count});
            // Collects the distinct words, whose number sets the table size, and their use, which
            // decides who stays when there are too many.
            wordUse[pair.first] += count;
            wordUse[pair.second] += count;
        }
    }
    // The hash table has no defined order; sorting by the pair of ids puts the kept pairs in a
    // stable one.
    std::sort(kept.begin(), kept.end());
    // A model is saved at the slot count it was built with: the table must not grow, so at most
    // three quarters of the largest table are words.
    const uint32_t maxWords = CPE::kMaxSlots / 4 * 3 - 1;
    if (wordUse.size() > maxWords) {
        std::vector<std::pair<uint32_t, uint32_t>> byUse(wordUse.begin(), wordUse.end());
        std::sort(byUse.begin(), byUse.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        std::unordered_map<uint32_t, uint32_t> top(byUse.begin(), byUse.begin() + maxWords);
        // A pair needs both its words in the table. Some words in top may lose all their pairs
        // here, so its size is an upper bound for the words imported.
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const auto& k) {
                                      return top.count(k.first.first) == 0 ||
                                             top.count(k.first.second) == 0;
                                  }),
                   kept.end());
        wordUse.swap(top);
    }
    // Doubles until the load is below three quarters: 100 words fill 128 slots to 0.78, so 256 are
    // taken.
    uint32_t slotCount = 16;
    while (slotCount < CPE::kMaxSlots && float(wordUse.size()) / float(slotCount) >= 0.75f) {
        slotCount *= 2;
    }
    {
        // The enclosing block closes the list before the import opens the same file by name.
        std::ofstream list(ngrams, std::ios::binary | std::ios::trunc);
        list << "# bigrams of " << fileCount << " texts, counted at least " << minCount
             << " times\n";
        for (const auto& [pair, count] : kept) {
            list << texts_[pair.first] << ' ' << texts_[pair.second] << ' '
                 << std::min<uint32_t>(count, 65535) << '\n';
        }
        if (!list) {
            std::fprintf(stderr, "zorvo-data model: cannot write %s\n", ngrams.c_str());
            return 1;
        }
    }

    ToolLog log;
    ToolFileSystem files;
    // The loader receives pointers to the log, the file system and the lookup, so these must
    // outlive it; log.unresolved is read after the import.
    CPE::FileLoader loader({&log, &files, &dictionary.Lookup()});
    CPE::LM model(&dictionary.Lookup(), slotCount);
    const Str ngramsName(ngrams.c_str());
    const Str outName(out.c_str());
    if (CPE::LoadTextModel(loader, model, ngramsName.GetBufferPointer(), false) != 1) {
        return 1;
    }
    // Tested before saving, so a table that outgrew its chosen slot count never reaches the output
    // file.
    if (model.GetGrowthCount() != 0) {
        std::fprintf(stderr, "zorvo-data model: the table grew while importing\n");
        return 1;
    }
    // Stores the database's identity with the model; dump-model compares these bytes to tell
    // whether a model belongs to a database.
    if (!loader.SaveImage(model, outName.GetBufferPointer(), dictionary.Identity(),
                          zorvo::cpe::kIdentitySize)) {
        std::fprintf(stderr, "zorvo-data model: cannot write %s\n", out.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "%s: %u words in %u slots, %zu bigrams (of %zu counted, %llu tokens), "
        "%d import failures, %.1f s\n",
        out.c_str(), unsigned(model.GetUsedCount()), model.GetSlotCount(), kept.size(),
        bigrams.size(), static_cast<unsigned long long>(tokens), log.unresolved, seconds);
    return 0;
}

// The first argument that is no option is the model file and the later ones are words to look up.
int RunDumpModel(const std::vector<std::string>& args) {
    std::string file;
    std::string db;
    std::string keyboard;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--db" && hasValue) {
            db = args[++i];
        } else if (args[i] == "--keyboard" && hasValue) {
            keyboard = args[++i];
        } else if (file.empty()) {
            file = args[i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (file.empty() || db.empty()) {
        std::fprintf(stderr,
                     "usage: zorvo-data dump-model FILE --db DB [--keyboard KBD] "
                     "[WORD...]\n");
        return 2;
    }
    // Without --keyboard the default is looked for beside the database: "data/en.qdb.le" gives
    // "data/EnglishUS-LS-Latin1.qkb.le", and a path without a slash gives the bare name.
    if (keyboard.empty()) {
        const size_t slash = db.find_last_of('/');
        keyboard = (slash == std::string::npos ? std::string() : db.substr(0, slash + 1)) +
                   "EnglishUS-LS-Latin1.qkb.le";
    }
    bool ok = false;
    std::vector<uint8_t> bytes = ReadFile(file, &ok);
    int type = 0;
    int version = 0;
    // The size is checked before the magic is parsed and before the identity is compared, as both
    // read from the header.
    if (!ok || bytes.size() < zorvo::cpe::kHeaderSize ||
        !zorvo::cpe::ParseMagic(ByteView(bytes.data(), bytes.size()), &type, &version)) {
        std::fprintf(stderr, "zorvo-data dump-model: %s: not a model file\n", file.c_str());
        return 1;
    }
    EngineFileHost::Instance().SetFolders(QFileInfo(QString::fromStdString(db)).absolutePath(),
                                          QString());
    HostEngine engine(new ModelFactory);
    Dictionary dictionary;
    std::string error;
    if (!dictionary.Open(db, keyboard, &error)) {
        std::fprintf(stderr, "zorvo-data dump-model: %s\n", error.c_str());
        return 1;
    }
    // A difference is printed but does not end the command.
    const bool same = std::memcmp(bytes.data() + zorvo::cpe::kIdentityOffset, dictionary.Identity(),
                                  zorvo::cpe::kIdentitySize) == 0;
    std::printf("# type %d, version %d, %zu bytes, identity %s the database's\n", type, version,
                bytes.size(), same ? "matches" : "differs from");
    ToolLog log;
    ToolFileSystem files;
    CPE::FileLoader loader({&log, &files, &dictionary.Lookup()});
    const Str name(file.c_str());
    // The file's own identity goes to LoadImage, not the database's, so a model made for another
    // database can still be printed.
    const uint8_t* identity = bytes.data() + zorvo::cpe::kIdentityOffset;
    if (type == zorvo::cpe::kNgramListType) {
        // An n-gram list has no table to load. Its record count follows from the size alone; the
        // division ignores an incomplete record at the end.
        std::printf("# %zu records\n",
                    (bytes.size() - zorvo::cpe::kHeaderSize) / zorvo::cpe::kRecordSize);
        return 0;
    }
    // The pointer takes ownership of the loaded model; null means it could not be loaded.
    std::unique_ptr<CPE::LM> model(
        loader.LoadImage(name.GetBufferPointer(), identity, zorvo::cpe::kIdentitySize));
    if (model == nullptr) {
        return 1;
    }
    std::printf("# %u slots, %u words\n", model->GetSlotCount(), unsigned(model->GetUsedCount()));
    for (const std::string& word : words) {
        const std::vector<uint32_t>& ids = dictionary.IdsOf(word);
        // Successors are asked for a single dictionary word. A token of several ids, an unknown
        // word, a number or a sentence mark is reported, and the loop goes on with the next word.
        if (ids.size() != 1 || ids[0] < CpMgrDictLookup::kQdbBase) {
            std::printf("%s: not a dictionary word\n", word.c_str());
            continue;
        }
        std::vector<uint32_t> successors;
        // One preceding word is the whole context, so the place before it is filled with
        // kMissingWordId, here and in GetCount below.
        model->GetSuccessors(CPE::kMissingWordId, ids[0], successors, 8);
        std::printf("%s:", word.c_str());
        // Prints each successor with its count, in a line such as "of: the 120, a 30".
        for (size_t i = 0; i < successors.size(); ++i) {
            std::printf("%s %s %u", i == 0 ? "" : ",", dictionary.TextOf(successors[i]).c_str(),
                        model->GetCount(CPE::kMissingWordId, ids[0], successors[i], false));
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("model",
                   "--db DB --keyboard KBD --out FILE [--ngrams FILE] [--min-count N] [TEXT...] "
                   "[--source NAME FORMAT CAP TEXT...]...",
                   "count the bigrams of running text into a static prediction model tied to a "
                   "language database; each source read in its format (plain, brown, mail, json) "
                   "and held to its largest share CAP of the tokens",
                   RunModel);
ZORVO_TOOL_COMMAND("dump-model", "FILE --db DB [--keyboard KBD] [WORD...]",
                   "print a prediction model file's header and the best successors of words",
                   RunDumpModel);

}  // namespace zorvo

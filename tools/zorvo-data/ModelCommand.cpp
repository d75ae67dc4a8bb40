// zorvo-data model: counts the bigrams of running text as the engine reads words (sentence
// marks as the sentence start, numbers as one id), writes them as a text n-gram file and imports
// that with the engine's own text import and image writer into a static prediction model tied to
// the language database. zorvo-data dump-model prints a model file.

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFileInfo>
#include <QString>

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

std::vector<uint8_t> ReadFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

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
        char line[1000];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (std::strncmp(line, "Unable to obtain ID", 19) == 0) {
            ++unresolved;
            return;
        }
        std::fprintf(stderr, "zorvo-data: %s\n", line);
    }
    int unresolved = 0;
};

// Plain files by path; a write replaces the file through a temporary beside it.
class ToolFileSystem : public CPE::IFileSystem {
public:
    class File : public IFileObject {
    public:
        explicit File(std::string path) : path(std::move(path)) {}
        int Read(void* buffer, int size, int position) override {
            std::ifstream in(path, std::ios::binary);
            in.seekg(position);
            in.read(static_cast<char*>(buffer), size);
            return int(in.gcount());
        }
        int Write(const void*, int, int) override { return -1; }
        int GetSize() override {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            return in ? int(in.tellg()) : 0;
        }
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

    bool FileExists(const wchar_t* name) override { return bool(std::ifstream(Utf8Of(Str(name)))); }
    IFileObject* Open(const wchar_t* name, bool forWriting) override {
        const std::string path = Utf8Of(Str(name));
        if (!forWriting && !FileExists(name)) {
            return nullptr;
        }
        return new File(path);
    }
    void Close(IFileObject* file) override { delete file; }
    void Delete(const wchar_t* name) override { std::remove(Utf8Of(Str(name)).c_str()); }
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
    bool Open(const std::string& dbPath, const std::string& keyboardPath, std::string* error) {
        bool ok = false;
        image = ReadFile(dbPath, &ok);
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
        main.SetRepeatDistance(KeyPathRepeatDistance(main));
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        if (dbm->BindLanguageDatabase() != 1) {
            *error = dbPath + ": " + dbm->GetBindFailure();
            return false;
        }
        uint32_t words = 0;
        int16_t continuations = 0;
        int16_t groups = 0;
        dbm->GetQdbVersionInfo(&words, &continuations, &groups);
        lookup = std::make_unique<CpMgrDictLookup>(nullptr, dbm.get());
        lookup->SetUdbBase(words + CpMgrDictLookup::kQdbBase + 1);
        return true;
    }
    const uint8_t* Identity() const { return image.data() + zorvo::qdb::kIdentityOffset; }
    CpMgrDictLookup& Lookup() { return *lookup; }
    // The ids of one token, in text order.
    const std::vector<uint32_t>& IdsOf(const std::string& token) {
        auto found = tokens.find(token);
        if (found != tokens.end()) {
            return found->second;
        }
        uint32_t ids[10];
        Str text(token.c_str());
        int n = lookup->LookupWord(text.GetBufferPointer(), ids, 10);
        std::vector<uint32_t>& out = tokens[token];
        out.assign(ids, ids + n);
        std::reverse(out.begin(), out.end());
        return out;
    }
    std::string TextOf(uint32_t id) {
        if (id == CPE::kSentenceStartId) {
            return ".";
        }
        if (id == CPE::kNumberId) {
            return "7";
        }
        ZVWordBase word;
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
    std::vector<uint8_t> image;
    std::vector<uint8_t> keyboardImage;
    std::unique_ptr<ZVDbm> dbm;
    std::unique_ptr<CpMgrDictLookup> lookup;
    std::unordered_map<std::string, std::vector<uint32_t>> tokens;
};

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Counts the bigrams of a text: paragraphs (blank lines, or fortune separators) start with the
// sentence start; an unknown word breaks the chain.
void CountText(const std::vector<uint8_t>& text, Dictionary& dictionary,
               std::map<std::pair<uint32_t, uint32_t>, uint32_t>& bigrams, uint64_t* tokens) {
    uint32_t previous = CPE::kSentenceStartId;
    size_t i = 0;
    int newlines = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            if (text[i] == '\n' && ++newlines >= 2) {
                previous = CPE::kSentenceStartId;
            }
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) {
            ++i;
        }
        std::string token(reinterpret_cast<const char*>(text.data()) + start, i - start);
        if (newlines > 0 && token == "%") {
            previous = CPE::kSentenceStartId;
            newlines = 0;
            continue;
        }
        newlines = 0;
        ++*tokens;
        for (uint32_t id : dictionary.IdsOf(token)) {
            if (id >= CpMgrDictLookup::kQdbBase && previous != CPE::kNoWordId) {
                ++bigrams[{previous, id}];
            }
            previous = id;
        }
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zorvo-data model --db DB --keyboard KBD --out FILE [--ngrams FILE]\n"
                 "       [--min-count N] TEXT...\n");
    return 2;
}

int RunModel(const std::vector<std::string>& args) {
    std::string db;
    std::string keyboard;
    std::string out;
    std::string ngrams;
    uint32_t minCount = 2;
    std::vector<std::string> texts;
    for (size_t i = 0; i < args.size(); ++i) {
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
            minCount = uint32_t(std::max(1, std::atoi(args[++i].c_str())));
        } else if (args[i].rfind("--", 0) == 0) {
            return Usage();
        } else {
            texts.push_back(args[i]);
        }
    }
    if (db.empty() || keyboard.empty() || out.empty() || texts.empty()) {
        return Usage();
    }
    if (ngrams.empty()) {
        ngrams = out + ".ngrams.txt";
    }
    const Clock::time_point start = Clock::now();
    EngineFileHost::Instance().SetFolders(QFileInfo(QString::fromStdString(db)).absolutePath(),
                                          QString());
    HostEngine engine(new ModelFactory);
    Dictionary dictionary;
    std::string error;
    if (!dictionary.Open(db, keyboard, &error)) {
        std::fprintf(stderr, "zorvo-data model: %s\n", error.c_str());
        return 1;
    }

    std::map<std::pair<uint32_t, uint32_t>, uint32_t> bigrams;
    uint64_t tokens = 0;
    for (const std::string& path : texts) {
        bool ok = false;
        std::vector<uint8_t> text = ReadFile(path, &ok);
        if (!ok) {
            std::fprintf(stderr, "zorvo-data model: cannot read %s\n", path.c_str());
            return 1;
        }
        CountText(text, dictionary, bigrams, &tokens);
    }

    // The kept bigrams, their words written as the engine reads them back (a word whose text
    // does not read back as its own id is left out).
    std::unordered_map<uint32_t, std::string> texts_;
    std::unordered_map<uint32_t, uint32_t> wordUse;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> kept;
    auto readsBack = [&](uint32_t id) {
        auto found = texts_.find(id);
        if (found != texts_.end()) {
            return !found->second.empty();
        }
        std::string text = dictionary.TextOf(id);
        const std::vector<uint32_t>& ids = dictionary.IdsOf(text);
        if (ids.size() != 1 || ids[0] != id) {
            text.clear();
        }
        texts_[id] = text;
        return !text.empty();
    };
    for (const auto& [pair, count] : bigrams) {
        if (count >= minCount && readsBack(pair.first) && readsBack(pair.second)) {
            kept.push_back({pair, count});
            wordUse[pair.first] += count;
            wordUse[pair.second] += count;
        }
    }
    // A model is saved at the slot count it was built with: the table must not grow, so at most
    // three quarters of the largest table are words.
    const uint32_t maxWords = CPE::kMaxSlots / 4 * 3 - 1;
    if (wordUse.size() > maxWords) {
        std::vector<std::pair<uint32_t, uint32_t>> byUse(wordUse.begin(), wordUse.end());
        std::sort(byUse.begin(), byUse.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        std::unordered_map<uint32_t, uint32_t> top(byUse.begin(), byUse.begin() + maxWords);
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const auto& k) {
                                      return top.count(k.first.first) == 0 ||
                                             top.count(k.first.second) == 0;
                                  }),
                   kept.end());
        wordUse.swap(top);
    }
    uint32_t slotCount = 16;
    while (slotCount < CPE::kMaxSlots && float(wordUse.size()) / float(slotCount) >= 0.75f) {
        slotCount *= 2;
    }
    {
        std::ofstream list(ngrams, std::ios::binary | std::ios::trunc);
        list << "# bigrams of " << texts.size() << " texts, counted at least " << minCount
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
    CPE::FileLoader loader({&log, &files, &dictionary.Lookup()});
    CPE::LM model(&dictionary.Lookup(), slotCount);
    const Str ngramsName(ngrams.c_str());
    const Str outName(out.c_str());
    if (CPE::LoadTextModel(loader, model, ngramsName.GetBufferPointer(), false) != 1) {
        return 1;
    }
    if (model.GetGrowthCount() != 0) {
        std::fprintf(stderr, "zorvo-data model: the table grew while importing\n");
        return 1;
    }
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
    if (keyboard.empty()) {
        const size_t slash = db.find_last_of('/');
        keyboard = (slash == std::string::npos ? std::string() : db.substr(0, slash + 1)) +
                   "EnglishUS-LS-Latin1.qkb.le";
    }
    bool ok = false;
    std::vector<uint8_t> bytes = ReadFile(file, &ok);
    int type = 0;
    int version = 0;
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
    const bool same = std::memcmp(bytes.data() + zorvo::cpe::kIdentityOffset, dictionary.Identity(),
                                  zorvo::cpe::kIdentitySize) == 0;
    std::printf("# type %d, version %d, %zu bytes, identity %s the database's\n", type, version,
                bytes.size(), same ? "matches" : "differs from");
    ToolLog log;
    ToolFileSystem files;
    CPE::FileLoader loader({&log, &files, &dictionary.Lookup()});
    const Str name(file.c_str());
    const uint8_t* identity = bytes.data() + zorvo::cpe::kIdentityOffset;
    if (type == zorvo::cpe::kNgramListType) {
        std::printf("# %zu records\n",
                    (bytes.size() - zorvo::cpe::kHeaderSize) / zorvo::cpe::kRecordSize);
        return 0;
    }
    std::unique_ptr<CPE::LM> model(
        loader.LoadImage(name.GetBufferPointer(), identity, zorvo::cpe::kIdentitySize));
    if (model == nullptr) {
        return 1;
    }
    std::printf("# %u slots, %u words\n", model->GetSlotCount(), unsigned(model->GetUsedCount()));
    for (const std::string& word : words) {
        const std::vector<uint32_t>& ids = dictionary.IdsOf(word);
        if (ids.size() != 1 || ids[0] < CpMgrDictLookup::kQdbBase) {
            std::printf("%s: not a dictionary word\n", word.c_str());
            continue;
        }
        std::vector<uint32_t> successors;
        model->GetSuccessors(CPE::kMissingWordId, ids[0], successors, 8);
        std::printf("%s:", word.c_str());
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
                   "--db DB --keyboard KBD --out FILE [--ngrams FILE] [--min-count N] TEXT...",
                   "count the bigrams of running text into a static prediction model tied to a "
                   "language database",
                   RunModel);
ZORVO_TOOL_COMMAND("dump-model", "FILE --db DB [--keyboard KBD] [WORD...]",
                   "print a prediction model file's header and the best successors of words",
                   RunDumpModel);

}  // namespace zorvo

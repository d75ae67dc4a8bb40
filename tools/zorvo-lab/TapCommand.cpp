// zorvo-lab tap: types words as taps on the main keyboard of a data folder (each tap Gaussian
// around its key's centre) through the tap search, and prints the candidates after every key;
// or types the most frequent words of the language and prints how often the intended word came
// first, among the first three and on the choice list's first page, with the search time per key.
// With --learn each word's target is picked wherever it stands, and the search learns from it.

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/CaseMap.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"
#include "statemachine/StateMachine.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kShownCandidates = 8;
constexpr int kTopCount = 3;
constexpr uint32_t kDefaultSeed = 1;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab tap: %s\n", message.c_str());
    return 1;
}

struct TapOptions {
    const char* data = nullptr;
    const char* user = nullptr;
    double sigma = 0.0;
    uint32_t seed = kDefaultSeed;
    int32_t value = -1;
    long accuracy = 0;
    bool misses = false;
    bool learn = false;
    std::vector<std::string> words;
};

// Taps on the main keyboard, in its image units: each letter's key centre moved by Gaussian
// noise of sigma key widths, then the letter key under the point (or nearest to it).
class Typist {
public:
    Typist(const ZVDbm& dbm, double sigma, uint32_t seed)
        : keyboard(*dbm.GetCurrentKeyboard()),
          letterKeys(dbm.GetLetterKeyCount()),
          sigma(sigma),
          random(seed) {}

    // The key hit when aiming at the key of the letter; 255 for a letter without a key.
    int Hit(const ZVDbm& dbm, uint8_t letter) {
        const int key = dbm.GetKeyKind(letter);
        if (key == ZVCSearchDB::kNoKey || sigma <= 0.0) {
            return key;
        }
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard.GetKeyRect(key, topLeft, bottomRight, false, false);
        ZVPoint centre;
        keyboard.GetKeyCenter(key, centre, false);
        const double width = std::max(1, bottomRight.x - topLeft.x);
        std::normal_distribution<double> noise(0.0, sigma * width);
        const double x = centre.x + noise(random);
        const double y = centre.y + noise(random);
        int best = key;
        double bestDistance = 1e18;
        for (int k = 0; k < letterKeys; ++k) {
            keyboard.GetKeyRect(k, topLeft, bottomRight, false, false);
            const double dx = std::max({double(topLeft.x) - x, 0.0, x - double(bottomRight.x)});
            const double dy = std::max({double(topLeft.y) - y, 0.0, y - double(bottomRight.y)});
            const double distance = dx * dx + dy * dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        return best;
    }

    std::mt19937& Random() { return random; }

private:
    const ZVDbm::Keyboard& keyboard;
    int letterKeys;
    double sigma;
    std::mt19937 random;
};

// The tool's own word search on the dictionaries of the engine, with the machine's back end
// running (the tap search works only then).
struct TapSession {
    ZVDbm* dbm = nullptr;
    ZVBackEndLinks links;
    std::unique_ptr<ZVCSearchDB> search;
    WordArray list;

    ~TapSession() { Clear(); }
    void Clear() {
        if (ZVEngineHost* host = GetEngineHost()) {
            host->RecycleWords(&list);
        }
    }
    void StartWord() {
        search->ResetTapSearch();
        Clear();
    }
    // One key: the key's first character as the typed one.
    int Tap(int key) {
        ByteString letters;
        dbm->GetKeyLabel(key, &letters, false, false);
        const uint8_t character = letters.GetLength() > 0 ? letters.GetAt(0) : 0;
        return search->SearchTap(list, key, character, 0, 0, 0);
    }
    std::string Candidates(int count) const {
        std::string text;
        for (int i = 0; i < list.GetCount() && i < count; ++i) {
            text += (i > 0 ? " " : "") + Utf8(list[i]->text);
        }
        return text;
    }
    bool Among(const Str& word, int count) const {
        for (int i = 0; i < list.GetCount() && i < count; ++i) {
            if (list[i]->text == word) {
                return true;
            }
        }
        return false;
    }
};

// The class the dictionary keeps for a word now; -1 when it cannot be read.
int StoredClass(ZVDbm& dbm, const ZVWord& word) {
    ZVWordBase fetched;
    if (word.wordId <= 0 ||
        dbm.GetWordById(uint32_t(word.wordId), 0, word.source != 0, fetched) == 0) {
        return -1;
    }
    return fetched.storedClass;
}

// Picks the target word wherever it stands and prints what the learning changed: the tolerance
// and the classes of the picked word and of the words above it. The index, or -1 when the word
// is not among the candidates.
int LearnPick(TapSession& session, const Str& intended) {
    WordArray& list = session.list;
    int index = -1;
    for (int i = 0; i < list.GetCount() && index < 0; ++i) {
        if (list[i]->text == intended) {
            index = i;
        }
    }
    if (index < 0) {
        std::printf("'%s' is not among the candidates\n", Utf8(intended).c_str());
        return -1;
    }
    ZVCSearchDB& search = *session.search;
    std::vector<int> before;
    for (int i = 0; i <= index; ++i) {
        before.push_back(StoredClass(*session.dbm, *list[i]));
    }
    const float tolerance = search.GetTraceTolerance();
    search.LearnFromChoice(list, list[index], index, 0, 0, 0);
    std::printf("picked '%s' at %d (class %d)\n", Utf8(intended).c_str(), index, before.back());
    if (search.GetTraceTolerance() != tolerance) {
        std::printf("tolerance %.3f \u2192 %.3f (saved %u)\n", double(tolerance),
                    double(search.GetTraceTolerance()), unsigned(search.GetFreqRangeRatio()));
    }
    for (int i = 0; i <= index; ++i) {
        bool shown = false;  // case variants share their dictionary word
        for (int j = 0; j < i; ++j) {
            shown =
                shown || (list[j]->wordId == list[i]->wordId && list[j]->source == list[i]->source);
        }
        const int after = StoredClass(*session.dbm, *list[i]);
        if (!shown && after != before[size_t(i)]) {
            std::printf("class of '%s' %d \u2192 %d\n", Utf8(list[i]->text).c_str(),
                        before[size_t(i)], after);
        }
    }
    return index;
}

// The language database's words of plain lower-case letters, the most frequent classes first;
// words of one class in an order of the seed.
std::vector<ByteString> FrequentWords(ZVDbm& dbm, long count, std::mt19937& random) {
    uint32_t total = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    dbm.GetQdbVersionInfo(&total, &continuations, &groups);
    std::vector<std::vector<ByteString>> classes(8);
    for (uint32_t id = 1; id <= total; ++id) {
        ZVWord word;
        if (dbm.FetchSection0Word(id, word) == 0) {
            continue;
        }
        const ByteString& letters = word.letters;
        // Words shown with a capital are not typed as plain taps.
        bool plain = letters.GetLength() >= 2 &&
                     (dbm.FindSortedEntry(id, 0) & ZVWordBase::kInitialCapital) == 0;
        for (int i = 0; plain && i < letters.GetLength(); ++i) {
            plain = letters.GetAt(i) >= 'a' && letters.GetAt(i) <= 'z';
        }
        if (plain && word.storedClass < classes.size()) {
            classes[word.storedClass].push_back(letters);
        }
    }
    std::vector<ByteString> words;
    for (int c = 7; c >= 0 && long(words.size()) < count; --c) {
        std::shuffle(classes[size_t(c)].begin(), classes[size_t(c)].end(), random);
        for (const ByteString& word : classes[size_t(c)]) {
            if (long(words.size()) >= count) {
                break;
            }
            words.push_back(word);
        }
    }
    return words;
}

int RunTap(const TapOptions& options) {
    const std::string problem = SetLabFolders(options.data, options.user);
    if (!problem.empty()) {
        return Fail(problem);
    }
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    HostEngine engine(new LabFactory(kLandscape));
    TapSession session;
    session.dbm = GetDbm();
    ZVDbm* dbm = session.dbm;
    dbm->InitUserDatabase();
    if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
        return Fail("no language with its keyboards could be opened");
    }
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    engine.Start();
    // The words are typed as they are: no automatic capital at the start of the empty field.
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->SuppressAutoCaps(true);
    }
    session.search = std::make_unique<ZVCSearchDB>(&session.links);
    session.links.searchDB = session.search.get();
    session.search->RefreshParameters();
    if (options.value >= 0) {
        session.search->SetSpeedAccuracy(options.value);
    }
    const int speedClass = ZVCSearchDB::SpeedAccuracyClass();
    Typist typist(*dbm, options.sigma, options.seed);

    std::vector<ByteString> words;
    if (options.accuracy > 0) {
        words = FrequentWords(*dbm, options.accuracy, typist.Random());
    } else {
        for (const std::string& text : options.words) {
            ByteString letters;
            if (!WordToByteString(Str(text.c_str()), letters, false, CurrentCharset) ||
                letters.GetLength() == 0 || letters.GetLength() > DEFAULT_WORD_SIZE) {
                return Fail("'" + text + "' is not 1 to 32 characters of the keyboard's set");
            }
            words.push_back(letters);
        }
    }
    std::printf("speed/accuracy value %d (class %d, default %d), sigma %.2f, seed %u\n",
                int(ZVCSearchDB::speedAccuracyValue.load()), speedClass,
                int(ZVCSearchDB::speedAccuracyDefault.load()), options.sigma,
                unsigned(options.seed));

    long picks = 0;
    long abovePicks = 0;
    long first = 0;
    long top = 0;
    long page = 0;
    long keys = 0;
    double seconds = 0.0;
    for (const ByteString& word : words) {
        session.StartWord();
        ByteString typed;
        for (int i = 0; i < word.GetLength(); ++i) {
            const uint8_t letter = ToLowerByte(word.GetAt(i), CurrentCharset);
            const int key = typist.Hit(*dbm, letter);
            if (key == ZVCSearchDB::kNoKey) {
                std::printf("'%c' has no key\n", letter);
                continue;
            }
            ByteString label;
            dbm->GetKeyLabel(key, &label, false, false);
            typed.AppendChar(label.GetLength() > 0 ? label.GetAt(0) : letter);
            const auto start = std::chrono::steady_clock::now();
            session.Tap(key);
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++keys;
            if (options.accuracy == 0) {
                std::printf("%s: %s\n",
                            Utf8(ByteStringToWord(typed, false, CurrentCharset)).c_str(),
                            session.Candidates(kShownCandidates).c_str());
            }
        }
        const Str intended = ByteStringToWord(word, false, CurrentCharset);
        if (options.learn) {
            const int index = LearnPick(session, intended);
            picks += index >= 0 ? 1 : 0;
            abovePicks += index > 0 ? 1 : 0;
        }
        first += session.Among(intended, 1) ? 1 : 0;
        const bool found = session.Among(intended, kTopCount);
        top += found ? 1 : 0;
        page += session.Among(intended, session.search->tapFirstPageSize) ? 1 : 0;
        if (options.misses && !found) {
            std::printf("miss %s as %s: %s\n", Utf8(intended).c_str(),
                        Utf8(ByteStringToWord(typed, false, CurrentCharset)).c_str(),
                        session.Candidates(kShownCandidates).c_str());
        }
    }
    session.StartWord();
    if (options.learn) {
        std::printf("learned: picks %ld, above first %ld\n", picks, abovePicks);
    }
    if (options.accuracy > 0) {
        const double n = std::max<double>(1.0, double(words.size()));
        std::printf(
            "summary: words %zu sigma %.2f top1 %.1f%% top3 %.1f%% page%d %.1f%% "
            "ms-per-key %.3f\n",
            words.size(), options.sigma, 100.0 * double(first) / n, 100.0 * double(top) / n,
            int(session.search->tapFirstPageSize), 100.0 * double(page) / n,
            keys > 0 ? 1000.0 * seconds / double(keys) : 0.0);
    }
    dbm->CommitDatabases();
    // The engine logs a failed save and tries again later; a run that learned must not end as
    // if what it learned was kept.
    const QString failed = FirstFailedWrite();
    if (options.learn && !failed.isEmpty()) {
        return Fail("what was learned was not saved: '" + failed.toStdString() +
                    "' could not be written");
    }
    return 0;
}

bool ReadNumber(const std::string& text, double low, double high, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(v >= low && v <= high)) {
        return false;
    }
    *out = v;
    return true;
}

int RunTapCommand(const std::vector<std::string>& args) {
    TapOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        double number = 0;
        if (args[i] == "--data" && more) {
            options.data = args[++i].c_str();
        } else if (args[i] == "--user" && more) {
            options.user = args[++i].c_str();
        } else if (args[i] == "--sigma" && more) {
            if (!ReadNumber(args[++i], 0.0, 10.0, &number)) {
                return Fail("--sigma takes 0 to 10 key widths, not '" + args[i] + "'") + 1;
            }
            options.sigma = number;
        } else if (args[i] == "--seed" && more) {
            if (!ReadNumber(args[++i], 0.0, 4294967295.0, &number) ||
                number != std::floor(number)) {
                return Fail("--seed takes a whole number, not '" + args[i] + "'") + 1;
            }
            options.seed = uint32_t(number);
        } else if (args[i] == "--value" && more) {
            if (!ReadNumber(args[++i], 0.0, 1000.0, &number) || number != std::floor(number)) {
                return Fail("--value takes 0 to 1000, not '" + args[i] + "'") + 1;
            }
            options.value = int32_t(number);
        } else if (args[i] == "--accuracy" && more) {
            if (!ReadNumber(args[++i], 1.0, 1000000.0, &number) || number != std::floor(number)) {
                return Fail("--accuracy takes a count of words, not '" + args[i] + "'") + 1;
            }
            options.accuracy = long(number);
        } else if (args[i] == "--misses") {
            options.misses = true;
        } else if (args[i] == "--learn") {
            options.learn = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Fail("unknown argument '" + args[i] + "'") + 1;
        } else {
            options.words.push_back(args[i]);
        }
    }
    if (options.accuracy == 0 && options.words.empty()) {
        return Fail("give WORD... or --accuracy N") + 1;
    }
    if (options.accuracy > 0 && !options.words.empty()) {
        return Fail("give either WORD... or --accuracy N") + 1;
    }
    return RunTap(options);
}

}  // namespace

ZORVO_TOOL_COMMAND("tap",
                   "--data DIR --user DIR [--sigma S] [--seed N] [--value V] [--learn] "
                   "(WORD... | --accuracy N [--misses])",
                   "type each WORD as taps (Gaussian around the key centres, S key widths) "
                   "through the tap search and print \"TYPED: candidates\" after every key; with "
                   "--accuracy, type the N most frequent words and print how often the word came "
                   "first, among three and on the choice list's first page, and the time per key "
                   "(--misses: each word not among three); with --learn, pick each word wherever "
                   "it stands, print what the learning changed and \"learned: picks P, above "
                   "first Q\"",
                   RunTapCommand);

}  // namespace zorvo

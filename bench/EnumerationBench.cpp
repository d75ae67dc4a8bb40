// The word enumerations on the generated American English database ("EnglishUS") and its
// landscape main keyboard, with every filter open: the trace enumeration of one key pair and of
// every letter-key pair (the whole dictionary), the tap walk, the exact lookup and the fetch by
// id. Counters give the words delivered and the time per word.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Word.h"

namespace {

// Every benchmark here works on one shared English object, obtained through Data(), which reads
// the images once and reopens the filters before each benchmark. That preparation stays outside
// the timed loops. The walks pair a start call with an enumerate call repeated until it returns 0,
// while FindWords and FetchEveryWordById make single calls. Without usable data each benchmark
// skips with an error. Totals over all iterations go to Report, which turns them into the two
// counters.
std::string DataPath(const char* name) {
    const char* dir = std::getenv("ZORVO_DATA_DIR");
    return std::string(dir != nullptr ? dir : ZORVO_BENCH_DATA_DIR) + "/" + name;
}

// A file that cannot be opened gives an empty vector, because the iterator over a failed stream
// equals the end iterator at once. The constructor of English relies on this to notice a missing
// database.
std::vector<uint8_t> ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The dictionary manager on the generated data with every filter open.
struct English {
    // Both images are declared ahead of dbm, so they are destroyed after the manager that was
    // given pointers into them.
    std::vector<uint8_t> database = ReadImage(DataPath("EnglishUS.qdb.le"));
    std::vector<uint8_t> keyboard = ReadImage(DataPath("EnglishUS-LS-Latin1.qkb.le"));
    std::unique_ptr<ZVDbm> dbm = std::make_unique<ZVDbm>();
    // A deque leaves its elements in place when it grows at the end, so a word passed to
    // CollectCompoundParts keeps its address until the next clear().
    std::deque<ZVWordBase> collected;
    bool ready = false;

    // The order matters: the keyboard image is loaded first, then made current, and binding comes
    // after the database image is attached. An early return leaves ready false, as does any bind
    // result other than 1.
    English() {
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        if (database.empty() || !main.LoadImage(keyboard.data(), keyboard.size())) {
            return;
        }
        // The distance is computed from the keyboard itself, so this has to follow a successful
        // LoadImage.
        main.SetRepeatDistance(zorvo::KeyPathRepeatDistance(main));
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        dbm->AttachLanguageImage(database.data(), uint32_t(database.size()));
        ready = dbm->BindLanguageDatabase() == 1;
    }

    // Resets what an earlier benchmark may have left in the manager. It opens each suffix class in
    // every section, then rebuilds the compound groups by walking the suffixes of each key.
    void OpenFilters() {
        collected.clear();
        dbm->SetTrackVisitedWords(0);
        dbm->ClearKeyBitTables();
        dbm->DisableKeyBitFilter();
        for (int s = 0; s < ZVDbm::kSections; ++s) {
            dbm->ClearSvsRange(s);
            for (int c = 0; c < ZVDbm::kSuffixClasses; ++c) {
                dbm->SetSvsSuffixBit(c, s);
            }
        }
        dbm->ClearCompoundGroups();
        for (int key = 0; key < dbm->GetKeyboard(0).GetKeyCount(); ++key) {
            dbm->StartSuffixEnumeration(key, kNoKey, 0);
            for (;;) {
                // The slot is added before the call because the word is filled in place. The call
                // that returns 0 leaves one slot over, which is popped: a key with 3 suffixes adds
                // 4 slots and keeps 3.
                ZVWordBase& word = collected.emplace_back();
                if (dbm->EnumerateSuffixes(word, 0) == 0) {
                    collected.pop_back();
                    break;
                }
                dbm->CollectCompoundParts(word);
            }
        }
    }

    // The cast keeps a character above 127 from turning negative where char is signed.
    int Key(char c) const { return dbm->GetKeyboard(0).GetKeyForChar(uint8_t(c)); }
};

// The lookups change the filters: every benchmark opens them again.
English& Data() {
    // Built on the first call and kept for the process, so a failed load is not tried again by
    // later benchmarks.
    static English english;
    if (english.ready) {
        english.OpenFilters();
    }
    return english;
}

// Takes the total over all iterations, not the count of one. The inverted rate is time divided by
// words, in seconds: 2,000,000 words in 0.5 s give 2.5e-7, which is 250 ns.
void Report(benchmark::State& state, int64_t words) {
    state.counters["words"] = double(words) / double(state.iterations());
    state.counters["ns_per_word"] = benchmark::Counter(
        double(words), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EnumeratePair(benchmark::State& state) {
    English& e = Data();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data: build the data folder first");
        return;
    }
    ZVWordBase word;
    int64_t words = 0;
    for (auto _ : state) {
        // The loop below runs the enumeration to its end, so each iteration has to start it again,
        // and the start is part of the measured time.
        e.dbm->StartWordEnumeration(e.Key('t'), e.Key('h'), 0, false, false, 0, 0);
        while (e.dbm->EnumerateWords(word, 0, false, false) != 0) {
            ++words;
        }
    }
    Report(state, words);
}
BENCHMARK(EnumeratePair)->Unit(benchmark::kMicrosecond);

void EnumerateEveryPair(benchmark::State& state) {
    English& e = Data();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data: build the data folder first");
        return;
    }
    const int letters = e.dbm->GetKeyboard(0).GetLetterKeyCount();
    ZVWordBase word;
    int64_t words = 0;
    for (auto _ : state) {
        for (int first = 0; first < letters; ++first) {
            for (int second = 0; second < letters; ++second) {
                // A start that returns 0 skips the pair without asking for words. With 26 letter
                // keys there would be 676 starts per iteration, and their cost is spread over the
                // words in ns_per_word.
                if (e.dbm->StartWordEnumeration(first, second, 0, false, false, 0, 0) == 0) {
                    continue;
                }
                while (e.dbm->EnumerateWords(word, 0, false, false) != 0) {
                    ++words;
                }
            }
        }
    }
    Report(state, words);
}
BENCHMARK(EnumerateEveryPair)->Unit(benchmark::kMillisecond);

void TapWalk(benchmark::State& state) {
    English& e = Data();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data: build the data folder first");
        return;
    }
    uint8_t room[ZVDbm::TapCandidate::kTextRoom];
    ZVDbm::TapCandidate record;
    // The record holds only a pointer to its text, so room must live as long as the record is in
    // use.
    record.letters = room;
    // Sets of keys as bit masks, one bit per key number, so each number must lie between 0 and 31.
    // Keys 2, 7 and 10 would give 4 + 128 + 1024 = 1156.
    const uint32_t third = 1u << e.Key('e') | 1u << e.Key('i') | 1u << e.Key('a');
    const uint32_t fourth = 1u << e.Key('n') | 1u << e.Key('r');
    int64_t words = 0;
    for (auto _ : state) {
        e.dbm->StartWordEnumeration(e.Key('t'), e.Key('h'), 0, false, false, 0, 0);
        while (e.dbm->EnumerateTapWords(&record, 0, 3, 8, third, fourth, false, false, false,
                                        nullptr) != 0) {
            ++words;
        }
    }
    Report(state, words);
}
BENCHMARK(TapWalk)->Unit(benchmark::kMicrosecond);

void FindWords(benchmark::State& state) {
    English& e = Data();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data: build the data folder first");
        return;
    }
    const char* const texts[] = {"the", "that", "stopping", "queen", "a", "don't", "zzqx"};
    int64_t words = 0;
    for (auto _ : state) {
        for (const char* text : texts) {
            int32_t id = 0;
            benchmark::DoNotOptimize(e.dbm->FindWord(ByteString(text), &id, nullptr, false));
            // Counts lookups, not hits: the words counter reads 7, and the time per word is the
            // mean over the seven texts, found or not.
            ++words;
        }
    }
    Report(state, words);
}
BENCHMARK(FindWords)->Unit(benchmark::kMicrosecond);

void FetchEveryWordById(benchmark::State& state) {
    English& e = Data();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data: build the data folder first");
        return;
    }
    const uint32_t count = e.dbm->GetQdbImage().GetSection(0).wordCount;
    ZVWordBase word;
    int64_t words = 0;
    for (auto _ : state) {
        // Ids start at 1, so the last one equals the word count of section 0. The call's result is
        // added up, so a fetch that returns 0 adds time but no word.
        for (uint32_t id = 1; id <= count; ++id) {
            words += e.dbm->FetchWordById(id, 0, false, word, true);
        }
    }
    Report(state, words);
}
BENCHMARK(FetchEveryWordById)->Unit(benchmark::kMillisecond);

}  // namespace

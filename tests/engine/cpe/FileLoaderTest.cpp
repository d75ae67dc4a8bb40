// The model files: header refusals, the n-gram list load with its clamps and its budget, the
// writers, the image round trip and its bound checks, and the text import.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cpe/FileLoader.h"
#include "cpe/ModelFormat.h"
#include "engine/cpe/CpeFakes.h"
#include "runtime/ByteView.h"

using CPE::FileLoader;
using CPE::LM;

namespace fmt = zorvo::cpe;

namespace {

constexpr uint32_t kNone = CPE::kMissingWordId;
const uint8_t kIdentity[33] = "0123456789abcdef0123456789ABCDEF";
const wchar_t* const kPath = L"/data/EnglishUS.cpe.bin";

std::vector<uint8_t> Header(int type, int version) {
    std::vector<uint8_t> bytes(fmt::kHeaderSize);
    fmt::WriteHeader(bytes.data(), type, version, kIdentity, 32);
    return bytes;
}

void AddRecord(std::vector<uint8_t>& bytes, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t count) {
    for (uint32_t v : {w1, w2, w3, count}) {
        uint8_t b[4];
        zorvo::WriteU32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
    }
}

// Records the additions a load makes.
struct RecordingModel : CPE::ILanguageModel {
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool, uint16_t>> added;
    int AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) override {
        added.emplace_back(w1, w2, w3, dynamic, count);
        return 1;
    }
    int IncrementNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic) override {
        return AddNgram(w1, w2, w3, dynamic, 1);
    }
    void ForEachNgram(CPE::INgramHandler&) override {}
};

class FileLoaderTest : public ::testing::Test, public zorvo::test::CpeServicesFixture {
protected:
    FileLoader loader{Services()};

    bool LoadList(const std::vector<uint8_t>& bytes, RecordingModel& model, uint32_t budget = 0,
                  bool* early = nullptr) {
        files.files[kPath] = bytes;
        return loader.LoadNgramList(model, kPath, kIdentity, 32, true, budget, early);
    }
};

TEST_F(FileLoaderTest, HeaderRefusals) {
    auto withByte = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const std::vector<uint8_t> list = Header(1, 1);
    const std::string parse = "FileLoader::startLoad - error reading file - parse failure";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t identityLength;
        std::string line;
    } rows[] = {
        {"63 bytes", std::vector<uint8_t>(list.begin(), list.end() - 1), 32,
         "FileLoader::startLoad - file size too small: 63"},
        {"a type digit that is no digit", withByte(list, 9, 'x'), 32, parse},
        {"another magic byte", withByte(list, 3, 'Q'), 32, parse},
        {"the identity's last byte", withByte(list, 47, '!'), 32, parse},
        {"an identity shorter than 32 bytes", list, 31, parse},
        {"an image offered as a list", Header(2, 0), 32,
         "FileLoader::startLoad - expected file type: 1-1, found: 2"},
        {"another version", Header(1, 2), 32,
         "FileLoader::startLoad - expected file versions: 1-1, found: 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.lines.clear();
        files.files[kPath] = row.bytes;
        RecordingModel model;
        EXPECT_FALSE(loader.LoadNgramList(model, kPath, kIdentity, row.identityLength, true, 0));
        EXPECT_TRUE(log.Has(row.line, 0)) << (log.lines.empty() ? "" : log.lines[0].second);
        EXPECT_TRUE(model.added.empty());
    }
    RecordingModel model;
    EXPECT_FALSE(loader.LoadNgramList(model, L"/data/missing.bin", kIdentity, 32, true, 0));
    EXPECT_TRUE(log.Has("FileLoader::startLoad - open failed"));
}

TEST_F(FileLoaderTest, NgramListRecords) {
    RecordingModel empty;
    EXPECT_TRUE(LoadList(Header(1, 1), empty));
    EXPECT_TRUE(empty.added.empty());

    std::vector<uint8_t> bytes = Header(1, 1);
    AddRecord(bytes, 1, 1, 500, 70000);      // clamped
    AddRecord(bytes, 7, 8, 0, 5);            // no word: skipped
    AddRecord(bytes, 0x1000001, 10, 11, 3);  // cut to 24 bits
    AddRecord(bytes, 1, 10, 11, 2);
    bytes.insert(bytes.end(), 10, 0xAB);  // a tail shorter than a record
    RecordingModel model;
    EXPECT_TRUE(LoadList(bytes, model));
    using Added = std::tuple<uint32_t, uint32_t, uint32_t, bool, uint16_t>;
    EXPECT_EQ(
        model.added,
        (std::vector<Added>{{1, 1, 500, true, 65535}, {1, 10, 11, true, 3}, {1, 10, 11, true, 2}}));
}

TEST_F(FileLoaderTest, LoadOverItsBudgetStopsAndSaysSo) {
    std::vector<uint8_t> bytes = Header(1, 1);
    for (uint32_t i = 0; i < 1300; ++i) {
        AddRecord(bytes, 1, 1, 4 + i, 1);
    }
    {
        RecordingModel model;
        files.tickPerCall = 3001;  // past the budget at the first check
        bool early = false;
        EXPECT_TRUE(LoadList(bytes, model, 3000, &early));
        EXPECT_TRUE(early);
        EXPECT_TRUE(model.added.empty());
        EXPECT_TRUE(log.Has("Early termination of model load: 0 of 1300 records", 1));
    }
    {
        RecordingModel model;
        files.tickPerCall = 1200;  // checks at 0, 625 and 1250: the third is past 3000
        bool early = false;
        EXPECT_TRUE(LoadList(bytes, model, 3000, &early));
        EXPECT_TRUE(early);
        EXPECT_EQ(model.added.size(), 1250u);
        EXPECT_TRUE(log.Has("Early termination of model load: 1250 of 1300 records", 1));
    }
    {
        RecordingModel model;
        bool early = true;
        EXPECT_TRUE(LoadList(bytes, model, 0, &early));  // no budget
        EXPECT_FALSE(early);
        EXPECT_EQ(model.added.size(), 1300u);
    }
}

TEST_F(FileLoaderTest, DynamicCountsSaveAndLoadBack) {
    LM model(&lookup, 64);
    model.AddNgram(kNone, 10, 11, true, 2);
    model.AddNgram(kNone, 10, 12, false, 9);  // static: never saved
    ASSERT_TRUE(loader.SaveNgramList(model, kPath, kIdentity, 32));
    std::vector<uint8_t> expected = Header(1, 1);
    AddRecord(expected, 1, 10, 11, 2);
    EXPECT_EQ(files.files[kPath], expected);

    LM learned(&lookup, 64);
    learned.TrainOnContext({2, 10, 11, 12});
    learned.TrainOnContext({10, 11, 3, 13});
    learned.AddNgram(kNone, kNone, 13, true, 40000);
    ASSERT_TRUE(loader.SaveNgramList(learned, kPath, kIdentity, 32));
    LM loaded(&lookup, 64);
    ASSERT_TRUE(loader.LoadNgramList(loaded, kPath, kIdentity, 32, true, 3000));
    for (uint32_t h2 : {kNone, 2u, 10u, 11u}) {
        for (uint32_t h1 : {kNone, 2u, 3u, 10u, 11u, 12u}) {
            for (uint32_t w : {10u, 11u, 12u, 13u}) {
                EXPECT_EQ(loaded.GetCount(h2, h1, w, true), learned.GetCount(h2, h1, w, true))
                    << h2 << " " << h1 << " " << w;
                EXPECT_FLOAT_EQ(loaded.GetProbability(h2, h1, w),
                                learned.GetProbability(h2, h1, w));
            }
        }
    }
}

TEST_F(FileLoaderTest, AFailedSaveKeepsTheOldFile) {
    LM model(&lookup, 64);
    model.AddNgram(kNone, 10, 11, true, 2);
    files.files[kPath] = {1, 2, 3};
    files.failReplace = true;
    EXPECT_FALSE(loader.SaveNgramList(model, kPath, kIdentity, 32));
    EXPECT_FALSE(loader.SaveImage(model, kPath, kIdentity, 32));
    EXPECT_EQ(files.files[kPath], (std::vector<uint8_t>{1, 2, 3}));
}

// A model of static bigrams with a large node, as the builder makes one.
std::unique_ptr<LM> StaticModel(CPE::IDictLookup* lookup) {
    auto model = std::make_unique<LM>(lookup, 1024);
    for (uint32_t w = 4; w < 400; ++w) {
        model->AddNgram(kNone, 10, w, false, uint16_t(1 + w % 23));
        model->AddNgram(kNone, w, 10, false, 2);
    }
    model->AddNgram(kNone, 11, 12, false, 65535);
    model->AddNgram(kNone, 11, 13, true, 4);          // dynamic: not in an image
    model->IncrementNgram(kNone, kNone, 500, false);  // a word without successors
    return model;
}

TEST_F(FileLoaderTest, ImageGivesTheSameProbabilities) {
    std::unique_ptr<LM> model = StaticModel(&lookup);
    ASSERT_TRUE(loader.SaveImage(*model, kPath, kIdentity, 32));
    std::unique_ptr<LM> loaded(loader.LoadImage(kPath, kIdentity, 32));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSlotCount(), model->GetSlotCount());
    EXPECT_EQ(loaded->GetUsedCount(), model->GetUsedCount());
    for (uint32_t h1 : {10u, 11u, 57u, 399u, 500u}) {
        for (uint32_t w = 4; w < 420; w += 3) {
            uint16_t a = 0;
            uint16_t b = 0;
            ASSERT_EQ(model->FindWord(w, &a), loaded->FindWord(w, &b));
            EXPECT_EQ(a, b);
            EXPECT_EQ(loaded->GetCount(kNone, h1, w, false), model->GetCount(kNone, h1, w, false));
            EXPECT_NEAR(loaded->GetBackoffWeight(kNone, h1, false),
                        model->GetBackoffWeight(kNone, h1, false), 1e-5);
        }
    }
    EXPECT_EQ(loaded->GetCount(kNone, 11, 13, true), 0u);
    std::vector<uint32_t> best;
    std::vector<uint32_t> bestLoaded;
    model->GetSuccessors(kNone, 10, best, 8);
    loaded->GetSuccessors(kNone, 10, bestLoaded, 8);
    EXPECT_EQ(bestLoaded, best);

    std::unique_ptr<LM> other(loader.LoadImage(
        kPath, reinterpret_cast<const uint8_t*>("another database's identity....."), 32));
    EXPECT_EQ(other, nullptr);
}

TEST_F(FileLoaderTest, DamagedImagesAreRefused) {
    std::unique_ptr<LM> model = StaticModel(&lookup);
    ASSERT_TRUE(loader.SaveImage(*model, kPath, kIdentity, 32));
    const std::vector<uint8_t> good = files.files[kPath];
    zorvo::ByteView view(good.data(), good.size());
    ASSERT_FALSE(fmt::CheckImage(view));
    const uint32_t n = view.U32(fmt::kSlotCountOffset);
    uint32_t withList = 0;  // the first slot with a successor list
    for (uint32_t i = 0; i < n && withList == 0; ++i) {
        if (view.U32(fmt::kSlotTableOffset + 8 * i + 4) != 0) {
            withList = fmt::kSlotTableOffset + 8 * i;
        }
    }
    ASSERT_NE(withList, 0u);
    const uint32_t list = view.U32(withList + 4);
    auto set32 = [&](uint32_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        zorvo::WriteU32(bytes.data() + at, value);
        return bytes;
    };
    auto set16 = [&](uint32_t at, uint16_t value) {
        std::vector<uint8_t> bytes = good;
        zorvo::WriteU16(bytes.data() + at, value);
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string why;
    } rows[] = {
        {"a slot count of 3", set32(fmt::kSlotCountOffset, 3), "slot count"},
        {"a slot count of 0", set32(fmt::kSlotCountOffset, 0), "slot count"},
        {"more than 65536 slots", set32(fmt::kSlotCountOffset, 131072), "slot count"},
        {"a table past the end",
         std::vector<uint8_t>(good.begin(), good.begin() + fmt::kSlotTableOffset + 8 * n - 1),
         "slot table past the end"},
        {"a used count above the slots in use", set32(fmt::kUsedCountOffset, n), "used count"},
        {"a slot state of 2", set32(withList, 0x2000000 | 10), "unknown slot state"},
        {"a list inside the slot table", set32(withList + 4, fmt::kSlotTableOffset),
         "successor list outside the file"},
        {"a list past the end", set32(withList + 4, uint32_t(good.size()) - 1),
         "successor list outside the file"},
        {"a list longer than the file", set16(list, 0xFFFF), "successor list past the end"},
        {"a key that is no slot", set16(list + 2, uint16_t(n)), "successor key not a slot"},
        {"an image cut short", std::vector<uint8_t>(good.begin(), good.end() - 2),
         "successor list past the end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.lines.clear();
        files.files[kPath] = row.bytes;
        EXPECT_EQ(std::unique_ptr<LM>(loader.LoadImage(kPath, kIdentity, 32)), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].second.find("FileLoader::LoadImage - bad image: "),
                  std::string::npos);
        EXPECT_NE(log.lines[0].second.find(row.why), std::string::npos) << log.lines[0].second;
    }
}

TEST_F(FileLoaderTest, RandomDamageNeverCrashesTheImageLoad) {
    LM small(&lookup, 64);
    for (uint32_t w = 4; w < 30; ++w) {
        small.AddNgram(kNone, 4 + w % 5, w, false, uint16_t(w));
    }
    ASSERT_TRUE(loader.SaveImage(small, kPath, kIdentity, 32));
    const std::vector<uint8_t> good = files.files[kPath];
    uint32_t seed = 77;
    auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = good;
        for (uint32_t flips = 1 + next(4); flips > 0; --flips) {
            bytes[fmt::kSlotCountOffset + next(uint32_t(bytes.size()) - fmt::kSlotCountOffset)] =
                uint8_t(next(256));
        }
        if (next(4) == 0) {
            bytes.resize(fmt::kHeaderSize + next(uint32_t(bytes.size()) - fmt::kHeaderSize));
        }
        files.files[kPath] = bytes;
        std::unique_ptr<LM> model(loader.LoadImage(kPath, kIdentity, 32));
        if (model != nullptr) {
            ++loaded;
            // Whatever was accepted answers every query and takes new words.
            std::vector<uint32_t> best;
            for (uint32_t w = 4; w < 40; ++w) {
                model->GetProbability(kNone, 4 + w % 5, w);
                model->GetSuccessors(kNone, w, best, 8);
            }
            model->TrainOnContext({2, 5, 6, 7});
        }
    }
    EXPECT_GT(loaded, 0);
}

class TextModelTest : public FileLoaderTest {
protected:
    void SetUp() override { lookup.words = {{L"a", 10}, {L"b", 11}, {L"c", 12}, {L"d", 13}}; }
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool, uint16_t>> Import(
        const std::string& text, size_t cacheSize = 0) {
        files.files[L"/text.txt"].assign(text.begin(), text.end());
        RecordingModel model;
        EXPECT_EQ(CPE::LoadTextModel(loader, model, L"/text.txt", false, cacheSize), 1);
        return model.added;
    }
};

TEST_F(TextModelTest, LinesBecomeNgrams) {
    using Added = std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool, uint16_t>>;
    const struct {
        const char* name;
        std::string text;
        Added added;
    } rows[] = {
        {"a unigram", "a 4\n", {{1, 1, 10, false, 4}}},
        {"a bigram", "a b 4\n", {{1, 10, 11, false, 4}}},
        {"a trigram with tabs", "a\tb\tc\t12\n", {{10, 11, 12, false, 12}}},
        {"four words", "a b c d 4\n", {}},
        {"a comment line", "# a 4\na 2\n", {{1, 1, 10, false, 2}}},
        {"no final line break", "a 4\nb 5", {{1, 1, 10, false, 4}}},
        {"CR LF and CR",
         "a 1\r\nb 2\rc 3\r\n",
         {{1, 1, 10, false, 1}, {1, 1, 11, false, 2}, {1, 1, 12, false, 3}}},
        {"an unknown word is left out", "a zz b 6\n", {{1, 10, 11, false, 6}}},
        {"a count kept to 16 bits", "a 65537\n", {{1, 1, 10, false, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Import(row.text), row.added);
    }
    EXPECT_TRUE(log.Has("Unable to obtain ID:  zz"));
}

TEST_F(TextModelTest, LongTokensAreCutAndAFullCacheStopsCaching) {
    std::string longWord(150, 'x');
    lookup.words[std::wstring(99, L'x')] = 20;
    EXPECT_EQ(Import(longWord + " 3\n"),
              (std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool, uint16_t>>{
                  {1, 1, 20, false, 3}}));

    lookup.lookups = 0;
    // A cache of 3 entries keeps 2 words; the others are looked up each time and still found.
    auto added = Import("a 1\nb 1\nc 1\nd 1\na 1\nd 1\n", 3);
    EXPECT_EQ(added.size(), 6u);
    EXPECT_EQ(std::get<2>(added[5]), 13u);
    EXPECT_EQ(lookup.lookups, 5);
    log.lines.clear();
    RecordingModel model;
    EXPECT_EQ(CPE::LoadTextModel(loader, model, L"/none.txt", false), 0);
    EXPECT_TRUE(log.Has("CpEngine::LoadTextModel open failed"));
}

}  // namespace

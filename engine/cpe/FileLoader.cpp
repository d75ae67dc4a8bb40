/*
 * Moves language models between files and memory in three forms: a binary image of static counts,
 * a binary list of learned n-grams and a plain text list. Both binary loads start in startLoad,
 * which hands over the file's bytes once its header checks have passed; the callers then parse
 * from memory with the file already closed. Both saves build the complete content in memory and
 * replace the file in one call. An image names successors by slot number, so slots keep their
 * order on the way out and back, while the two list forms go through AddNgram with word ids.
 */
#include "cpe/FileLoader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cpe/CpeParameters.h"
#include "cpe/ModelFormat.h"
#include "runtime/Str.h"

namespace CPE {

namespace fmt = zorvo::cpe;

namespace {

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    size_t at = out.size();
    out.resize(at + 4);
    // The address is taken after the resize, which may have moved the buffer.
    zorvo::WriteU32(out.data() + at, v);
}

// The result is exactly kHeaderSize long, so both savers can append their data straight after it.
std::vector<uint8_t> Header(int type, int version, const uint8_t* identity, size_t length) {
    std::vector<uint8_t> header(fmt::kHeaderSize);
    fmt::WriteHeader(header.data(), type, version, identity, length);
    return header;
}

// Writes the bytes as the file's whole new content.
bool WriteWhole(IFileSystem& files, const wchar_t* path, const std::vector<uint8_t>& bytes) {
    IFileSystem::IFileObject* file = files.Open(path, true);
    if (file == nullptr) {
        return false;
    }
    bool written = file->ReplaceContent(bytes.data(), int(bytes.size()));
    files.Close(file);
    return written;
}

}  // namespace

bool FileLoader::startLoad(const wchar_t* path, const uint8_t* identity, size_t identityLength,
                           int typeMin, int typeMax, int* type, int versionMin, int versionMax,
                           int* version, std::vector<uint8_t>& bytes) {
    bytes.clear();
    ILog& log = *services.log;
    IFileSystem::IFileObject* file = services.fileSystem->Open(path, false);
    if (file == nullptr) {
        log.Log(0, "FileLoader::startLoad - open failed");
        return false;
    }
    // The comparison is signed, so a negative size is refused here too and does not reach the
    // resize below.
    int size = file->GetSize();
    if (size < int(fmt::kHeaderSize)) {
        log.Log(0, "FileLoader::startLoad - file size too small: %d", size);
        services.fileSystem->Close(file);
        return false;
    }
    bytes.resize(size_t(size));
    int read = file->Read(bytes.data(), size, 0);
    // Closing before the checks means that none of the later returns has to release the file.
    services.fileSystem->Close(file);
    if (read != size) {
        log.Log(0, "FileLoader::startLoad - error reading file - size not read: %d of %d", read,
                size);
        bytes.clear();
        return false;
    }
    zorvo::ByteView view(bytes.data(), bytes.size());
    int foundType = 0;
    int foundVersion = 0;
    // The order matters: a null or short identity is ruled out before memcmp reads kIdentitySize
    // bytes from it. All these failures share one log line.
    if (!fmt::ParseMagic(view, &foundType, &foundVersion) || identity == nullptr ||
        identityLength < fmt::kIdentitySize ||
        std::memcmp(bytes.data() + fmt::kIdentityOffset, identity, fmt::kIdentitySize) != 0) {
        log.Log(0, "FileLoader::startLoad - error reading file - parse failure");
        bytes.clear();
        return false;
    }
    // Both ends of the range are accepted; LoadImage and LoadNgramList pass the same value twice
    // to demand one exact type.
    if (typeMin >= 0 && (foundType < typeMin || foundType > typeMax)) {
        log.Log(0, "FileLoader::startLoad - expected file type: %d-%d, found: %d", typeMin, typeMax,
                foundType);
        bytes.clear();
        return false;
    }
    if (versionMin >= 0 && (foundVersion < versionMin || foundVersion > versionMax)) {
        log.Log(0, "FileLoader::startLoad - expected file versions: %d-%d, found: %d", versionMin,
                versionMax, foundVersion);
        bytes.clear();
        return false;
    }
    // The outputs are written once every check has passed, so after a failure the caller's
    // variables keep their old values.
    if (type != nullptr) {
        *type = foundType;
    }
    if (version != nullptr) {
        *version = foundVersion;
    }
    return true;
}

// Rebuilds the table in two passes: first all slot keys, then the successor list of each present
// slot. The caller owns the returned model.
LM* FileLoader::LoadImage(const wchar_t* path, const uint8_t* identity, size_t identityLength) {
    std::vector<uint8_t> bytes;
    if (!startLoad(path, identity, identityLength, fmt::kImageType, fmt::kImageType, nullptr,
                   fmt::kImageVersion, fmt::kImageVersion, nullptr, bytes)) {
        return nullptr;
    }
    zorvo::ByteView view(bytes.data(), bytes.size());
    // The loops below take counts and offsets from the file without testing them, so this check
    // has to come first.
    if (zorvo::Refusal refusal = fmt::CheckImage(view)) {
        services.log->Log(0, "FileLoader::LoadImage - bad image: %s at offset %u", refusal.what,
                          unsigned(refusal.offset));
        return nullptr;
    }
    uint32_t n = view.U32(fmt::kSlotCountOffset);
    std::vector<uint32_t> keys(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The whole key is copied, state byte included, and its position is kept because the
        // successor lists refer to words by slot index.
        keys[i] = view.U32(fmt::kSlotTableOffset + size_t(i) * fmt::kSlotSize);
    }
    LM* model = new LM(services.dictLookup, keys, view.U32(fmt::kUsedCountOffset));
    std::vector<uint16_t> successorKeys;
    std::vector<uint16_t> counts;
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = fmt::kSlotTableOffset + size_t(i) * fmt::kSlotSize;
        uint32_t offset = view.U32(at + 4);
        // SaveImage writes offset 0 for a word without successors; a real block cannot start there
        // because the header does.
        if ((view.U32(at) >> 24) != fmt::kSlotPresent || offset == 0) {
            continue;
        }
        // A block is its length m, then m keys, then m counts, all 16-bit. With m = 3 at offset
        // 1000, the keys are at 1002 to 1006, the counts at 1008 to 1012, and the block ends at
        // 1014.
        uint16_t m = view.U16(offset);
        successorKeys.resize(m);
        counts.resize(m);
        for (uint16_t k = 0; k < m; ++k) {
            successorKeys[k] = view.U16(offset + 2 + 2 * size_t(k));
            counts[k] = view.U16(offset + 2 + 2 * size_t(m) + 2 * size_t(k));
        }
        model->LoadSuccessors(i, successorKeys.data(), counts.data(), m, false);
    }
    return model;
}

bool FileLoader::LoadNgramList(ILanguageModel& model, const wchar_t* path, const uint8_t* identity,
                               size_t identityLength, bool dynamic, uint32_t budgetMs,
                               bool* stoppedEarly) {
    if (stoppedEarly != nullptr) {
        *stoppedEarly = false;
    }
    // The clock starts before the file is read, so the reading time counts against the budget too.
    int64_t t0 = services.fileSystem->GetTimeMs();
    std::vector<uint8_t> bytes;
    if (!startLoad(path, identity, identityLength, fmt::kNgramListType, fmt::kNgramListType,
                   nullptr, fmt::kNgramListVersion, fmt::kNgramListVersion, nullptr, bytes)) {
        return false;
    }
    zorvo::ByteView view(bytes.data(), bytes.size());
    // The division drops an incomplete record at the end of the file.
    size_t records = (bytes.size() - fmt::kHeaderSize) / fmt::kRecordSize;
    for (size_t k = 0; k < records; ++k) {
        // The clock is read once per kLoadCheckInterval records to keep its cost low. Since k = 0
        // is tested as well, a slow read can end the load before any record is added.
        if (budgetMs != 0 && k % kLoadCheckInterval == 0) {
            int64_t elapsed = services.fileSystem->GetTimeMs() - t0;
            // A clock that went backwards also counts as an exhausted budget.
            if (elapsed < 0 || elapsed > int64_t(budgetMs)) {
                services.log->Log(1, "Early termination of model load: %d of %d records", int(k),
                                  int(records));
                if (stoppedEarly != nullptr) {
                    *stoppedEarly = true;
                }
                // Stopping early still returns true, so only stoppedEarly tells a partial model
                // from a complete one.
                return true;
            }
        }
        size_t at = fmt::kHeaderSize + k * fmt::kRecordSize;
        uint32_t w3 = view.U32(at + 8);
        if (w3 == 0) {
            continue;
        }
        uint32_t count = view.U32(at + 12);
        // Ids are cut to their 24 bits. The count is capped before it is narrowed: 70000 becomes
        // 65535, where a plain cast would wrap to 4464.
        model.AddNgram(view.U32(at) & 0xFFFFFF, view.U32(at + 4) & 0xFFFFFF, w3 & 0xFFFFFF, dynamic,
                       uint16_t(count > 65535 ? 65535 : count));
    }
    return true;
}

// ForEachNgram reports both kinds and also words with a count of zero, so the filtering is done
// here. The four values go out in the order in which LoadNgramList reads them, at offsets 0, 4, 8
// and 12 of a record.
void SaveNgramHandler::HandleNgram(uint32_t w1, uint32_t w2, uint32_t w3, int count, bool dynamic) {
    if (dynamic != kind || count == 0) {
        return;
    }
    AppendU32(bytes, w1);
    AppendU32(bytes, w2);
    AppendU32(bytes, w3);
    AppendU32(bytes, uint32_t(count));
}

bool FileLoader::SaveNgramList(ILanguageModel& model, const wchar_t* path, const uint8_t* identity,
                               size_t identityLength) {
    SaveNgramHandler handler(true);
    // The header goes into the handler's own buffer before the walk, so the records land directly
    // behind it.
    handler.Bytes() = Header(fmt::kNgramListType, fmt::kNgramListVersion, identity, identityLength);
    model.ForEachNgram(handler);
    return WriteWhole(*services.fileSystem, path, handler.Bytes());
}

bool FileLoader::SaveImage(LM& model, const wchar_t* path, const uint8_t* identity,
                           size_t identityLength) {
    std::vector<uint32_t> keys;
    uint32_t used = 0;
    model.CopySlots(keys, &used);
    uint32_t n = uint32_t(keys.size());
    std::vector<uint8_t> bytes =
        Header(fmt::kImageType, fmt::kImageVersion, identity, identityLength);
    AppendU32(bytes, n);
    AppendU32(bytes, used);
    // The whole slot table is reserved first; successor blocks are then appended behind it while
    // the loop fills in the entries.
    bytes.resize(fmt::kSlotTableOffset + size_t(n) * fmt::kSlotSize);
    std::vector<uint16_t> successorKeys;
    std::vector<uint16_t> counts;
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = fmt::kSlotTableOffset + size_t(i) * fmt::kSlotSize;
        uint32_t offset = 0;
        if (model.ListSuccessors(i, false, successorKeys, counts) && !successorKeys.empty()) {
            // The current end of the buffer is where the new block will start, so it is noted
            // before the resize.
            offset = uint32_t(bytes.size());
            size_t m = successorKeys.size();
            bytes.resize(bytes.size() + 2 + 4 * m);
            uint8_t* out = bytes.data() + offset;
            zorvo::WriteU16(out, uint16_t(m));
            for (size_t k = 0; k < m; ++k) {
                zorvo::WriteU16(out + 2 + 2 * k, successorKeys[k]);
                zorvo::WriteU16(out + 2 + 2 * m + 2 * k, counts[k]);
            }
        }
        // The entry is addressed from bytes.data() again because appending the block may have
        // moved the buffer.
        zorvo::WriteU32(bytes.data() + at, keys[i]);
        zorvo::WriteU32(bytes.data() + at + 4, offset);
    }
    return WriteWhole(*services.fileSystem, path, bytes);
}

namespace {

// The text import's memory of words already resolved: FNV-1 hashed, linear probing.
class WordCache {
public:
    // The size must not be zero, since Probe takes a remainder by it; LoadTextModel replaces 0
    // with kTextWordCacheSize.
    explicit WordCache(size_t size) : entries(size) {}

    // The entry where the probe for token stops: the token's or an empty one.
    size_t Probe(const std::string& token) const {
        uint32_t h = 2166136261u;
        for (unsigned char b : token) {
            h = (h * 16777619u) ^ b;
        }
        // A remainder, unlike the bit mask in LM, lets the cache have a size that is not a power
        // of two.
        size_t at = h % entries.size();
        while (entries[at].used && entries[at].text != token) {
            at = (at + 1) % entries.size();
        }
        return at;
    }
    bool Found(size_t at) const { return entries[at].used; }
    uint32_t Id(size_t at) const { return entries[at].id; }
    // Keeps one entry empty so that every probe ends.
    void Store(size_t at, const std::string& token, uint32_t id) {
        // A cache of 4 entries takes 3 words; later words are not remembered and go to the
        // dictionary at each occurrence.
        if (stored + 1 >= entries.size()) {
            return;
        }
        entries[at] = {true, token, id};
        ++stored;
    }

private:
    struct Entry {
        bool used = false;
        std::string text;
        uint32_t id = 0;
    };
    std::vector<Entry> entries;
    size_t stored = 0;
};

}  // namespace

// Words are resolved to ids as their separators are met, and an n-gram is added when its line end
// is reached. For "the cat 12", the two spaces put both words into line, and the 12 left in token
// becomes the count of the bigram.
int LoadTextModel(FileLoader& loader, ILanguageModel& model, const wchar_t* path, bool dynamic,
                  size_t cacheSize) {
    const EngineServices& services = loader.GetServices();
    IFileSystem::IFileObject* file = services.fileSystem->Open(path, false);
    if (file == nullptr) {
        services.log->Log(0, "CpEngine::LoadTextModel open failed");
        return 0;
    }
    int size = file->GetSize();
    // A file of size zero or less is treated as empty text, which still counts as read and returns
    // 1.
    std::vector<uint8_t> text(size_t(size > 0 ? size : 0));
    int read = size > 0 ? file->Read(text.data(), size, 0) : 0;
    services.fileSystem->Close(file);
    if (read < 0) {
        read = 0;
    }
    WordCache cache(cacheSize != 0 ? cacheSize : kTextWordCacheSize);
    std::string token;
    std::vector<uint32_t> line;
    auto endToken = [&]() {
        size_t at = cache.Probe(token);
        if (cache.Found(at)) {
            line.push_back(cache.Id(at));
        } else {
            uint32_t ids[10];
            Str word(token.c_str());
            int count = services.dictLookup != nullptr
                            ? services.dictLookup->LookupWord(word.GetBufferPointer(), ids, 10)
                            : 0;
            // A word is accepted when the dictionary gives exactly one id. Failures are not
            // cached, so they are looked up and logged each time they occur.
            if (count == 1) {
                cache.Store(at, token, ids[0]);
                line.push_back(ids[0]);
            } else {
                services.log->Log(0, "Unable to obtain ID:  %s", token.c_str());
            }
        }
        token.clear();
    };
    for (int i = 0; i < read; ++i) {
        char c = char(text[size_t(i)]);
        if (c == ' ' || c == '\t') {
            endToken();
        } else if (c == '\n' || c == '\r') {
            uint16_t count = uint16_t(std::strtol(token.c_str(), nullptr, 10));
            // The number of words collected picks the order of the n-gram, with missing history
            // filled by kMissingWordId. The empty line seen between '\r' and '\n' has no words and
            // adds nothing.
            if (line.size() == 1) {
                model.AddNgram(kMissingWordId, kMissingWordId, line[0], dynamic, count);
            } else if (line.size() == 2) {
                model.AddNgram(kMissingWordId, line[0], line[1], dynamic, count);
            } else if (line.size() == 3) {
                model.AddNgram(line[0], line[1], line[2], dynamic, count);
            }
            token.clear();
            line.clear();
        } else if (c == '#') {
            while (i < read && text[size_t(i)] != '\n') {
                ++i;
            }
        } else if (token.size() < size_t(kTextTokenMax)) {
            // Characters beyond kTextTokenMax are dropped, so a longer word is looked up in its
            // shortened form.
            token.push_back(c);
        }
    }
    return 1;
}

}  // namespace CPE

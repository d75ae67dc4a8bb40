#pragma once

// In-memory stand-ins for the prediction's log, files and dictionary, for the model tests.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cpe/EngineServices.h"

namespace zorvo::test {

class RecordingLog : public CPE::ILog {
public:
    void Log(int level, const char* format, ...) override {
        char line[1000];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines.push_back({level, line});
    }
    bool Has(const std::string& text, int level = -1) const {
        for (const auto& [l, line] : lines) {
            if (line == text && (level < 0 || l == level)) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<int, std::string>> lines;
};

class MemoryFileSystem : public CPE::IFileSystem {
public:
    class File : public IFileObject {
    public:
        File(MemoryFileSystem& owner, std::wstring name) : owner(owner), name(std::move(name)) {}
        int Read(void* buffer, int size, int position) override {
            const std::vector<uint8_t>& bytes = owner.files[name];
            if (position < 0 || size_t(position) > bytes.size()) {
                return -1;
            }
            int n = std::min<int>(size, int(bytes.size()) - position);
            std::copy(bytes.begin() + position, bytes.begin() + position + n,
                      static_cast<uint8_t*>(buffer));
            return n;
        }
        int Write(const void* buffer, int size, int position) override {
            std::vector<uint8_t>& bytes = owner.files[name];
            if (bytes.size() < size_t(position + size)) {
                bytes.resize(size_t(position + size));
            }
            std::copy(static_cast<const uint8_t*>(buffer),
                      static_cast<const uint8_t*>(buffer) + size, bytes.begin() + position);
            return size;
        }
        int GetSize() override { return int(owner.files[name].size()); }
        bool ReplaceContent(const void* bytes, int size) override {
            if (owner.failReplace) {
                return false;
            }
            const auto* p = static_cast<const uint8_t*>(bytes);
            owner.files[name].assign(p, p + size);
            return true;
        }

    private:
        MemoryFileSystem& owner;
        std::wstring name;
    };

    bool FileExists(const wchar_t* name) override { return files.count(name) != 0; }
    IFileObject* Open(const wchar_t* name, bool forWriting) override {
        if (!forWriting && files.count(name) == 0) {
            return nullptr;
        }
        files[name];
        return new File(*this, name);
    }
    void Close(IFileObject* file) override { delete file; }
    void Delete(const wchar_t* name) override { files.erase(name); }
    // Moves the file to its name, ".bad-" and a count, as the engine's files add a time stamp;
    // refused while failAside is set.
    bool KeepAside(const wchar_t* name) override {
        if (failAside || files.count(name) == 0) {
            return false;
        }
        const std::wstring aside = std::wstring(name) + L".bad-" + std::to_wstring(++asides);
        files[aside] = files[name];
        files.erase(name);
        return true;
    }
    int64_t GetTimeMs() override {
        int64_t now = clock;
        clock += tickPerCall;
        return now;
    }

    std::map<std::wstring, std::vector<uint8_t>> files;
    int64_t clock = 1000;
    int64_t tickPerCall = 0;  // how far the clock moves at each reading
    bool failReplace = false;
    bool failAside = false;
    int asides = 0;
};

// Ids from a table of texts; the frequency class of an id is its value mod 8.
class TableLookup : public CPE::IDictLookup {
public:
    int LookupWord(const wchar_t* text, uint32_t* ids, int maxCount) override {
        ++lookups;
        auto found = words.find(text);
        if (found == words.end() || maxCount < 1) {
            return 0;
        }
        ids[0] = found->second;
        return 1;
    }
    int GetFrequencyClass(uint32_t id) override { return int(id % 8); }
    std::map<std::wstring, uint32_t> words;
    int lookups = 0;
};

struct CpeServicesFixture {
    RecordingLog log;
    MemoryFileSystem files;
    TableLookup lookup;
    CPE::EngineServices Services() { return {&log, &files, &lookup}; }
};

}  // namespace zorvo::test

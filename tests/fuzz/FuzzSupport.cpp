/*
 * Gives the fuzz targets an engine running on fakes, helpers for the files in its folders, inputs
 * with matching checksums and a way to fail. A target starts the engine once, then for each input
 * clears the records, sets the checksum lanes and writes the file where the engine reads it. The
 * bridge's records, the Dbm and the files outlive a single input, so there are separate helpers to
 * reset them.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dbm/Dbm.h"
#include "dbm/LanguageFormat.h"
#include "runtime/Charset.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "support/QdbFixture.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace zorvo::fuzz {

namespace fs = std::filesystem;

void StartEngine() {
    // The static initializer runs on the first call only, so further calls do nothing. The comma
    // expression gives it a value whatever the start returns.
    static const bool started = (FakeBridge::StartStateMachine(new TestFactory()), true);
    (void)started;
}

// The old Dbm is released first, so do not keep a reference from an earlier call.
ZVDbm& FreshDbm() {
    ReleaseDbm();
    return *GetDbm();
}

void ReleaseDbm() {
    GetObjectFactory()->ReleaseDbm();
}

void ForgetRecords() {
    FakeBridge::ClearLog();
    FakeBridge::ClearMessages();
    FakeBridge::ClearEvents();
}

// Folder and name are joined as they are, so the folder string has to end with a separator.
std::string DataPath(const std::string& name) {
    return FakeBridge::DataDir() + name;
}

std::string UserPath(const std::string& name) {
    return FakeBridge::UserDir() + name;
}

std::string UserDataPath(const std::string& name) {
    return FakeBridge::UserDataDir() + name;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    // Truncating matters: a shorter input would otherwise keep the tail of the previous one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        Fail("the target could write its input", path);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    WriteFile(path, bytes.data(), bytes.size());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Opening at the end makes tellg the file size. A missing file gives the same empty result as an
// empty one.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return Bytes();
    }
    Bytes bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting makes results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

void ClearUserFolder() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FakeBridge::UserDir(), error)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

void WriteFixtureLanguage(const std::string& language, const std::string& qdbName) {
    QdbFixture fixture;
    fixture.name = qdbName;
    fixture.sections[0].wordCount = 1;
    QdbFixture::Column column;
    column.first = 'a';
    column.second = 'b';
    column.stream = {0, 0x80, 0};
    fixture.sections[0].columns.push_back(column);
    fixture.sections[0].suffixes = {"s"};
    Bytes image = fixture.Build();
    // The code page is patched into the built image, so the lanes must be computed after it.
    image[zorvo::qdb::kCodePageOffset] = uint8_t(kCharsetLatin1);
    WriteFile(DataPath(language + ".qdb.le"), WithLanes(image.data(), image.size()));
}

// The lanes occupy the first bytes of the file. Mutated inputs would hardly ever match their
// checksum, so it is recomputed here; an input too short to hold the lanes is returned unchanged.
Bytes WithLanes(const uint8_t* data, size_t size) {
    Bytes bytes(data, data + size);
    if (bytes.size() >= kChecksumLanes) {
        uint8_t lanes[kChecksumLanes];
        ComputeLaneChecksum(bytes.data(), static_cast<uint32_t>(bytes.size()), lanes);
        std::memcpy(bytes.data(), lanes, kChecksumLanes);
    }
    return bytes;
}

// The block has no spare bytes, so a memory checker can notice a read just past the end. Empty
// input skips the copy, as its data pointer may be null.
ExactCopy::ExactCopy(const uint8_t* data, size_t size) : bytes(new uint8_t[size]), size(size) {
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
}

// Aborting makes the fuzzer stop and report the current input.
void Fail(const char* check, const std::string& detail) {
    std::fprintf(stderr, "\n==== fuzz check failed: %s\n", check);
    if (!detail.empty()) {
        std::fprintf(stderr, "     %s\n", detail.c_str());
    }
    std::fflush(stderr);
    std::abort();
}

}  // namespace zorvo::fuzz

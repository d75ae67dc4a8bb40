#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZVDbm;

// What every fuzz target shares: the engine started once on the fake bridge's folders, the files
// a target writes there, and the checks that end a run with a finding.
namespace zorvo::fuzz {

using Bytes = std::vector<uint8_t>;

// Starts the state machine on a test factory (host services and the utility) over the fake
// bridge's folders, once per process. A target writes the files its engine needs at start first
// ("languages.lst", a screen description) and calls it from LLVMFuzzerInitialize.
void StartEngine();
// A dictionary manager made anew, so that no input sees what the one before loaded; the old one
// is destroyed first (committing what it wrote).
ZVDbm& FreshDbm();
// Destroys the dictionary manager, committing its databases.
void ReleaseDbm();
// Forgets the log, the messages and the events the engine recorded for the last input.
void ForgetRecords();

std::string DataPath(const std::string& name);
std::string UserPath(const std::string& name);
// The user's copy of a data file (where the engine writes a data file it changes).
std::string UserDataPath(const std::string& name);

void WriteFile(const std::string& path, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void RemoveFile(const std::string& path);
// The names of the regular files in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);
// Removes everything in the user folder, the user's copy of the data folder too.
void ClearUserFolder();

// Writes "<language>.qdb.le" into the data folder: a sound language database of one word, named
// qdbName (its keyboards are those of the part before the last dash), in Latin-1.
void WriteFixtureLanguage(const std::string& language, const std::string& qdbName);

// The input with bytes 0 to 3 set to the checksum lanes of the rest, so that mutations reach past
// the checksum that every checksummed reader tests first. Inputs under 4 bytes stay as they are.
Bytes WithLanes(const uint8_t* data, size_t size);

// A heap block of exactly the input's size: a reader that steps one byte past the end of its view
// reads outside it, which the address sanitizer reports (the file manager's images have spare
// bytes behind them, which hide a short overrun).
class ExactCopy {
public:
    ExactCopy(const uint8_t* data, size_t size);
    const uint8_t* Data() const { return bytes.get(); }
    size_t Size() const { return size; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
};

// Ends the run with a finding: prints the target, the check and the detail, then aborts, which
// makes libFuzzer keep the input as a crash.
[[noreturn]] void Fail(const char* check, const std::string& detail = std::string());

}  // namespace zorvo::fuzz

// A check of what a reader must not do; a failed one is a finding like a sanitizer's.
#define FUZZ_CHECK(condition, detail)                  \
    do {                                               \
        if (!(condition)) {                            \
            ::zorvo::fuzz::Fail(#condition, (detail)); \
        }                                              \
    } while (false)

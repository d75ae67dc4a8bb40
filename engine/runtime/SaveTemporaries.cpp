#include "runtime/SaveTemporaries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zorvo {

namespace {

constexpr size_t kSaveTemporaryLetters = 6;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool IsSaveTemporaryName(const std::string& entry, const std::string& target) {
    if (target.empty() || entry.size() != target.size() + 1 + kSaveTemporaryLetters ||
        entry.compare(0, target.size(), target) != 0 || entry[target.size()] != '.') {
        return false;
    }
    bool lower = false;
    bool upper = false;
    for (size_t i = target.size() + 1; i < entry.size(); ++i) {
        if (!IsAsciiLetter(entry[i])) {
            return false;
        }
        lower = lower || (entry[i] >= 'a' && entry[i] <= 'z');
        upper = upper || (entry[i] >= 'A' && entry[i] <= 'Z');
    }
    return lower && upper;
}

void RemoveSaveTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string target = slash == std::string::npos ? path : path.substr(slash + 1);
    if (target.empty()) {
        return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        if (IsSaveTemporaryName(entry->d_name, target)) {
            stale.push_back((slash == std::string::npos ? std::string() : folder) + entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& candidate : stale) {
        // Only a plain file of ours with no other name: never a link to something else.
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() && status.st_nlink == 1) {
            ::unlink(candidate.c_str());
        }
    }
}

}  // namespace zorvo

/*
 * Copies and deletes files through POSIX calls on UTF-8 paths, and passes folder listing on to the
 * engine facade in the Qt variant. A copy opens both files, gives the target its final size and
 * then moves the bytes between two shared mappings. Both descriptors close by scope, so an early
 * return needs no cleanup.
 */
#include "runtime/qt/UtilityImpl.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/Bridge.h"

namespace {

// Copies are user files: readable and writable by their owner only.
constexpr mode_t kCopyMode = 0600;

// The converted bytes belong to the caller and are freed here once copied; a null result becomes
// an empty path.
std::string PathOf(const Str& name) {
    char* bytes = name.ToUtf8(nullptr, -1);
    std::string path = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return path;
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A copied object would close the same descriptor number twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

// Maps size bytes of both files and copies them; false when a mapping fails.
bool CopyMapped(int in, int out, size_t size) {
    void* from = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, in, 0);
    if (from == MAP_FAILED) {
        return false;
    }
    void* to = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
    if (to == MAP_FAILED) {
        ::munmap(from, size);
        return false;
    }
    std::memcpy(to, from, size);
    ::munmap(to, size);
    ::munmap(from, size);
    return true;
}

}  // namespace

void UtilityImpl::ListFiles(const Str& /*folder*/, const Str& /*pattern*/, Array<Str*>& /*out*/) {}

bool UtilityImpl::CopyFile(const Str& source, const Str& target, bool failIfExists) {
    if (source == target) {
        return failIfExists;
    }
    const std::string from = PathOf(source);
    const std::string to = PathOf(target);
    struct stat status {};
    if (failIfExists && ::stat(to.c_str(), &status) == 0) {
        return false;
    }
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    // Overwrites what stat left in status, so the size used below is the source's.
    if (in.Get() < 0 || ::fstat(in.Get(), &status) != 0) {
        return false;
    }
    // A shared writable mapping needs read access too, hence O_RDWR. The mode applies only when
    // the file is created.
    const Descriptor out(::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kCopyMode));
    if (out.Get() < 0) {
        return false;
    }
    const auto size = static_cast<size_t>(status.st_size);
    // The target must reach its full length first: writing to mapped pages beyond a file's end
    // raises SIGBUS.
    if (::ftruncate(out.Get(), status.st_size) != 0) {
        return false;
    }
    // mmap rejects a length of zero, so an empty source is finished once the target is truncated.
    return size == 0 || CopyMapped(in.Get(), out.Get(), size);
}

bool UtilityImpl::DeleteFile(const Str& name) {
    return ::unlink(PathOf(name).c_str()) == 0;
}

void UtilityImplQt::ListFiles(const Str& folder, const Str& pattern, Array<Str*>& out) {
    ListEngineFiles(folder, pattern, out);
}

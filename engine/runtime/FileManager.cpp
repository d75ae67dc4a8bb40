/*
 * Loads a whole data file into one heap image, lets callers patch it in place, and writes it back
 * whole when something changed. OpenDataFile turns a name and kind into a path, opens the normal
 * file and has ReadAll fill the image; WriteData then marks it dirty, and Commit stores fresh
 * checksum lanes before writing. Close ends the cycle and must come before the next OpenDataFile,
 * which refuses to start while length is still set. Streams use a second handle beside this cycle,
 * though OpenStream and OpenDataFile both set the same readOnly flag.
 */
#include "runtime/FileManager.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/Logger.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"

namespace {

constexpr wchar_t kLogSource[] = L"FileManager";
constexpr wchar_t kTutorialFolder[] = L"Tutorial/";
// Characters the path keeps room for.
constexpr int kPathCapacity = 260;
// Spare zero bytes behind every image block.
constexpr uint32_t kImageSlack = 4;
// Unlock folds a repetition of this many trace-log entries.
constexpr int kFoldedLogEntries = 3;

bool IsUserFolderKind(int kind) {
    return kind == kDataFileUserDatabase || kind == kDataFileUser;
}

// OpenDataFile passes this result on as the data-folder flag of OpenFile. The language database
// also lives in the data folder but is absent here, so it is opened for reading and writing
// without being created.
bool IsReadOnlyKind(int kind) {
    return kind == kDataFileKeyboardDatabase || kind == kDataFileHelpPage ||
           kind == kDataFileList || kind == kDataFileConfiguration || kind == kDataFileTutorialPage;
}

// The kinds whose names are made of the utility's name parts.
bool NeedsUtility(int kind) {
    return kind != kDataFileList && kind != kDataFileConfiguration && kind != kDataFileUser;
}

}  // namespace

// Offsets 0 to 3 are skipped because the stored lanes sit there, so storing a result does not
// alter the next one. Lanes wrap at 256: bytes 200 and 100 at offsets 4 and 8 both land in lane 0
// and leave 44.
uint32_t ComputeLaneChecksum(const uint8_t* bytes, uint32_t length, uint8_t lanes[kChecksumLanes]) {
    std::memset(lanes, 0, kChecksumLanes);
    if (length <= kChecksumLanes) {
        return 0;
    }
    for (uint32_t k = kChecksumLanes; k < length; ++k) {
        lanes[k % kChecksumLanes] = static_cast<uint8_t>(lanes[k % kChecksumLanes] + bytes[k]);
    }
    return length - kChecksumLanes;
}

bool DataFileExists(const Str& path) {
    return EngineFileExists(path);
}

namespace zorvo {

// The scan runs over GetLength characters rather than to a terminator, so a NUL in the middle is
// found too. Dots are refused only as the whole name: "..a" passes, while "../a" fails on its
// slash.
bool IsPlainFileName(const Str& name) {
    const int n = name.GetLength();
    if (n == 0 || name == Str(L".") || name == Str(L"..")) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const wchar_t c = name.GetAt(i);
        if (c == L'/' || c == L'\\' || c == L'\0') {
            return false;
        }
    }
    return true;
}

bool CheckPlainFileName(const Str& name, const wchar_t* tag) {
    if (IsPlainFileName(name)) {
        return true;
    }
    // The text up to a NUL is all the log can show.
    WriteEngineLog(kEngineLogWarning, tag, L"\"%s\" refused: not a plain file name\n",
                   static_cast<const wchar_t*>(name));
    return false;
}

}  // namespace zorvo

ZVFileManager::ZVFileManager() {
    path.Reserve(kPathCapacity);
}

// Nothing is committed here, so changes that are still dirty are lost unless Close ran first.
ZVFileManager::~ZVFileManager() {
    FreeBuffer();
    if (nonVolatileData != nullptr) {
        ReportAssertion(__FILE__, __LINE__, "pNonVolData == NULL");
    }
    // Owners close before they delete; a handle left open would only leak.
    CloseEngineFile(normalFile);
    CloseEngineFile(streamFile);
}

bool ZVFileManager::OpenFile(const Str& filePath, bool writable, bool dataFolder) {
    if (normalFile != nullptr) {
        ReportAssertion(__FILE__, __LINE__, "normalFileHandle == ZORVO_FILEHANDLE_NULL");
        CloseFile();
    }
    // OpenDataFile passes the path member itself, so filePath may refer to the very object
    // assigned here.
    path = filePath;
    normalFile = dataFolder ? OpenEngineFile(path, kEngineFileRead, false, false)
                            : OpenEngineFile(path, kEngineFileReadWrite, writable, false);
    return normalFile != nullptr;
}

int ZVFileManager::ReadFile(void* buffer, int count, int position) {
    return ReadEngineFile(normalFile, buffer, count, position);
}

void ZVFileManager::CloseAll() {
    if (!keepBuffer) {
        FreeBuffer();
    }
    CloseFile();
}

bool ZVFileManager::DeleteFile() {
    DeleteEngineFile(path);
    return true;
}

// The normal file wins when both handles are open, so ReadText, which sizes its buffer here, needs
// the normal file closed.
int64_t ZVFileManager::GetFileSize() {
    if (normalFile != nullptr) {
        return GetEngineFileSize(normalFile);
    }
    if (streamFile != nullptr) {
        return GetEngineFileSize(streamFile);
    }
    return 0;
}

bool ZVFileManager::OpenStream(const Str& streamPath, int access, bool create, bool truncate,
                               int /*flag*/) {
    CloseStream();
    readOnly = access == kEngineFileRead;
    streamFile = OpenEngineFile(streamPath, access, create, truncate);
    return streamFile != nullptr;
}

int ZVFileManager::ReadStream(void* buffer, int count, int position) {
    return ReadEngineFile(streamFile, buffer, count, position);
}

int ZVFileManager::WriteStream(const void* buffer, int count, int position) {
    return WriteEngineFile(streamFile, buffer, count, position);
}

void ZVFileManager::CloseStream() {
    CloseEngineFile(streamFile);
    streamFile = nullptr;
}

bool ZVFileManager::WriteImage(const void* buffer, uint32_t count) {
    if (normalFile == nullptr || buffer == nullptr ||
        count > uint32_t(std::numeric_limits<int>::max())) {
        return false;
    }
    return ReplaceEngineFileContent(normalFile, buffer, static_cast<int>(count));
}

bool ZVFileManager::WriteText(const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    if (utf8 == nullptr) {
        return false;
    }
    int count = static_cast<int>(std::strlen(utf8));
    bool written = WriteStream(utf8, count, kEngineFileCurrentPosition) == count;
    std::free(utf8);
    return written;
}

bool ZVFileManager::ReplaceStreamText(const Str& text) {
    if (streamFile == nullptr) {
        return false;
    }
    char* utf8 = text.ToUtf8(nullptr, -1);
    if (utf8 == nullptr) {
        return false;
    }
    const bool written =
        ReplaceEngineFileContent(streamFile, utf8, static_cast<int>(std::strlen(utf8)));
    std::free(utf8);
    return written;
}

bool ZVFileManager::ReadText(Str& out, bool multibyte) {
    int64_t size = GetFileSize();
    if (size < 0 || size >= std::numeric_limits<int>::max()) {
        return false;
    }
    int count = static_cast<int>(size);
    // The extra zero byte ends the text for the multibyte assignment, which gets no length to go
    // by.
    char* bytes = static_cast<char*>(std::calloc(static_cast<size_t>(count) + 1, 1));
    if (bytes == nullptr) {
        return false;
    }
    int total = 0;
    while (total < count) {
        // Short reads are fine, as each pass asks for the rest at the position reached so far. A
        // result of 0 or less ends the loop.
        int got = ReadStream(bytes + total, count - total, total);
        if (got <= 0) {
            break;
        }
        total += got;
    }
    bool complete = total == count;
    if (complete) {
        if (multibyte) {
            out = bytes;
        } else {
            out.SetUtf8(bytes, count);
        }
    }
    std::free(bytes);
    return complete;
}

void ZVFileManager::FreeBuffer() {
    std::free(image);
    image = nullptr;
    imageSize = 0;
}

void ZVFileManager::CloseFile() {
    CloseEngineFile(normalFile);
    normalFile = nullptr;
}

bool ZVFileManager::ComposePath(const Str& name, int kind) {
    return ComposeDataFilePath(name, kind, path);
}

// No separator is added between the parts, so the folder strings have to end in their own. A
// tutorial page named "intro" becomes the data folder, "Tutorial/", "intro" and the help suffix. A
// refused kind or name returns before path is touched.
bool ZVFileManager::ComposeDataFilePath(const Str& name, int kind, Str& path) {
    ZVUtility* utility = GetUtility();
    if (kind < 0 || kind >= kDataFileKindCount || (NeedsUtility(kind) && utility == nullptr)) {
        return false;
    }
    // Names come from lists, databases and settings: none may lead out of its folder.
    if (!zorvo::CheckPlainFileName(name, L"FileManager")) {
        return false;
    }
    path = IsUserFolderKind(kind) ? GetUserDirectory() : GetDataDirPrefix();
    // Kinds named by the utility: folder, [lead], name, suffix.
    Str lead;
    Str suffix;
    switch (kind) {
        case kDataFileUserDatabase:
            lead = utility->GetFileNamePrefix();
            suffix = utility->GetUserDbSuffix();
            break;
        case kDataFileLanguageDatabase:
            lead = utility->GetFileNamePrefix();
            suffix = utility->GetLanguageDbSuffix();
            break;
        case kDataFileKeyboardDatabase: {
            // Settings are optional: without them the name gets no display prefix. With them the
            // prefix needs the first setting on and the second off, and it goes in front of the
            // file name prefix.
            ZVCSettingsManager* settings = GetSettingsManager();
            if (settings != nullptr && settings->GetBool(kConfigDisplayPrefix, false) &&
                !settings->GetBool(kConfigNoKeyboardDisplayPrefix, false)) {
                lead = utility->GetDisplayPrefix();
            }
            lead += utility->GetFileNamePrefix();
            suffix = utility->GetKeyboardDbSuffix();
            break;
        }
        case kDataFileHelpPage:
            lead = utility->GetFileNamePrefix();
            suffix = utility->GetHelpFileSuffix();
            break;
        case kDataFileTutorialPage:
            lead = kTutorialFolder;
            suffix = utility->GetHelpFileSuffix();
            break;
        default:
            break;
    }
    path += lead;
    path += name;
    path += suffix;
    return true;
}

// Always returns false so that a failing caller can log and return in one statement. It prints the
// path member, which Close leaves in place, so it may run after Close.
bool ZVFileManager::LoadFailed(const wchar_t* reason) {
    WriteEngineLog(kEngineLogWarning, kLogSource, L"%s: %s\n", path.GetBufferPointer(), reason);
    return false;
}

bool ZVFileManager::OpenDataFile(const Str& name, int kind, int /*unused*/, bool verify) {
    if (length != 0 || (image != nullptr && !keepBuffer)) {
        return false;
    }
    if (kind < 0 || kind >= kDataFileKindCount ||
        (GetSettingsManager() == nullptr && GetUtility() == nullptr)) {
        return false;
    }
    keepBuffer = false;
    readOnly = false;
    if (!ComposePath(name, kind)) {
        return false;
    }
    readOnly = IsReadOnlyKind(kind);
    if (!OpenFile(path, IsUserFolderKind(kind), readOnly)) {
        return LoadFailed(L"cannot be opened");
    }
    int64_t size = GetFileSize();
    // Leaves room for the slack and keeps the size within int, since ReadAll casts counts and
    // positions to int. The largest size accepted is 2147483643.
    if (size > std::numeric_limits<int>::max() - static_cast<int64_t>(kImageSlack)) {
        Close();
        return LoadFailed(L"too large");
    }
    length = static_cast<uint32_t>(size);
    // Only the user database may be empty. It gets a full-size image of zeros, while the file
    // itself stays empty until a commit with changes.
    if (length == 0) {
        if (kind != kDataFileUserDatabase) {
            Close();
            return LoadFailed(L"empty");
        }
        length = kUserDatabaseImageSize;
    }
    if (!ReadAll()) {
        return LoadFailed(L"cannot be read whole");
    }
    dirty = false;
    if (!verify) {
        return true;
    }
    // A mismatching user database is let through, and its stored lanes stay as read until a commit
    // with changes replaces them.
    ComputeChecksum();
    if (IsChecksumValid() || kind == kDataFileUserDatabase) {
        return true;
    }
    Close();
    return LoadFailed(L"checksum mismatch");
}

// Expects length to be set already, as it decides both the allocation and the amount read. Both
// failure paths call Close, so the caller has only the log entry left to do.
bool ZVFileManager::ReadAll() {
    bool fileIsEmpty = GetFileSize() == 0;
    if (!(keepBuffer && image != nullptr && imageSize >= length)) {
        FreeBuffer();
        image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length) + kImageSlack, 1));
        if (image == nullptr) {
            Close();
            return false;
        }
    }
    imageSize = length;
    if (fileIsEmpty) {
        return true;
    }
    uint32_t total = 0;
    while (total < length) {
        int got =
            ReadFile(image + total, static_cast<int>(length - total), static_cast<int>(total));
        if (got <= 0) {
            break;
        }
        total += static_cast<uint32_t>(got);
    }
    // A file that ends early is refused whole, so no caller gets an image with a missing tail.
    if (total < length) {
        FreeBuffer();
        Close();
        return false;
    }
    return true;
}

// The lanes follow each write by adding the new byte and subtracting the old one, without another
// pass over the image. A 2-byte write at offset 6 touches lanes 2 and 3; a byte going from 10 to
// 250 adds 240 modulo 256.
void ZVFileManager::WriteData(uint8_t* address, const void* source, int width) {
    if (readOnly || length == 0 || image == nullptr || (width != 1 && width != 2 && width != 4)) {
        return;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(image);
    uintptr_t target = reinterpret_cast<uintptr_t>(address);
    uint32_t span = static_cast<uint32_t>(width);
    // Testing length against span first keeps length - span from wrapping below zero. With length
    // 8 and width 4, offset 4 is the last one accepted.
    if (length < span || target < start || target - start > length - span) {
        return;
    }
    uint32_t offset = static_cast<uint32_t>(target - start);
    if (offset % span != 0) {
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    for (int k = 0; k < width; ++k) {
        uint8_t& lane = checksum[(offset + k) % kChecksumLanes];
        lane = static_cast<uint8_t>(lane + bytes[k] - image[offset + k]);
        image[offset + k] = bytes[k];
    }
    dirty = true;
}

bool ZVFileManager::Commit() {
    if (!dirty) {
        return true;
    }
    // The lanes are summed afresh instead of relying on the running values, then put into the
    // image before the write so that the file carries them. Images shorter than four bytes have no
    // room for lanes and are written as they are.
    ComputeChecksum();
    if (length >= kChecksumLanes && !IsChecksumValid()) {
        StoreChecksum();
    }
    if (!WriteImage(image, length)) {
        WriteEngineLog(kEngineLogError, kLogSource, L"%s: not written, kept for the next commit\n",
                       path.GetBufferPointer());
        return false;
    }
    dirty = false;
    return true;
}

// Commit needs both the image and the open handle, so it runs before CloseAll. The delete follows
// once the normal file is closed and finds it through path. Resetting length lets OpenDataFile
// accept the next file.
void ZVFileManager::Close(bool deleteFile) {
    Lock();
    Commit();
    Unlock();
    CloseAll();
    if (deleteFile) {
        DeleteFile();
    }
    dirty = false;
    length = 0;
}

void ZVFileManager::Lock() {
    mutex.Lock();
    locked = true;
}

// The flag is cleared while the mutex is still held; after the release, another thread's Lock
// could set it just before it is cleared here.
void ZVFileManager::Unlock() {
    ZVLogger::FoldRepeats(kFoldedLogEntries);
    locked = false;
    mutex.Unlock();
}

void ZVFileManager::ComputeChecksum() {
    ComputeLaneChecksum(image, image == nullptr ? 0 : length, checksum);
}

bool ZVFileManager::IsChecksumValid() const {
    return image != nullptr && length >= kChecksumLanes &&
           std::memcmp(image, checksum, kChecksumLanes) == 0;
}

void ZVFileManager::StoreChecksum() {
    if (image != nullptr && length >= kChecksumLanes) {
        std::memcpy(image, checksum, kChecksumLanes);
    }
}

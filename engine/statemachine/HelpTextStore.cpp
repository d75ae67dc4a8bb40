/*
 * Holds one language's help file as raw bytes and cuts sections out of it by searching for tags
 * packed into 32-bit numbers. SetLanguage only records a request; the next lookup takes the lock,
 * loads the requested file if needed, finds the section's byte range, decodes it as UTF-8 and
 * optionally weaves in the caller's insertion. Remembered ranges are offsets into the current
 * image, so image and ranges are replaced together.
 */
#include "statemachine/HelpTextStore.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"

namespace {

constexpr uint8_t kEndOfText = 0x1A;
const wchar_t kMarker[] = L"<^^>";
// Must equal the length of kMarker, since SplitAtMarkers skips this many characters after each
// hit.
constexpr int kMarkerLength = 4;

// The first byte lands highest, matching the way FindTag shifts bytes in: '<', '~', 'A', '>' gives
// 0x3C7E413E.
uint32_t Tag(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

// A text with n markers gives n + 1 pieces, some possibly empty, so a text without markers comes
// back as a single piece.
std::vector<Str> SplitAtMarkers(const Str& text) {
    std::vector<Str> pieces;
    int from = 0;
    for (;;) {
        const int at = text.Find(kMarker, from);
        if (at < 0) {
            pieces.push_back(text.Mid(from));
            return pieces;
        }
        pieces.push_back(text.Mid(from, at - from));
        from = at + kMarkerLength;
    }
}

// S0 I0 S1 I1 ...; the pieces left on the longer side follow in order.
Str Interleave(const Str& section, const Str& insertion) {
    // The insertion is split at the same marker. Section "A<^^>B" with insertion "x" gives "AxB";
    // with "x<^^>y" it gives "AxBy".
    const std::vector<Str> sectionPieces = SplitAtMarkers(section);
    const std::vector<Str> insertionPieces = SplitAtMarkers(insertion);
    Str result;
    for (size_t i = 0; i < std::max(sectionPieces.size(), insertionPieces.size()); ++i) {
        if (i < sectionPieces.size()) {
            result += sectionPieces[i];
        }
        if (i < insertionPieces.size()) {
            result += insertionPieces[i];
        }
    }
    return result;
}

}  // namespace

HelpTextStore::HelpTextStore() {
    if (GetUtility() == nullptr) {
        return;
    }
    fileManager.reset(NewFileManager());
    if (fileManager == nullptr) {
        return;
    }
    loader = [this](const Str& language, std::vector<uint8_t>& bytes) {
        fileManager->Close();
        if (!fileManager->OpenDataFile(language, kDataFileHelpPage, 0, false) ||
            fileManager->GetData() == nullptr) {
            return false;
        }
        const uint8_t* data = fileManager->GetData();
        // Copied before the close, so the image does not depend on the file manager's buffer.
        bytes.assign(data, data + fileManager->GetLength());
        fileManager->Close();
        return true;
    };
    if (ZVDbm* dbm = GetDbm()) {
        requestedLanguage = dbm->GetUdbLanguageName(0);
    }
    LoadIfRequested();
}

HelpTextStore::HelpTextStore(Loader loader, const Str& language)
    : loader(std::move(loader)), requestedLanguage(language) {
    LoadIfRequested();
}

HelpTextStore::~HelpTextStore() {
    if (fileManager != nullptr) {
        fileManager->Close();
    }
}

void HelpTextStore::SetLanguage(const Str& name) {
    ZVMutexLocker guard(lock);
    requestedLanguage = name;
}

Str HelpTextStore::GetLanguage() {
    ZVMutexLocker guard(lock);
    return loadedLanguage;
}

// GetSectionText calls this with the lock already held, so the mutex must let the same thread take
// it twice.
void HelpTextStore::LoadIfRequested() {
    ZVMutexLocker guard(lock);
    if (requestedLanguage.IsEmpty() || !loader ||
        (!loadedLanguage.IsEmpty() && loadedLanguage == requestedLanguage)) {
        return;
    }
    // The remembered offsets belong to the old image and would cut wrong text out of a new one.
    sections.clear();
    image.clear();
    loaded = loader(requestedLanguage, image);
    if (loaded) {
        loadedLanguage = requestedLanguage;
    } else {
        image.clear();
        loadedLanguage = Str();
    }
    // Cleared after a failure too: a language that cannot be loaded is not tried again until
    // SetLanguage asks for it.
    requestedLanguage = Str();
}

long HelpTextStore::FindTag(uint32_t code, size_t from) const {
    if (!loaded || from >= image.size()) {
        return -1;
    }
    // The window holds the last four bytes read. Starting from zero cannot match too early,
    // because the tags searched for begin with a nonzero byte.
    uint32_t window = 0;
    for (size_t i = from; i < image.size(); ++i) {
        if (image[i] == kEndOfText) {
            return -1;
        }
        window = window << 8 | image[i];
        if (window == code) {
            return long(i + 1);
        }
    }
    return -1;
}

Str HelpTextStore::GetSectionText(uint32_t startCode, uint32_t endCode, int endTagLength,
                                  const Str* insertion, bool cache) {
    ZVMutexLocker guard(lock);
    LoadIfRequested();
    long start = -1;
    long end = -1;
    auto cached = sections.end();
    if (cache) {
        cached = std::find_if(sections.begin(), sections.end(),
                              [startCode](const CachedSection& s) { return s.code == startCode; });
        if (cached != sections.end()) {
            start = long(cached->start);
            end = long(cached->end);
        }
    }
    if (start < 0) {
        start = FindTag(startCode, 0);
        if (start < 0) {
            return Str();
        }
        end = FindTag(endCode, size_t(start));
        if (end < 0) {
            return Str();
        }
        // A two-character end tag found right at the section's start leaves nothing.
        end = std::max(start, end - endTagLength);
        // Only complete sections are remembered, under the start tag alone; a failed search runs
        // again at the next lookup.
        if (cache) {
            sections.push_back({startCode, size_t(start), size_t(end)});
        }
    }
    Str text;
    text.SetUtf8(reinterpret_cast<const char*>(image.data()) + start, int(end - start));
    return insertion != nullptr ? Interleave(text, *insertion) : text;
}

Str HelpTextStore::GetTextForChar(wchar_t code, const Str* insertion, bool cache) {
    // Tags are compared byte by byte, and only characters up to 0x7F are a single byte in UTF-8.
    if (code <= 0 || code > 0x7F) {
        return Str();
    }
    const auto c = static_cast<uint8_t>(code);
    return GetSectionText(Tag('<', '~', c, '>'), Tag('<', '/', '~', c), 4, insertion, cache);
}

Str HelpTextStore::GetTextForCode(const Str& code, const Str* insertion, bool cache) {
    if (code.GetLength() < 2 || code[0] <= 0 || code[0] > 0x7F || code[1] <= 0 || code[1] > 0x7F) {
        return Str();
    }
    const auto a = static_cast<uint8_t>(code[0]);
    const auto b = static_cast<uint8_t>(code[1]);
    // The window holds four bytes, so the leading '<' of the five-byte end tag is not compared but
    // still has to be cut off. With text at 10 and 11 and "</~ab" at 12 to 16, FindTag returns 17,
    // and 17 - 5 gives the end 12.
    return GetSectionText(Tag('~', a, b, '>'), Tag('/', '~', a, b), 5, insertion, cache);
}

Str HelpTextStore::GetText(const Str& code, const Str* insertion, bool cache) {
    switch (code.GetLength()) {
        case 1:
            return GetTextForChar(code[0], insertion, cache);
        case 2:
            return GetTextForCode(code, insertion, cache);
        default:
            return Str();
    }
}

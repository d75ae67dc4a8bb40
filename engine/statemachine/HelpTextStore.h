#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Mutex.h"
#include "runtime/Str.h"

class ZVFileManager;

// The help file of one language in memory, and the text of its sections by code. A section of a
// one-character code c lies between "<~c>" and "</~c"; of a two-character code ab between "~ab>"
// and "</~ab". A byte 0x1A ends the searchable text. "<^^>" in a section marks where a caller's
// insertion goes. The file of a requested language is loaded at the next lookup. Every lookup
// runs under the store's lock: a language switch replaces the image it reads.
class HelpTextStore {
public:
    // Reads the help file of a language whole into the image; false when it cannot.
    using Loader = std::function<bool(const Str& language, std::vector<uint8_t>& image)>;

    // Over the data folder's help pages, in the first language of the user database; without
    // the host utility the store never loads.
    HelpTextStore();
    // Over a loader of its own (tools, tests), in the language given (none when empty).
    explicit HelpTextStore(Loader loader, const Str& language = Str());
    ~HelpTextStore();
    HelpTextStore(const HelpTextStore&) = delete;
    HelpTextStore& operator=(const HelpTextStore&) = delete;

    // The section of a one-character code. With an insertion (an empty one too) the markers take
    // its pieces; without one they stay. Cache keeps the section's place for the next lookup.
    Str GetTextForChar(wchar_t code, const Str* insertion = nullptr, bool cache = false);
    // The section of the first two characters of the code.
    Str GetTextForCode(const Str& code, const Str* insertion = nullptr, bool cache = false);
    // By the code's length: 1 or 2; the empty text for other lengths.
    Str GetText(const Str& code, const Str* insertion = nullptr, bool cache = false);

    // Loaded at the next lookup; the same language as the loaded one loads nothing.
    void SetLanguage(const Str& name);
    // The language whose file is in memory; empty when none.
    Str GetLanguage();

private:
    struct CachedSection {
        uint32_t code;
        size_t start;
        size_t end;
    };

    void LoadIfRequested();
    // The position right after the tag's last byte, searching from `from`; -1 when none.
    long FindTag(uint32_t code, size_t from) const;
    Str GetSectionText(uint32_t startCode, uint32_t endCode, int endTagLength, const Str* insertion,
                       bool cache);

    ZVMutex lock;
    Loader loader;
    std::unique_ptr<ZVFileManager> fileManager;
    Str loadedLanguage;
    Str requestedLanguage;
    std::vector<uint8_t> image;
    bool loaded = false;
    std::vector<CachedSection> sections;
};

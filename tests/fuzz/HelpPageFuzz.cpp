// The help page of a language ("<language>.htm" in the data folder): loaded by the help-text
// store as the engine loads it (the file manager's data-file open), then the sections the page
// names in its start tags and those the engine asks for are looked up, through the store's cache,
// uncached and with insertions; then another language without a page is asked for.
//
// Besides the sanitizers: every section is the one a plain search of the page finds (the first
// start tag before the end-of-text byte, then the first end tag behind it), also when read again
// from the store's cache; an uncached lookup with an empty insertion only takes the markers out;
// a language without a page gives no text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "runtime/FileManager.h"
#include "runtime/Str.h"
#include "statemachine/HelpTextStore.h"

using namespace zorvo::fuzz;

namespace {

constexpr uint8_t kEndOfText = 0x1A;
const std::string kMarker = "<^^>";
// Codes the engine itself asks for: the refused-search prompt and the two-character labels.
// Codes the engine itself asks for: key tips, the language notes, the refused-search prompt and
// two-character labels; and codes no page of ours has.
const char* const kAskedCodes[] = {"A", "s", "R", "N", "_", "JN", "HR", "LS", "PT", "\x7F", "zz"};

std::string PagePath() {
    Str path;
    if (!ZVFileManager::ComposeDataFilePath(Str(L"English"), kDataFileHelpPage, path)) {
        Fail("the help page has a path");
    }
    char buffer[1024];
    return path.ToUtf8(buffer, sizeof buffer);
}

std::string Narrow(const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    std::string narrow = utf8 != nullptr ? utf8 : "";
    std::free(utf8);
    return narrow;
}

// The plain search: the section between the first start tag and the first end tag after it,
// both before the end-of-text byte; the end tag of a two-character code counts its "<" as well,
// whatever byte stands there. False when there is no such section.
bool ReferenceSection(const std::string& page, const std::string& startTag,
                      const std::string& endTag, size_t endLead, std::string& section) {
    const std::string searchable = page.substr(0, page.find(char(kEndOfText)));
    const size_t start = searchable.find(startTag);
    if (start == std::string::npos) {
        return false;
    }
    const size_t from = start + startTag.size();
    const size_t end = searchable.find(endTag, from);
    if (end == std::string::npos) {
        return false;
    }
    const size_t stop = std::max(from, end >= endLead ? end - endLead : 0);
    section = page.substr(from, stop - from);
    return true;
}

std::string Decoded(const std::string& bytes) {
    Str text;
    text.SetUtf8(bytes.data(), int(bytes.size()));
    return Narrow(text);
}

std::string WithoutMarkers(std::string text) {
    for (size_t at; (at = text.find(kMarker)) != std::string::npos;) {
        text.erase(at, kMarker.size());
    }
    return text;
}

void CheckSection(HelpTextStore& store, const std::string& page, const Str& code,
                  const std::string& startTag, const std::string& endTag, size_t endLead) {
    std::string bytes;
    const std::string expected =
        ReferenceSection(page, startTag, endTag, endLead, bytes) ? Decoded(bytes) : std::string();
    const std::string name = Narrow(code);
    const std::string found = Narrow(store.GetText(code, nullptr, true));
    FUZZ_CHECK(found == expected,
               "section '" + name + "' is '" + found + "', the page has '" + expected + "'");
    FUZZ_CHECK(Narrow(store.GetText(code, nullptr, true)) == expected,
               "the section '" + name + "' differs when read from the cache");
    // Uncached, as the key tips ask.
    const Str empty;
    FUZZ_CHECK(Narrow(store.GetText(code, &empty)) == WithoutMarkers(expected),
               "an empty insertion into '" + name + "' left more than the markers out");
    const Str insertion(L"one<^^>two<^^>");
    store.GetText(code, &insertion, true);
}

bool IsCodeByte(char c) {
    return c > 0 && static_cast<unsigned char>(c) < 0x80;
}

// The codes the page names in its start tags, "<~c>" and "~ab>": the first kMaxNamedCodes of
// them, as each lookup reads the page again.
constexpr size_t kMaxNamedCodes = 24;
std::set<std::string> NamedCodes(const std::string& page) {
    std::set<std::string> codes;
    for (size_t at = page.find('~'); at != std::string::npos && codes.size() < kMaxNamedCodes;
         at = page.find('~', at + 1)) {
        if (at > 0 && page[at - 1] == '<' && at + 2 < page.size() && page[at + 2] == '>' &&
            IsCodeByte(page[at + 1])) {
            codes.insert(page.substr(at + 1, 1));
        }
        if (at + 3 < page.size() && page[at + 3] == '>' && IsCodeByte(page[at + 1]) &&
            IsCodeByte(page[at + 2])) {
            codes.insert(page.substr(at + 1, 2));
        }
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const std::string page(reinterpret_cast<const char*>(data), size);
    WriteFile(PagePath(), data, size);
    HelpTextStore store;
    store.SetLanguage(Str(L"English"));
    std::set<std::string> codes = NamedCodes(page);
    codes.insert(std::begin(kAskedCodes), std::end(kAskedCodes));
    for (const std::string& code : codes) {
        if (code.size() == 1) {
            CheckSection(store, page, Str(code.c_str()), "<~" + code + ">", "</~" + code, 0);
        } else {
            CheckSection(store, page, Str(code.c_str()), "~" + code + ">", "/~" + code, 1);
        }
    }
    FUZZ_CHECK(store.GetLanguage() == (size > 0 ? Str(L"English") : Str()),
               "the store holds the language '" + Narrow(store.GetLanguage()) + "'");

    store.SetLanguage(Str(L"Pageless"));
    FUZZ_CHECK(store.GetText(Str(L"A")).IsEmpty() && store.GetText(Str(L"JN")).IsEmpty(),
               "a language without a page gave a text");
    FUZZ_CHECK(store.GetLanguage().IsEmpty(), "a language without a page counts as loaded");
    return 0;
}

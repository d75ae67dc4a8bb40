// The language lists: the input is written as the installed languages ("languages.lst"), the
// languages with help ("helplanguages.lst") and the user's switched-off languages
// ("inactivelang.txt"), read as the dictionary manager and the language menus read them, and
// rewritten as installing, removing and switching off a language rewrite them.
//
// Besides the sanitizers: every name a list hands the engine may become a file name (never a
// path), a rewrite keeps every item, the factory files are never written, and no temporary is
// left beside a rewritten list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "dbm/Dbm.h"
#include "runtime/Array.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Utility.h"

using namespace zorvo::fuzz;

namespace {

const std::string kInstalled = "languages.lst";
const std::string kHelp = "helplanguages.lst";
const std::string kInactive = "inactivelang.txt";

std::wstring Wide(const Str& text) {
    return std::wstring(text.GetBufferPointer(), size_t(text.GetLength()));
}

// The items that are not empty, in order, and the array emptied.
std::vector<std::wstring> TakeItems(Array<Str*>& items) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (!items[i]->IsEmpty()) {
            texts.push_back(Wide(*items[i]));
        }
    }
    items.DeleteAll();
    return texts;
}

std::vector<std::wstring> ListItems(const std::string& name) {
    Array<Str*> items;
    ReadListFile(Str(name.c_str()), items);
    return TakeItems(items);
}

std::vector<std::wstring> InactiveItems() {
    std::unique_ptr<Str> list(LoadInactiveLanguages());
    std::vector<std::wstring> items;
    size_t start = 0;
    const std::wstring text = Wide(*list);
    while (start <= text.size()) {
        const size_t comma = text.find(L',', start);
        const size_t end = comma == std::wstring::npos ? text.size() : comma;
        if (end > start) {
            items.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return items;
}

void CheckSafe(const Array<Str*>& items, const char* list) {
    for (int i = 0; i < items.GetCount(); ++i) {
        FUZZ_CHECK(IsSafeLanguageName(*items[i]), std::string(list) + " handed over a path");
    }
}

void CheckNoTemporaries() {
    for (const std::string& folder : {UserPath(""), UserDataPath("")}) {
        for (const std::string& name : FilesIn(folder)) {
            FUZZ_CHECK(name == kInstalled || name == kHelp || name == kInactive,
                       "left beside the lists: " + name);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    ClearUserFolder();
    for (const std::string& path : {DataPath(kInstalled), DataPath(kHelp), UserPath(kInactive)}) {
        WriteFile(path, data, size);
    }

    ZVDbm& dbm = FreshDbm();
    const Str& defaultName = GetDefaultLanguageName();
    FUZZ_CHECK(defaultName.IsEmpty() || IsSafeLanguageName(defaultName),
               "the default language is not a safe name");
    Array<Str*> items;
    GetUtility()->ReadLanguageList(items);
    CheckSafe(items, "languages.lst");
    items.DeleteAll();
    ReadHelpLanguageList(items);
    CheckSafe(items, "helplanguages.lst");
    items.DeleteAll();

    Array<Str*> native;
    Array<Str*> english;
    Array<uint8_t> active;
    const int count = ListInstalledLanguages(&native, &english, &active);
    FUZZ_CHECK(
        native.GetCount() == count && english.GetCount() == count && active.GetCount() == count,
        "the installed languages and their names disagree");
    CheckSafe(english, "the installed languages");
    native.DeleteAll();
    english.DeleteAll();
    Array<Str*> codes;
    Array<Str*> regions;
    BuildLanguageEnumeration(&english, &codes, &regions);
    english.DeleteAll();
    codes.DeleteAll();
    regions.DeleteAll();
    dbm.GetNextActiveLanguage();

    // A language that none of the lists names, added and removed again: the lists keep their
    // items (empty ones aside, which name nothing).
    const std::vector<std::wstring> installed = ListItems(kInstalled);
    const std::vector<std::wstring> help = ListItems(kHelp);
    bool named = false;
    for (const std::wstring& item : installed) {
        named = named || item == L"Fuzzish";
    }
    if (!named) {
        AddInstalledLanguage(Str(L"Fuzzish"));
        RemoveInstalledLanguage(Str(L"Fuzzish"));
        FUZZ_CHECK(ListItems(kInstalled) == installed, "languages.lst lost an item");
        FUZZ_CHECK(ListItems(kHelp) == help, "helplanguages.lst lost an item");
    }
    const std::vector<std::wstring> inactive = InactiveItems();
    std::unique_ptr<Str> list(LoadInactiveLanguages());
    list->SaveInactiveLanguages();
    FUZZ_CHECK(InactiveItems() == inactive, "inactivelang.txt lost an item");
    ReleaseDbm();

    FUZZ_CHECK(ReadFile(DataPath(kInstalled)) == Bytes(data, data + size),
               "the factory languages.lst was written");
    CheckNoTemporaries();
    return 0;
}

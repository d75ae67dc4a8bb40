#include "runtime/LanguageList.h"

#include <memory>

#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Utility.h"

namespace {

constexpr wchar_t kListSeparator = L',';
// An empty inactive list is stored as this text, so that the file is never empty.
constexpr wchar_t kEmptyInactiveList[] = L" ";

enum StreamAccess { kStreamRead = 0, kStreamReadWrite = 2 };

using FileManagerPtr = std::unique_ptr<ZVFileManager>;

bool IsPlainNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c == L'-';
}

// The language's English name from a list item: without the file-name prefix and the
// language-database suffix, both removed wherever they occur, ignoring case.
Str EnglishNameFromListItem(ZVUtility& utility, const Str& item) {
    Str name(item);
    const Str prefix = utility.GetFileNamePrefix();
    if (!prefix.IsEmpty()) {
        name.ReplaceAll(prefix, L"", true);
    }
    const Str suffix = utility.GetLanguageDbSuffix();
    if (!suffix.IsEmpty()) {
        name.ReplaceAll(suffix, L"", true);
    }
    return name;
}

// Reads a language list and drops the items whose language name may not become a file name.
int ReadLanguageNames(ZVUtility& utility, const Str& listName, Array<Str*>& items) {
    Array<Str*> read;
    ReadListFile(listName, read);
    int kept = 0;
    for (int i = 0; i < read.GetCount(); ++i) {
        if (IsSafeLanguageName(EnglishNameFromListItem(utility, *read[i]))) {
            items.Append(read[i]);
            ++kept;
        } else {
            delete read[i];
        }
    }
    return kept;
}

Str InactiveLanguagesPath() {
    return GetUserDirectory() + kInactiveLanguagesFileName;
}

Str ListEditPath() {
    return GetUserDirectory() + kLanguageListEditFileName;
}

constexpr wchar_t kAddMark = L'+';
constexpr wchar_t kRemoveMark = L'-';

bool ReplaceListFile(const Str& path, const Str& text);

// The two lists are written one after the other: the edit is noted first, so that a stop
// between the writes is completed at the next start, and the note goes once both are written.
int ApplyToInstalledLists(const Str& item, wchar_t mark,
                          int (*edit)(const Str& name, const Str& item)) {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return 0;
    }
    Str note;
    note += mark;
    note += item;
    const bool noted = ReplaceListFile(ListEditPath(), note);
    int result = edit(utility->GetLanguageListName(), item);
    if (result != 0) {
        result = edit(utility->GetHelpLanguageListName(), item);
    }
    if (noted) {
        DeleteEngineFile(ListEditPath());
    }
    return result;
}

// Appends the items of a list text, each trimmed of white space at both ends; a text ending in a
// comma has no empty last item. Returns the number appended.
int SplitListText(const Str& text, Array<Str*>& items) {
    int appended = 0;
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(kListSeparator, start);
        const bool last = end < 0;
        if (last) {
            end = text.GetLength();
        }
        Str item = text.Mid(start, end - start);
        // Every item is trimmed, the last one too: a hand-edited list often ends in a line feed.
        item.Trim();
        if (last && item.IsEmpty()) {
            break;
        }
        items.Append(new Str(item));
        ++appended;
        start = end + 1;
    }
    return appended;
}

Str JoinListItems(const Array<Str*>& items) {
    Str text;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (i > 0) {
            text += kListSeparator;
        }
        text += *items[i];
    }
    return text;
}

// Replaces the whole file by the text: until the new text is complete the old file stays as it
// was, so that a failed write never leaves a cut list behind.
bool ReplaceListFile(const Str& path, const Str& text) {
    FileManagerPtr manager(NewFileManager());
    if (manager == nullptr || !manager->OpenStream(path, kStreamReadWrite, true, false)) {
        return false;
    }
    manager->Lock();
    const bool written = manager->ReplaceStreamText(text);
    manager->Unlock();
    manager->CloseStream();
    return written;
}

// The first position at which item is a whole item of list, or -1.
int FindListItem(const Str& list, const Str& item) {
    if (list.IsEmpty()) {
        return -1;
    }
    const int length = item.GetLength();
    for (int at = list.Find(item, 0); at >= 0; at = list.Find(item, at + 1)) {
        const bool starts = at == 0 || list[at - 1] == kListSeparator;
        const bool ends = at + length == list.GetLength() || list[at + length] == kListSeparator;
        if (starts && ends) {
            return at;
        }
    }
    return -1;
}

}  // namespace

bool IsSafeLanguageName(const Str& name) {
    if (name.IsEmpty()) {
        return false;
    }
    if (LanguageIndexFromEnglishName(name) >= 0 || EnglishNameFromLanguageCode(name) != name) {
        return true;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        if (!IsPlainNameChar(name[i])) {
            return false;
        }
    }
    return true;
}

int ReadListFile(const Str& name, Array<Str*>& items) {
    if (GetUtility() == nullptr) {
        return 0;
    }
    FileManagerPtr manager(NewFileManager());
    if (manager == nullptr || !manager->OpenDataFile(name, kDataFileList, 0, false)) {
        return 0;
    }
    // The image ends in spare zero bytes; like the C library's conversion, the text ends at the
    // first of them.
    Str text(reinterpret_cast<const char*>(manager->GetData()));
    manager->Close();
    return SplitListText(text, items);
}

int WriteListFile(const Str& name, const Array<Str*>& items) {
    return ReplaceListFile(GetDataDirPrefix() + name, JoinListItems(items)) ? 1 : 0;
}

int RemoveFromListFile(const Str& name, const Str& item) {
    Array<Str*> items;
    ReadListFile(name, items);
    int result = 0;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (*items[i] == item) {
            delete items.TakeAt(i);
            result = WriteListFile(name, items);
            break;
        }
    }
    items.DeleteAll();
    return result;
}

int AddToListFile(const Str& name, const Str& item) {
    Array<Str*> items;
    ReadListFile(name, items);
    bool present = false;
    for (int i = 0; i < items.GetCount() && !present; ++i) {
        present = *items[i] == item;
    }
    int result = 0;
    if (!present) {
        items.Append(new Str(item));
        result = WriteListFile(name, items);
    }
    items.DeleteAll();
    return result;
}

int ZVUtility::ReadLanguageList(Array<Str*>& items) {
    return ReadLanguageNames(*this, GetLanguageListName(), items);
}

int ReadHelpLanguageList(Array<Str*>& items) {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return 0;
    }
    return ReadLanguageNames(*utility, utility->GetHelpLanguageListName(), items);
}

int RemoveInstalledLanguage(const Str& item) {
    return ApplyToInstalledLists(item, kRemoveMark, RemoveFromListFile);
}

int AddInstalledLanguage(const Str& item) {
    return ApplyToInstalledLists(item, kAddMark, AddToListFile);
}

int CompleteLanguageListEdit() {
    ZVUtility* utility = GetUtility();
    const Str path = ListEditPath();
    if (utility == nullptr || !EngineFileExists(path)) {
        return 0;
    }
    FileManagerPtr manager(NewFileManager());
    Str note;
    if (manager != nullptr && manager->OpenStream(path, kStreamRead, false, false)) {
        manager->ReadText(note, true);
        manager->CloseStream();
    }
    const Str item = note.Mid(1);
    int result = 0;
    if (note.GetLength() > 1 && (note[0] == kAddMark || note[0] == kRemoveMark)) {
        // Each list takes the edit unless it has it already; the note goes only once both do.
        auto edit = note[0] == kAddMark ? AddToListFile : RemoveFromListFile;
        edit(utility->GetLanguageListName(), item);
        edit(utility->GetHelpLanguageListName(), item);
        const auto holds = [&](const Str& name) {
            Array<Str*> items;
            ReadListFile(name, items);
            bool found = false;
            for (int i = 0; i < items.GetCount(); ++i) {
                found = found || *items[i] == item;
            }
            items.DeleteAll();
            return found;
        };
        const bool wanted = note[0] == kAddMark;
        result = holds(utility->GetLanguageListName()) == wanted &&
                         holds(utility->GetHelpLanguageListName()) == wanted
                     ? 1
                     : 0;
        WriteEngineLog(kEngineLogWarning, L"LanguageList",
                       result != 0 ? L"the language edit of %s cut short was completed\n"
                                   : L"the language edit of %s cut short could not be completed\n",
                       static_cast<const wchar_t*>(item));
        if (result == 0) {
            return 0;  // the note stays for the next start
        }
    }
    DeleteEngineFile(path);
    return result;
}

int ListInstalledLanguages(Array<Str*>* nativeNames, Array<Str*>* englishNames,
                           Array<uint8_t>* activeFlags) {
    ZVUtility* utility = GetUtility();
    if (GetDbm() == nullptr || utility == nullptr) {
        return 0;
    }
    Array<Str*> items;
    utility->ReadLanguageList(items);
    std::unique_ptr<Str> inactive(LoadInactiveLanguages());
    for (int i = 0; i < items.GetCount(); ++i) {
        const Str name = EnglishNameFromListItem(*utility, *items[i]);
        if (englishNames != nullptr) {
            englishNames->Append(new Str(name));
        }
        if (nativeNames != nullptr) {
            nativeNames->Append(new Str(NativeNameFromEnglishName(name)));
        }
        if (activeFlags != nullptr) {
            activeFlags->Append(inactive->ContainsListItem(name) ? 0 : 1);
        }
    }
    const int count = items.GetCount();
    items.DeleteAll();
    return count;
}

int ListInstalledLanguageNames(Array<Str*>* nativeNames, Array<uint8_t>* activeFlags) {
    return ListInstalledLanguages(nativeNames, nullptr, activeFlags);
}

int BuildLanguageEnumeration(Array<Str*>* englishNames, Array<Str*>* languageCodes,
                             Array<Str*>* regionCodes) {
    ZVUtility* utility = GetUtility();
    if (GetDbm() == nullptr || utility == nullptr) {
        return 0;
    }
    Array<Str*> items;
    utility->ReadLanguageList(items);
    for (int i = 0; i < items.GetCount(); ++i) {
        const Str name = EnglishNameFromListItem(*utility, *items[i]);
        if (englishNames != nullptr) {
            englishNames->Append(new Str(name));
        }
        const Str code = LanguageCodeFromEnglishName(name);
        const int dash = code.Find(L'-', 0);
        if (languageCodes != nullptr) {
            languageCodes->Append(new Str(dash < 0 ? code : code.Left(dash)));
        }
        if (regionCodes != nullptr) {
            regionCodes->Append(new Str(dash < 0 ? Str() : code.Mid(dash + 1)));
        }
    }
    const int count = items.GetCount();
    items.DeleteAll();
    return count;
}

Str* LoadInactiveLanguages() {
    auto* list = new Str();
    FileManagerPtr manager(NewFileManager());
    Str text;
    if (manager != nullptr &&
        manager->OpenStream(InactiveLanguagesPath(), kStreamRead, false, false)) {
        manager->ReadText(text, true);
        manager->CloseStream();
    }
    // Items are trimmed as those of the language lists are, so that a hand-edited "German, French"
    // names French, and the one space of an empty list names nothing.
    Array<Str*> items;
    SplitListText(text, items);
    *list = JoinListItems(items);
    items.DeleteAll();
    return list;
}

void Str::SaveInactiveLanguages() const {
    ReplaceListFile(InactiveLanguagesPath(), IsEmpty() ? Str(kEmptyInactiveList) : *this);
}

bool Str::ContainsListItem(const Str& item) const {
    return FindListItem(*this, item) >= 0;
}

int Str::RemoveListItem(const Str& item) {
    const int at = FindListItem(*this, item);
    if (at < 0) {
        return 0;
    }
    const int length = item.GetLength();
    if (at > 0) {
        Delete(at - 1, length + 1);
    } else {
        const bool commaAfter = length < GetLength() && (*this)[length] == kListSeparator;
        Delete(0, length + (commaAfter ? 1 : 0));
    }
    SaveInactiveLanguages();
    return 1;
}

// The flat interface's languages and help pages.

#include "statemachine/EngineLanguages.h"

#include <memory>

#include "dbm/Dbm.h"
#include "dbm/UdbLanguageCodes.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Utility.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"

namespace {

constexpr int kMessageLanguageFailed = 'R';

constexpr wchar_t kNoticeExtension[] = L".txt";
constexpr wchar_t kNoticeEnd[] = L"\n\n";
constexpr wchar_t kNoticeFirstLine[] = L"Zorvo keyboard: legal notices\n\n";
constexpr wchar_t kNoticeHeading[] =
    L"This software contains components licensed under the Apache License, Version 2.0:\n\n";

// Null stands both for no machine and for one that exists but has not been started, so callers
// need only one test.
ZVStateMachine* StartedMachine() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    return machine != nullptr && machine->IsStarted() ? machine : nullptr;
}

// A language code's parts: "en-GB" gives "en" and "GB", "de" gives "de" and "".
void SplitLanguageCode(const Str& code, Str& language, Str& country) {
    // Only the first dash splits: "zh-Hant-TW" gives "zh" and "Hant-TW".
    const int dash = code.Find(L'-', 0);
    language = dash < 0 ? code : code.Left(dash);
    country = dash < 0 ? Str() : code.Mid(dash + 1);
}

// Deletes the texts of up to three arrays when it goes.
class OwnedTexts {
public:
    // The guard keeps only the addresses of the arrays, so it must be declared after them: locals
    // are destroyed in reverse order, and the arrays must still exist when it runs. Unused places
    // stay null and are skipped.
    explicit OwnedTexts(Array<Str*>* first, Array<Str*>* second = nullptr,
                        Array<Str*>* third = nullptr)
        : arrays{first, second, third} {}
    ~OwnedTexts() {
        for (Array<Str*>* array : arrays) {
            if (array != nullptr) {
                array->DeleteAll();
            }
        }
    }
    // A copy would delete the same texts a second time.
    OwnedTexts(const OwnedTexts&) = delete;
    OwnedTexts& operator=(const OwnedTexts&) = delete;

private:
    Array<Str*>* arrays[3];
};

}  // namespace

// --- the language list ---

LanguageEnumerationHandle::~LanguageEnumerationHandle() {
    displayNames.DeleteAll();
    languageNames.DeleteAll();
}

// The handle is never null and belongs to the caller, who frees it even when it came back empty.
// As the early return leaves count alone, the caller should set it to 0 beforehand.
LanguageEnumerationHandle* EnumerateLanguages(int& count) {
    auto* handle = new LanguageEnumerationHandle();
    if (StartedMachine() == nullptr || GetUtility() == nullptr) {
        return handle;
    }
    Array<uint8_t> active;
    const int listed =
        ListInstalledLanguages(&handle->displayNames, &handle->languageNames, &active);
    // The flags arrive as bytes and are appended in list order, so one index fits all three arrays
    // of the handle.
    for (int i = 0; i < active.GetCount(); ++i) {
        handle->activeFlags.Append(active[i] != 0);
    }
    count = listed;
    return handle;
}

Str GetEnumeratedLanguageName(const LanguageEnumerationHandle* handle, int i) {
    if (handle == nullptr || i < 0 || i >= handle->languageNames.GetCount()) {
        return Str();
    }
    return *handle->languageNames[i];
}

Str GetEnumeratedLanguageDisplayName(const LanguageEnumerationHandle* handle, int i) {
    if (handle == nullptr || i < 0 || i >= handle->displayNames.GetCount()) {
        return Str();
    }
    return *handle->displayNames[i];
}

bool IsEnumeratedLanguageActive(const LanguageEnumerationHandle* handle, int i) {
    if (handle == nullptr || i < 0 || i >= handle->activeFlags.GetCount()) {
        return false;
    }
    return handle->activeFlags[i];
}

void FreeLanguageEnumeration(LanguageEnumerationHandle* handle) {
    delete handle;
}

// --- switching and choosing ---

int SwitchLanguage(const Str& englishName) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    // There are three outcomes. An unchanged language answers 1 without touching the user database
    // or the machine, a switched one updates both, and any other result is reported as a failure
    // and answers 0.
    const int result = dbm->SetLanguage(englishName, true);
    if (result == ZVDbm::kLanguageUnchanged) {
        return 1;
    }
    if (result == ZVDbm::kLanguageSwitched) {
        // The user database is switched before the machine is told, so OnLanguageChanged runs
        // after both databases have had their switch.
        SwitchUdbLanguage(englishName, kLanguageColumnEnglish);
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->OnLanguageChanged();
        }
        return 1;
    }
    // The switch has told the user which file failed; the message key shows nothing more.
    if (ZVOS* os = GetOS()) {
        os->HandleCommandKey(1, kMessageLanguageFailed, Str());
    }
    return 0;
}

Str FindLanguageForLocale(const Str& language, const Str& country) {
    ZVDbm* dbm = GetDbm();
    if (StartedMachine() == nullptr || GetUtility() == nullptr || dbm == nullptr) {
        return Str();
    }
    Array<Str*> names;
    Array<Str*> languages;
    Array<Str*> countries;
    const OwnedTexts owned(&names, &languages, &countries);
    const int count = BuildLanguageEnumeration(&names, &languages, &countries);
    // One pass keeps three candidates, and an exact match ends it. With en-US, en and en-GB
    // listed, "en"/"GB" takes index 2; "en"/"AU" finds no exact match and takes index 1, the entry
    // without a country. Were only en-US and en-GB listed, "en"/"AU" would take index 0.
    int chosen = -1;
    int lastWithoutCountry = -1;
    int firstOfLanguage = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        if (*languages[i] != language) {
            continue;
        }
        // An empty country never counts as an exact match here; it falls through to the entries
        // without a country, of which the last one wins.
        if (!country.IsEmpty() && *countries[i] == country) {
            chosen = i;
        } else if (countries[i]->IsEmpty()) {
            lastWithoutCountry = i;
        }
        if (firstOfLanguage < 0) {
            firstOfLanguage = i;
        }
    }
    if (chosen < 0) {
        chosen = lastWithoutCountry >= 0 ? lastWithoutCountry : firstOfLanguage;
    }
    if (chosen >= 0) {
        return *names[chosen];
    }
    // SetLanguageForLocale reads the empty text as "keep the loaded language", so the default is
    // offered only while nothing is loaded.
    return dbm->GetLanguageName().IsEmpty() ? GetDefaultLanguageName() : Str();
}

Str FindLanguageByPrefix(const Str& language, const Str& country) {
    if (StartedMachine() == nullptr || GetUtility() == nullptr || GetDbm() == nullptr) {
        return Str();
    }
    Array<Str*> items;
    const OwnedTexts owned(&items);
    const int count = ReadHelpLanguageList(items);
    int chosen = -1;
    int firstOfLanguage = -1;
    // The list holds English names, so each is turned into its code and split before comparing.
    // Unlike in FindLanguageForLocale, an empty country can match exactly, and an entry without a
    // country gets no preference: for "en"/"AU" with en-US listed before en, en-US is chosen.
    for (int i = 0; i < count && chosen < 0; ++i) {
        Str itemLanguage;
        Str itemCountry;
        SplitLanguageCode(LanguageCodeFromEnglishName(*items[i]), itemLanguage, itemCountry);
        if (itemLanguage != language) {
            continue;
        }
        if (itemCountry == country) {
            chosen = i;
        } else if (firstOfLanguage < 0) {
            firstOfLanguage = i;
        }
    }
    if (chosen < 0) {
        chosen = firstOfLanguage;
    }
    return chosen >= 0 ? *items[chosen] : Str();
}

void SetLanguageForLocale(const Str& language, const Str& country) {
    ZVStateMachine* machine = StartedMachine();
    if (machine == nullptr) {
        return;
    }
    const Str name = FindLanguageForLocale(language, country);
    if (name.IsEmpty()) {
        // The default goes in first and is overwritten when the help list has an entry for the
        // locale, so the help language never stays at that of an earlier locale.
        StoreUdbHelpLanguage(GetDefaultLanguageName(), kLanguageColumnEnglish);
        const Str help = FindLanguageByPrefix(language, country);
        if (!help.IsEmpty()) {
            StoreUdbHelpLanguage(help, kLanguageColumnEnglish);
        }
    } else if (SwitchLanguage(name) != 0) {
        // Reached only after a successful switch; a failed one leaves the help language as it was.
        StoreUdbHelpLanguage(name, kLanguageColumnEnglish);
        // A language the user takes for the locale is one of the active ones again.
        std::unique_ptr<Str> inactive(LoadInactiveLanguages());
        inactive->RemoveListItem(name);
    }
    // Runs on every path above, a failed switch included.
    machine->RefreshInputWindow();
}

void SetActiveLanguages(const Str& inactiveList) {
    // Saved before anything is read back, because the active flags and the inactive list used
    // below must reflect the new choice. It is stored even when there is no dictionary.
    inactiveList.SaveInactiveLanguages();
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return;
    }
    Array<Str*> names;
    const OwnedTexts owned(&names);
    Array<uint8_t> active;
    const int count = ListInstalledLanguages(nullptr, &names, &active);
    // A name that is not installed counts as inactive, so a stored language that is no longer in
    // the list cannot become the replacement.
    const auto isActive = [&](const Str& englishName) {
        for (int i = 0; i < count; ++i) {
            if (*names[i] == englishName) {
                return active[i] != 0;
            }
        }
        return false;
    };
    // Later assignments win, so the order of the steps is the priority. With German, French and
    // English active, initial language French and current language English, the value goes from
    // German to French to English.
    Str replacement;
    for (int i = 0; i < count && replacement.IsEmpty(); ++i) {
        if (active[i] != 0) {
            replacement = *names[i];
        }
    }
    // The user database's languages take the place of the first active one only while they are
    // active themselves: a language the user has just switched off is never the way out.
    const Str initial = EnglishNameFromLanguageCode(dbm->GetInitialLanguageName());
    if (isActive(initial)) {
        replacement = initial;
    }
    const Str current = EnglishNameFromLanguageCode(dbm->GetCurrentLanguageName());
    if (isActive(current)) {
        replacement = current;
    }
    std::unique_ptr<Str> inactive(LoadInactiveLanguages());
    // A loaded language that is still active stays, whatever the replacement is. When no language
    // is active the replacement is empty and the loaded one stays too.
    if (!replacement.IsEmpty() && inactive->ContainsListItem(dbm->GetLanguageName())) {
        SwitchLanguage(replacement);
    }
}

Str GetCurrentLanguageName() {
    const ZVDbm* dbm = GetDbm();
    return dbm != nullptr ? dbm->GetLanguageName() : Str();
}

Str GetCurrentLanguageCode() {
    const ZVDbm* dbm = GetDbm();
    return dbm != nullptr ? EnglishNameFromLanguageCode(dbm->GetHelpLanguageName()) : Str();
}

void AddDisplayPrefix(const Str& text, Str& out) {
    if (ZVUtility* utility = GetUtility()) {
        utility->AddDisplayPrefix(text, out);
    }
}

// --- notices ---

Str ReadLanguageNoticeText(const Str& name, ZVFileManager* fileManager) {
    if (fileManager == nullptr ||
        !fileManager->OpenDataFile(name + kNoticeExtension, kDataFileList, 0, false)) {
        return Str();
    }
    Str text;
    // The length is passed along, so the file's bytes need no closing zero. The text is taken
    // before Close, while the file's data is still held.
    text.SetUtf8(reinterpret_cast<const char*>(fileManager->GetData()),
                 static_cast<int>(fileManager->GetLength()));
    fileManager->Close();
    // Added even to an empty file, so an empty result means that the file could not be opened.
    text += kNoticeEnd;
    return text;
}

Str CollectNoticeTexts() {
    ZVObjectFactory* factory = GetObjectFactory();
    if (StartedMachine() == nullptr || factory == nullptr) {
        return Str();
    }
    Str text(kNoticeFirstLine);
    // One manager serves all the notices, as ReadLanguageNoticeText closes each file before the
    // next is opened. Were it null, each notice would be empty and only the first line would
    // remain.
    std::unique_ptr<ZVFileManager> manager(NewFileManager());
    Array<Str*> names;
    const OwnedTexts owned(&names);
    ListInstalledLanguages(nullptr, &names, nullptr);
    if (const ZVInputWindowController* window = factory->GetInputWindowController()) {
        // The font names join the language names in one array, so the loop below reads both kinds
        // and the guard frees both.
        window->GetFontNames(names);
    }
    Str notices;
    for (int i = 0; i < names.GetCount(); ++i) {
        // Names come from the lists and the layouts: one that is no plain name is never opened.
        if (IsSafeLanguageName(*names[i])) {
            notices += ReadLanguageNoticeText(*names[i], manager.get());
        }
    }
    // The notices are gathered separately because only after the loop is it known whether the
    // heading is needed.
    if (!notices.IsEmpty()) {
        text += kNoticeHeading;
        text += notices;
    }
    return text;
}

// --- the engine events of the languages ---

void ZVStateMachine::OnLanguageRowEvent(int value, void* /*pointer*/) {
    // The answer is not used: SwitchLanguage itself reports a language that fails to load.
    SwitchLanguage(EnglishNameFromLanguageIndex(value));
}

void ZVStateMachine::OnLocaleEvent(int /*value*/, void* pointer) {
    // The pointer must be an array of two texts made with new[], language first and country
    // second. The event owns it: it is freed here even when SetLanguageForLocale returns early for
    // want of a started engine, so the poster must not free it.
    auto* locale = static_cast<Str*>(pointer);
    if (locale != nullptr) {
        SetLanguageForLocale(locale[0], locale[1]);
    }
    delete[] locale;
}

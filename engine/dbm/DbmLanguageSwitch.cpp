// The dictionary manager's language switch: the language database, the keyboards of its
// prefix, the language features and the English pair hints, and the small language queries.

#include "dbm/Dbm.h"

#include <cstring>

#include "dbm/DbmServices.h"
#include "dbm/FileAside.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "statemachine/StickyKeys.h"

namespace {

constexpr int kCapsLockKey = 9;
constexpr wchar_t kLogSource[] = L"Dbm";
constexpr wchar_t kLanguageCopyAsideMark[] = L".old-";
constexpr uint8_t kApostrophe = 39;
constexpr int kHintListsPerRecord = 6;
constexpr int32_t kPairHintCountsA[] = {77, 41, 9};
constexpr int32_t kPairHintCountsB[] = {5, 0, 1};

// Letter pairs of English that the word search treats as hints; lists 0/1, 2/3 and 4/5 go
// together pair by pair, so their lengths must match.
constexpr const char* kPairHintTexts[ZVDbm::kPairHintLists] = {
    "akalapapawbibicacecicocudadediemenexfefifuguhahihuhyikiminisjejejikakakekokrkukwlilomimy"
    "nananeninonununupepepepurosasascseseseshsisisksuswtataufulvawuyuze",
    "aculopabaubebucocicycacodedudyiminecfafaphgohehyhehiicemenicgejugicacokicocrcuculelamymi"
    "nepnninynamnnenipypapuperusesysksicesychsycyscsisutoteeualvewoeuzi",
    "aqcafafeflfofigahiilkaklkoleluneneninonenerararerirorerirusesisotetuugulunuputwiyudadedo"
    "eehmidilimivlalelondobocodoeohokonorottaya",
    "acchphphphphphguheischchchlileniknknknmnpnrhwrwrwrwrrhrhrhscscswpttoeueueueueuwhyod'd'd'e"
    "'h'i'i'i'i'l'l'l'n'o'o'o'o'o'o'o'o'o't'y'",
    "aucoeuilknoaowwhwr",
    "alcuutelniononwire",
    "lalelulilo",
    "elelelelel",
    "tnsestmidi",
    "t's's'm'd'",
    "",
    "",
};

// Set when the program loads: the first language switch is never reported.
bool suppressLanguageReport = true;

bool NameHas(const Str& name, const wchar_t* part) {
    return name.FindNoCase(part) >= 0;
}

}  // namespace

void ZVDbm::ResetLanguageReport() {
    suppressLanguageReport = true;
}

int ZVDbm::SetLanguage(const Str& name, bool interactive) {
    if (name == languageName) {
        return kLanguageUnchanged;
    }
    const Str oldName(languageName);
    if (!suppressLanguageReport) {
        ZVLanguageReports* reporter = GetLanguageReports();
        if (reporter != nullptr) {
            reporter->ReportLanguageChanged(name);
        }
    }
    suppressLanguageReport = false;

    bool switched = false;
    {
        // A trace search holds the mutex while it walks the bound database: the image closes
        // only after it has ended.
        ZVMutexLocker lock(dbmMutex);
        switched = SwitchLanguage(name, interactive);
    }
    if (!switched) {
        FailLanguageSwitch(name, oldName, interactive);
        return kLanguageFailed;
    }
    return kLanguageSwitched;
}

bool ZVDbm::SwitchLanguage(const Str& name, bool interactive) {
    ResetSearchState();
    CloseLanguageDatabase();
    const int oldCharset = CurrentCharset;
    if (!OpenLanguageDatabase(name) && !OpenLanguageDatabase(name)) {
        AbandonLanguage(oldCharset);
        return false;
    }
    if (BindLanguageDatabase() == 0) {
        AbandonLanguage(oldCharset);
        return false;
    }
    languageName = name;
    udbLanguageIndex = uint8_t(InternUdbLanguage(name));
    CurrentCharset = qdbPtr[zorvo::qdb::kCodePageOffset];

    Str prefix;
    for (const char* c = qdbName; *c != '\0'; ++c) {
        prefix += CodePageByteToUnicode(uint8_t(*c), CurrentCharset);
    }
    const int dash = prefix.ReverseFind(L'-');
    if (dash >= 0) {
        prefix = prefix.Left(dash);
    }
    const Str lsName = prefix + L"-LS";
    if (mainKeyboardNameLS == lsName && CurrentCharset == oldCharset) {
        UpdateLanguageFeatures();
    } else {
        if (!CurrentCharsetHasCase() && interactive) {
            ZVStickyKeys::Release(kCapsLockKey, true);
        }
        mainKeyboardNameLS = lsName;
        mainKeyboardNamePT = prefix + L"-PT";
        // Without a current keyboard the screen layout loads them with its first LoadKeyboards.
        if (currentKeyboard != kNoKeyboard && !LoadKeyboards()) {
            // The keyboards may be half loaded: the next switch loads them whatever its prefix.
            mainKeyboardNameLS.Empty();
            mainKeyboardNamePT.Empty();
            AbandonLanguage(oldCharset);
            return false;
        }
    }
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr) {
        settings->RefreshSuggestionOptions();
    }
    ZVPredictionSwitch* prediction = GetPredictionSwitch();
    if (prediction != nullptr) {
        prediction->Enable(name);
    }
    return true;
}

void ZVDbm::AbandonLanguage(int charset) {
    ResetSearchState();
    CloseLanguageDatabase();
    languageName.Empty();
    udbLanguageIndex = kNoUdbSlot;
    CurrentCharset = charset;
}

void ZVDbm::FailLanguageSwitch(const Str& name, const Str& oldName, bool interactive) {
    // The failed attempt left no language: the old one, else the default one, is tried next; the
    // chain ends with no language when there is neither, or the default itself failed.
    languageName.Empty();
    const Str& defaultName = GetDefaultLanguageName();
    if (!oldName.IsEmpty()) {
        SetLanguage(oldName, true);
    } else if (!defaultName.IsEmpty() && name != defaultName) {
        SetLanguage(defaultName, true);
    }
    ZVOS* os = interactive ? GetOS() : nullptr;
    if (os != nullptr) {
        os->ShowMessage(Str(L"Open of ") + name + L" failed!");
    }
}

bool ZVDbm::OpenLanguageDatabase(const Str& name) {
    // The name becomes a file name: a path is never opened.
    if (!IsSafeLanguageName(name)) {
        return false;
    }
    if (!qdbFile) {
        qdbFile.reset(NewFileManager());
        if (!qdbFile) {
            return false;
        }
    }
    RefreshLanguageCopy(name);
    return qdbFile->OpenDataFile(name, kDataFileLanguageDatabase, 0, true);
}

void ZVDbm::RefreshLanguageCopy(const Str& name) {
    // The engine writes learned classes and mark bits into a copy of the database in the user's
    // copy of the data folder, which hides the data folder's file from then on. A copy of another
    // database than the data folder now holds (a new version of it) is set aside, so that the
    // open copies the new one afresh; a copy of the same database keeps what it learned.
    Str path;
    if (!ZVFileManager::ComposeDataFilePath(name, kDataFileLanguageDatabase, path)) {
        return;
    }
    uint8_t factory[zorvo::qdb::kIdentitySize] = {};
    uint8_t current[zorvo::qdb::kIdentitySize] = {};
    const int size = int(zorvo::qdb::kIdentitySize);
    EngineFile* file = OpenFactoryDataFile(path);
    const bool factoryRead =
        file != nullptr && ReadEngineFile(file, factory, size, zorvo::qdb::kIdentityOffset) == size;
    CloseEngineFile(file);
    if (!factoryRead) {
        return;
    }
    // The name stands for the copy when there is one, else for the data folder's file itself.
    file = OpenEngineFile(path, kEngineFileRead, false, false);
    const bool currentRead =
        file != nullptr && ReadEngineFile(file, current, size, zorvo::qdb::kIdentityOffset) == size;
    CloseEngineFile(file);
    if (currentRead && std::memcmp(factory, current, sizeof factory) == 0) {
        return;
    }
    Str aside;
    if (zorvo::MoveFileAsideStamped(path, kLanguageCopyAsideMark, &aside)) {
        // The copy lies in the user's copy of the data folder: the name alone says where.
        const Str kept = aside.Mid(aside.ReverseFind(L'/') + 1);
        WriteEngineLog(kEngineLogWarning, kLogSource,
                       L"the user's copy of %s is another database than the data folder's; kept "
                       L"beside it as %s\n",
                       static_cast<const wchar_t*>(path), static_cast<const wchar_t*>(kept));
    } else {
        WriteEngineLog(kEngineLogError, kLogSource,
                       L"the user's copy of %s is another database than the data folder's and "
                       L"cannot be set aside\n",
                       static_cast<const wchar_t*>(path));
    }
}

void ZVDbm::CloseLanguageDatabase() {
    if (qdbFile) {
        qdbFile->Close();
    }
}

void ZVDbm::ResetSearchState() {
    ResetEnumeration();
    ClearCompoundGroups();
    UnbindLanguageDatabase();
}

void ZVDbm::UpdateLanguageFeatures() {
    const bool english = NameHas(languageName, L"English");
    const bool chinese = NameHas(languageName, L"Chinese");
    const bool korean = NameHas(languageName, L"Korean");
    const bool hungarian = NameHas(languageName, L"Hungarian");
    englishFlag = english;
    koreanFlag = korean;
    sectionRule = korean || hungarian ? 3 : GetExtraSections() != 0 ? 2 : 1;
    finnishEstonianFlag = NameHas(languageName, L"Finnish") || NameHas(languageName, L"Estonian");
    Keyboard& main = *keyboards[kMainKeyboard];
    if (english || chinese) {
        apostropheFlag = 1;
        main.SetApostropheKey(main.GetKeyForChar(kApostrophe));
    } else {
        apostropheFlag = 0;
        main.SetApostropheKey(kNoKey);
    }
    BuildEnglishPairHints();
}

void ZVDbm::BuildEnglishPairHints() {
    pairHintLimit = kPairHintLimit;
    pairHintsA = PairHintRecord();
    pairHintsB = PairHintRecord();
    // Unpublished lists are empty to the key-pair tests too.
    for (KeyPairList& list : pairHints) {
        list.Clear();
    }
    if (englishFlag == 0 || qdbPtr == nullptr) {
        return;
    }
    for (int i = 0; i < kHintListsPerRecord; i += 2) {
        if (std::strlen(kPairHintTexts[i]) != std::strlen(kPairHintTexts[i + 1])) {
            return;
        }
    }
    const Keyboard& main = *keyboards[kMainKeyboard];
    for (int i = 0; i < kPairHintLists; ++i) {
        main.FillKeyPairList(pairHints[i], kPairHintTexts[i]);
    }
    for (int i = 0; i < kHintListsPerRecord; ++i) {
        pairHintsA.lists[i] = &pairHints[i];
        pairHintsB.lists[i] = &pairHints[kHintListsPerRecord + i];
    }
    for (int i = 0; i < 3; ++i) {
        pairHintsA.counts[i] = kPairHintCountsA[i];
        pairHintsB.counts[i] = kPairHintCountsB[i];
    }
}

bool ZVDbm::IsNotChineseOrJapanese() const {
    return !NameHas(languageName, L"Chinese") && !NameHas(languageName, L"Japanese");
}

bool ZVDbm::IsSpaceDelimitedLanguage() const {
    for (const wchar_t* name : {L"Thai", L"Korean", L"Chinese", L"Japanese"}) {
        if (NameHas(languageName, name)) {
            return false;
        }
    }
    return true;
}

Str ZVDbm::GetNextActiveLanguage() const {
    Str result(languageName);
    if (GetUtility() != nullptr && GetUdbImage() != nullptr) {
        Array<Str*> names;
        Array<uint8_t> active;
        const int count = ListInstalledLanguages(nullptr, &names, &active);
        int current = -1;
        for (int i = 0; i < count && current < 0; ++i) {
            if (*names[i] == languageName) {
                current = i;
            }
        }
        for (int step = 1; current >= 0 && step < count; ++step) {
            const int i = (current + step) % count;
            if (active[i] != 0) {
                result = *names[i];
                break;
            }
        }
        names.DeleteAll();
    }
    return result.IsEmpty() ? GetDefaultLanguageName() : result;
}

int ZVDbm::SpaceRuleBefore(unsigned flags, int previous) {
    if ((flags & 1u) != 0) {
        return 0;
    }
    if ((flags & 4u) != 0) {
        return previous == 0 ? 1 : 0;
    }
    return 1;
}

bool ZVDbm::SpaceRuleAfter(unsigned flags) {
    return (flags & 2u) == 0;
}

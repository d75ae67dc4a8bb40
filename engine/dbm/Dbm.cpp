/*
 * Builds and tears down the dictionary manager and guards its current keyboard index. Construction
 * prepares the keyboards, the screen values and the language file object and picks a default
 * language name, but loads no language.
 */
#include "dbm/Dbm.h"

#include "dbm/Keyboard.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Utility.h"

ZVDbm::ZVDbm() {
    static const int kinds[kKeyboardCount] = {Keyboard::kScaleLetters, Keyboard::kScaleNumber,
                                              Keyboard::kScaleEdit};
    for (int i = 0; i < kKeyboardCount; ++i) {
        keyboards[i].reset(new Keyboard());
        keyboards[i]->SetScalingKind(kinds[i]);
    }
    ReadScreenIni(-1);
    qdbFile.reset(NewFileManager());
    // The default language is the first one installed.
    ZVUtility* utility = GetUtility();
    if (utility != nullptr) {
        CompleteLanguageListEdit();
        Array<Str*> languages;
        utility->ReadLanguageList(languages);
        if (languages.GetCount() > 0) {
            GetDefaultLanguageName() = *languages[0];
        }
        languages.DeleteAll();
    }
}

ZVDbm::~ZVDbm() {
    ClearCompoundGroups();
    SetCurrentKeyboard(kNoKeyboard);
    userDb.Close();
    if (qdbFile) {
        // The search state points into the bound image, so it is reset before the file closes.
        ResetSearchState();
        qdbFile->Close();
    }
    GetDefaultLanguageName().Empty();
    GetDefaultLanguageName().FreeExtra(0);
}

int ZVDbm::GetCurrentKeyboardIndex() const {
    // The index is atomic, but without the lock a caller could see the main keyboard that a lookup
    // sets just for its walk.
    ZVMutexLocker lock(dbmMutex);
    return currentKeyboard.load();
}

int ZVDbm::SetCurrentKeyboard(int index) {
    ZVMutexLocker lock(dbmMutex);
    currentKeyboard = index;
    return 1;
}

void ZVDbm::AllocateUserWordSets() {
    sharedUserWords.Resize(kSharedUserWordBits);
    listedKeys.Resize(kListedKeyBits);
}

// Freed sets have 0 bits, so marks set afterwards are ignored and tests answer clear.
void ZVDbm::FreeUserWordSets() {
    sharedUserWords.Free();
    listedKeys.Free();
}

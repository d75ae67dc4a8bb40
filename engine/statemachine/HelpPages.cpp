/*
 * Keeps a cursor on a fixed row of tutorial pages and turns its position into a page name for the
 * dictionary's language. The free functions ask for the navigator anew on every call and answer 0
 * or an empty text unless the engine is started. A step moves the index, then rebuilds the base
 * name and the page name, in that order because the second is built on the first, and then tries
 * to open the page's file.
 */
#include "statemachine/HelpPages.h"

#include "dbm/Dbm.h"
#include "runtime/FileManager.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/StateMachine.h"

namespace {

// Indexed by the page index, so the order here is the order of stepping. The array is sized from
// kLastPage: a name too many does not compile, but a name too few leaves a null pointer at the end
// for BuildPageName to append.
constexpr const wchar_t* kPageSuffixes[HelpPageNavigator::kLastPage + 1] = {
    L"WhatIsZorvo", L"IME",      L"DoubleLetters", L"CapWord", L"SelectWord",
    L"TeachWord",   L"Bouncing", L"Breakup",       L"ZvKey",
};

// The navigator of a started engine, else null.
HelpPageNavigator* StartedNavigator() {
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    return machine != nullptr && machine->IsStarted() ? GetHelpPages() : nullptr;
}

}  // namespace

HelpPageNavigator::HelpPageNavigator() = default;

HelpPageNavigator::~HelpPageNavigator() {
    if (fileManager) {
        fileManager->CloseAll();
    }
}

void HelpPageNavigator::RefreshBaseName() {
    const ZVDbm* dbm = GetDbm();
    baseName = dbm != nullptr ? ConvertLanguageName(dbm->GetLanguageName(), kLanguageColumnEnglish,
                                                    kLanguageColumnCode)
                              : Str();
}

void HelpPageNavigator::BuildPageName() {
    pageName = baseName;
    pageName += L"-";
    pageName += kPageSuffixes[pageIndex];
}

bool HelpPageNavigator::PageExists(const Str& name) {
    Str path;
    if (!ZVFileManager::ComposeDataFilePath(name, kDataFileTutorialPage, path)) {
        return false;
    }
    // Made at the first probe and kept for later ones, so naming the first page alone never needs
    // a file manager. If none can be made, the page counts as missing.
    if (!fileManager) {
        fileManager.reset(NewFileManager());
        if (!fileManager) {
            return false;
        }
    }
    // Opened, not loaded: a missing page is the usual case and no fault worth a log line.
    if (!fileManager->OpenFile(path, false, true)) {
        return false;
    }
    fileManager->CloseFile();
    return true;
}

Str HelpPageNavigator::First() {
    RefreshBaseName();
    pageIndex = kFirstPage;
    BuildPageName();
    return pageName;
}

// From index 3 with page 4 missing and page 5 present, the loop runs twice and returns page 5 with
// atLast 0. It always ends, because the last index returns without a probe; a call made there
// stays at 8 and sets atLast to 1 again.
Str HelpPageNavigator::Next(int& atLast) {
    // A loop in place of stepping again for every missing page.
    for (;;) {
        if (pageIndex != kLastPage) {
            ++pageIndex;
        }
        atLast = pageIndex == kLastPage ? 1 : 0;
        RefreshBaseName();
        BuildPageName();
        if (atLast != 0 || PageExists(pageName)) {
            return pageName;
        }
    }
}

// Mirrors Next: the index only falls, and reaching 0 ends the loop without a probe.
Str HelpPageNavigator::Previous(int& atFirst) {
    for (;;) {
        if (pageIndex != kFirstPage) {
            --pageIndex;
        }
        atFirst = pageIndex == kFirstPage ? 1 : 0;
        RefreshBaseName();
        BuildPageName();
        if (atFirst != 0 || PageExists(pageName)) {
            return pageName;
        }
    }
}

int ResetHelpPages() {
    HelpPageNavigator* pages = StartedNavigator();
    if (pages == nullptr) {
        return 0;
    }
    pages->Reset();
    return 1;
}

Str GetFirstHelpPage() {
    HelpPageNavigator* pages = StartedNavigator();
    return pages != nullptr ? pages->First() : Str();
}

// Only the flag of the direction taken is written. The other flag, and both when there is no
// navigator, keep the caller's values, so the caller must set them beforehand.
Str GetAdjacentHelpPage(int direction, int& atFirst, int& atLast) {
    HelpPageNavigator* pages = StartedNavigator();
    if (pages == nullptr) {
        return Str();
    }
    return direction == 1 ? pages->Next(atLast) : pages->Previous(atFirst);
}

#pragma once

#include <memory>

#include "runtime/Str.h"

class ZVFileManager;

// The cursor over the nine tutorial pages of the current language. A page is named by the
// language's code, "-" and the page's suffix ("en-US-CapWord"); it exists when the data folder's
// "Tutorial/<name>.htm" opens. Stepping skips the missing ones and stops on the last (or first)
// page whether or not it exists. The object factory makes the one navigator;
// its index outlives keyboard hides.
class HelpPageNavigator {
public:
    static constexpr int kFirstPage = 0;
    static constexpr int kLastPage = 8;

    HelpPageNavigator();
    ~HelpPageNavigator();
    HelpPageNavigator(const HelpPageNavigator&) = delete;
    HelpPageNavigator& operator=(const HelpPageNavigator&) = delete;

    // The first page's name, for the language current now.
    Str First();
    // One page on (back), over missing pages; atLast (atFirst) is 1 when the page reached is the
    // last (first) one, else 0. The name of the page reached.
    Str Next(int& atLast);
    Str Previous(int& atFirst);
    // Back to the first page without naming it.
    void Reset() { pageIndex = kFirstPage; }

    int GetPageIndex() const { return pageIndex; }
    const Str& GetPageName() const { return pageName; }
    // Whether the page's file opens.
    bool PageExists(const Str& name);

private:
    // The base name follows the dictionary's language; the page name the index.
    void RefreshBaseName();
    void BuildPageName();

    int pageIndex = kFirstPage;
    Str baseName;
    Str pageName;
    std::unique_ptr<ZVFileManager> fileManager;
};

// The flat interface's help pages, each answering its default unless the engine is started.
// ResetHelpPages: 1 after going back to the first page, 0 otherwise.
int ResetHelpPages();
// The first page's name (whether or not it exists); an empty text otherwise.
Str GetFirstHelpPage();
// Direction 1 steps forward and may set atLast, any other value steps back and may set atFirst;
// the name of the page reached, an empty text otherwise.
Str GetAdjacentHelpPage(int direction, int& atFirst, int& atLast);

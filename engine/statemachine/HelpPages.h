#pragma once

// Stand-in for the help-page navigator until it lands: the object factory creates none yet.
class HelpPageNavigator {
public:
    ~HelpPageNavigator() = default;
};

// The engine interface's reset of the help pages to the first one; 0 while there are no pages
// (before the engine is ready, and until the navigator lands).
inline int ResetHelpPages() {
    return 0;
}

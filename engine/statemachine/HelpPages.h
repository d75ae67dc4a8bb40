#pragma once

// Stand-in for the help-page navigator until it lands: the object factory creates none yet.
class HelpPageNavigator {
public:
    ~HelpPageNavigator() = default;
};

#pragma once

// Stand-in for the choice-list controller until it lands: only the destructor through which the
// object factory deletes it. The factory creates none yet.
class ZVChoiceListController {
public:
    virtual ~ZVChoiceListController() = default;
};

#pragma once

// Stand-in for the choice manager until it lands: only the destructor through which the object
// factory deletes it. The factory creates none yet.
class ChoiceManager {
public:
    virtual ~ChoiceManager() = default;
};

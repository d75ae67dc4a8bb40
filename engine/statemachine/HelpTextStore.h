#pragma once

// Stand-in for the help-text store until it lands: the object factory's creator makes none yet.
class HelpTextStore {
public:
    ~HelpTextStore() = default;
};

#pragma once

#include "dbm/DbmServices.h"

// Stand-in for the context prediction's manager until it lands: the object factory's creator
// makes none yet, and one made by a derived factory does nothing.
class ICpManager : public ZVPredictionSwitch, public ZVPredictionWords {
public:
    virtual ~ICpManager() = default;
    // Called at the end of every successful language switch with the English language name.
    void Enable(const Str& /*language*/) override {}
    void InvalidateUdbWord(unsigned /*index*/) override {}
    void ClearDynamicModels() override {}
};

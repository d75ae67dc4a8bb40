#pragma once

#include <cstdint>

#include "dbm/DbmServices.h"

class WordArray;

// Stand-in for the context prediction's manager until it lands: the object factory's creator
// makes none yet, and one made by a derived factory does nothing.
class ICpManager : public ZVPredictionSwitch, public ZVPredictionWords {
public:
    virtual ~ICpManager() = default;
    // Called at the end of every successful language switch with the English language name.
    void Enable(const Str& /*language*/) override {}
    void InvalidateUdbWord(unsigned /*index*/) override {}
    void ClearDynamicModels() override {}
    // Whether the prediction serves a use: 0 the trace search's rescoring, 1 the tap search's,
    // 2 next-word predictions. The stand-in serves none.
    virtual bool IsAvailable(int /*type*/) { return false; }
    // Rescores and re-sorts the candidates in place by the words before the cursor; mode 1
    // reads one path-match value per candidate. The number of candidates rescored.
    virtual int RescoreCandidates(WordArray& /*candidates*/, int /*mode*/,
                                  const uint16_t* /*pathMatches*/) {
        return 0;
    }
};

#pragma once

#include <cstdint>

namespace CPE {

// Maps word texts to the prediction's word ids and gives an id's frequency class.
class IDictLookup {
public:
    // One blank-free token becomes up to maxCount ids (from the token's end); the count.
    virtual int LookupWord(const wchar_t* text, uint32_t* ids, int maxCount) = 0;
    virtual int GetFrequencyClass(uint32_t id) = 0;

protected:
    ~IDictLookup() = default;
};

}  // namespace CPE

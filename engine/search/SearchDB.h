#pragma once

#include "trace/BackEndLinks.h"
#include "trace/SearchHandOff.h"

class WordArray;

// The word search. For now it holds only what the trace analysis shares with it: at the end of
// a trace it takes the table's rows and the finished point list over, runs the table's
// search-time pass and hands the rows back, offering no candidates yet.
class ZVCSearchDB : public ZVSearchHandOff {
public:
    // The search profile of the table's search-time pass: 3 for a language database with a
    // second section, else 1.
    static constexpr int kProfileOneSection = 1;
    static constexpr int kProfileTwoSections = 3;

    explicit ZVCSearchDB(ZVBackEndLinks* links);
    ~ZVCSearchDB() override;

    void SearchTrace(int& keyCode, WordArray& candidates) override;

    ZVBackEndLinks* GetLinks() const { return links; }

protected:
    int SearchProfile() const;

    ZVBackEndLinks* links;
};

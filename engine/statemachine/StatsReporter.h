#pragma once

#include "dbm/DbmServices.h"

// Stand-in for the statistics reporter until it lands: the object factory's creator makes none
// yet, and a reporter made by a derived factory reports nothing.
class ZVStatsReporter : public ZVLanguageReports, public ZVUserWordReports {
public:
    virtual ~ZVStatsReporter() = default;
    // The usage report of a language switch (the report text comes with the statistics).
    void ReportLanguageChanged(const Str& /*language*/) override {}
    // The counters "UDBAdd..." and "UDBRemove..." come with the statistics.
    void CountUserWordAdded(const Str& /*word*/, bool /*gesture*/, bool /*contact*/) override {}
    void CountUserWordRemoved(const Str& /*word*/, bool /*gesture*/, bool /*contact*/) override {}
    // A committed word (kind 1: traced) and a pen-down: the counters come with the statistics.
    void CountCommittedWord(int /*kind*/, const Str& /*text*/, int /*wordKind*/, int /*source*/) {}
    void MarkPenDown() {}
};

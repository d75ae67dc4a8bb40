#pragma once

#include <cstdint>

class WordArray;

// What the word search calls of the context prediction: a narrow face that the engine's
// composition root hands out over the prediction manager.
class ZVCandidateRescoring {
public:
    // Whether the prediction rescores for that use: 0 trace candidates, 1 tap candidates.
    virtual bool IsAvailable(int type) = 0;
    // Rescores and re-sorts the list in place by the words before the cursor; in mode 1 with
    // one path-match value per word, in list order.
    virtual int RescoreCandidates(WordArray& candidates, int mode, const uint16_t* pathMatches) = 0;

protected:
    ~ZVCandidateRescoring() = default;
};
// Null while there is no prediction manager.
ZVCandidateRescoring* GetCandidateRescoring();

// The editor's cursor as the application integration reads it now (not cached), for the typing
// statistics' re-edit marks: the selection's start, -1 without an editor.
class ZVCursorQuery {
public:
    virtual int QueryCursor() = 0;

protected:
    ~ZVCursorQuery() = default;
};
// Null while there is no application integration.
ZVCursorQuery* GetCursorQuery();

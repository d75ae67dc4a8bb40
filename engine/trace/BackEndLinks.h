#pragma once

class ZVSearchHandOff;
class ZVCIPAnalyzer;
class ZVCIPTable;
class ZVStateMachine;

// The back end's objects as the state machine records them. The word search, the analyzer and
// the table each get the block when they are built and reach one another only through it; the
// trace analysis sees the word search as the part of it that they share.
struct ZVBackEndLinks {
    ZVSearchHandOff* searchDB = nullptr;
    ZVCIPAnalyzer* analyzer = nullptr;
    ZVCIPTable* table = nullptr;
    ZVStateMachine* stateMachine = nullptr;
};

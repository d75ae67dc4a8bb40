#pragma once

class ZVCSearchDB;
class ZVCIPAnalyzer;
class ZVCIPTable;
class ZVStateMachine;

// The back end's objects as the state machine records them. The word search, the analyzer and
// the table each get the block when they are built and reach one another only through it.
struct ZVBackEndLinks {
    ZVCSearchDB* searchDB = nullptr;
    ZVCIPAnalyzer* analyzer = nullptr;
    ZVCIPTable* table = nullptr;
    ZVStateMachine* stateMachine = nullptr;
};

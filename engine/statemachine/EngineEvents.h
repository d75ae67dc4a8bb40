#pragma once

#include <cstdint>

// The engine events: a triple of id (101 to 179), a 32-bit value and a pointer, posted through
// DeliverSMUIEvent and dispatched on the UI thread by ZVStateMachine::HandleEvent. What each id's
// pointer carries is fixed per id (EngineEventPayloadOf); a heap payload belongs to the handler.

constexpr int kFirstEngineEvent = 101;
constexpr int kLastEngineEvent = 179;

// Ids that the engine itself posts or reads.
enum EngineEventId {
    kEventKeyCode = 101,
    kEventCandidates = 102,
    kEventSearchResult = 103,
    kEventTraceFinished = 104,
    kEventKeyPress = 105,
    kEventKeyMove = 106,
    kEventRecordStart = 112,
    kEventRecordSample = 113,
    kEventRecordEnd = 114,
    kEventShowHelp = 115,
    kEventSuggestionOptions = 116,
    kEventTapTimeout = 117,
    kEventPendingTap = 118,
    kEventLongPress = 119,
    kEventWindowCommand = 120,
    kEventRefreshFromEditor = 121,
    kEventResetEditor = 122,
    kEventResetTapEditor = 123,
    kEventFinishComposition = 124,
    kEventCommitAndClear = 125,
    kEventAutoSpaceOnce = 126,
    kEventEndOfInput = 127,
    kEventTextCacheHook = 130,
    kEventKeyUnderTrace = 131,
    kEventRecycleSamples = 134,
    kEventRestartSearch = 135,
    kEventStopTraceAnalysis = 136,
    kEventCommitDatabases = 138,
    kEventFireTimer = 139,
    kEventPenDown = 141,
    kEventPenMove = 142,
    kEventPenUp = 143,
    kEventChoicePenDown = 144,
    kEventChoicePenMove = 145,
    kEventChoicePenUp = 146,
    kEventKeyboardHidden = 147,
    kEventKeyboardShown = 148,
    kEventOrientation = 149,
    kEventActiveDisplay = 150,
    kEventKeyboardHPos = 151,
    kEventEditorFocus = 152,
    kEventEditorTextChanged = 153,
    kEventUpdateAutoCaps = 154,
    kEventSelectionPending = 155,
    kEventKeyboardLayer = 156,
    kEventReportSession = 157,
    kEventEditorRefresh = 158,
    kEventUserWordsChanged = 159,
    kEventFlushDirtyRect = 160,
    kEventRedrawAll = 161,
    kEventLayoutApplied = 162,
    kEventPaintChoiceList = 163,
    kEventReturnKeyLabel = 164,
    kEventGuardTime = 165,
    kEventAddWordQuiet = 166,
    kEventAddWords = 167,
    kEventRemoveWord = 168,
    kEventDictionaryQuery = 169,
    kEventWordPair = 170,
    kEventClearLearned = 171,
    kEventPendingTip66 = 172,
    kEventLanguageRow = 173,
    kEventOrientationAndKeyboard = 174,
    kEventUiWork = 175,
    kEventChoiceAction = 176,
    kEventSearchRefused = 177,
    kEventCharacter = 178,
    kEventLocale = 179,
};

// What an event's pointer carries, and so how a payload that no handler takes is freed.
enum class EngineEventPayload : uint8_t {
    kNone,           // no pointer, or a value passed on that nobody owns
    kPenRecord,      // EnginePenRecord (141 to 143)
    kText,           // Str (164, 166 to 169)
    kTextArray,      // Array<Str*> owning its texts (170)
    kCandidates,     // WordArray whose words go back to the word pool (102)
    kResultRecord,   // EngineSearchResult (103)
    kSamples,        // Array<ZVCMouseData*> whose samples go back to the sample pool (134)
    kTextPairArray,  // new Str[2] {language, country} (179)
    kUiWork,         // EngineUiWork (175)
};

// Event 131's value: the key in the low 8 bits, and this bit when the held key may be typed. The
// analyzer clears its own flags right after it posts, so the report carries them.
constexpr int kKeyReportArmed = 0x100;

// The pen record of events 141 to 143.
struct EnginePenRecord {
    int time;
    int pointerIndex;
};

// The word search's record of its last trace search (event 103); its meaning is the search's.
struct EngineSearchResult {
    int32_t values[3];
};

// Work of the analyzer thread that must run on the UI thread (event 175): a kind and two ints.
struct EngineUiWork {
    int kind;
    int first;
    int second;
};

// The payload kind of an id; kNone for ids outside 101 .. 179.
EngineEventPayload EngineEventPayloadOf(int eventId);

// Frees the payload of an event that was not handled (dropped, or a cancelled task), by the
// kind its id carries: samples and candidate words go back to their pools when there is a
// state machine. Null pointers and payloads of kind kNone are left alone.
void FreeEngineEventPayload(int eventId, void* pointer);

// Pen strokes: which samples are kept and fed to the analyzer, the second pointer, and the
// stroke-join wait that lets a finger leave its key and come back into the same trace.

#include <cstdint>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/Limits.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StatsReporter.h"
#include "trace/IPAnalyzer.h"

namespace {

// Timer ids as StartEngineTimer and KillEngineTimer take them. PenDown stops the join timer,
// StartStroke stops the commit timer and restarts the guard timer, and PenUp starts or stops the
// rest.
constexpr int kLongTimer = 1;
constexpr int kCommitTimer = 2;
constexpr int kJoinTimer = 6;
constexpr int kGuardTimer = 8;
constexpr int kLongPressTimer = 9;
constexpr int kCommitDelayMs = 30000;
constexpr int kIdleWatchdogMs = 1000;

constexpr int kEntryTap = 2;
constexpr int kSingleKeyChoice = 3;

// States of joinKind between a pen-up and the next pen-down. Any value but kNoJoin means that
// PenUp has held back the stroke's end, so the next pen-down or the join timeout must settle it.
constexpr uint8_t kNoJoin = 0;
constexpr uint8_t kShortJoin = 1;
constexpr uint8_t kInsideJoin = 2;
constexpr uint8_t kEdgeJoin = 3;
constexpr int kShortJoinLimitMs = 70;
// The limit is tested on the gap and the wait times below set the timer. After an edge pen-up, a
// return at 150 ms is still inside the 250 ms wait but over this limit, so it joins only if it
// lands near where the finger left.
constexpr int kJoinLimitMs = 90;
constexpr int kInsideJoinWaitMs = 90;
constexpr int kEdgeJoinWaitMs = 250;
// A pen-down this close to the pen-up, near a side edge, continues the trace at any time.
constexpr int kEdgeJoinDistance = 59;
// Width in window units of the strip at the left and right side. With a keyboard 480 wide, x from
// 0 to 19 and x from 460 on count as edge.
constexpr int kSideEdge = 20;

constexpr int kPenDownPressKind = 3;
// The fractions are summed before the shift. Two steps of 1.5 add 3072 each, and 6144 >> 11 gives
// 3, while shifting each step first would give only 2.
constexpr int kLengthShift = 11;  // 1/2048 units

}  // namespace

// --- units and hit tests ---

ZVPoint ZVStateMachine::ToWindow(const ZVPoint& screen) const {
    const ZVOS* os = GetOS();
    return os != nullptr ? ZVPoint(os->UnscaleX(screen.x), os->UnscaleY(screen.y)) : screen;
}

// The left and top borders are tested in window units, the right one in screen units against the
// screen width. Without a database each point counts as outside, so PenDown starts no stroke.
bool ZVStateMachine::IsOutsideKeyboard(const ZVPoint& screen, const ZVPoint& window) const {
    const ZVDbm* dbm = GetDbm();
    return window.x < 0 || window.y < 0 || dbm == nullptr || screen.x >= dbm->GetScreenWidth();
}

// Both corners are written only when a key is hit. On kNoKey they keep what the caller put there,
// so the return value has to be checked before they are used.
int ZVStateMachine::HitTestKey(const ZVPoint& window, ZVPoint& topLeft,
                               ZVPoint& bottomRight) const {
    const ZVDbm* dbm = GetDbm();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return kNoKey;
    }
    const int key = keyboard->FindKeyAt(window);
    if (key != kNoKey) {
        keyboard->GetKeyRect(key, topLeft, bottomRight, false, false);
    }
    return key;
}

// The rectangle is half open: with a key from x 40 to 80, 79 is still on the key and 80 is not.
// The corners are the ones StartStroke stored and widened, not those of the key now under the
// finger.
bool ZVStateMachine::IsInPenDownKeyRect(const ZVPoint& window) const {
    return window.x >= penDownKeyRect[0].x && window.x < penDownKeyRect[1].x &&
           window.y >= penDownKeyRect[0].y && window.y < penDownKeyRect[1].y;
}

// Adds the sample to the trace with the coordinates it is given. FeedAnalyzer works on its own
// copy, so scaling for the analyzer doesn't change the recorded trace.
ZVCMouseData* ZVStateMachine::RecordSample(const ZVPoint& point, int32_t kindOrTime,
                                           bool marker) {
    ZVCMouseData* sample = NewMouseData(kindOrTime, point, MouseDataPool::kUiPool, marker);
    TrackTracePoint(sample);
    return sample;
}

void ZVStateMachine::RemoveKeyHighlight() {
    SetHighlight(-1, nullptr, nullptr, 0, kNoKey);
}

// --- pen-down ---

int ZVStateMachine::PenDown(int pointer, const ZVPoint& point, int time, int replay) {
    Report("PenDown", point, time);
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (GetDbm() == nullptr || integration == nullptr || GetOS() == nullptr ||
        !IsAnalyzerRunning()) {
        return 0;
    }
    integration->InvalidateTextCache();
    const ZVPoint window = ToWindow(point);
    // A press outside starts no stroke but is remembered in penDownOutside. PenMove then retries
    // each move as a pen-down, so a finger that slides onto the keyboard starts its stroke there.
    if (IsOutsideKeyboard(point, window)) {
        strokeEnded = false;
        penDownOutside = true;
        return 1;
    }
    penDownOutside = false;
    if (pointer != activePointer) {
        return SecondPointerDown(pointer, point, time);
    }
    // This pen-down settles the join itself. A timer left running could end the stroke that is
    // just being continued.
    KillEngineTimer(kJoinTimer);
    // Read before StartStroke sets penIsDown again. If it is still true, no pen-up came in
    // between, and the press is counted as an overlap below.
    const bool rePress = penIsDown;
    const int now = time != 0 ? time : GetEngineTimeOfDayMs();
    currentPoint = point;
    penDownWindow = window;
    if (ZVStatsReporter* reporter = GetStatsReporter()) {
        reporter->MarkPenDown();
    }
    // The old values are saved before they are overwritten: ContinueStroke needs the previous
    // pen-down time for the guard timer and the old point count to go on counting.
    previousPenDownTime = penDownTime;
    penDownScreen = point;
    previousGap = gap;
    gap = zorvo::ElapsedSinceTimeOfDay(penUpTime, now);
    savedPointsFed = pointsFed;
    lastSampleTime = now;
    penDownTime = now;
    pointsFed = 1;
    // An open wait means the last stroke has not been closed. If this press doesn't continue it,
    // EndStroke must hand its held pen-up sample to the analyzer before StartStroke clears the
    // trace.
    if (joinKind != kNoJoin) {
        if (ContinueStroke(now)) {
            return 1;
        }
        EndStroke();
    }
    StartStroke(pointer, point, window, now, replay);
    if (rePress) {
        ++overlapCount;
        overlapTotal.fetch_add(1);
    }
    return 1;
}

// The join test of a pen-down during the wait: the same trace goes on when the finger came back
// soon enough, or close to where it left near a side edge.
bool ZVStateMachine::ContinueStroke(int now) {
    // The wait is over whichever way the test goes, so joinKind is read for the limit first and
    // then cleared.
    const int limit = joinKind == kShortJoin ? kShortJoinLimitMs : kJoinLimitMs;
    joinKind = kNoJoin;
    const int width = GetDbm()->GetKeyboardWidth();
    const bool nearEdge = penUpWindow.Distance(penDownWindow) <= kEdgeJoinDistance &&
                          (penDownWindow.x < kSideEdge || penDownWindow.x >= width - kSideEdge);
    if (gap >= limit && !nearEdge) {
        return false;
    }
    strokeEnded = false;
    penIsDown = true;
    currentSample = RecordSample(penDownScreen, now, false);
    // The held pen-up sample goes in as an ordinary point without an end marker, and before the
    // new one. The analyzer thus sees one unbroken trace through the place where the finger was
    // off.
    if (penUpSample != nullptr) {
        FeedAnalyzer(*penUpSample, false, false, false);
        penUpSample = nullptr;
    }
    FeedAnalyzer(*currentSample, false, false, false);
    currentSample = nullptr;
    // Takes the place of the count that PenDown restarted at 1. A trace with 12 points before the
    // lift goes on with 13.
    pointsFed = savedPointsFed + 1;
    // PenUp stopped the guard timer, so only the rest of its time is started, counted from the
    // pen-down that began the trace. With a guard time of 500 and that press 300 ms ago, 200 ms
    // remain.
    const int sincePrevious = zorvo::ElapsedSinceTimeOfDay(previousPenDownTime, now);
    const ZVCIPAnalyzer* analyzer = links.analyzer;
    if (sincePrevious < guardTime && analyzer != nullptr && analyzer->IsTapPending()) {
        StartEngineTimer(kGuardTimer, guardTime - sincePrevious);
    }
    return true;
}

void ZVStateMachine::StartStroke(int pointer, const ZVPoint& point, const ZVPoint& window,
                                 int now, int replay) {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    KillEngineTimer(kCommitTimer);
    // The list of a tentative tap entry stays open, as this press may be the next tap of the same
    // word.
    if (tentativeEntryType != kEntryTap) {
        CloseChoiceList();
    }
    ClearTraceSamples();
    strokeEnded = false;
    spaceHeld = false;
    penIsDown = true;

    // A changed guard time waits for the next real stroke. A replayed one keeps the old value and
    // leaves the pending one in place.
    if (replay == 0 && pendingGuardTime != 0) {
        guardTime = pendingGuardTime;
        pendingGuardTime = 0;
    }
    StartEngineTimer(kGuardTimer, guardTime);

    ZVPoint topLeft;
    ZVPoint bottomRight;
    const int key = HitTestKey(window, topLeft, bottomRight);
    penDownKey = static_cast<uint8_t>(key);
    currentKey.store(static_cast<uint8_t>(key));
    if (key == kNoKey) {
        penOnKey = false;
    } else {
        if (replay == 0) {
            ZVPoint highlightTopLeft;
            ZVPoint highlightBottomRight;
            dbm->GetKeyRect(key, highlightTopLeft, highlightBottomRight, false);
            SetHighlight(-1, &highlightTopLeft, &highlightBottomRight, 1, key);
        }
        // The state of the last key is reset here, before the analyzer is told of a pending tap.
        // PenUp reads keyHeld and keyHandled to decide what to close.
        keyHeld.store(0);
        keyDeferred.store(0);
        keyHandled = false;
        keyDownFresh.store(1);
        if (ZVCIPAnalyzer* analyzer = links.analyzer) {
            analyzer->SetTapPending(true);
            analyzer->SetKeyHeld(false);         // holdPressed
            analyzer->SetTraceStateFlag(true);  // holdArmed
        }
        // Kept for the whole stroke: PenMove and PenUp compare the finger with this rectangle to
        // tell a tap on the key from a trace that has left it.
        penDownKeyRect[0] = topLeft;
        penDownKeyRect[1] = bottomRight;
        WidenPenDownKeyRect();
        penOnKey = true;
    }

    KeyPressRecord press;
    press.key = key;
    press.code = key != kNoKey ? dbm->GetKeyLabel(key, nullptr, false, false) : 0;
    press.kind = kPenDownPressKind;
    press.pointer = pointer;
    press.x = point.x;
    press.y = point.y;
    integration->OnKeyPressed(press);
    // When PenUp replays the second finger's press, pointerSwitched is still set.
    // SecondPointerDown has already asked for that key's action, so it isn't asked for twice.
    if (!pointerSwitched && key != kNoKey) {
        RequestKeyUiAction(key, false);
    }

    strokeStart = point;
    for (int16_t& bound : traceBounds) {
        bound = 0;
    }
    xReversals = 0;
    lastXStep = 0;
    lengthAccumulator = 0;
    pathLength = 0;

    // The password state is taken at pen-down and kept for the stroke. The flag is only ever set
    // here, not cleared.
    restrictedAtPenDown = integration->QueryFieldAttribute(ZVApplicationIntegration::kFieldPassword);
    if (restrictedAtPenDown != 0 && !IsRestrictedFieldFlagSet()) {
        SetRestrictedFieldFlag();
    }

    // The marker is recorded and fed ahead of the first point, so the analyzer learns of a new
    // stroke before it gets coordinates. firstSample is the real point, not the marker.
    ZVCMouseData* marker = RecordSample(ZVPoint(0, 0), ZVCMouseData::kPenDownMarker, true);
    currentSample = RecordSample(point, now, false);
    previousSample = currentSample;
    firstSample = currentSample;
    FeedAnalyzer(*marker, true, false, true);
    FeedAnalyzer(*currentSample, false, false, true);
}

int ZVStateMachine::GetTraceStartIndex() const {
    const int at = firstSample != nullptr ? currentTrace.Find(firstSample) : 0;
    return at > 0 ? at : 0;
}

// Another finger while a stroke is active: it takes over a finger resting on its key, else the
// stroke has no owner any more.
int ZVStateMachine::SecondPointerDown(int pointer, const ZVPoint& point, int time) {
    const ZVCIPAnalyzer* analyzer = links.analyzer;
    // The finger change needs three things: the analyzer doesn't report a held key, the first
    // finger hasn't left its key, and it did press one. A trace in progress is therefore not
    // turned into a tap.
    const bool holdPressed = analyzer != nullptr && analyzer->IsKeyHeld();
    if (!holdPressed && penOnKey && penDownKey != kNoKey) {
        PenUp(activePointer, currentPoint, time, 0);
        ZVPoint topLeft;
        ZVPoint bottomRight;
        const int key = HitTestKey(ToWindow(point), topLeft, bottomRight);
        if (key != kNoKey) {
            RequestKeyUiAction(key, false);
        }
        // Set only after the PenUp above. With the mark already set, that PenUp would replay a
        // pen-down instead of finishing the first finger's tap.
        pointerSwitched = true;
        activePointer = static_cast<int16_t>(pointer);
        currentPoint = point;
        ClearTraceSamples();
    } else {
        pointerSwitched = false;
        activePointer = 0;
    }
    return 1;
}

// --- pen-move ---

int ZVStateMachine::PenMove(int pointer, const ZVPoint& point, int time) {
    Report("PenMove", point, time);
    if (GetOS() == nullptr) {
        return 0;
    }
    const int now = time != 0 ? time : GetEngineTimeOfDayMs();
    if (pointer != activePointer) {
        return 1;
    }
    // The second finger has no stroke yet. Only its position is followed, and PenUp later uses it
    // as the place of the replayed press.
    if (pointerSwitched) {
        currentPoint = point;
        return 1;
    }
    if (penDownOutside) {
        PenDown(pointer, point, now, 0);
        return 1;
    }
    if (strokeEnded) {
        return 1;
    }
    ZVCMouseData* sample = RecordSample(point, now, false);
    // Leaving the key is final for the stroke: penOnKey isn't set again when the finger returns.
    // PenUp then treats the stroke as a trace and may open a join wait.
    if (penOnKey) {
        if (!IsInPenDownKeyRect(ToWindow(point))) {
            penOnKey = false;
        } else {
            currentPoint = point;
        }
    }
    previousSample = currentSample;
    currentSample = sample;
    FeedAnalyzer(*sample, false, false, false);
    lastSampleTime = now;
    return 1;
}

// --- pen-up ---

int ZVStateMachine::PenUp(int pointer, const ZVPoint& point, int time, int replay) {
    Report("PenUp", point, time);
    ZVDbm* dbm = GetDbm();
    if (GetOS() == nullptr || dbm == nullptr || !IsAnalyzerRunning()) {
        return 0;
    }
    currentSample = nullptr;
    // The second finger's press is made up for now, with time 0 so that the clock is read. If that
    // finger is the one lifting, the code goes on and ends the stroke; otherwise the new stroke
    // stays open.
    if (pointerSwitched) {
        StartEngineTimer(kGuardTimer, guardTime);
        PenDown(activePointer, currentPoint, 0, 0);
        pointerSwitched = false;
        if (pointer != activePointer) {
            return 1;
        }
    } else if (pointer != activePointer) {
        RemoveKeyHighlight();
        return 1;
    }
    activePointer = 0;
    if (!penIsDown) {
        return 0;
    }
    const int now = time != 0 ? time : GetEngineTimeOfDayMs();
    penIsDown = false;
    RemoveKeyHighlight();
    StartEngineTimer(kCommitTimer, kCommitDelayMs);
    KillEngineTimer(kGuardTimer);
    KillEngineTimer(kLongPressTimer);
    if (keyHeld.load() != 0 && choiceListKind == kSingleKeyChoice) {
        CloseChoiceList();
    }
    // The stroke was already ended while the finger was down, so nothing more is fed. The overlap
    // count is lowered but not below zero: from 2 to 1 the timer runs on, from 1 to 0 it stops.
    if (strokeEnded) {
        NotifyMouseDataListeners();
        if (keyHandled) {
            if (overlapCount == 0 || --overlapCount == 0) {
                KillEngineTimer(kLongTimer);
            }
            idleTicks = 0;
        }
        return 1;
    }
    strokeEnded = true;
    // Recorded now but not yet fed. ContinueStroke passes it on as a middle point and EndStroke as
    // the last one.
    penUpSample = RecordSample(point, now, false);
    penUpScreen = point;
    penUpWindow = ToWindow(point);
    if (penOnKey && !IsInPenDownKeyRect(penUpWindow)) {
        penOnKey = false;
    }
    lastSampleTime = now;
    previousPressDuration = pressDuration;
    pressDuration = zorvo::ElapsedSinceTimeOfDay(penDownTime, now);
    penUpTime = now;

    // A join makes sense only for a real trace on the letter layer. A tap that stayed on its key,
    // a replay or another layer ends at once, without the delay.
    if (GetKeyboardLayer() != kLetterLayer || replay != 0 || penOnKey) {
        joinKind = kNoJoin;
        EndStroke();
    } else if (penUpWindow.x >= kSideEdge && penUpWindow.x < dbm->GetKeyboardWidth() - kSideEdge) {
        joinKind = kInsideJoin;
        StartEngineTimer(kJoinTimer, kInsideJoinWaitMs);
    } else {
        joinKind = kEdgeJoin;
        StartEngineTimer(kJoinTimer, kEdgeJoinWaitMs);
    }
    return 1;
}

// The id is the pen-up time the wait belonged to. If another pen-up has come since, the numbers
// differ and this timeout ends nothing.
void ZVStateMachine::OnTapTimeout(int id) {
    joinKind = kNoJoin;
    if (id == penUpTime) {
        EndStroke();
    }
}

void ZVStateMachine::OnTapTimeoutEvent(int value, void* /*pointer*/) {
    OnTapTimeout(value);
}

void ZVStateMachine::EndStroke() {
    if (GetOS() == nullptr) {
        return;
    }
    RecordSample(ZVPoint(1, 1), ZVCMouseData::kPenUpMarker, true);
    if (inputWindowController != nullptr && overlapCount != 0 && IsAnalyzerRunning()) {
        StartEngineTimer(kLongTimer, kIdleWatchdogMs);
    }
    // Clearing the sample keeps a second call from feeding the same stroke end again.
    if (penUpSample != nullptr) {
        FeedAnalyzer(*penUpSample, false, true, false);
        penUpSample = nullptr;
    }
}

// --- the analyzer's feed ---

void ZVStateMachine::FeedAnalyzer(const ZVCMouseData& sample, bool isMarker, bool withEndMarker,
                                  bool firstOfStroke) {
    ZVCIPAnalyzer* analyzer = links.analyzer;
    const ZVDbm* dbm = GetDbm();
    if (GetOS() == nullptr || analyzer == nullptr || dbm == nullptr || !analyzer->IsRunning()) {
        return;
    }
    ZVCMouseData* copy = NewMouseData(sample.kindOrTime, sample, MouseDataPool::kUiPool, isMarker);
    if (withEndMarker) {
        analyzer->PostPoint(
            NewMouseData(ZVCMouseData::kPenUpMarker, ZVPoint(1, 1), MouseDataPool::kUiPool, true));
    }
    // Markers carry no position, so they are neither scaled nor counted, and they don't become the
    // point the next distance is measured from.
    if (!isMarker) {
        copy->x = dbm->ScaleKeyboardX(sample.x);
        copy->y = dbm->ScaleKeyboardY(sample.y);
        // The first point has no predecessor in this stroke. Measuring from lastFedPoint would add
        // the jump from the end of the previous stroke to the path length.
        if (firstOfStroke) {
            lengthAccumulator = 0;
            pathLength = 0;
        } else {
            lengthAccumulator += lastFedPoint.Distance2048(*copy);
            pathLength = static_cast<int>(lengthAccumulator >> kLengthShift);
        }
        lastFedPoint = *copy;
        ++pointsFed;
    }
    analyzer->PostPoint(copy);
}

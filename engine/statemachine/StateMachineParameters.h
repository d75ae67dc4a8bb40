#pragma once

#include <cstdint>

// Numbers of the state machine that its rules fix, written once.

// Start: the last tap a second ago, the previous pen-down two seconds ago.
constexpr int kStartTapTimeOffsetMs = 1000;
constexpr int kStartPenDownTimeOffsetMs = 2000;
// Feedback requests of the engine stop and of the keyboard show (kind, value).
constexpr int kStopFeedbackValue = 37000;
constexpr int kShowFeedbackKind = 1;
constexpr int kShowFeedbackValue = 10489;
// A show within this time of the last hide continues the input session.
constexpr int kShowContinuesSessionMs = 2000;
// The tip indicator's blink timer (7) at a show with a pending tip.
constexpr int kTipBlinkTimer = 7;
constexpr int kTipBlinkStartMs = 400;
// A marked sample range is kept this long.
constexpr uint32_t kMarkedSamplesKeepMs = 60000;

// Event 101's key code: a special key, and the offset of a shifted character.
constexpr int kSpecialKeyEventCode = 2989;
constexpr int kShiftedKeyOffset = 256;

// SetEditorOption's options.
constexpr int kEditorOptionTracking = 22;
constexpr int kEditorOptionCandidateReport = 23;

// "config.dat" booleans the machine reads.
constexpr int kConfigIgnoreEditorFocus = 10;  // default false
constexpr int kConfigModifierMaskRule = 27;   // default true
constexpr int kConfigTip66AtShow = 29;        // default true
constexpr int kConfigTip66Rule = 30;          // default true

// GetModifierMask's bits that no sticky key gives.
constexpr int kModifierAutoSpaceOff = 0x0100;
constexpr int kModifierTipPending = 0x8000;

// Context-help tip 2 and the tip code it shows (66, 'B').
constexpr uint8_t kTip66Csh = 2;
constexpr int kTip66Code = 66;
// Field attributes read for tip 66.
constexpr int kTip66BlockingAttribute = 6;
constexpr int kTip66FieldAttribute = 5;
// The help-text section shown when a trace search is refused.
constexpr const wchar_t* kSearchRefusedHelpCode = L"JN";

#pragma once

#include <cstdint>

#include "runtime/Rect.h"
#include "runtime/Str.h"

// The flat engine interface: the free functions through which the UI creates, drives and stops
// the engine. UI thread only. It keeps its own pointer to the state machine it created; below,
// "started" means that the machine exists and is started, "input enabled" that it exists and
// takes input (the keyboard is shown). Every function tests the services it uses and answers 0,
// false, 255, -1 or an empty text without them.

// The settings record of Get/ApplyEngineProperties: 23 ints, record kind 23.
constexpr int kEnginePropertiesCount = 23;
constexpr int kEnginePropertiesKind = 23;

// --- life ---

// Deletes an existing engine, builds a new machine and starts it in the orientation (0
// landscape, 1 portrait) on the display that displayName names in the configuration's display
// list. 1 when started; 0 when a service was missing (the unstarted machine is deleted).
int CreateEngineInstance(int orientation, const Str& displayName);
// Hides (commits what is shown), stops and deletes the engine; nothing without one.
void DestroyEngineInstance();
// The event on the caller's thread, at once.
void DispatchEngineEvent(int id, int value, void* pointer);
// Whether the interface holds an engine (tests, tools).
bool HasEngineInstance();

// --- posting: each hands one engine event on; those that need a started engine answer 0 and
// post nothing otherwise, 1 when posted ---

void SetKeyboardHPos(int position);
void SetActiveDisplay(int index, int widthOverride);
void ResetEditorState();
void RefreshFromEditor();
void SetKeyboardLayer(int layer);
void CommitUserData();
void ClearLearnedWords();
int NotifyUserWordsChanged(int deleteFlag, int change);
void OnEditorTextChanged();
void OnEditorFocus();
int SetAnalyzerGuardTime(int ms);
// Ids above 10 are ignored (0).
int FireEngineTimer(int id);
void SetOrientation(int orientation, int argument);
void NotifyKeyboardHidden();
void NotifyKeyboardShown();
int SetReturnKeyLabel(const Str& text);
int PostDictionaryQuery(const Str& text);
int PostWordLookup(const Str& text, int flag);
int AddUserWord(const Str& text, int kind, int flag);
int PostWordPair(const Str& oldWord, const Str& newWord);
// Only while the choice-list controller is active.
void SelectChoiceType(int number);

// --- input and choices ---

// Action 0 down, 1 move, 2 up, screen units; time 0 reads the engine clock. To the choice list
// with toChoiceList, else to the pen operations of the pointer's slot. Nothing unless input is
// enabled.
void TouchInput(int toChoiceList, int action, int x, int y, int time, int pointerId);
// A pick of the choice list's entry; 0 without an engine.
int SelectChoice(int index);
void SetChoiceListEnabled(int on);
void SetChoiceMode(int mode);
void PaintChoiceList();
bool GetComposingRange(int& start, int& end);
// 1 default image, 2 custom label, 3 alternate image.
void SetReturnKeyMode(int mode);
bool IsMarkCharacter(wchar_t character);
void SaveStickyKeyStates();
void RestoreStickyKeyStates();

// --- the input window ---

void InvalidateInputWindowRect(const ZVRect& rect);
void RedrawInputWindow();

// --- key geometry and screen (screen units) ---

// The key's rectangle on the current keyboard; the outputs are 0 first, and stay 0 (answer 0)
// for key 255 or without the dictionaries.
int GetKeyRect(int key, int16_t& left, int16_t& top, int16_t& width, int16_t& height);
// The current keyboard's key at the point; 255 when none.
int GetKeyAtPoint(int x, int y);
// The current keyboard's key that carries the character; 255 when none.
int FindKeyForCharacter(wchar_t character);
int GetScreenSize(int& width, int& height);
// Portrait sizes for orientation 1, else landscape.
int GetScreenSizeFor(int& width, int& height, int orientation);
int GetActiveDisplay();
int GetKeyboardHPos();

// --- settings and configuration ---

// With kind 23, the record into the settings store; when started the keyboard is redrawn.
void ApplyEngineProperties(const int* record, int kind);
// Fills the record (size in ints); with a size below 23 the needed size and 0.
int GetEngineProperties(int* record, int& size);
bool GetConfigurationIdentifier(Str& text);
bool GetConfigurationValue(int index, int& value);
bool GetConfigurationString(int index, Str& text);

// --- context-help tips ---

bool HasPendingHelpTip();
Str PopPendingHelpTip();
void MarkHelpTipShown();
// Takes the lowest pending tip out of the user database and has the help dialog show it; nothing
// when none is pending or the engine is not started.
void ShowPendingHelpTip();
// The language named first in the user database; empty when it names none or the engine is not
// started.
Str GetUdbLanguageName();
// The text of the code's section in the help-text store of the current help language while the
// engine is started; an empty text otherwise, for a code that is not one or two characters long,
// and for a code the store has no section for. Defined by the host (tests link a fake of
// tests/support, tools the host of runtime/qt/host), which the UI's resource table also reads.
Str GetHelpText(const Str& code);

void EngineApiNop();

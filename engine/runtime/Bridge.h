#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Rect.h"
#include "runtime/Str.h"

// The host calls of the engine. The UI's engine bridge defines them in the plugin; tests link a
// fake (tests/support/FakeBridge.cpp) and tools link a small host of their own.

// Milliseconds since local midnight: the engine clock of the trace analysis and the trace log.
int GetEngineTimeOfDayMs();
// Milliseconds of a monotonic clock that starts near 0 with the host: for durations and due
// times, which must not jump at midnight. Callable from any thread.
int64_t GetEngineTickMs();

// --- engine timers ---

// Starts the single-shot engine timer id (0 to 10) after ms milliseconds, replacing a running
// one; its expiry calls ZVOS::OnTimer with the id on the UI thread. KillEngineTimer stops it.
// Both are callable from any thread.
void StartEngineTimer(int id, int ms);
void KillEngineTimer(int id);

// --- events and debug output ---

// Hands engine event eventId (101 to 179) with its value and pointer to the state machine:
// at once on the UI thread, posted to it from any other thread. Callable from any thread.
void DeliverSMUIEvent(int eventId, int value, void* pointer);
// Hooks of the host at the engine's start and before its stop; the UI's are empty.
void NotifyEngineStarted();
void NotifyEngineStopping();

// The engine's debug output, one formatted line per call (the engine's printf conventions:
// in this wide format "%s" takes a wide text). The host writes it where a developer can read
// it (Qt's message output, or standard error: see PrintEngineLogV in runtime/Logger.h).
// Returns the level.
int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...);

// Levels of the runtime's WriteEngineLog calls: input refused, a write that failed.
enum EngineLogLevel {
    kEngineLogError = 1,
    kEngineLogWarning = 2,
};

// --- engine files ---
//
// Folders end with "/" and names are full paths. A name under the data folder is looked up in
// the user's copy of the data folder first, then in the data folder itself; opening such a file
// for anything but plain reading first copies it into the user's copy, and a new one is created
// there. A file handle is opaque to the engine; null means failure.

struct EngineFile;

// Access of OpenEngineFile.
enum EngineFileAccess {
    kEngineFileRead = 0,
    kEngineFileWrite = 1,
    kEngineFileReadWrite = 2,
};

// Position argument of ReadEngineFile and WriteEngineFile: transfer at the current position.
constexpr int kEngineFileCurrentPosition = -1;

// The folder of the engine's user files and the folder of the read-only data files.
Str GetUserDirectory();
Str GetDataDirPrefix();

// Opens a file. With truncate the file is created empty; else with create it is opened as it is
// (created when missing, in the write modes); else it must already exist. Null on any failure.
EngineFile* OpenEngineFile(const Str& name, int access, bool create, bool truncate);
// Bytes transferred, or -1 when positioning or the transfer failed.
int ReadEngineFile(EngineFile* file, void* buffer, int count, int position);
int WriteEngineFile(EngineFile* file, const void* buffer, int count, int position);
int64_t GetEngineFileSize(EngineFile* file);
// Closes and frees the file; null is ignored.
void CloseEngineFile(EngineFile* file);
// Replaces the whole content of an open file: the bytes go into a new file beside it that takes
// the file's place only once all of them are written, keeping its permissions. On success the
// handle reads and writes the new content; on failure the old content stays and false returns.
bool ReplaceEngineFileContent(EngineFile* file, const void* bytes, int count);
void DeleteEngineFile(const Str& name);
bool EngineFileExists(const Str& name);
// Renames a file that the engine cannot use to asideName in the same folder, so that it is kept
// rather than lost, and makes it readable and writable by its owner only; a data file's name
// stands for the user's copy of it when there is one, and the aside name then lies beside the
// copy; the data folder's own files are never moved. Never replaces an existing file: false then,
// or when the rename fails, and the file stays where it was.
bool MoveEngineFileAside(const Str& name, const Str& asideName);
// Keeps a file also under asideName in the same folder, leaving it where it is, by the rules of
// MoveEngineFileAside: a second name for the same file where the file system has links, else a
// copy; false when it could not, or when asideName exists.
bool CopyEngineFileAside(const Str& name, const Str& asideName);
// Opens the data folder's own file of a name under the data folder for reading, passing over
// the user's copy of it. Null when the data folder has no such file or the name lies elsewhere.
EngineFile* OpenFactoryDataFile(const Str& name);
// Appends a new Str (the caller owns it) with the name of every readable file of the folder that
// matches the wildcard pattern, ignoring case. For the data folder, the user's copy and the data
// folder are listed, a name in the user's copy hiding the data folder's file of that name.
void ListEngineFiles(const Str& folder, const Str& pattern, Array<Str*>& out);

// --- host services (ZVOS) ---
//
// Functions marked "any thread" may be called from the analyzer thread: they do their UI work on
// the UI thread. The others are called on the UI thread.

// The size of the UI's keyboard area in pixels; both 0 while it is empty.
void GetKeyboardAreaSize(int& width, int& height);
// Loads or unloads an application font; true at once for the default family.
bool LoadEngineFont(const Str& family);
bool UnloadEngineFont(const Str& family);
// A message box titled "Zorvo". Any thread: off the UI thread the caller waits until it is shown.
void ShowEngineMessage(const Str& text);
// A message box whose answer reaches the state machine as engine event 159 with the cookie.
void ShowEngineDialog(const Str& title, const Str& text, int cookie);
// A tip banner of the platform; kind 1 is a banner tip. Any thread.
void ShowEngineTip(const Str& text, int kind);
// Usage report texts; the UI does nothing with them.
void ReportEngineStatistics(const Str& report, const Str& detail);

// --- dialogs of the handler interfaces ---

// Shows the tip when the configuration enables HTML tips.
void ShowHelpTip(const Str& tip);
void ShowSettingsDialog();
bool IsDialogOpen();

// --- the engine-drawn surfaces ---

// Surfaces of the control functions: the keyboard control and the choice-list control.
enum TouchWindow {
    kTouchWindowKeyboard = 0,
    kTouchWindowChoiceList = 1,
};
// A full repaint of the surface. Any thread.
void RefreshControl(int window);
void UpdateControl(int window);
void InvalidateControlRect(int window, const ZVRect& rect);

// Keyboard window. Alignments are 0 left or top, 1 centre, 2 right or bottom; colours ARGB.
void KeyboardBeginPaint();
void KeyboardEndPaint();
// The keyboard background image; extra is passed on and not used.
void KeyboardDrawImage(const Str& image, int x, int y, int extra);
// A polyline of count values, x and y alternating; nothing is drawn below two points.
void KeyboardDrawPolyline(uint32_t color, int width, const int16_t* values, int count);
// A part of an image; the scale mode and alignments are passed on and not used.
void KeyboardDrawSourceImage(const Str& image, const ZVRect& source, const ZVRect& target,
                             int scaleMode, int horizontal, int vertical);
void KeyboardDrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode, int horizontal,
                              int vertical);
// last is passed on and not used.
void KeyboardDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontSize,
                      int fontFamily, int horizontal, int vertical, int last);
void KeyboardDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width);
void KeyboardDrawFrame(uint32_t color);
void KeyboardDrawKeyGlow(const ZVRect& rect, int type);
// Adds the keyboard control's screen origin to the point.
void GetKeyboardOrigin(int16_t& x, int16_t& y);

// Choice list.
void ChoiceListBeginPaint();
void ChoiceListEndPaint();
// The text's extent in the font of the kind; extra is passed on and not used.
void ChoiceListMeasureText(const Str& text, ZVRect& extent, int fontKind, int extra);
void ChoiceListDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontKind,
                        int horizontal);
// The outline of the first points (at most 8) of count points, x and y alternating.
void ChoiceListDrawPolygon(uint32_t color, const int16_t* values, int count);
void SetChoiceListBackground(uint32_t color);
// Shows the list; the mode is passed on and not used.
void ShowChoiceList(int mode);
void CloseChoiceList();
void SetChoiceListGeometry(int left, int top, int right, int bottom);
// False while there is no choice-list control.
bool IsChoiceListVisible();
bool IsChoiceBarShown();
void ChoiceListDrawImage(const Str& image, int x, int y);
// The image at its own size, count image widths along the row from (x, y).
void ChoiceListDrawTiledImage(const Str& image, int x, int y, int count);

// --- the editor (ZVApplicationIntegration) ---

// The attributes of one candidate as the UI gets them: a value and a flag word (flag 8: a prompt
// text rather than a word).
struct CandidateAttributes {
    uint16_t value;
    uint16_t flags;
};
constexpr uint16_t kCandidatePromptFlag = 8;

// UI actions of PerformUiAction: 0 the language list, 1 and 2 slide feedback, 3 key feedback; the
// navigation bar's show (7) and hide (8), like every other action, have no effect in the Qt UI.
enum ZorvoUiAction {
    kUiActionLanguageList = 0,
    kUiActionSlideFeedback = 1,
    kUiActionSlideFeedbackOther = 2,
    kUiActionKeyFeedback = 3,
    kUiActionShowNavigationBar = 7,
    kUiActionHideNavigationBar = 8,
};

// The further editor operations of the Qt integration, one object per integration
// (CreateApplicationIntegrationBridge).
class ApplicationIntegrationBridgeIface {
public:
    virtual ~ApplicationIntegrationBridgeIface() = default;
    // 1 when the host draws a highlight of the kind (every kind but 2).
    virtual int IsFeatureSupported(int kind) = 0;
    virtual int IsTraceVisible() = 0;
    virtual void OnKeyboardLayerChanged(int layer) = 0;
    // Tells the engine facade; 0.
    virtual int NotifyKeyboardChanged() = 0;
    // Starts the keyboard's warning effect on the UI thread; 1. Any thread.
    virtual int ShowWarning(int type) = 0;
    // 0: the key is not consumed.
    virtual int OnKeyPressed(int record) = 0;
    // CommitEditorText; 1.
    virtual int CommitText(int count, const Str& text) = 0;
};
// A new bridge object owned by the caller.
ApplicationIntegrationBridgeIface* CreateApplicationIntegrationBridge();

// The editor's id; 1 off the UI thread or without an editor. Any thread.
int GetEditorId();
// Inserts the text at the cursor; 1.
int InsertEditorText(const Str& text);
// With count 0 inserts the text, else replaces count characters from the cursor (a negative
// count reaches back); 1.
int CommitEditorText(int count, const Str& text);
void SetEditorSelection(int start, int length);
// The selection's ends, -1 and -1 without one.
void GetEditorSelection(int& start, int& end);
// The text around the cursor; the cursor output is always -1. Without an editor the text stays.
void GetEditorText(Str& text, int& cursor);
// A fact of the editor field by kind, as the engine counts it; 0 off the UI thread. Any thread.
int GetEditorFieldInfo(int kind);
// The editor's capitalisation mode as the engine's value; 0 for a non-zero flag.
int GetEditorCapitalization(int flag);
// Any thread.
void PerformUiAction(int action, unsigned value);
// The preedit segments; 1.
int SetPreEditItems(const Str* texts, const int* kinds, int count);
// Makes the editor range from start to end the preedit; 0 without an editor.
int EditEditorRangeAsPreEdit(int start, int end);
void SetCandidateList(const Str* texts, const CandidateAttributes* attributes, int count);
// Commits one character (brackets mirrored in right-to-left languages); 1.
int CommitEditorCharacter(int character, int shift);
// Sends an engine key code: kinds bit 0 press, bit 1 release. Any thread.
void SendVirtualKey(uint8_t code, uint8_t shift, uint8_t control, uint8_t secondShift,
                    uint8_t secondControl, uint8_t kinds);
// 'A' select all, 'C' copy, 'V' paste, 'X' cut.
void EditorClipboardCommand(int command);
// Notices without an effect in the UI.
void OnEngineTraceEnded(int value);
void OnDictionaryQueryResult(int first, int second);
void OnUserWordsAdded(int first, int second);
void OnUserWordRemoved(int value);
void OnEngineLanguageChanged(int value);
// The device integration's answers to a key highlight and a key press: 0.
int HighlightKeyDefault(int kind);
int OnKeyPressedDefault(int record);

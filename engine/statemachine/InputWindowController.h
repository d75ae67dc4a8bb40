#pragma once

#include <cstdint>
#include <memory>

#include "dbm/DbmServices.h"
#include "dbm/HelpFlags.h"
#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "runtime/Mutex.h"
#include "runtime/Rect.h"
#include "runtime/Str.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

class ZVInputWindowBlink;
class ZVInputWindowDisplayable;
class ZVInputWindowHandler;
class ZVInputWindowTempHighlight;
class ZVInputWindowTrace;
struct ZVDisplayFactoryContext;

// The engine's model of the keyboard window: it gathers the areas to redraw into a dirty
// rectangle, asks the host to repaint them, and paints the dirty displayables through the
// handler that each start makes. It also blinks the tip indicator and runs the numbered window
// commands. One per object factory.
class ZVInputWindowController : public ZVStickyKeys::KeyChangeListener,
                                public ZVStateMachine::LayerListener,
                                public ZVStateMachine::HighlightListener,
                                public ZVStateMachine::SettingsListener,
                                public ZVCshListener,
                                public ZVKeyboardWindow {
public:
    static constexpr int kBlinkTimer = 7;
    static constexpr int kBlinkShortMs = 400;
    static constexpr int kBlinkLongMs = 2600;
    static constexpr int kFlushDirtyEvent = 160;
    static constexpr int kUsageReportEvent = 157;

    ZVInputWindowController();
    ~ZVInputWindowController() override;
    ZVInputWindowController(const ZVInputWindowController&) = delete;
    ZVInputWindowController& operator=(const ZVInputWindowController&) = delete;

    void OnKeyStateChanged() override;
    void Paint(const ZVRect& r);
    void RedrawAll();
    int CallHostHookA();
    int CallHostHookB();
    void MapToScreen(ZVPoint& point);
    void Refresh();
    void InvalidateScreen();
    void AddDirtyRect(const ZVRect& rect);
    // Commits the databases; 1, or 0 when an exception ends it.
    int ApplySetting(int type, int value);
    // The low 24 bits select the command, the high 8 an index. Always 0.
    int ExecuteCommand(int command, int value);
    int ShowHelp(int code, const Str& text);
    void BlinkTick();
    uint8_t GetBlinkPhase() const { return blinkPhase; }
    void OnScreenResized();
    void FlushDirtyRect();
    void OnLayoutApplied();
    void OnHighlightSet(ZVStateMachine* machine, const ZVStateMachine::_HiLight& h) override;
    void OnHighlightRemoved(ZVStateMachine* machine, const ZVStateMachine::_HiLight& h) override;
    void OnLayerChanged(ZVStateMachine* machine) override;
    void OnSettingsApplied(ZVStateMachine* machine) override;
    void OnCshChanged(ZVDbm* dbm) override;
    void RedrawKeyboard();
    void ClearPendingRect();
    void AddPendingRect(const ZVRect& rect);
    // The keyboard displayable, then one per display record of the current keyboard; the
    // overlays stay.
    void BuildDisplayables() override;

    // True when a handler was made.
    bool Start(int argument);
    void Stop();
    void UpdateTipIndicator();
    bool IsImageKeyboard() const { return imageKeyboard != 0; }
    // BuildDisplayables sets it from the keyboard's name; tests set it directly.
    void SetImageKeyboard(bool on) { imageKeyboard = on ? 1 : 0; }
    void DrawKeyRegions();
    // Blinks register themselves while they live; each once.
    void AddBlink(ZVInputWindowBlink* blink);
    void RemoveBlink(ZVInputWindowBlink* blink);
    int GetBlinkCount() const { return blinks.GetCount(); }
    bool HasFontName(const Str& name) const;
    // True for a listed name, and for a new one that the host's fonts have (it is then listed).
    bool AddFontName(const Str& name);
    // Appends new copies of the listed names, in list order.
    void GetFontNames(Array<Str*>& out) const;
    // The name's place in the list; -1 when it is not listed.
    int GetFontIndex(const Str& name) const;

    // Owned from here on; painted in the order added.
    void AddDisplayable(ZVInputWindowDisplayable* displayable);
    void AddOverlay(ZVInputWindowDisplayable* displayable);
    int GetDisplayableCount() const { return displayables.GetCount(); }
    ZVInputWindowDisplayable* GetDisplayable(int i) const { return displayables[i]; }
    int GetOverlayCount() const { return overlays.GetCount(); }
    ZVInputWindowDisplayable* GetOverlay(int i) const { return overlays[i]; }
    // Made by the first start; null before.
    ZVInputWindowTrace* GetTrace() const { return trace; }
    int GetHighlightPairCount() const { return highlightPairs.GetCount(); }

    // Where the keyboard lies in the host window: nothing offsets it yet.
    ZVPoint GetKeyboardOrigin() const { return ZVPoint(); }

    // The OS layer's trace replay runs only while it is set.
    uint8_t GetReplayFlag() const { return replayFlag; }
    void SetReplayFlag(uint8_t on) { replayFlag = on; }
    bool IsBlinking() const { return blinking != 0; }
    const Str& GetCollectedWord() const { return collectedWord; }
    ZVRect GetDirtyRect() const { return dirtyRect; }
    ZVRect GetPendingRect() const { return pendingRect; }
    ZVRect GetWindowRect() const { return windowRect; }
    ZVInputWindowHandler* GetHandler() const { return handler; }

    // A key highlight and the glow drawn for it. The highlight is the state machine's and only
    // compared, never read; the glow is owned through the overlay list.
    struct HighlightDisplayablePair {
        const ZVStateMachine::_HiLight* highlight;
        ZVInputWindowTempHighlight* displayable;
    };

private:
    void ReleaseHandler();
    void Unregister();
    // Takes the last pair of the highlight away with its glow; false when there is none.
    bool RemoveHighlightPair(const ZVStateMachine::_HiLight& h);
    void DeleteDisplayables();

    ZVInputWindowHandler* handler = nullptr;
    uint8_t blinking = 0;
    uint8_t blinkPhase = 0;
    uint8_t started = 0;
    bool registered = false;
    Str collectedWord;
    uint8_t replayFlag = 0;
    uint8_t imageKeyboard = 0;
    ZVRect pendingRect;
    Array<ZVInputWindowDisplayable*> displayables{10};
    Array<ZVInputWindowDisplayable*> overlays{10};
    Array<HighlightDisplayablePair*> highlightPairs{10};
    Array<Str*> fontNames{10};
    Array<ZVInputWindowBlink*> blinks{10};
    ZVInputWindowTrace* trace = nullptr;  // in the overlay list
    std::unique_ptr<ZVDisplayFactoryContext> factoryContext;
    ZVRect dirtyRect;
    ZVRect windowRect;
    ZVMutex mutex;
};

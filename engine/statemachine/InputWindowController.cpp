/*
 * Owns what is drawn in the input window and decides when and where it is painted. Keyboard
 * displayables go to layer 0 and overlays, such as the trace and highlight glows, to layer 1.
 * Changes gather in two rectangles: the pending one says which part of layer 0 must be drawn
 * again, the dirty one which part of the window the host should be asked to repaint. Start must
 * run before painting, as it creates the handler that all drawing goes through. Notices from the
 * state machine, sticky keys and dictionary manager end in a redraw, a glow or a blink change,
 * while host commands are unpacked and passed on.
 */
#include "statemachine/InputWindowController.h"

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/HelpDlg.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/InputWindowImages.h"
#include "statemachine/InputWindowTexts.h"

namespace {

// A command packs its number into the low 24 bits and an index into the top 8: 0x01000014 is
// command 20 with index 1.
constexpr int kCommandMask = 0xffffff;
constexpr int kIndexShift = 24;
constexpr int kRegionHighlight = 3;
constexpr int kReplayIndex = 1;
constexpr int kEditorOptionA = 22;
constexpr int kEditorOptionB = 23;
// The host notice of a window command: its kind, then the command's engine event.
constexpr int kNoticeKind = 1;
constexpr int kCommandEvent = 120;
constexpr int kHelpFlashKind = 2;
constexpr int kConfigNoPermanentHighlights = 42;
constexpr int kGlowMode = 1;
constexpr int kGlowDrawMode = 2;
constexpr int kKeyboardChanged = 2;
constexpr int kImageKeyboardPrefixLength = 4;

// Both extents must be positive, so an inverted rectangle counts as empty too.
bool HasArea(const ZVRect& r) {
    return r.bottom - r.top > 0 && r.right - r.left > 0;
}

}  // namespace

// The handler keeps the drawing interface's own names; the controller speaks of SelectLayer
// (SetLayerA), DrawWindowFrame (FillWindow), DrawKeyHighlight (DrawKeyGlow),
// InvalidateWindowRect (InvalidateRect), RefreshWindow (Refresh), UpdateWindow (Update),
// MapToScreen (ToScreenPoint), HostHookA/B (QueryA/B), MoveTo (BeginTrace), LineTo
// (AddTracePoint), StrokePath (DrawTrace) and DrawImagePart (DrawImageInRect).

ZVInputWindowController::ZVInputWindowController()
    : factoryContext(std::make_unique<ZVDisplayFactoryContext>()) {
    ZVCSettingsManager* settings = GetSettingsManager();
    factoryContext->noPermanentHighlights =
        settings != nullptr && settings->GetBool(kConfigNoPermanentHighlights, false) ? 1 : 0;
}

ZVInputWindowController::~ZVInputWindowController() {
    // Comes first so that no listener notice reaches the controller while its lists are being
    // taken apart.
    Unregister();
    ReleaseHandler();
    DeleteDisplayables();
    for (int i = 0; i < overlays.GetCount(); ++i) {
        delete overlays[i];
    }
    overlays.Clear();
    // The trace was deleted with the overlays above, and so were the glows. That is why only the
    // pointer is cleared here, and why the highlight pairs go last without touching their
    // displayables.
    trace = nullptr;
    highlightPairs.DeleteAll();
    fontNames.DeleteAll();
}

void ZVInputWindowController::DeleteDisplayables() {
    // One at a time, taken out first: a blink unregisters itself while it goes.
    while (displayables.GetCount() > 0) {
        ZVInputWindowDisplayable* displayable = displayables[displayables.GetCount() - 1];
        displayables.RemoveAt(displayables.GetCount() - 1);
        delete displayable;
    }
}

void ZVInputWindowController::ReleaseHandler() {
    if (handler != nullptr) {
        handler->Release();
        handler = nullptr;
    }
}

// The flag makes a second call harmless, which matters because both Stop and the destructor come
// through here. The trace is not taken off here; it registers through its own Listen.
void ZVInputWindowController::Unregister() {
    if (!registered) {
        return;
    }
    registered = false;
    ZVStickyKeys::RemoveListener(this);
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->RemoveLayerListener(this);
        machine->RemoveHighlightListener(this);
        machine->RemoveSettingsListener(this);
    }
    if (ZVDbm* dbm = GetDbm()) {
        dbm->RemoveCshListener(this);
    }
}

// May be called again, with or without a Stop between. Stop leaves started set, so the first trace
// is kept and only listens anew, and a call while registered just replaces the handler. False
// means that no handler could be made; the listeners stay registered until Stop.
bool ZVInputWindowController::Start(int argument) {
    if (started == 0) {
        trace = new ZVInputWindowTrace(this);
        trace->Refresh();
        overlays.Append(trace);
    }
    if (!registered) {
        registered = true;
        // A stop empties the machine's lists, so the trace listens again at every start.
        trace->Listen();
        ZVStickyKeys::AddListener(this);
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->AddLayerListener(this);
            machine->AddHighlightListener(this);
            machine->AddSettingsListener(this);
        }
        if (ZVDbm* dbm = GetDbm()) {
            windowRect = {0, 0, dbm->GetScreenWidth(), dbm->GetScreenHeight()};
            dbm->AddCshListener(this);
        }
        started = 1;
    }
    ReleaseHandler();
    ZVObjectFactory* factory = GetObjectFactory();
    handler = factory != nullptr ? factory->CreateInputWindowHandler(argument) : nullptr;
    return handler != nullptr;
}

// Displayables and overlays survive a stop. With the handler gone, Paint returns early until the
// next Start.
void ZVInputWindowController::Stop() {
    Unregister();
    KillEngineTimer(kBlinkTimer);
    ReleaseHandler();
}

void ZVInputWindowController::AddDisplayable(ZVInputWindowDisplayable* displayable) {
    displayables.Append(displayable);
}

void ZVInputWindowController::AddOverlay(ZVInputWindowDisplayable* displayable) {
    overlays.Append(displayable);
}

// Rebuilds the list from the current keyboard's display records. The old displayables are deleted
// even when the integration or the dictionary manager is missing, so the list is then left empty.
void ZVInputWindowController::BuildDisplayables() {
    DeleteDisplayables();
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || dbm == nullptr) {
        return;
    }
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    imageKeyboard = keyboard != nullptr && keyboard->GetKeyboardName().Left(
                                               kImageKeyboardPrefixLength) == Str(L"Img:")
                        ? 1
                        : 0;
    // Appended before the records, because Paint draws in list order and the background must not
    // cover the keys. It is added even when there is no current keyboard.
    auto* background = new ZVInputWindowKeyboard(this);
    background->Refresh();
    displayables.Append(background);
    const int records = keyboard != nullptr ? keyboard->GetDisplayRecordCount() : 0;
    for (int r = 0; r < records; ++r) {
        const uint8_t* bytes = keyboard->GetDisplayRecord(r);
        if (bytes == nullptr) {
            continue;
        }
        const ZVDisplayRecord record = ZVDisplayRecord::Decode(bytes);
        if (ZVInputWindowDisplayable* made =
                ZVInputWindowDisplayable::Create(*factoryContext, this, record)) {
            displayables.Append(made);
        }
    }
    // An answer of 0 leaves the redraw to this method; after any other answer nothing is requested
    // here.
    if (integration->NotifyKeyboardChanged(kKeyboardChanged) == 0) {
        RedrawKeyboard();
    }
}

// --- blinks and font names ---

void ZVInputWindowController::AddBlink(ZVInputWindowBlink* blink) {
    // A blink is listed at most once, so one RemoveBlink is enough to keep a deleted blink out of
    // later ticks.
    if (blink != nullptr && blinks.Find(blink) < 0) {
        blinks.Append(blink);
    }
}

void ZVInputWindowController::RemoveBlink(ZVInputWindowBlink* blink) {
    const int found = blinks.Find(blink);
    if (found >= 0) {
        blinks.RemoveAt(found);
    }
}

// The index is the position in the list. AddFontName appends at the end, so a new font does not
// shift the indexes handed out earlier.
int ZVInputWindowController::GetFontIndex(const Str& name) const {
    if (name.IsEmpty()) {
        return -1;
    }
    for (int i = 0; i < fontNames.GetCount(); ++i) {
        if (*fontNames[i] == name) {
            return i;
        }
    }
    return -1;
}

bool ZVInputWindowController::HasFontName(const Str& name) const {
    return GetFontIndex(name) >= 0;
}

// True means the name is in the list, whether added now or before. A name is appended only after
// its font has loaded, so a failed one is tried again at the next call.
bool ZVInputWindowController::AddFontName(const Str& name) {
    if (name.IsEmpty()) {
        return false;
    }
    if (HasFontName(name)) {
        return true;
    }
    if (!LoadEngineFont(name)) {
        return false;
    }
    fontNames.Append(new Str(name));
    return true;
}

void ZVInputWindowController::GetFontNames(Array<Str*>& out) const {
    for (int i = 0; i < fontNames.GetCount(); ++i) {
        // The caller gets copies of its own and has to delete them.
        out.Append(new Str(*fontNames[i]));
    }
}

// --- dirty areas and painting ---

void ZVInputWindowController::AddDirtyRect(const ZVRect& rect) {
    dirtyRect = dirtyRect.Union(rect);
    // Posted even for nothing new: the flush then finds the area empty and asks for nothing.
    DeliverSMUIEvent(kFlushDirtyEvent, 0, nullptr);
}

void ZVInputWindowController::FlushDirtyRect() {
    const ZVRect d = dirtyRect;
    // Emptied before the handler is called, so an area added during that call starts a new
    // rectangle and is not wiped out afterwards.
    dirtyRect = ZVRect();
    if (handler != nullptr && HasArea(d)) {
        handler->InvalidateRect(d);
    }
}

void ZVInputWindowController::RedrawKeyboard() {
    AddPendingRect(windowRect);
}

void ZVInputWindowController::ClearPendingRect() {
    pendingRect = ZVRect();
}

// Marks an area of layer 0 for drawing and asks for a window repaint of everything pending so far,
// not just the new part. AddDirtyRect alone would repaint the window without drawing clean
// displayables again.
void ZVInputWindowController::AddPendingRect(const ZVRect& rect) {
    pendingRect = pendingRect.Union(rect);
    AddDirtyRect(pendingRect);
}

void ZVInputWindowController::InvalidateScreen() {
    AddDirtyRect(windowRect);
}

// Painted at once: the window is not invalidated as well, and the paint gets a copy of the
// pending area, which it clears, so that nothing is left over to ask another paint for.
void ZVInputWindowController::RedrawAll() {
    pendingRect = pendingRect.Union(windowRect);
    const ZVRect whole = pendingRect;
    Paint(whole);
}

void ZVInputWindowController::Refresh() {
    if (handler != nullptr) {
        RedrawKeyboard();
        handler->Refresh();
    }
}

// Here r is the part of the window to bring up to date, while the pending area is the part of
// layer 0 to draw again; the two may differ. The mutex is held for the whole paint. When a needed
// service is missing the method returns before touching the pending area, which then waits for a
// later paint.
void ZVInputWindowController::Paint(const ZVRect& r) {
    ZVMutexLocker lock(mutex);
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    ZVOS* os = GetOS();
    if (handler == nullptr || machine == nullptr || !machine->IsStarted() || GetDbm() == nullptr ||
        os == nullptr || GetSettingsManager() == nullptr) {
        return;
    }
    for (int i = 0; i < displayables.GetCount(); ++i) {
        if (displayables[i]->IsDirty()) {
            pendingRect = pendingRect.Union(displayables[i]->GetRect());
        }
    }
    // A reference to the member, not a copy: p becomes empty as soon as ClearPendingRect runs.
    ZVRect& p = pendingRect;
    const bool pendingHigh = p.bottom - p.top > 0;
    // An empty r alone does not end the paint, because layer 0 may still have a pending area to
    // draw.
    if (!HasArea(r) && !(pendingHigh && p.right != p.left)) {
        return;
    }
    handler->BeginPaint();
    handler->SetLayerA(0);
    if (pendingHigh) {
        handler->SetClipRect(p);
        if (p.right != p.left) {
            for (int i = 0; i < displayables.GetCount(); ++i) {
                if (displayables[i]->GetRect().Intersects(p)) {
                    displayables[i]->Draw(*handler, p);
                }
            }
            // Done after the displayables and under the same clip, so the frame colour goes over
            // what they drew.
            if (os->GetFrameColorId() != ZVOS::kNoFrameColorId) {
                handler->FillWindow(os->GetFrameColorId());
            }
        }
    }
    // Layer 0 is still selected here, so the key glows belong to the keyboard layer and come
    // before the overlays.
    DrawKeyRegions();
    handler->SetClipRect(r);
    handler->EndLayer(r);
    if (r.bottom - r.top > 0) {
        handler->SetLayerA(1);
        handler->SetClipRect(r);
        // Overlays are chosen by r, not by the pending area: a moving trace can be repainted
        // without drawing the keys below it again.
        for (int i = 0; i < overlays.GetCount(); ++i) {
            if (overlays[i]->GetRect().Intersects(r)) {
                overlays[i]->Draw(*handler, r);
            }
        }
        handler->EndLayer(r);
    }
    handler->EndPaint();
    // Must be worked out before the pending area is cleared. If r covers heights 0 to 50 and the
    // pending area 0 to 80, both at full width, layer 0 is new down to 80 but only 50 was shown,
    // so the pending area, cut to the window, is requested again.
    const ZVRect outside = windowRect.Intersection(p);
    ClearPendingRect();
    if (!r.Contains(outside) && HasArea(outside)) {
        AddDirtyRect(outside);
    }
}

void ZVInputWindowController::DrawKeyRegions() {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    // The key rectangles are marked only while the choice mode is nonzero.
    if (handler == nullptr || os == nullptr || dbm == nullptr || os->GetChoiceMode() == 0) {
        return;
    }
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    const int keys = keyboard != nullptr ? keyboard->GetKeyCount() : 0;
    for (int key = 0; key < keys; ++key) {
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard->GetKeyRect(key, topLeft, bottomRight, false, true);
        const ZVRect rect{os->ScaleX(topLeft.x, true), os->ScaleY(topLeft.y, true),
                          os->ScaleX(bottomRight.x, true), os->ScaleY(bottomRight.y, true)};
        handler->DrawKeyGlow(rect, kRegionHighlight);
    }
}

// The window rectangle is renewed first so that the closing redraw covers the new size. Without a
// dictionary manager the old size stays, but the layouts are still updated.
void ZVInputWindowController::OnScreenResized() {
    if (ZVDbm* dbm = GetDbm()) {
        windowRect = {0, 0, dbm->GetScreenWidth(), dbm->GetScreenHeight()};
    }
    for (int i = 0; i < displayables.GetCount(); ++i) {
        if (displayables[i] != nullptr) {
            displayables[i]->UpdateLayout();
        }
    }
    for (int i = 0; i < overlays.GetCount(); ++i) {
        if (overlays[i] != nullptr) {
            overlays[i]->UpdateLayout();
        }
    }
    RedrawKeyboard();
}

// --- handler pass-throughs ---

int ZVInputWindowController::CallHostHookA() {
    return handler != nullptr ? handler->QueryA() : 0;
}

int ZVInputWindowController::CallHostHookB() {
    return handler != nullptr ? handler->QueryB() : 0;
}

void ZVInputWindowController::MapToScreen(ZVPoint& point) {
    if (handler != nullptr) {
        handler->ToScreenPoint(point);
    }
}

void ZVInputWindowController::OnLayoutApplied() {
    if (handler != nullptr) {
        handler->OnLayoutApplied();
    }
}

// --- listeners ---

void ZVInputWindowController::OnKeyStateChanged() {
    ZVMutexLocker lock(mutex);
    RedrawKeyboard();
}

void ZVInputWindowController::OnLayerChanged(ZVStateMachine* /*machine*/) {
    RedrawKeyboard();
}

void ZVInputWindowController::OnSettingsApplied(ZVStateMachine* /*machine*/) {
    UpdateTipIndicator();
}

void ZVInputWindowController::OnCshChanged(ZVDbm* /*dbm*/) {
    UpdateTipIndicator();
}

// A highlight announced again (its rectangle or mode changed) replaces its glow: a second pair
// would outlive the highlight's removal notice.
void ZVInputWindowController::OnHighlightSet(ZVStateMachine* /*machine*/,
                                             const ZVStateMachine::_HiLight& h) {
    // Runs before the mode check, so a highlight that has changed to a mode without a glow loses
    // the one it had.
    RemoveHighlightPair(h);
    if (h.mode != kGlowMode) {
        return;
    }
    auto* glow = new ZVInputWindowTempHighlight(this, h, Str(L"glow"));
    glow->SetDrawMode(kGlowDrawMode);
    glow->Refresh();
    // The pair remembers the highlight by its address. The same object must therefore be passed to
    // the removal notice, as an equal copy would not be found.
    highlightPairs.Append(new HighlightDisplayablePair{&h, glow});
    overlays.Append(glow);
    AddDirtyRect(glow->GetRect());
}

void ZVInputWindowController::OnHighlightRemoved(ZVStateMachine* /*machine*/,
                                                 const ZVStateMachine::_HiLight& h) {
    RemoveHighlightPair(h);
}

bool ZVInputWindowController::RemoveHighlightPair(const ZVStateMachine::_HiLight& h) {
    for (int i = highlightPairs.GetCount() - 1; i >= 0; --i) {
        HighlightDisplayablePair* pair = highlightPairs[i];
        if (pair->highlight != &h) {
            continue;
        }
        highlightPairs.RemoveAt(i);
        const int at = overlays.Find(pair->displayable);
        // The overlay list decides whether the glow still exists: one that is no longer listed is
        // neither read nor deleted, and only its pair goes.
        if (at >= 0) {
            // Read before the delete, because the area has to be repainted once the glow is gone.
            const ZVRect was = pair->displayable->GetRect();
            overlays.RemoveAt(at);
            delete pair->displayable;
            AddDirtyRect(was);
        }
        delete pair;
        return true;
    }
    return false;
}

// --- tip indicator ---

void ZVInputWindowController::UpdateTipIndicator() {
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    if (dbm == nullptr || os == nullptr) {
        return;
    }
    if (dbm->HasPendingCsh() && os->IsTipIndicator()) {
        if (blinking == 0) {
            blinking = 1;
            blinkPhase = 1;
            StartEngineTimer(kBlinkTimer, kBlinkShortMs);
        }
        return;
    }
    blinking = 0;
    blinkPhase = 0;
    KillEngineTimer(kBlinkTimer);
    for (int i = blinks.GetCount() - 1; i >= 0; --i) {
        blinks[i]->SetState(1);
    }
}

// The blinks get the old phase and the timer is chosen by the new one. Starting from phase 1, the
// first tick sets state 1 and waits kBlinkLongMs, the second sets state 0 and waits kBlinkShortMs,
// and so on.
void ZVInputWindowController::BlinkTick() {
    const uint8_t old = blinkPhase;
    blinkPhase = old ^ 1;
    for (int i = blinks.GetCount() - 1; i >= 0; --i) {
        blinks[i]->SetState(old);
    }
    StartEngineTimer(kBlinkTimer, blinkPhase == 1 ? kBlinkShortMs : kBlinkLongMs);
    // Comes after the timer start: if the tip has gone meanwhile, this call kills the timer just
    // started and resets the blinks.
    UpdateTipIndicator();
}

// --- settings, help and commands ---

int ZVInputWindowController::ApplySetting(int type, int value) {
    try {
        if (ZVDbm* dbm = GetDbm()) {
            dbm->CommitDatabases();
        }
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->ApplySetting(type, value);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

// Returns 1 when the host took the request or a help dialog was there to call, else 0. Exceptions
// end here and also give 0.
int ZVInputWindowController::ShowHelp(int code, const Str& text) {
    try {
        if (ZVStateMachine::GetInstance() == nullptr) {
            return 0;
        }
        // The host shows its own help; the keyboard only flashes.
        if (handler != nullptr && handler->HandleHelpRequest()) {
            if (ZVOS* os = GetOS()) {
                os->ShowWarningFlash(kHelpFlashKind);
            }
            return 1;
        }
        // The help shows over the letter layer; the keyboard goes back to its layer after.
        ZVStateMachine* machine = ZVStateMachine::GetInstance();
        const int layer = machine->GetKeyboardLayer();
        if (layer != ZVStateMachine::kLetterLayer) {
            machine->SwitchKeyboardLayer(ZVStateMachine::kLetterLayer);
        }
        ZVCHelpDlg* help = GetHelpDlg();
        if (help != nullptr) {
            // Only the low byte selects the help, so 0x141 and 0x41 ask for the same tip.
            const uint8_t id = static_cast<uint8_t>(code & 0xff);
            if (id == ZVCHelpDlg::kGeneralHelp) {
                help->ShowHelp();
            } else {
                help->ShowTip(id, &text);
            }
        }
        // Checked afresh after the help call: the old layer is restored only if the machine is
        // still started and not already on it.
        if (machine->IsStarted() && machine->GetKeyboardLayer() != layer) {
            machine->SwitchKeyboardLayer(layer);
        }
        return help != nullptr ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Returns 0 on every path, including unknown commands, missing services and exceptions, so the
// caller learns nothing from the result.
int ZVInputWindowController::ExecuteCommand(int command, int value) {
    try {
        ZVOS* os = GetOS();
        ZVDbm* dbm = GetDbm();
        ZVStateMachine* machine = ZVStateMachine::GetInstance();
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        if (os == nullptr || dbm == nullptr || machine == nullptr || integration == nullptr) {
            return 0;
        }
        // Shifted as unsigned so that a command with its top bit set gives an index from 128 to
        // 255 and not a negative one.
        const int index = static_cast<int>(static_cast<unsigned>(command) >> kIndexShift);
        constexpr int kLastSettingCommand = 10;
        // Numbers up to 10 are setting types themselves and go straight to the machine; their
        // index bits are ignored.
        if ((command & kCommandMask) <= kLastSettingCommand) {
            machine->ApplySetting(command & kCommandMask, value);
            return 0;
        }
        switch (command & kCommandMask) {
            case 20:
                if (index != ZVOS::kReservedCommandValue) {
                    os->SetCommandValue(index, value);
                    if (index == kReplayIndex) {
                        replayFlag = 1;
                    }
                }
                break;
            case 21:
                if (index != ZVOS::kReservedCommandValue) {
                    os->SetCommandValue(index, 0);
                }
                break;
            case kEditorOptionA:
                // A nonzero value is stored before the option is switched on and the host is told.
                // Zero switches the option off but leaves the stored value, and the host hears of
                // it only if that value is nonzero.
                if (value != 0) {
                    os->SetCommandValue(kReplayIndex, value);
                    machine->SetEditorOption(kEditorOptionA, 1);
                    os->NotifyHost(kNoticeKind, kCommandEvent, kEditorOptionA, 1);
                } else {
                    machine->SetEditorOption(kEditorOptionA, 0);
                    if (os->GetCommandValue(kReplayIndex) != 0) {
                        os->NotifyHost(kNoticeKind, kCommandEvent, kEditorOptionA, 0);
                    }
                }
                break;
            case kEditorOptionB:
                // Zero switches the option off and keeps the stored replay value, as for the
                // option above, but no notice goes to the host.
                if (value != 0) {
                    os->SetCommandValue(kReplayIndex, value);
                }
                machine->SetEditorOption(kEditorOptionB, value != 0 ? 1 : 0);
                break;
            case 24:
                // Marker and samples are cleared before the refresh, so the repaint it asks for
                // finds neither.
                machine->ClearSampleRangeMarker();
                machine->ClearTraceSamples();
                Refresh();
                break;
            case 25:
                // The trace then draws only this range; kept samples before it stay undrawn.
                machine->MarkSampleRange(machine->GetTraceStartIndex(),
                                         machine->GetCurrentTrace().GetCount());
                break;
            case 26:
                // A word arrives one character per command and a zero ends it: 'c', 'a', 't', 0
                // adds "cat".
                if (value != 0) {
                    collectedWord.AppendChar(static_cast<wchar_t>(value));
                } else {
                    // Held over both the adding and the commit, so no other holder of this lock
                    // comes between them.
                    ZVMutexLocker lock(dbm->GetMutex());
                    dbm->AddUserWord(collectedWord, true, 5, false, true);
                    dbm->CommitUserDatabase();
                    collectedWord = Str();
                }
                break;
            case 27: {
                const wchar_t character = static_cast<wchar_t>(value);
                const uint8_t key =
                    dbm->GetKeyKind(UnicodeToCodePageByte(character, CurrentCharset));
                // A character without a key on this keyboard claims none.
                if (key != kNoKey) {
                    os->AddFilteredKey(key);
                }
                // The character joins the command text whether or not a key was found for it
                // above.
                Str text = os->GetCommandText();
                text.AppendChar(character);
                os->SetCommandText(text);
                break;
            }
            case 32:
                // The notice carries the dictionary language as a locale number, reached in two
                // steps: English name to language code, then code to LCID.
                os->NotifyHost(
                    kNoticeKind, kCommandEvent, 32,
                    LcidFromLanguageCode(LanguageCodeFromEnglishName(dbm->GetLanguageName())));
                break;
            case 33:
                integration->RequestUiAction(4, 0);
                break;
            case 35:
                // The usage report event is delivered before the user interface action is
                // requested.
                DeliverSMUIEvent(kUsageReportEvent, 0, nullptr);
                integration->RequestUiAction(5, 0);
                break;
            default:
                break;
        }
    } catch (...) {
    }
    return 0;
}

#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/InputWindowImages.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

class ZVCMouseData;

// A text of the layout: its record's name, a help text when the name is an escape code, or
// what SetText gives; the alternate text replaces it while the editor field has the attribute.
class ZVInputWindowText : public ZVInputWindowAreaDisplayable {
public:
    static constexpr int kNoFieldAttribute = 14;
    static constexpr int kOpaqueWhite = -1;

    ZVInputWindowText(ZVInputWindowController* controller, const ZVDisplayRecord* record);

    void SetProperty(int id, const Str& value) override;
    void UpdateLayout() override;
    void DrawContent(ZVInputWindowHandler& handler) override;

    virtual Str GetDisplayText();
    virtual void SetText(const Str& value) { text = value; }
    virtual Str GetAltText() const { return altText; }
    virtual void SetAltText(const Str& value) { altText = value; }
    virtual int GetFieldAttribute() const { return fieldAttribute; }
    virtual void SetFieldAttribute(int value) { fieldAttribute = value; }
    virtual void SetTextFromHelpCode(const Str& code);
    virtual Str GetText();

    int GetFontSize() const { return fontSize; }
    int GetDrawnSize() const { return drawnSize; }
    const Str& GetFontName() const { return fontName; }
    int GetColor() const { return color; }

    // The help text of a code: of its second character when it is the escape character and one
    // more, else of its last two characters; false without the help-text store.
    static bool HelpTextOf(const Str& code, Str& out);

protected:
    Str text;
    Str altText;
    int fieldAttribute = kNoFieldAttribute;
    int fontSize = 0;
    int drawnSize = 0;
    Str fontName;
    int color = kOpaqueWhite;
};

// A key's label: the current keyboard's label text of the key that the record names.
class ZVInputWindowKeyLabel : public ZVInputWindowText {
public:
    using ZVInputWindowText::ZVInputWindowText;
    Str GetText() override;
};

// The language indicator: the language database's language code.
class ZVInputWindowLangIndicator : public ZVInputWindowText {
public:
    using ZVInputWindowText::ZVInputWindowText;
    Str GetDisplayText() override;
};

// The return key: its icon, the hide-keyboard icon, or the editor's label for it, by the
// editor's return-key mode.
class ZVInputWindowReturnKey : public ZVInputWindowAreaDisplayable {
public:
    ZVInputWindowReturnKey(ZVInputWindowController* controller, const ZVDisplayRecord* record);

    void SetProperty(int id, const Str& value) override;
    void Refresh() override;
    void UpdateLayout() override;
    void DrawContent(ZVInputWindowHandler& handler) override;

    ZVInputWindowImage& GetReturnImage() { return returnImage; }
    ZVInputWindowImage& GetHideImage() { return hideImage; }
    ZVInputWindowText& GetLabel() { return label; }

private:
    ZVInputWindowImage returnImage;
    ZVInputWindowImage hideImage;
    ZVInputWindowText label;
    uint8_t iconOffset = 0;
};

// The keyboard background: one image per keyboard, layer and shift-display state, named after
// them, made again only when one of them changes.
class ZVInputWindowKeyboard : public ZVInputWindowDisplayable,
                              public ZVStickyKeys::KeyChangeListener,
                              public ZVStateMachine::LayerListener {
public:
    explicit ZVInputWindowKeyboard(ZVInputWindowController* controller);
    ~ZVInputWindowKeyboard() override;

    void Refresh() override;
    void UpdateLayout() override;
    void DrawContent(ZVInputWindowHandler& handler) override;
    void OnKeyStateChanged() override;
    void OnLayerChanged(ZVStateMachine* machine) override;

    // What a background image name is made of.
    struct NameParts {
        Str prefix;  // the display prefix, or empty
        Str keyboard;
        int layer = 0;
        int shiftState = 0;
        bool editSuffix = false;
        bool jump = false;    // sticky key 12
        bool select = false;  // sticky key 11
        bool blueKey = false;
        Str dimension;
    };
    // The prefix, the keyboard, the layer's and shift state's parts, then the dimension.
    static Str MakeImageName(const NameParts& parts);

    const Str& GetImageName() const { return imageName; }
    bool NeedsNewName() const { return rebuild != 0; }
    // Builds the image name from the state machine's state unless nothing it is made of
    // changed.
    void ComposeImageName();

private:
    void MarkForNewName();

    Str imageName;
    uint8_t rebuild = 0;
    uint8_t editSuffix = 0;
    uint8_t prefix = 0;
    bool listening = false;
    Str lastKeyboard;
    int lastDisplay = 0;
    int lastLayer = 4;
    int lastShiftState = 0;
};

// The finger trace, drawn from its newest sample backward as far as its length allows.
class ZVInputWindowTrace : public ZVInputWindowDisplayable,
                           public ZVStateMachine::MouseDataListener,
                           public ZVStateMachine::SettingsListener {
public:
    static constexpr int kNoLimit = 0xFFFF;
    static constexpr int kUnlimitedAbove = 990;

    explicit ZVInputWindowTrace(ZVInputWindowController* controller);
    ~ZVInputWindowTrace() override;

    // Registers with the state machine (again after a stop emptied its lists).
    void Listen();

    void Refresh() override;
    void UpdateLayout() override;
    void AddDirty(const ZVRect& r) override;
    void DrawContent(ZVInputWindowHandler& handler) override;
    void OnNewSample(ZVStateMachine* machine, const Array<ZVCMouseData*>& trace) override;
    void OnSettingsApplied(ZVStateMachine* machine) override;

    // The short length in a field restricted at pen-down, the visible length below the
    // unlimited setting, else no limit.
    int GetMaxTailLength() const;
    int GetShortLength() const { return shortLength; }
    int GetVisibleLength() const { return visibleLength; }
    int GetPenWidth() const { return penWidth; }
    bool IsUnlimited() const { return unlimited != 0; }
    int GetTail() const { return tail; }
    int GetHead() const { return head; }
    int GetPathLength() const { return pathLength; }

private:
    void ReadSettings();
    void UpdateVisibility();
    void ExtendTail();
    // Adds the segment's rectangle unless the host draws the trace itself.
    void AddSegment(const ZVCMouseData& from, const ZVCMouseData& to);

    int tail = -1;
    int head = -1;
    int pathLength = 0;
    uint8_t unlimited = 0;
    int penWidth = 0;
    int traceColor = 0;
    int shortLength = 0;
    int visibleLength = 200;
};

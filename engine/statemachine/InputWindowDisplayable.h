#pragma once

#include <cstdint>

#include "runtime/Rect.h"
#include "runtime/Str.h"

class ZVInputWindowController;
class ZVInputWindowHandler;
struct ZVDisplayRecord;

namespace zorvo {

// The display prefix (when the configuration asks for it) followed by the name; the name alone
// without the utility.
Str AddDisplayPrefix(const Str& name);

}  // namespace zorvo

// What the factory keeps between records: a scratch name, and whether the configuration leaves
// out the permanent highlights.
struct ZVDisplayFactoryContext {
    Str scratchName;
    uint8_t noPermanentHighlights = 0;
};

// One drawable element of the keyboard window. It marks itself dirty through its controller,
// which paints the dirty ones; each kind draws its content.
class ZVInputWindowDisplayable {
public:
    static constexpr int kAlignStart = 0;
    static constexpr int kAlignCentre = 1;
    static constexpr int kAlignEnd = 2;

    explicit ZVInputWindowDisplayable(ZVInputWindowController* controller);
    virtual ~ZVInputWindowDisplayable() = default;
    ZVInputWindowDisplayable(const ZVInputWindowDisplayable&) = delete;
    ZVInputWindowDisplayable& operator=(const ZVInputWindowDisplayable&) = delete;

    virtual void Refresh();
    virtual void Draw(ZVInputWindowHandler& handler, const ZVRect& clip);
    // The layout properties every kind takes; the others are the kinds' own.
    virtual void SetProperty(int id, const Str& value);
    virtual void UpdateLayout() {}
    virtual ZVRect GetRect() const { return rect; }
    virtual void SetRect(const ZVRect& r) { rect = r; }
    virtual void SetVAlign(int value) { vAlign = value; }
    virtual int GetVAlign() const { return vAlign; }
    virtual void SetHAlign(int value) { hAlign = value; }
    virtual int GetHAlign() const { return hAlign; }
    virtual bool IsVisible() const { return visible != 0; }
    virtual void SetVisible(bool flag);
    virtual bool IsDirty() const { return dirty.bottom - dirty.top > 0; }
    virtual void SetDirty(bool flag);
    virtual void AddDirty(const ZVRect& r);
    virtual ZVRect GetDirtyRect() const { return dirty; }
    virtual void DrawContent(ZVInputWindowHandler& handler) = 0;

    // The displayable of a display record of the current keyboard, its properties applied and
    // refreshed; null for none (no dictionary, a left-out highlight, an element without a name).
    static ZVInputWindowDisplayable* Create(ZVDisplayFactoryContext& context,
                                            ZVInputWindowController* controller,
                                            const ZVDisplayRecord& record);
    // Create for a record whose name and property string are given.
    static ZVInputWindowDisplayable* CreateFor(ZVDisplayFactoryContext& context,
                                               ZVInputWindowController* controller,
                                               const ZVDisplayRecord& record, const Str& name,
                                               const Str& properties);

    // Reads "id:value;" pairs and applies each complete one whose id is a number.
    void ApplyProperties(const Str& properties);

    int GetLeftMargin() const { return leftMargin; }
    int GetRightMargin() const { return rightMargin; }
    int GetTopMargin() const { return topMargin; }
    int GetBottomMargin() const { return bottomMargin; }

protected:
    ZVInputWindowController* controller;
    ZVRect rect;
    ZVRect dirty;
    uint8_t visible = 1;
    int hAlign = kAlignCentre;
    int vAlign = kAlignStart;
    int leftMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
};

// The 16-byte little-endian display record of a keyboard layout.
struct ZVDisplayRecord {
    static constexpr int kSize = 16;

    uint8_t shiftMask = 0;
    uint8_t kind = 0;
    int8_t condition = 0;
    uint16_t nameOffset = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint16_t propertyOffset = 0;

    static ZVDisplayRecord Decode(const uint8_t* bytes);
};

// An element made from a display record of the current keyboard.
class ZVInputWindowAreaDisplayable : public ZVInputWindowDisplayable {
public:
    // The record may be null: the element then keeps its own rectangle and visibility.
    // The record is copied.
    ZVInputWindowAreaDisplayable(ZVInputWindowController* controller,
                                 const ZVDisplayRecord* record);

    void UpdateLayout() override;
    bool IsVisible() const override;

    // Whether a record's condition and shift mask let it show under a modifier mask and a
    // shift-display state.
    static bool IsShownUnder(const ZVDisplayRecord& record, int modifierMask, int shiftState);

protected:
    ZVDisplayRecord record;
    bool hasRecord;
};

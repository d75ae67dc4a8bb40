#pragma once

#include "runtime/Str.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/StateMachine.h"

// A named image of the layout. Drawing mode 0 draws the bitmap at its own size, 1 and 2 scale
// it into the rectangle.
class ZVInputWindowImage : public ZVInputWindowAreaDisplayable {
public:
    static constexpr int kDrawModeProperty = 5;

    // The name gets the display prefix.
    ZVInputWindowImage(ZVInputWindowController* controller, const ZVDisplayRecord* record,
                       const Str& name);

    void SetProperty(int id, const Str& value) override;
    // The area, grown by its own size in the direction of its alignment (not on an image
    // keyboard), so that a bitmap larger than the record's box is still drawn and repainted.
    void UpdateLayout() override;
    void DrawContent(ZVInputWindowHandler& handler) override;
    virtual void SetDrawMode(int mode) { drawMode = mode; }
    virtual int GetDrawMode() const { return drawMode; }

    const Str& GetImageName() const { return imageName; }

protected:
    // The area layout grown as UpdateLayout says.
    void GrowByAlignment();

    int drawMode = 0;
    Str imageName;
};

// An image that shows "<name>_Normal" in state 1 and "<name>_Blink" in state 0; the controller
// switches the state while the tip indicator blinks.
class ZVInputWindowBlink : public ZVInputWindowImage {
public:
    ZVInputWindowBlink(ZVInputWindowController* controller, const ZVDisplayRecord* record,
                       const Str& name);
    ~ZVInputWindowBlink() override;

    // Only the shift-state mask counts: the blink ignores the record's condition.
    bool IsVisible() const override;
    void DrawContent(ZVInputWindowHandler& handler) override;
    void SetState(int value);
    int GetState() const { return state; }
    const Str& GetBaseName() const { return baseName; }

private:
    Str baseName;
    int state = 1;
};

// The microphone key: "_Disabled" is appended while the field turns voice input off.
class ZVInputWindowMicrophone : public ZVInputWindowImage {
public:
    static constexpr int kVoiceOffAttribute = 8;

    using ZVInputWindowImage::ZVInputWindowImage;
    void DrawContent(ZVInputWindowHandler& handler) override;
};

// An image stretched by its nine-patch description "<data folder><image name>_patch.dat": six
// comma-separated numbers, bitmap width and height, then x1, x2, y1, y2, the ends of the fixed
// left column, the stretched middle, the fixed top row and the stretched middle row.
class ZVInputWindowNinePatchImage : public ZVInputWindowImage {
public:
    static constexpr int kFieldCount = 6;

    // Loads the description; a missing or bad one leaves the fields as they are, one with a value
    // outside the image is refused (logged) and leaves them all as they are.
    ZVInputWindowNinePatchImage(ZVInputWindowController* controller, const ZVDisplayRecord* record,
                                const Str& name);

    // The path of the description of an image name (display prefix included); empty for a name
    // that is no plain file name.
    static Str DescriptionPath(const Str& imageName);
    // Reads the numbers into fields in order, stopping at the first that does not parse (which
    // stores 0) or when the numbers run out; true when all six were read. White space around a
    // number is no part of it, so that a description ending in a line break keeps its last one.
    static bool ParseDescription(const Str& text, int (&fields)[kFieldCount]);
    // Null when each of the first count fields lies inside the image: a width and height of 0 to
    // kMaxImageSide, x1 and x2 within the width, y1 and y2 within the height.
    static const char* CheckDescription(const int (&fields)[kFieldCount], int count);
    static constexpr int kMaxImageSide = 32767;

    // The corners at their bitmap size, the edges stretched along one axis, the centre along
    // both.
    void DrawContent(ZVInputWindowHandler& handler) override;

    int GetImageWidth() const { return fields[0]; }
    int GetImageHeight() const { return fields[1]; }
    int GetX1() const { return fields[2]; }
    int GetX2() const { return fields[3]; }
    int GetY1() const { return fields[4]; }
    int GetY2() const { return fields[5]; }

private:
    int fields[kFieldCount] = {0, 0, -1, -1, -1, -1};
};

// The glow over a key highlight of mode 1, made by the controller. It keeps its own copy of
// the highlight, so that it never reads one that the state machine has freed.
class ZVInputWindowTempHighlight : public ZVInputWindowImage {
public:
    ZVInputWindowTempHighlight(ZVInputWindowController* controller,
                               const ZVStateMachine::_HiLight& highlight, const Str& name);

    // The highlight's rectangle scaled to the screen and grown by three quarters of its size
    // on every side.
    void UpdateLayout() override;
    bool IsVisible() const override { return visible != 0; }

private:
    ZVStateMachine::_HiLight highlight;
};

// An image that follows automatic spacing (its record's condition names the modifier bit).
class ZVInputWindowAutoSpace : public ZVInputWindowImage,
                               public ZVStateMachine::AutoSpaceOnOffListener {
public:
    ZVInputWindowAutoSpace(ZVInputWindowController* controller, const ZVDisplayRecord* record,
                           const Str& name);
    ~ZVInputWindowAutoSpace() override;

    void OnModeFlagsChanged(ZVStateMachine* machine) override;
};

// The language-switch key draws "icon_off", whatever its record names.
class ZVInputWindowLangSwitch : public ZVInputWindowAreaDisplayable {
public:
    using ZVInputWindowAreaDisplayable::ZVInputWindowAreaDisplayable;
    void DrawContent(ZVInputWindowHandler& handler) override;
};

// A permanent key highlight of the layout.
class ZVInputWindowPermHighlight : public ZVInputWindowAreaDisplayable {
public:
    using ZVInputWindowAreaDisplayable::ZVInputWindowAreaDisplayable;
    void DrawContent(ZVInputWindowHandler& handler) override;
};

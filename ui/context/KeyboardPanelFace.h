#pragma once

class ZvQGraphicsWidgetAdapter;

// What the application settings change on the keyboard panel: its frame and the gestures of the
// keyboard's adapter. The panel widget answers it; the context hands it out, null while there is
// no panel.
class IZvKeyboardPanel {
public:
    // applyNow false: the new layout waits for the next pass.
    virtual void SetFrameVisible(bool show, bool applyNow) = 0;
    // Null before the panel's set-up.
    virtual ZvQGraphicsWidgetAdapter* GetKeyboardAdapter() = 0;

protected:
    ~IZvKeyboardPanel() = default;
};

#pragma once

#include <cstdint>

#include "runtime/Rect.h"
#include "runtime/Str.h"
#include "statemachine/ChoiceListControllerBasic.h"

// The geometry of the framed list for one class of screen size: 131 words of pixel values of
// the list window. Word 0 names the class (and with it the suffix of the image names); points
// are x, y pairs, and the corners beyond a cell's count are zero.
struct ChoiceListProperty {
    enum SizeClass : int32_t { kQvga = 0, kHvga = 1, kVga = 2, kHd720 = 3 };

    static constexpr int kSizeClass = 0;
    static constexpr int kPortraitHeight = 1;
    static constexpr int kPortraitCancelWidth = 2;
    static constexpr int kPortraitForwardWidth = 3;
    // Top and bottom of the five portrait rows.
    static constexpr int kPortraitRows = 4;
    static constexpr int kPortraitRowCount = 5;
    // The corner counts of the five portrait cells, then their corners, 16 words a cell.
    static constexpr int kPortraitCornerCounts = 14;
    static constexpr int kPortraitCells = 19;
    static constexpr int kCellWords = 16;
    static constexpr int kLandscapeHeight = 99;
    static constexpr int kLandscapeCancelWidth = 100;
    static constexpr int kLandscapeForwardWidth = 101;
    // Top and bottom of the two landscape rows.
    static constexpr int kLandscapeRows = 102;
    // Four corners P0 .. P3 of each area; those of the page-forward area from its left edge.
    static constexpr int kLandscapeCancel = 106;
    static constexpr int kLandscapeForward = 114;
    static constexpr int kPopupSideWidth = 122;
    static constexpr int kPopupHeight = 123;
    // The page-forward image; its width is also the unit of the narrowest cell.
    static constexpr int kMoreWidth = 124;
    static constexpr int kMoreHeight = 125;
    static constexpr int kCancelWidth = 126;
    static constexpr int kCancelHeight = 127;
    static constexpr int kEmoticonWidth = 128;
    static constexpr int kEmoticonHeight = 129;
    static constexpr int kEmoticonMargin = 130;
    static constexpr int kWordCount = 131;

    int32_t words[kWordCount];

    int32_t operator[](int word) const { return words[word]; }
    // "_QVGA", "_HVGA", "_VGA" or "_HD720".
    const wchar_t* Suffix() const;
};

// The table of a screen whose smaller side is size: QVGA up to 240, HVGA up to 320, VGA below
// 720, HD720 from 720 on. Never null.
const ChoiceListProperty* SelectScreenSizeParameters(int size);

// The framed engine-drawn list: cells in a strip of "wcw_" frame images, the close area on the
// left, the page-forward area on the right (landscape) or in the last row (portrait), and a
// one-entry popup for the vertical-style lists. Its geometry comes from the property table of
// the screen size. Pen handling and paging are the Basic list's.
class ChoiceListControllerDelux : public ChoiceListControllerBasic {
public:
    explicit ChoiceListControllerDelux(ChoiceManager* manager);
    ~ChoiceListControllerDelux() override;

    // Lays the list out from the property table and shows it; only shows the window while the
    // popup is suppressed. Nothing without a handler or the host services.
    void Redraw() override;
    // Closes the window; a suppressed popup keeps its page.
    void HideList() override;
    void Paint() override;
    // Reversed portrait lists run bottom-up, with the page-forward area in the first row.
    int MapChoiceIndex(int start, int cell) const override;
    int GetPageLimit() const override;

    // The popup list while config.dat boolean 12 does not allow it.
    bool IsPopupSuppressed() const;
    // The cells a page shows, and one past the last choice on the current page.
    int VisibleCount() const;
    int PageEnd() const;
    // The text rectangle of cell j of the page; empty for a portrait row past the fifth.
    ZVRect CellRect(int j) const;

    // Null until the host services gave a screen size.
    const ChoiceListProperty* GetProperty() const { return property; }
    bool IsReversed() const { return reversed != 0; }
    int GetPopupTextHeight() const { return popupTextHeight; }

protected:
    // The table of the host services' screen, and the image sizes it gives; false without them.
    bool SelectProperties();
    void LayoutDelux();
    void LayoutPopup();
    // Cell j's hit polygon; false for a portrait row past the fifth.
    bool CellPolygon(int j, ZVQ7Polygon& polygon) const;
    // The widest entry: an image by its size and margin, a text as measured.
    int MaxEntryWidth() const;
    // Places the window of that size above the anchor within the keyboard area.
    void PlaceWindow(int width, int height);
    void PaintBackground();
    void PaintPopup();
    bool IsReversedPortrait() const;
    int Word(int word) const { return (*property)[word]; }
    // The frame image of that name for the current screen size.
    Str FrameImage(const wchar_t* name) const;

    const ChoiceListProperty* property = nullptr;
    int propertySide = -1;
    uint8_t reversed = 1;
    int16_t emoticonWidth = 0;
    int16_t emoticonHeight = 0;
    int16_t emoticonMargin = 0;
    // What the popup layout shows and measured.
    Str popupText;
    int popupFontKind = 1;
    int popupTextHeight = 0;
};

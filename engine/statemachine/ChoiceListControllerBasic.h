#pragma once

#include <cstdint>
#include <initializer_list>

#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "statemachine/ChoiceListController.h"

// The plain engine-drawn list: text cells outlined by polygons, a page-forward area and a close
// area, and the images "more", "prev" and "cancel". Redraw lays it out and places the window
// above the anchor; Paint draws the current page; the pen picks, pages and closes. Layout and
// pen handling do nothing without the host services or the dictionary manager.
class ChoiceListControllerBasic : public ZVChoiceListController {
public:
    // Fields of a colour row, and the colour id of the kind-2 choices of the prediction list.
    static constexpr int kColorBackground = 0;
    static constexpr int kColorOutline = 1;
    static constexpr int kColorText = 3;
    static constexpr int kColorFirstText = 4;
    static constexpr int kColorFields = 5;
    static constexpr int kColorKindTwo = 21;

    // The sizes that ComputeMetrics derives, in screen pixels.
    struct Metrics {
        int16_t textHeight = 0;
        int16_t rowHeight = 0;
        int16_t slantStep = 0;
        int16_t margin = 0;
        int16_t textOffset = 0;
        int16_t columns = 0;
        int16_t cellWidth = 0;
        int16_t maxRight = 0;
        int16_t cancelWidth = 0;
        int16_t cancelHeight = 0;
        int16_t moreWidth = 0;
        int16_t moreHeight = 0;
        int16_t moreAreaWidth = 0;
        int16_t minCell = 0;
    };

    explicit ChoiceListControllerBasic(ChoiceManager* manager);
    ~ChoiceListControllerBasic() override;

    // A new set: back to the first page, laid out and shown.
    void OnChoicesUpdated(ChoiceManager* manager) override;
    // 5 in portrait for fewer than six entries, else 4.
    int GetLayoutKind(int count) const override;
    // Action 3, then the pen is tracked.
    void OnPenDown(const ZVPoint& point, int time) override;
    // Picks the cell under the pen, or where its path left the window; the close area closes,
    // the page-forward area turns the page.
    void OnPenUp(const ZVPoint& point, int time) override;
    // Action 4 when the pen leaves the window.
    void OnPenMove(const ZVPoint& point, int time) override;
    // The background, the layout, the window shown; nothing without a handler.
    void Redraw() override;
    // Closes the window; the next list starts on its first page.
    void HideList() override;
    void Paint() override;

    // The choice index of a cell on the page that starts at pageStart.
    virtual int MapChoiceIndex(int start, int cell) const { return start + cell; }
    // The polygon index of the page-forward area.
    virtual int GetPageLimit() const { return polygons.GetCount() - 2; }

    // What the last layout made (tests and the framed list).
    const Metrics& GetMetrics() const { return metrics; }
    int GetPolygonCount() const { return polygons.GetCount(); }
    const ZVQ7Polygon& GetPolygon(int i) const { return *polygons[i]; }
    int GetPageStart() const { return pageStart; }
    // The rows of a page as laid out: the entries per page, with the page-forward row in
    // portrait or vertical style.
    int GetPageRows() const { return pageRows; }
    const ZVPoint& GetCancelImagePosition() const { return cancelImagePosition; }
    const ZVPoint& GetMoreImagePosition() const { return moreImagePosition; }
    // Left, top, right, bottom as last handed to the handler.
    const int* GetWindowRect() const { return windowRect; }
    int GetWindowWidth() const { return windowWidth; }
    int GetWindowHeight() const { return windowHeight; }
    uint32_t GetColor(int mode, int field) const { return colourRows[mode][field]; }

protected:
    // Where a pick goes: ZVStateMachine::OnChoiceSelected.
    virtual void SendAction(uint8_t action, uint8_t index);

    // The sizes from the current keyboard's key units; false, changing nothing, without the host
    // services, the dictionary manager or the settings manager.
    bool ComputeMetrics();
    void LayoutBasic();
    void BuildLandscapePolygons(int width, int height, int end);
    void BuildPortraitPolygons(int width, int height);
    void PlaceImages(bool portrait);
    void PlaceWindow(int width, int height);
    void AddPolygon(std::initializer_list<ZVPoint> corners);
    void DeletePolygons();

    void TrackPen(const ZVPoint& point);
    bool IsInsideWindow(const ZVPoint& point) const;
    // Moves the inside point onto the window border where the line to the last point leaves it.
    void ClampToWindow();
    // The first polygon that holds the point; -1 for none.
    int FindPolygon(const ZVPoint& point) const;
    void NextPage();

    uint32_t colourRows[kModeCount][kColorFields];
    Metrics metrics;
    ZVPoint cancelImagePosition;
    ZVPoint moreImagePosition;
    int windowRect[4] = {0, 0, 0, 0};
    int windowWidth = 0;
    int windowHeight = 0;
    ZVPoint insidePoint;
    ZVPoint lastPoint;
    uint8_t movedOut = 0;
    Array<ZVQ7Polygon*> polygons{Array<ZVQ7Polygon*>::kDefaultCapacity};
    int pageStart = 0;
    int pageRows = 0;
};

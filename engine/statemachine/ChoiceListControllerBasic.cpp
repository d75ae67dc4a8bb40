/*
 * Lays out, paints and handles the pen for a choice list drawn by the engine itself. Redraw
 * derives sizes from the keyboard's key units, builds one polygon per cell plus the special areas,
 * then places the window; Paint and the pen code afterwards work from those stored polygons. A
 * cell's polygon index plus pageStart gives its choice index, so the order in which polygons are
 * appended is part of the contract. pageStart and pageRows tie painting and page turning together,
 * and both must count a portrait page's rows the same way. Pen results go to the state machine
 * through SendAction.
 */
#include "statemachine/ChoiceListControllerBasic.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "statemachine/StateMachine.h"

namespace {

// config.dat boolean 11: the framed list and its property table (default); off, the plain list
// computes its own image sizes.
constexpr int kConfigFramedList = 11;
// How far inside the border a pen path that left the window is put back.
constexpr int kFramedInset = 5;
constexpr int kPlainInset = 1;
// Default colour ids of every row.
constexpr uint32_t kDefaultBackground = 20;
constexpr uint32_t kDefaultOutline = 16;
constexpr uint32_t kDefaultUnread = 18;
constexpr uint32_t kDefaultUnreadWordRows = 16;
constexpr uint32_t kPredictionFirstText = 14;
// A vertical-style text of one character: a bigger font and a taller rectangle.
constexpr int kSingleCharFont = 2;
constexpr int kSingleCharExtraHeight = 12;
constexpr int kMaxAlternativesUnshifted = 6;

// The strings are function-local statics, built on the first call and not at program start. The
// index is not checked and must be 0, 1 or 2.
const Str& ImageName(int which) {
    static const Str names[] = {Str(L"more"), Str(L"prev"), Str(L"cancel")};
    return names[which];
}
constexpr int kImageMore = 0;
constexpr int kImagePrev = 1;
constexpr int kImageCancel = 2;

bool IsFramedListConfigured() {
    const ZVCSettingsManager* settings = GetSettingsManager();
    return settings == nullptr || settings->GetBool(kConfigFramedList, true);
}

}  // namespace

ChoiceListControllerBasic::ChoiceListControllerBasic(ChoiceManager* manager)
    : ZVChoiceListController(manager) {
    for (int row = 0; row < kModeCount; ++row) {
        // By the mode constants these rows are predictions, word choice, alternatives and popup.
        const bool wordRow = row == 1 || row == 2 || row == 4 || row == 5;
        colourRows[row][kColorBackground] = kDefaultBackground;
        colourRows[row][kColorOutline] = kDefaultOutline;
        colourRows[row][2] = wordRow ? kDefaultUnreadWordRows : kDefaultUnread;
        colourRows[row][kColorText] = 0;
        colourRows[row][kColorFirstText] = 0;
    }
    // Paint uses this field for choice 0 alone, so the first prediction stands out from the rest.
    colourRows[kModePredictions][kColorFirstText] = kPredictionFirstText;
}

ChoiceListControllerBasic::~ChoiceListControllerBasic() {
    DeletePolygons();
}

void ChoiceListControllerBasic::OnChoicesUpdated(ChoiceManager* /*manager*/) {
    // Reset before the redraw, because Paint starts at pageStart and an offset from the previous
    // list could lie past the end of the new one.
    pageStart = 0;
    Redraw();
}

int ChoiceListControllerBasic::GetLayoutKind(int count) const {
    return IsPortrait() && count < 6 ? 5 : 4;
}

void ChoiceListControllerBasic::Redraw() {
    if (choiceListHandler == nullptr) {
        return;
    }
    // Set before the layout, since PlaceWindow already refreshes and shows the window.
    choiceListHandler->SetBackground(static_cast<int>(colourRows[ModeRow()][kColorBackground]));
    LayoutBasic();
    // Also reached when the layout gave up early; the polygons and window rectangle of the
    // previous layout then still stand.
    ShowWindow();
}

void ChoiceListControllerBasic::HideList() {
    CloseWindow();
    pageStart = 0;
}

// --- layout ---

bool ChoiceListControllerBasic::ComputeMetrics() {
    const ZVDbm* dbm = GetDbm();
    if (GetOS() == nullptr || dbm == nullptr || GetSettingsManager() == nullptr) {
        return false;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int ux = bounds.keyWidth8;
    const int uy = bounds.keyHeight8;
    const Str* only = choiceManager != nullptr && choiceManager->GetCount() == 1
                          ? choiceManager->GetChoice(0)
                          : nullptr;
    // Applies when a vertical-style list holds exactly one choice of at most one character; an
    // empty text counts as well. Text and row then use the larger factors, 25 and 45 in place of
    // 18 and 30.
    const bool singleChar = verticalStyle != 0 && only != nullptr && only->GetLength() <= 1;

    // Multiplying before dividing keeps the fraction in integer arithmetic: ux 30 gives 30 * 18 /
    // 40 = 13, while 18 / 40 on its own would be 0.
    metrics.textHeight = dbm->ScaleY(ux * (singleChar ? 25 : 18) / 40);
    metrics.maxRight = static_cast<int16_t>(dbm->GetScreenWidth() - 1);
    // With the framed list configured these five sizes are left alone, and the cell width, close
    // strip and image positions use whatever metrics already holds.
    if (!IsFramedListConfigured()) {
        metrics.moreHeight = dbm->ScaleY(ux * 16 / 40);
        metrics.moreWidth = dbm->ScaleX(uy * 16 / 25);
        metrics.minCell = metrics.moreWidth;
        metrics.cancelHeight = dbm->ScaleY(ux * 16 / 40);
        metrics.cancelWidth = dbm->ScaleX(uy * 32 / 25);
    }
    metrics.rowHeight = dbm->ScaleY(ux * (singleChar ? 45 : 30) / 40);
    metrics.margin = dbm->ScaleX(uy * 4 / 25);
    metrics.moreAreaWidth = metrics.cancelWidth;
    metrics.columns = 1;
    // Centres the text in its row: a row of 30 with text of 18 leaves 6 above it.
    metrics.textOffset = static_cast<int16_t>((metrics.rowHeight - metrics.textHeight) / 2);
    metrics.slantStep = static_cast<int16_t>(metrics.rowHeight * 5 / 3);
    return true;
}

void ChoiceListControllerBasic::LayoutBasic() {
    if (GetDbm() == nullptr || choiceListHandler == nullptr || !ComputeMetrics()) {
        return;
    }
    const bool portrait = IsPortrait();
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;

    // A lower limit for short texts: minCell 24 gives at least 36 before the margins are added.
    int cellWidth = metrics.minCell * 3 / 2;
    int textHeight = metrics.textHeight;
    // Measures the whole list, not just the current page, so one cell width fits every page and
    // turning a page needs no new layout.
    for (int i = 0; i < count; ++i) {
        ZVRect extent;
        choiceListHandler->MeasureText(extent, *choiceManager->GetChoice(static_cast<unsigned>(i)),
                                       0, 1, 0);
        cellWidth = std::max(cellWidth, extent.right - extent.left);
        textHeight = std::max(textHeight, extent.bottom - extent.top);
    }
    cellWidth += 2 * metrics.margin;
    metrics.textHeight = static_cast<int16_t>(textHeight);

    // Everything fits on one page, so the page-forward area is dropped unless the state machine
    // decides the paging. Nothing here turns paging on again; that takes a new Configure.
    if (count <= perPage && keepPaging == 0) {
        paging = 0;
    }
    const int rowHeight = metrics.rowHeight;
    int width = 0;
    int height = 0;
    int end = 0;
    // The rows come from the configured page size every time, so that a second layout of the
    // same list (a turned screen) makes the same list.
    pageRows = perPage;
    // Landscape puts the cells in two rows, with the column count rounded up: 5 entries on a page
    // make 3 columns. The close area reserves one row height at each end of the middle line.
    if (!portrait && verticalStyle == 0) {
        // No choice still makes one column, so that the steps below have a divisor.
        const int columns = std::max(1, (std::min(count, static_cast<int>(perPage)) + 1) / 2);
        metrics.columns = static_cast<int16_t>(columns);
        end = cancelArea != 0 ? rowHeight : 0;
        width = 2 * end + columns * cellWidth;
        if (width > metrics.maxRight) {
            // The excess is shared among the columns: a width of 500 against a maxRight of 479
            // with 3 columns takes 7 off each cell.
            cellWidth -= (width - metrics.maxRight) / columns;
            width = metrics.maxRight;
        }
        height = 2 * rowHeight;
    } else {
        metrics.columns = 1;
        width = cellWidth + (cancelArea != 0 ? metrics.cancelWidth : 0) +
                (perPage > 1 ? metrics.moreAreaWidth : 0);
        if (width > metrics.maxRight) {
            // There is a single text column here, so it gives up the whole excess while the side
            // areas keep their widths.
            cellWidth -= width - metrics.maxRight;
            width = metrics.maxRight;
        }
        // Adds the page-forward row: a page size of 5 gives 6 rows. In portrait, Paint and
        // NextPage subtract it again.
        if (paging != 0) {
            ++pageRows;
        }
        height = rowHeight * pageRows;
    }
    metrics.cellWidth = static_cast<int16_t>(cellWidth);

    // The old set must go first, because FindPolygon returns the first match and would otherwise
    // answer from the previous layout.
    DeletePolygons();
    // For a one-row list the single polygon is the close area, which makes it the last one, as
    // OnPenUp expects. Its first two corners still put the text's left edge at cancelWidth in
    // Paint.
    if (pageRows == 1 && cancelArea != 0) {
        const int left = metrics.cancelWidth;
        AddPolygon({ZVPoint(0, 0), ZVPoint(left, 0), ZVPoint(left, height), ZVPoint(0, height)});
    } else if (!portrait && verticalStyle == 0) {
        BuildLandscapePolygons(width, height, end);
    } else {
        BuildPortraitPolygons(width, height);
    }
    // Both steps depend on the polygons: images are centred in their bounds, and PlaceWindow
    // triggers the repaint that uses them.
    PlaceImages(portrait);
    PlaceWindow(width, height);
}

// Each column yields an upper and a lower cell that meet on the middle line y = h, so choices run
// top, bottom, top, bottom. The outer edges span the full width but the middle line is shorter by
// end on each side, which slants the cells and frees a triangle at each end.
void ChoiceListControllerBasic::BuildLandscapePolygons(int width, int height, int end) {
    const int h = metrics.rowHeight;
    const int columns = metrics.columns;
    const int stepOuter = (width + columns - 1) / columns;
    const int stepMiddle = (width - 2 * end) / columns;
    int a = 0;
    int b = end;
    for (int c = 1; c <= columns; ++c) {
        // The last column takes the exact borders, absorbing the rounding of both steps. Width
        // 200, end 30 and 3 columns give steps of 67 and 46; the last cell still ends at 200
        // outside and 170 in the middle.
        const bool last = c == columns;
        const int middleRight = last ? width - end : b + stepMiddle;
        const int outerRight = last ? width : a + stepOuter;
        AddPolygon({ZVPoint(a, 0), ZVPoint(b, h), ZVPoint(middleRight, h), ZVPoint(outerRight, 0)});
        AddPolygon({ZVPoint(a, height), ZVPoint(b, h), ZVPoint(middleRight, h),
                    ZVPoint(outerRight, height)});
        a += stepOuter;
        b += stepMiddle;
    }
    if (cancelArea != 0) {
        // The page-forward triangle on the right comes before the close triangle on the left,
        // since GetPageLimit looks at count - 2 and the close area is the last polygon.
        AddPolygon({ZVPoint(width, 0), ZVPoint(width - h, h), ZVPoint(width, height)});
        AddPolygon({ZVPoint(0, height), ZVPoint(h, h), ZVPoint(0, 0)});
    }
}

// Appends the p rows from top to bottom and then the close strip, so for two or more rows polygon
// i is row i, the bottom row is count - 2 and the strip is count - 1.
void ChoiceListControllerBasic::BuildPortraitPolygons(int width, int height) {
    const int p = pageRows;
    const int h = metrics.rowHeight;
    // The close strip and the page-forward column are as wide as the layout made room for them.
    const int l = cancelArea != 0 ? metrics.cancelWidth : 0;
    const int r = width - (perPage > 1 ? metrics.moreAreaWidth : 0);
    // The right border is shared by the p - 2 inner rows, as the top and bottom rows only touch
    // its corners. With p = 6 and h = 30 each gets 180 / 4 = 45. The separate case for fewer than
    // 3 rows avoids dividing by zero.
    const int s = p < 3 ? 2 * h : h * p / (p - 2);
    AddPolygon({ZVPoint(0, 0), ZVPoint(l, h), ZVPoint(r, h), ZVPoint(width, 0)});
    for (int i = 1; i <= p - 3; ++i) {
        AddPolygon({ZVPoint(l, i * h), ZVPoint(l, (i + 1) * h), ZVPoint(r, (i + 1) * h),
                    ZVPoint(width, s * i), ZVPoint(width, s * (i - 1)), ZVPoint(r, i * h)});
    }
    // The last inner row ends at height itself and not at a multiple of s, which closes the
    // rounding gap: p = 5 and h = 20 give s = 33, so this row runs from 66 to 100 and not to 99.
    if (p > 2) {
        const int i = p - 2;
        AddPolygon({ZVPoint(l, i * h), ZVPoint(l, (i + 1) * h), ZVPoint(r, (i + 1) * h),
                    ZVPoint(width, height), ZVPoint(width, s * (p - 3)), ZVPoint(r, i * h)});
    }
    AddPolygon({ZVPoint(0, height), ZVPoint(l, (p - 1) * h), ZVPoint(r, (p - 1) * h),
                ZVPoint(width, height)});
    // Appended even without a close area, when l is 0 and the strip has no width, so that the
    // indexes counted from the end keep their meaning.
    AddPolygon({ZVPoint(0, 0), ZVPoint(l, h), ZVPoint(l, height - h), ZVPoint(0, height)});
}

void ChoiceListControllerBasic::PlaceImages(bool portrait) {
    const int count = polygons.GetCount();
    const bool wide = !portrait || listMode == kModeAlternatives;
    ZVPoint min;
    ZVPoint max;
    if (count >= 1) {
        polygons[count - 1]->GetBounds(min, max);
        // Splits the spare width: bounds 60 wide and a minCell of 24 leave 36, so the image starts
        // 12 in for the wide case and 18 in otherwise.
        const int divisor = wide ? 3 : 2;
        cancelImagePosition = ZVPoint(min.x + (max.x - min.x - metrics.minCell) / divisor,
                                      min.y + (max.y - min.y - metrics.cancelHeight) / 2);
    }
    // A list of only the close area has no page-forward area to place "more" in.
    if (count >= 2) {
        polygons[count - 2]->GetBounds(min, max);
        const int x = wide ? max.x - (4 * metrics.minCell) / 3
                           : min.x + (max.x - min.x - metrics.moreHeight) / 2;
        moreImagePosition = ZVPoint(x, min.y + (max.y - min.y - metrics.moreHeight) / 2);
    }
}

void ChoiceListControllerBasic::PlaceWindow(int width, int height) {
    const int screenWidth = GetDbm()->GetScreenWidth();
    const int m = metrics.maxRight / (verticalStyle != 0 ? 24 : 12);
    const int w = width + 1;
    const int half = w / 2;
    int x = anchorPoint.x;
    bool centred = false;
    // The list would overhang the right margin. Up to a third of the screen in half-width it is
    // pushed left, beyond that it is centred. Screen 480, margin 39, anchor 460 and half-width 100
    // give x = 341, with the right edge at 441.
    if (x + half + m > screenWidth) {
        if (half <= screenWidth / 3) {
            x = screenWidth - half - m;
        } else {
            x = screenWidth / 2;
            centred = true;
        }
        // The corrected position is kept, so laying the same list out again starts from it and the
        // window does not drift.
        anchorPoint.x = static_cast<int16_t>(x);
    }
    int left = x - half;
    // A centred list is exempt, because moving it to the margin would push a wide list off to the
    // right.
    if (left < m && !centred) {
        left = m;
    }
    const int right = left + w;
    // Puts the bottom edge on the anchor, but keeps the top at least half a row down the screen.
    int top = std::max(anchorPoint.y - (height + 1), metrics.rowHeight / 2);
    if (verticalStyle != 0) {
        top -= (height + 1) / 3;
    }
    const int bottom = top + height + 1;
    windowRect[0] = left;
    windowRect[1] = top;
    windowRect[2] = right;
    windowRect[3] = bottom;
    SetWindowRect(left, top, right, bottom);
    // Polygon coordinates run from 0 to width inclusive, hence the extra pixel; the same holds for
    // the height.
    windowWidth = width + 1;
    windowHeight = height + 1;
    RefreshWindow();
    ShowWindow();
}

// The array holds raw pointers owned by this class; DeletePolygons frees them before each layout
// and in the destructor.
void ChoiceListControllerBasic::AddPolygon(std::initializer_list<ZVPoint> corners) {
    polygons.Append(new ZVQ7Polygon(corners.begin(), static_cast<int>(corners.size())));
}

void ChoiceListControllerBasic::DeletePolygons() {
    polygons.DeleteAll();
}

// --- drawing ---

void ChoiceListControllerBasic::Paint() {
    if (choiceListHandler == nullptr) {
        return;
    }
    const bool portrait = IsPortrait();
    const int row = ModeRow();
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    choiceListHandler->BeginPaint();
    if (cancelArea != 0) {
        choiceListHandler->DrawImage(ImageName(kImageCancel), cancelImagePosition.x,
                                     cancelImagePosition.y);
    }
    int end = pageStart + pageRows;
    if (paging != 0) {
        choiceListHandler->DrawImage(ImageName(end >= count ? kImagePrev : kImageMore),
                                     moreImagePosition.x, moreImagePosition.y);
        // The bottom row of a paged portrait list is the page-forward area and holds no choice: 6
        // rows show choices 0 to 4. NextPage must step by the same amount.
        if (portrait) {
            --end;
        }
    }
    const int p = pageRows;
    // First cell of the trailing group that is shifted below: the last cell for an odd row count,
    // the last two for an even one. Both 5 and 6 rows give pageStart + 4.
    const int shiftedFrom = pageStart + (p % 2 != 0 ? p - 1 : p - 2);
    const int last = std::min(end, count);
    for (int i = pageStart; i < last; ++i) {
        const int cell = i - pageStart;
        // The list can hold more entries than the last layout made polygons for; this stops before
        // indexing past them.
        if (cell >= polygons.GetCount()) {
            break;
        }
        const ChoiceManager::ChoiceType type =
            choiceManager->GetChoiceType(static_cast<unsigned>(i));
        uint32_t color = colourRows[row][i == 0 ? kColorFirstText : kColorText];
        // The kind-2 colour wins over the first-choice colour, so it must be tested after the
        // table lookup.
        if (listMode == kModePredictions && type == ChoiceManager::kChoiceCandidateKind) {
            color = kColorKindTwo;
        }
        int fontKind = i == 0 && listMode == kModePredictions ? 1 : 0;
        const Str& text = *choiceManager->GetChoice(static_cast<unsigned>(i));
        const ZVQ7Polygon& polygon = *polygons[cell];
        // Corners 0 and 1 are the ends of a cell's left edge in both builders. Their larger x
        // clears the slant and their smaller y is the top of the row, so the builders must keep
        // that corner order.
        const ZVPoint& c0 = polygon.GetCorner(0);
        const ZVPoint& c1 = polygon.GetCorner(1);
        ZVRect rect;
        rect.left = verticalStyle != 0 ? 0 : std::max(c0.x, c1.x) + (portrait ? metrics.margin : 0);
        rect.right = rect.left + metrics.cellWidth;
        rect.top = std::min(c0.y, c1.y) + metrics.textOffset;
        rect.bottom = rect.top + metrics.textHeight;
        if (verticalStyle != 0 && text.GetLength() <= 1) {
            rect.bottom += kSingleCharExtraHeight;
            fontKind = kSingleCharFont;
        }
        if (listMode == kModeAlternatives && count > kMaxAlternativesUnshifted &&
            (i < pageStart + 2 || i >= shiftedFrom)) {
            // Both sides move by the same amount, so the width stays: a cell width of 80 shifts by
            // 40 in portrait and 20 in landscape.
            const int shift = portrait ? metrics.cellWidth / 2 : metrics.cellWidth / 4;
            rect.left -= shift;
            rect.right -= shift;
        }
        const int alignment = !portrait || verticalStyle != 0 ? 1 : 0;
        choiceListHandler->DrawText(text, rect, static_cast<int>(color), 0, fontKind, alignment);
    }
    // Outlines are drawn after the texts, so they stay on top; a one-row list gets none.
    if (pageRows > 1) {
        for (int i = 0; i < polygons.GetCount(); ++i) {
            DrawPolygon(*polygons[i], static_cast<int>(colourRows[row][kColorOutline]));
        }
    }
    choiceListHandler->EndPaint();
}

// --- pen ---

void ChoiceListControllerBasic::SendAction(uint8_t action, uint8_t index) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr) {
        ChoiceAction record;
        record.action = action;
        record.index = index;
        machine->OnChoiceSelected(record);
    }
}

bool ChoiceListControllerBasic::IsInsideWindow(const ZVPoint& point) const {
    // Before the first layout the window width is 0 and no point counts as inside.
    return point.x >= 0 && point.x < windowWidth && point.y >= 0 && point.y <= windowHeight;
}

// Remembers the last point inside and the first one outside. Once lastPoint is outside, further
// outside points are ignored, so one exit sends one kLeft and ClampToWindow gets the segment that
// crossed the border. Coming back in resumes tracking, but movedOut stays set until the next pen
// down.
void ChoiceListControllerBasic::TrackPen(const ZVPoint& point) {
    if (IsInsideWindow(point)) {
        insidePoint = point;
        lastPoint = point;
    } else if (IsInsideWindow(lastPoint)) {
        lastPoint = point;
        SendAction(ChoiceAction::kLeft, 0);
        movedOut = 1;
    }
}

void ChoiceListControllerBasic::OnPenDown(const ZVPoint& point, int /*time*/) {
    if (GetOS() == nullptr || GetDbm() == nullptr) {
        return;
    }
    SendAction(ChoiceAction::kPenDown, 0);
    // Cleared before tracking, because TrackPen may set it again for this same point.
    movedOut = 0;
    TrackPen(point);
}

void ChoiceListControllerBasic::OnPenMove(const ZVPoint& point, int /*time*/) {
    if (GetOS() == nullptr || GetDbm() == nullptr) {
        return;
    }
    TrackPen(point);
}

void ChoiceListControllerBasic::OnPenUp(const ZVPoint& point, int /*time*/) {
    if (GetOS() == nullptr || GetDbm() == nullptr) {
        return;
    }
    TrackPen(point);
    // The stroke ended outside, so the cell is looked up where its path crossed the border.
    if (!IsInsideWindow(lastPoint)) {
        ClampToWindow();
    }
    const int cell = FindPolygon(insidePoint);
    const int count = polygons.GetCount();
    if (cell < 0) {
        return;
    }
    // A stroke that left the window has already sent kLeft from TrackPen. Sending it here
    // otherwise means the state machine sees kLeft before the close, page or pick action in both
    // cases.
    if (movedOut == 0) {
        if (cell >= count) {
            return;
        }
        SendAction(ChoiceAction::kLeft, 0);
    }
    if (cell >= count) {
        return;
    }
    // The close area is tested first, which also covers a list whose single polygon is the close
    // area. With paging off the polygon at count - 2 is an ordinary cell and falls through to the
    // pick.
    if (cell == count - 1) {
        SendAction(ChoiceAction::kClose, 0);
    } else if (paging != 0 && cell == GetPageLimit()) {
        NextPage();
    } else {
        // The index travels as one byte, so choice indexes have to stay below 256.
        SendAction(ChoiceAction::kPick, static_cast<uint8_t>(MapChoiceIndex(pageStart, cell)));
    }
}

void ChoiceListControllerBasic::ClampToWindow() {
    const int m = IsFramedListConfigured() ? kFramedInset : kPlainInset;
    const int width = windowWidth;
    const int height = windowHeight;
    const int x0 = insidePoint.x;
    const int y0 = insidePoint.y;
    const int x1 = lastPoint.x;
    const int y1 = lastPoint.y;
    // A vertical path has no slope, so it is handled before the division. The horizontal case
    // below is split off too, because the last step divides by the slope.
    if (x1 == x0) {
        insidePoint.y = static_cast<int16_t>(y1 < 0 ? m : height - m);
        return;
    }
    if (y1 == y0) {
        insidePoint.x = static_cast<int16_t>(x1 < 0 ? m : width - m);
        return;
    }
    const float slope = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
    const int intercept = static_cast<int>(static_cast<float>(y0) - slope * static_cast<float>(x0));
    // Tries the side border first. In a window 200 by 100 with inset 5, a path from (150, 50) to
    // (210, 80) has slope 0.5 and intercept -25, so x = 195 gives y = 72, which is within the
    // height and is taken.
    if (x1 < 0 || x1 >= width) {
        const int x = x1 < 0 ? m : width - m;
        const int y =
            static_cast<int>(slope * static_cast<float>(x) + static_cast<float>(intercept));
        if (y >= 0 && y <= height) {
            insidePoint = ZVPoint(x, y);
            return;
        }
    }
    // The path did not pass the top or bottom either, so insidePoint stays where the pen was last
    // seen inside.
    if (y1 >= 0 && y1 <= height) {
        return;
    }
    // Solves the line for x at the top or bottom: from (50, 20) to (60, -20) the slope is -4 and
    // the intercept 220, so y = 5 gives x = 53.
    const int y = y1 < 0 ? m : height - m;
    const int x = static_cast<int>(static_cast<float>(y - intercept) / slope);
    insidePoint = ZVPoint(x, y);
}

int ChoiceListControllerBasic::FindPolygon(const ZVPoint& point) const {
    for (int i = 0; i < polygons.GetCount(); ++i) {
        if (polygons[i]->Contains(point)) {
            return i;
        }
    }
    return -1;
}

void ChoiceListControllerBasic::NextPage() {
    // The state machine decides the paging in this mode, so pageStart is left unchanged.
    if (keepPaging != 0) {
        SendAction(ChoiceAction::kKeepPage, 0);
        return;
    }
    SendAction(ChoiceAction::kPenDown, 0);
    // Advances by the number of choices a page shows. With 6 portrait rows and 12 choices the
    // pages start at 0, 5 and 10; the next step reaches 15 and wraps to 0.
    pageStart += pageRows - (IsPortrait() ? 1 : 0);
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    if (pageStart >= count) {
        pageStart = 0;
    }
    // The cells have the same shape on each page, so a repaint is enough and the polygons are
    // kept.
    RefreshWindow();
    ShowWindow();
}

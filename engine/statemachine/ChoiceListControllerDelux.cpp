#include "statemachine/ChoiceListControllerDelux.h"

#include <algorithm>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "statemachine/HelpTextStore.h"

namespace {

using P = ChoiceListProperty;

// One table a screen-size class, as the rows of its words.
// clang-format off
constexpr ChoiceListProperty kQvgaProperty = {{
    ChoiceListProperty::kQvga,
    155, 36, 56,  // portrait: list height, cancel column, page-forward width
    3, 32, 33, 60, 61, 90, 91, 118, 119, 147,  // portrait rows 0 to 4: top, bottom
    4, 7, 8, 8, 6,  // corners of portrait cells 0 to 4
    0, 3, 55, 3, 5, 32, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0,  // portrait cell 0
    0, 33, 5, 33, 55, 4, 55, 52, 27, 57, 9, 59, 0, 60, 0, 0,  // portrait cell 1
    0, 61, 9, 61, 27, 58, 55, 53, 55, 96, 47, 96, 17, 91, 0, 90,  // portrait cell 2
    0, 91, 17, 92, 47, 97, 55, 97, 55, 144, 48, 144, 14, 121, 0, 118,  // portrait cell 3
    0, 119, 7, 120, 14, 122, 48, 145, 55, 152, 0, 152, 0, 0, 0, 0,  // portrait cell 4
    91, 36, 36,  // landscape: list height, cancel width, page-forward width
    3, 42, 44, 89,  // landscape rows 0 and 1: top, bottom
    2, 0, 35, 27, 35, 60, 0, 88,  // landscape cancel area
    32, 0, 0, 27, 0, 61, 35, 88,  // landscape page-forward area, x from its left edge
    7, 37,  // popup: side-image width, height
    23, 23, 23, 23,  // page-forward image, cancel image: width, height
    20, 20, 10  // emoticon: width, height, margin
}};

constexpr ChoiceListProperty kHvgaProperty = {{
    ChoiceListProperty::kHvga,
    192, 50, 82,  // portrait: list height, cancel column, page-forward width
    3, 38, 40, 74, 76, 111, 113, 147, 149, 189,  // portrait rows 0 to 4: top, bottom
    6, 8, 6, 8, 7,  // corners of portrait cells 0 to 4
    0, 3, 80, 3, 24, 34, 15, 37, 7, 39, 0, 39, 0, 0, 0, 0,  // portrait cell 0
    0, 40, 7, 40, 15, 38, 24, 35, 80, 4, 80, 65, 24, 73, 0, 75,  // portrait cell 1
    0, 76, 24, 74, 80, 66, 80, 121, 23, 113, 0, 112, 0, 0, 0, 0,  // portrait cell 2
    0, 113, 23, 114, 80, 122, 80, 182, 73, 181, 21, 152, 6, 148, 0, 148,  // portrait cell 3
    0, 149, 12, 149, 21, 153, 73, 182, 80, 186, 80, 189, 0, 189, 0, 0,  // portrait cell 4
    116, 50, 50,  // landscape: list height, cancel width, page-forward width
    3, 53, 55, 113,  // landscape rows 0 and 1: top, bottom
    3, 0, 49, 32, 49, 79, 0, 111,  // landscape cancel area
    47, 0, 0, 31, 0, 79, 46, 111,  // landscape page-forward area, x from its left edge
    12, 64,  // popup: side-image width, height
    23, 23, 23, 23,  // page-forward image, cancel image: width, height
    20, 20, 10  // emoticon: width, height, margin
}};

constexpr ChoiceListProperty kVgaProperty = {{
    ChoiceListProperty::kVga,
    294, 62, 82,  // portrait: list height, cancel column, page-forward width
    3, 58, 59, 116, 117, 172, 173, 230, 231, 291,  // portrait rows 0 to 4: top, bottom
    7, 7, 7, 8, 6,  // corners of portrait cells 0 to 4
    0, 3, 81, 3, 81, 14, 22, 54, 16, 57, 10, 59, 0, 59, 0, 0,  // portrait cell 0
    0, 60, 10, 60, 22, 55, 81, 15, 81, 104, 16, 115, 0, 116, 0, 0,  // portrait cell 1
    0, 117, 16, 116, 81, 105, 81, 184, 23, 174, 11, 173, 0, 173, 0, 0,  // portrait cell 2
    0, 174, 11, 174, 23, 175, 81, 185, 81, 274, 22, 235, 16, 232, 0, 230,  // portrait cell 3
    0, 231, 16, 233, 22, 236, 81, 275, 81, 291, 0, 291, 0, 0, 0, 0,  // portrait cell 4
    134, 62, 62,  // landscape: list height, cancel width, page-forward width
    3, 63, 65, 132,  // landscape rows 0 and 1: top, bottom
    2, 0, 61, 37, 61, 95, 0, 130,  // landscape cancel area
    59, 0, 0, 36, 0, 95, 57, 127,  // landscape page-forward area, x from its left edge
    18, 90,  // popup: side-image width, height
    32, 32, 32, 32,  // page-forward image, cancel image: width, height
    40, 40, 20  // emoticon: width, height, margin
}};

constexpr ChoiceListProperty kHd720Property = {{
    ChoiceListProperty::kHd720,
    294, 62, 82,  // portrait: list height, cancel column, page-forward width
    3, 58, 59, 116, 117, 172, 173, 230, 231, 291,  // portrait rows 0 to 4: top, bottom
    7, 7, 7, 8, 6,  // corners of portrait cells 0 to 4
    0, 3, 81, 3, 81, 14, 22, 54, 16, 57, 10, 59, 0, 59, 0, 0,  // portrait cell 0
    0, 60, 10, 60, 22, 55, 81, 15, 81, 104, 16, 115, 0, 116, 0, 0,  // portrait cell 1
    0, 117, 16, 116, 81, 105, 81, 184, 23, 174, 11, 173, 0, 173, 0, 0,  // portrait cell 2
    0, 174, 11, 174, 23, 175, 81, 185, 81, 274, 22, 235, 16, 232, 0, 230,  // portrait cell 3
    0, 231, 16, 233, 22, 236, 81, 275, 81, 291, 0, 291, 0, 0, 0, 0,  // portrait cell 4
    175, 62, 62,  // landscape: list height, cancel width, page-forward width
    3, 84, 86, 173,  // landscape rows 0 and 1: top, bottom
    2, 0, 61, 37, 61, 137, 0, 172,  // landscape cancel area
    59, 0, 0, 36, 0, 137, 57, 170,  // landscape page-forward area, x from its left edge
    25, 110,  // popup: side-image width, height
    32, 32, 32, 32,  // page-forward image, cancel image: width, height
    40, 40, 20  // emoticon: width, height, margin
}};
// clang-format on
// Every table fills all its words: the last one is never zero.
static_assert(kQvgaProperty.words[P::kEmoticonMargin] == 10, "131 words");
static_assert(kHvgaProperty.words[P::kEmoticonMargin] == 10, "131 words");
static_assert(kVgaProperty.words[P::kEmoticonMargin] == 20, "131 words");
static_assert(kHd720Property.words[P::kEmoticonMargin] == 20, "131 words");

// config.dat entries the framed list reads.
constexpr int kConfigPopupAllowed = 12;
constexpr int kConfigReversedPortrait = 23;
constexpr int kConfigTextColour = 45;
constexpr int kLastColourId = 24;
// The first-entry colour of the prediction list: colour 14, always opaque.
constexpr int kPredictionColourId = 14;
constexpr uint32_t kOpaque = 0xFF000000u;
// Screen sides up to which the smaller tables hold.
constexpr int kQvgaSide = 240;
constexpr int kHvgaSide = 320;
constexpr int kHd720Side = 720;
// A popup text shorter than this is drawn in the big font.
constexpr int kBigFontBelow = 2;

bool IsOfferMode(int mode) {
    return mode == ZVChoiceListController::kModeAddWord ||
           mode == ZVChoiceListController::kModeAddWords ||
           mode == ZVChoiceListController::kModeDeleteWord;
}

}  // namespace

const wchar_t* ChoiceListProperty::Suffix() const {
    switch (words[kSizeClass]) {
        case kQvga:
            return L"_QVGA";
        case kHvga:
            return L"_HVGA";
        case kVga:
            return L"_VGA";
        default:
            return L"_HD720";
    }
}

const ChoiceListProperty* SelectScreenSizeParameters(int size) {
    if (size <= kQvgaSide) {
        return &kQvgaProperty;
    }
    if (size <= kHvgaSide) {
        return &kHvgaProperty;
    }
    return size < kHd720Side ? &kVgaProperty : &kHd720Property;
}

ChoiceListControllerDelux::ChoiceListControllerDelux(ChoiceManager* manager)
    : ChoiceListControllerBasic(manager) {
    SelectProperties();
    if (ZVOS* os = GetOS()) {
        colourRows[kModePredictions][kColorFirstText] = os->GetColor(kPredictionColourId) | kOpaque;
    }
    if (const ZVCSettingsManager* settings = GetSettingsManager()) {
        const int colour = settings->GetInt(kConfigTextColour, -1);
        if (colour >= 0 && colour <= kLastColourId) {
            colourRows[kModeSingleKey][kColorText] = static_cast<uint32_t>(colour);
            colourRows[kModeSingleKey][kColorFirstText] = static_cast<uint32_t>(colour);
        }
        reversed = settings->GetBool(kConfigReversedPortrait, false) ? 1 : 0;
    }
}

ChoiceListControllerDelux::~ChoiceListControllerDelux() = default;

bool ChoiceListControllerDelux::SelectProperties() {
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return false;
    }
    const int side = std::min(os->GetScreenWidth(), os->GetScreenHeight());
    if (property != nullptr && side == propertySide) {
        return true;
    }
    property = SelectScreenSizeParameters(side);
    propertySide = side;
    // The image sizes come with the table, so that a new screen size brings its own.
    metrics.moreWidth = static_cast<int16_t>(Word(P::kMoreWidth));
    metrics.minCell = metrics.moreWidth;
    metrics.moreHeight = static_cast<int16_t>(Word(P::kMoreHeight));
    metrics.cancelWidth = static_cast<int16_t>(Word(P::kCancelWidth));
    metrics.cancelHeight = static_cast<int16_t>(Word(P::kCancelHeight));
    emoticonWidth = static_cast<int16_t>(Word(P::kEmoticonWidth));
    emoticonHeight = static_cast<int16_t>(Word(P::kEmoticonHeight));
    emoticonMargin = static_cast<int16_t>(Word(P::kEmoticonMargin));
    return true;
}

bool ChoiceListControllerDelux::IsPopupSuppressed() const {
    if (popupStyle == 0) {
        return false;
    }
    const ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr && !settings->GetBool(kConfigPopupAllowed, true);
}

bool ChoiceListControllerDelux::IsReversedPortrait() const {
    return reversed != 0 && IsPortrait();
}

int ChoiceListControllerDelux::VisibleCount() const {
    return pageRows - (paging != 0 && IsPortrait() ? 1 : 0);
}

int ChoiceListControllerDelux::PageEnd() const {
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    return std::min(pageStart + VisibleCount(), count);
}

int ChoiceListControllerDelux::MapChoiceIndex(int start, int cell) const {
    return IsReversedPortrait() ? start + pageRows - 1 - cell : start + cell;
}

int ChoiceListControllerDelux::GetPageLimit() const {
    return IsReversedPortrait() ? 0 : polygons.GetCount() - 2;
}

Str ChoiceListControllerDelux::FrameImage(const wchar_t* name) const {
    Str image(name);
    if (property != nullptr) {
        image += property->Suffix();
    }
    return image;
}

// --- layout ---

void ChoiceListControllerDelux::Redraw() {
    if (IsPopupSuppressed()) {
        ShowWindow();
        return;
    }
    if (choiceListHandler == nullptr || !SelectProperties()) {
        return;
    }
    choiceListHandler->SetBackground(static_cast<int>(colourRows[ModeRow()][kColorBackground]));
    const bool measured = ComputeMetrics();
    // The rows come from the configured page size every time: a list laid out again (a turned
    // screen) must not gain a row per layout.
    pageRows = perPage;
    if (IsPortrait()) {
        metrics.columns = 1;
        if (keepPaging == 0) {
            ++pageRows;
        }
    }
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    if (count <= pageRows && keepPaging == 0) {
        paging = 0;
    }
    if (measured) {
        LayoutDelux();
    }
    ShowWindow();
    RefreshWindow();
}

int ChoiceListControllerDelux::MaxEntryWidth() const {
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    const int colour = static_cast<int>(colourRows[ModeRow()][kColorText]);
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<unsigned>(i);
        if (choiceManager->GetChoiceType(index) == ChoiceManager::kChoiceEmoticonImage) {
            widest = std::max(widest, emoticonMargin + emoticonWidth);
            continue;
        }
        ZVRect extent;
        choiceListHandler->MeasureText(extent, *choiceManager->GetChoice(index), colour, 1, 0);
        widest = std::max(widest, extent.right - extent.left);
    }
    return widest;
}

void ChoiceListControllerDelux::LayoutDelux() {
    DeletePolygons();
    if (verticalStyle != 0) {
        LayoutPopup();
        return;
    }
    const bool portrait = IsPortrait();
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    const int m = metrics.margin;
    int cellWidth = std::max(MaxEntryWidth(), metrics.minCell * 3 / 2);
    int width = 0;
    int height = 0;
    if (!portrait) {
        // No choice still makes one column, so that the shrinking below has a divisor.
        const int columns = std::max(1, (std::min(pageRows, count) + 1) / 2);
        metrics.columns = static_cast<int16_t>(columns);
        width = Word(P::kLandscapeCancelWidth) + Word(P::kLandscapeForwardWidth) - 1 + columns +
                columns * (cellWidth + 2 * m);
        if (width > metrics.maxRight) {
            cellWidth -= (width - metrics.maxRight) / columns;
            width = metrics.maxRight;
        }
        height = Word(P::kLandscapeHeight);
    } else {
        width = (cancelArea != 0 ? Word(P::kPortraitCancelWidth) : 0) +
                Word(P::kPortraitForwardWidth) + 2 * m + cellWidth;
        if (width > metrics.maxRight) {
            cellWidth -= width - metrics.maxRight;
            width = metrics.maxRight;
        }
        height = Word(P::kPortraitHeight);
    }
    metrics.cellWidth = static_cast<int16_t>(cellWidth);
    windowWidth = width;
    windowHeight = height;

    // In landscape only the laid-out columns get cells: one beyond them would lie over the
    // page-forward area and pick a choice that is not there.
    const int cells = portrait ? VisibleCount() : std::min(VisibleCount(), 2 * metrics.columns);
    ZVQ7Polygon cell;
    for (int j = 0; j < cells; ++j) {
        if (CellPolygon(j, cell)) {
            polygons.Append(new ZVQ7Polygon(cell));
        }
    }
    if (paging != 0) {
        if (!portrait) {
            const int x = width - Word(P::kLandscapeForwardWidth);
            const int f = P::kLandscapeForward;
            AddPolygon({ZVPoint(x + Word(f), Word(f + 1)), ZVPoint(x + Word(f + 2), Word(f + 3)),
                        ZVPoint(x + Word(f + 4), Word(f + 5)),
                        ZVPoint(x + Word(f + 6), Word(f + 7))});
        } else if (CellPolygon(P::kPortraitRowCount - 1, cell)) {
            polygons.Append(new ZVQ7Polygon(cell));
        }
    }
    if (cancelArea != 0) {
        if (portrait) {
            const int w = Word(P::kPortraitCancelWidth);
            const int h = Word(P::kPortraitHeight);
            AddPolygon({ZVPoint(0, 0), ZVPoint(w, 0), ZVPoint(w, h), ZVPoint(0, h)});
        } else {
            const int c = P::kLandscapeCancel;
            AddPolygon({ZVPoint(Word(c), Word(c + 1)), ZVPoint(Word(c + 2), Word(c + 3)),
                        ZVPoint(Word(c + 4), Word(c + 5)), ZVPoint(Word(c + 6), Word(c + 7))});
        }
    }
    PlaceWindow(width, height);
}

void ChoiceListControllerDelux::LayoutPopup() {
    const Str* first = choiceManager != nullptr ? choiceManager->GetChoice(0) : nullptr;
    popupText = first != nullptr ? *first : Str();
    popupFontKind = 1;
    if (IsOfferMode(listMode)) {
        if (HelpTextStore* store = GetHelpTextStore()) {
            const wchar_t* code = listMode == kModeAddWord    ? L"HQ"
                                  : listMode == kModeAddWords ? L"HP"
                                                              : L"HR";
            const Str insertion = popupText;
            popupText =
                store->GetTextForCode(Str(code), listMode == kModeAddWords ? nullptr : &insertion);
        }
    } else if (popupText.GetLength() < kBigFontBelow) {
        popupFontKind = 2;
    }
    ZVRect extent;
    choiceListHandler->MeasureText(
        extent, popupText, static_cast<int>(colourRows[ModeRow()][kColorText]), popupFontKind, 0);
    popupTextHeight = extent.bottom - extent.top;
    metrics.cellWidth = static_cast<int16_t>(extent.right - extent.left);
    const int width = 2 * (metrics.margin + Word(P::kPopupSideWidth)) + metrics.cellWidth;
    const int height = Word(P::kPopupHeight);
    // The pen tests the popup's own window, not the last list's.
    windowWidth = width;
    windowHeight = height;
    PlaceWindow(width, height);
    if (IsOfferMode(listMode)) {
        AddPolygon({ZVPoint(0, 0), ZVPoint(width, 0), ZVPoint(width, height), ZVPoint(0, height)});
    }
}

ZVRect ChoiceListControllerDelux::CellRect(int j) const {
    ZVRect rect;
    if (property == nullptr || j < 0) {
        return rect;
    }
    const int m = metrics.margin;
    if (IsPortrait()) {
        if (j >= P::kPortraitRowCount) {
            return rect;
        }
        rect.left = (cancelArea != 0 ? Word(P::kPortraitCancelWidth) : 0) + m;
        rect.top = Word(P::kPortraitRows + 2 * j);
        rect.bottom = Word(P::kPortraitRows + 2 * j + 1);
    } else {
        const int row = j % 2;
        const int column = j / 2;
        rect.left = (cancelArea != 0 ? Word(P::kLandscapeCancelWidth) : 0) + m +
                    column * (metrics.cellWidth + 2 * m);
        rect.top = Word(P::kLandscapeRows + 2 * row);
        rect.bottom = Word(P::kLandscapeRows + 2 * row + 1);
    }
    rect.right = rect.left + metrics.cellWidth;
    return rect;
}

bool ChoiceListControllerDelux::CellPolygon(int j, ZVQ7Polygon& polygon) const {
    if (property == nullptr || j < 0) {
        return false;
    }
    const int m = metrics.margin;
    ZVPoint corners[ZVQ7Polygon::kMaxCorners];
    int count = 0;
    if (IsPortrait()) {
        if (j >= P::kPortraitRowCount) {
            return false;
        }
        // The table's corners are those of a cell without cells: the left edge moves by the
        // close column, the slanted right edge also by the cell.
        count = std::min(Word(P::kPortraitCornerCounts + j), ZVQ7Polygon::kMaxCorners);
        const int left = cancelArea != 0 ? Word(P::kPortraitCancelWidth) : 0;
        const int right = left + metrics.cellWidth + 2 * m;
        const int base = P::kPortraitCells + j * P::kCellWords;
        for (int i = 0; i < count; ++i) {
            const int shift = i == 0 || i == count - 1 ? left : right;
            corners[i] = ZVPoint(Word(base + 2 * i) + shift, Word(base + 2 * i + 1));
        }
    } else {
        const ZVRect rect = CellRect(j);
        const int l = rect.left - m;
        const int r = rect.right + m;
        const int t = rect.top;
        const int b = rect.bottom;
        const int row = j % 2;
        const int column = j / 2;
        if (column == 0) {
            // The first column reaches into the close area.
            const int c = P::kLandscapeCancel + (row == 0 ? 0 : 4);
            corners[count++] = ZVPoint(l, t);
            corners[count++] = ZVPoint(r, t);
            corners[count++] = ZVPoint(r, b);
            corners[count++] = ZVPoint(l, b);
            corners[count++] = ZVPoint(Word(c + 2), Word(c + 3));
            corners[count++] = ZVPoint(Word(c), Word(c + 1));
        } else if (column == metrics.columns - 1) {
            // The last one into the page-forward area.
            const int x = windowWidth - Word(P::kLandscapeForwardWidth);
            const int f = P::kLandscapeForward + (row == 0 ? 0 : 4);
            corners[count++] = ZVPoint(l, t);
            corners[count++] = ZVPoint(r, t);
            corners[count++] = ZVPoint(x + Word(f), Word(f + 1));
            corners[count++] = ZVPoint(x + Word(f + 2), Word(f + 3));
            corners[count++] = ZVPoint(r, b);
            corners[count++] = ZVPoint(l, b);
        } else {
            corners[count++] = ZVPoint(l, t);
            corners[count++] = ZVPoint(r, t);
            corners[count++] = ZVPoint(r, b);
            corners[count++] = ZVPoint(l, b);
        }
    }
    polygon = ZVQ7Polygon(corners, count);
    return true;
}

void ChoiceListControllerDelux::PlaceWindow(int width, int height) {
    int areaWidth = 0;
    int areaHeight = 0;
    GetKeyboardAreaSize(areaWidth, areaHeight);
    const int m = metrics.maxRight / (verticalStyle != 0 ? 24 : 12);
    int x = anchorPoint.x;
    if (width + 2 * m > areaWidth) {
        x = areaWidth / 2;
    } else {
        x = std::max(m + width / 2, std::min(x, areaWidth - width / 2 - m));
    }
    anchorPoint.x = static_cast<int16_t>(x);
    const int left = x - width / 2;
    int top = std::max(0, anchorPoint.y - height);
    if (verticalStyle != 0) {
        top -= height / 3;
    }
    windowRect[0] = left;
    windowRect[1] = top;
    windowRect[2] = left + width;
    windowRect[3] = top + height;
    SetWindowRect(windowRect[0], windowRect[1], windowRect[2], windowRect[3]);
}

void ChoiceListControllerDelux::HideList() {
    CloseWindow();
    if (!IsPopupSuppressed() && choiceListHandler != nullptr) {
        pageStart = 0;
    }
}

// --- drawing ---

void ChoiceListControllerDelux::Paint() {
    if (choiceListHandler == nullptr || property == nullptr || IsPopupSuppressed()) {
        return;
    }
    if (verticalStyle != 0) {
        PaintPopup();
        return;
    }
    choiceListHandler->BeginPaint();
    PaintBackground();
    const bool portrait = IsPortrait();
    const bool bottomUp = IsReversedPortrait();
    const int row = ModeRow();
    const int count = choiceManager != nullptr ? choiceManager->GetCount() : 0;
    const int end = PageEnd();
    for (int i = pageStart; i < end; ++i) {
        const ZVRect cell = CellRect(bottomUp ? pageStart + pageRows - 1 - i : i - pageStart);
        const auto index = static_cast<unsigned>(i);
        const Str& text = *choiceManager->GetChoice(index);
        const ChoiceManager::ChoiceType type = choiceManager->GetChoiceType(index);
        if (type == ChoiceManager::kChoiceEmoticonImage) {
            const int w = cell.right - cell.left;
            const int h = cell.bottom - cell.top;
            const int x = emoticonWidth < w ? cell.left + (w - emoticonWidth) / 2 : cell.left;
            const int y = emoticonHeight < h ? cell.top + (h - emoticonHeight) / 2 : cell.top;
            choiceListHandler->DrawImage(text, x, y);
            continue;
        }
        uint32_t colour = colourRows[row][i == 0 ? kColorFirstText : kColorText];
        if (listMode == kModePredictions && i != 0 && type == ChoiceManager::kChoiceCandidateKind) {
            colour = kColorKindTwo;
        }
        const int fontKind = i == 0 && listMode == kModePredictions ? 1 : 0;
        ZVRect rect = cell;
        if (rect.bottom - rect.top > metrics.textHeight) {
            rect.top += (rect.bottom - rect.top - metrics.textHeight) / 2;
            rect.bottom = rect.top + metrics.textHeight;
        }
        choiceListHandler->DrawText(text, rect, static_cast<int>(colour), 0, fontKind,
                                    listMode == kModeAlternatives ? 1 : 0);
    }
    if (paging != 0) {
        const int m = metrics.margin;
        ZVRect area;
        if (!portrait) {
            const int columns = metrics.columns;
            area.left = columns * (metrics.cellWidth + 2 * m) + columns +
                        (cancelArea != 0 ? Word(P::kLandscapeCancelWidth) - 1 : -1);
            area.right = area.left + Word(P::kLandscapeForwardWidth);
            area.bottom = Word(P::kLandscapeHeight);
        } else {
            const int r = bottomUp ? 0 : P::kPortraitRowCount - 1;
            area.left = cancelArea != 0 ? Word(P::kPortraitCancelWidth) : 0;
            area.right = area.left + metrics.cellWidth + 2 * m;
            area.top = Word(P::kPortraitRows + 2 * r);
            area.bottom = Word(P::kPortraitRows + 2 * r + 1);
        }
        const Str image = FrameImage(end < count ? L"wcw_more" : L"wcw_prev");
        choiceListHandler->DrawImage(image, (area.left + area.right) / 2 - metrics.moreWidth / 2,
                                     (area.top + area.bottom) / 2 - metrics.moreHeight / 2);
    }
    choiceListHandler->EndPaint();
}

void ChoiceListControllerDelux::PaintBackground() {
    const int span = metrics.cellWidth + 2 * metrics.margin;
    if (!IsPortrait()) {
        choiceListHandler->DrawImage(FrameImage(L"wcw_left_ls"), 0, 0);
        int x = Word(P::kLandscapeCancelWidth);
        for (int column = 0; column < metrics.columns; ++column) {
            if (column > 0) {
                choiceListHandler->DrawImage(FrameImage(L"wcw_divider_ls"), x, 0);
                x += 1;
            }
            choiceListHandler->DrawTiledImage(FrameImage(L"wcw_middle_ls"), x, 0, span);
            x += span;
        }
        choiceListHandler->DrawImage(FrameImage(L"wcw_right_ls"), x, 0);
        return;
    }
    int x = 0;
    if (cancelArea != 0) {
        choiceListHandler->DrawImage(FrameImage(L"wcw_left_pt"), 0, 0);
        x = Word(P::kPortraitCancelWidth);
    }
    choiceListHandler->DrawTiledImage(FrameImage(L"wcw_middle_pt"), x, 0, span);
    choiceListHandler->DrawImage(FrameImage(L"wcw_right_pt"), x + span, 0);
}

void ChoiceListControllerDelux::PaintPopup() {
    const int side = Word(P::kPopupSideWidth);
    const int span = metrics.cellWidth + 2 * metrics.margin;
    choiceListHandler->BeginPaint();
    choiceListHandler->DrawImage(FrameImage(L"wcw_popup_left"), 0, 0);
    choiceListHandler->DrawTiledImage(FrameImage(L"wcw_popup_middle"), side, 0, span);
    choiceListHandler->DrawImage(FrameImage(L"wcw_popup_right"), side + span, 0);
    if (choiceManager != nullptr && choiceManager->GetCount() > 0) {
        ZVRect rect;
        rect.left = side + metrics.margin;
        rect.right = rect.left + metrics.cellWidth;
        rect.top = (Word(P::kPopupHeight) - popupTextHeight) / 2;
        rect.bottom = rect.top + popupTextHeight;
        choiceListHandler->DrawText(popupText, rect,
                                    static_cast<int>(colourRows[ModeRow()][kColorText]), 0,
                                    popupFontKind, 1);
    }
    choiceListHandler->EndPaint();
}

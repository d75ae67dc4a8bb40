/*
 * Turns touches into key bubbles and draws the keyboard's background, images and texts. A touch
 * position becomes a key through the engine's keyboard, and touchKeys remembers the key of each
 * finger so that a move onto another key can release the old bubble. A text is split at line
 * feeds, related to the key under the middle of its rectangle, and given a font that suits the
 * key's inner area. The label sizes behind this are measured on demand and dropped when a paint
 * starts.
 */
#include "ui/keyboard/KeyboardControl.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/graphics/FontLoader.h"
#include "ui/graphics/TextLine.h"
#include "ui/util/Strings.h"

namespace {

// The engine's setting that tells whether its text sizes and alignments fit our keyboard.
constexpr int kTextLayoutSetting = 2;
constexpr int kHostFlag = 1;
constexpr int kReady = 1;
// A moving finger that reaches another key.
constexpr int kKeyChangeFeedback = 3;
// GetBitmap's flags and scale modes.
constexpr int kAsPixmap = 1;
constexpr int kNotCached = 2;
constexpr int kFitInside = 1;
constexpr int kStretch = 3;
// DrawKeyImage's scale modes.
constexpr int kKeyImageAsIs = 0;
constexpr int kKeyImageFitted = 1;
constexpr int kKeyImageStretched = 2;
// DrawKeyHighlight's types.
constexpr int kHighlightInvert = 2;
constexpr int kHighlightFrame = 3;
constexpr unsigned int kHighlightFrameColor = 0x3FFF0000;
constexpr int kHighlightFrameWidth = 2;
constexpr unsigned int kRegionFrameColor = 0x3FEEEE00;
constexpr int kBorderWidth = 4;
// The font kinds of key texts and the sizes of the text road.
constexpr int kSmallKeyText = IZvFontLoader::kFontKeyTextSmall;
constexpr int kMediumKeyText = IZvFontLoader::kFontKeyTextMedium;
// Below 1, so the loader's CreateFont leaves the configured size of the kind in place.
constexpr int kConfiguredSize = -1;
constexpr int kLineHeightPercent = 90;
constexpr int kFitStepPercent = 90;
// Fitting goes on only while the size is above this. As 7 steps down to 7 x 90 / 100 = 6, a fit
// that starts above 6 never ends below it.
constexpr int kSmallestFittedSize = 6;
// The share both margins take together; a division by 200 gives the half for one side.
constexpr int kKeyTextMarginPercent = 20;
constexpr int kFewLines = 3;
// The widest letters, which with the font's height set the one size of every letter key's
// label; and the share of that size which every longer label (a function key's word) starts
// from.
constexpr const char* kWidestLetters[] = {"W", "M", "w", "m"};
constexpr int kWordLabelPercent = 50;
constexpr unsigned int kAlphaMask = 0xFF000000u;
constexpr const char* kDebugTouchBubble = "DebugTouch";
constexpr int kDebugTouchPlacement = 2;
constexpr int kDebugPrecision = 6;

// Puts the smaller coordinate first, so that width and height are not negative: left 50 and right
// 10 become 10 and 50.
ZVRect Normalized(const ZVRect& rect) {
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
            std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

QPoint CentreOf(const ZVRect& rect) {
    // Half the extent is added to the near side, which avoids the sum of both coordinates; 10 to
    // 25 gives 17.
    return QPoint(rect.left + (rect.right - rect.left) / 2,
                  rect.top + (rect.bottom - rect.top) / 2);
}

// Lines at line feeds: consecutive ones give empty lines, a final one adds none, an empty text
// gives none.
QStringList SplitLines(const QString& text) {
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty()) {
        return {};
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // "A\n" splits into "A" and an empty part, which is dropped here; "\n" alone leaves one empty
    // line.
    if (text.endsWith(QLatin1Char('\n'))) {
        lines.removeLast();
    }
    return lines;
}

// One user-perceived character: a letter key's label, not a function key's word.
bool IsOneCharacter(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // The first boundary after the start must be the end of the text: a letter with a combining
    // accent passes, while "ab" stops at 1.
    return graphemes.toNextBoundary() == text.size();
}

}  // namespace

QSize GetKeyboardLayoutSize() {
    int width = 0;
    int height = 0;
    GetScreenSize(width, height);
    return QSize(width, height);
}

ZvKeyboardControl::ZvKeyboardControl(const ZvPanelContextRef& context, const ZvWidgetRef& host)
    : ZvControl(context, host, kWindowId) {
    const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr;
    // Read here and not in ReadConfig, so a configuration change does not touch it.
    engineTextLayout = engine && engine->GetSetting(kTextLayoutSetting) != 0;
    // These values hold when there is no configuration, since ReadConfig then returns without
    // writing; they must be set before that call.
    debugRegions = false;
    glowScale = 0;
    combineTextLines = true;
    debugTouchBubble = false;
    ReadConfig();
    SetMaxFrameRate(kMaxFrameRate);
}

ZvKeyboardControl::~ZvKeyboardControl() {
    touchKeys.clear();
    background.Release();
    backgroundName = Str();
}

void ZvKeyboardControl::Initialize() {
    SetSizeFlexible(true);
    const QSize size = GetKeyboardLayoutSize();
    Resize(size.width(), size.height());
    SetHostFlag(kHostFlag);
    // Reported last, after the size and the host flag have been set.
    NotifyReady(kReady);
}

// Leaves the switches as they are when the configuration is missing. With one, a missing key takes
// the default given here, so combining is then off although the constructor starts with it on.
void ZvKeyboardControl::ReadConfig() {
    const ZvPanelContextRef context = GetAppContext();
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    if (!config) {
        return;
    }
    glowScale = config->GetInt("image.glow.scale", 0);
    debugTouchBubble = config->GetBool("kb.debug.bubble.enable", false);
    debugRegions = config->GetBool("kb.debug.draw.regions", false);
    combineTextLines = config->GetBool("text.line.combine.enabled", false);
}

// The argument is not looked at: the switches are read again and the control is invalidated on
// each call.
void ZvKeyboardControl::OnConfigChanged(bool /*unchanged*/) {
    ReadConfig();
    ZvControl::Invalidate();
}

// Null as soon as the context, the engine or its keyboard is missing, so callers test the result
// before use.
ZvFaceRef<IZvKeyboard> ZvKeyboardControl::Keyboard() {
    const ZvPanelContextRef context = GetAppContext();
    const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr;
    return engine ? engine->GetKeyboard() : nullptr;
}

ZVRect ZvKeyboardControl::KeyRect(int key) {
    const ZvFaceRef<IZvKeyboard> keyboard = Keyboard();
    // Without a keyboard or a key the rectangle is a default one, which GetKeyBubbleRect treats as
    // nothing to show.
    return keyboard && key != kNoKey ? keyboard->GetKeyRect(key) : ZVRect();
}

RefPtr<ZvBitmap> ZvKeyboardControl::LoadBitmap(const Str& name, const QSize& size, int scaleMode,
                                               int flags) {
    const ZvPanelContextRef context = GetAppContext();
    if (!context || name.IsEmpty()) {
        return {};
    }
    return context->GetBitmap(zorvo::FromStr(name), size, scaleMode, flags, QString());
}

// --- touches ---

void ZvKeyboardControl::OnTouch(int type, const ZvTouchPoint& point) {
    // Holds a reference for the whole call, because the base handler still runs on this object
    // after the handlers have called out to the context.
    const RefPtr<ZvControl> self(this);
    const ZvFaceRef<IZvKeyboard> keyboard = Keyboard();
    const QPoint at(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    // Without a keyboard the touch still goes through the handlers, with kNoKey as its key.
    const uint8_t key = keyboard ? static_cast<uint8_t>(keyboard->KeyAt(at)) : kNoKey;
    switch (type) {
        case zorvo::kTouchMove:
            OnTouchMove(point, key);
            break;
        case zorvo::kTouchUp:
            OnTouchUp(point, key);
            break;
        case zorvo::kTouchDown:
            OnTouchDown(point, key);
            break;
        default:
            break;
    }
    ZvControl::OnTouch(type, point);
}

void ZvKeyboardControl::OnTouchDown(const ZvTouchPoint& point, uint8_t key) {
    ShowDebugTouch(point, key);
    // A finger that lands on no key is recorded too, with kNoKey, so sliding onto a key later
    // counts as a key change. A second insert for the same finger replaces the first.
    touchKeys.insert(point.id, key);
    ShowKeyBubble(key, point.id);
}

void ZvKeyboardControl::OnTouchMove(const ZvTouchPoint& point, uint8_t key) {
    ShowDebugTouch(point, key);
    const auto found = touchKeys.constFind(point.id);
    if (found == touchKeys.constEnd()) {
        return;  // its move left a key with move-glow off
    }
    // Copied out, because OnTouchUp below removes the entry and the iterator is then no longer
    // valid.
    const uint8_t oldKey = found.value();
    if (key == oldKey) {
        return;
    }
    const ZvPanelContextRef context = GetAppContext();
    if (const ZvAppFeedbackRef feedback = context ? context->GetAppFeedback() : nullptr) {
        feedback->PlayFeedback(kKeyChangeFeedback);
    }
    // Takes the old key, since the bubble to hide is looked up by key and finger. Moving from key
    // 4 to key 5 releases 4 here; only with the move glow on does OnTouchDown then record and show
    // 5. With it off the finger has no entry left, and its further moves give no feedback until it
    // comes down again.
    OnTouchUp(point, oldKey);
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    if (config && config->GetBool("bubble.key.moveglow.enable", false)) {
        OnTouchDown(point, key);
    }
}

// Without a bubble for its key the finger's other bubbles go, never another finger's: a second
// finger's bubble stays while it is held.
void ZvKeyboardControl::OnTouchUp(const ZvTouchPoint& point, uint8_t key) {
    HideDebugTouch();
    // Done before the context is tested, so the finger is forgotten even when there is no context
    // to hide a bubble.
    touchKeys.remove(point.id);
    const ZvPanelContextRef context = GetAppContext();
    if (!context) {
        return;
    }
    if (const ZvBubbleRef bubble = context->FindKeyBubble(key, point.id)) {
        bubble->ScheduleHide();
    } else {
        context->HideKeyBubblesOf(point.id);
    }
}

ZVRect ZvKeyboardControl::GetKeyBubbleRect(uint8_t key) {
    ZVRect rect = KeyRect(key);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return ZVRect();
    }
    // A positive glow scale gives negative insets, which enlarge the rectangle. With a scale of
    // 20, a key of 100 x 60 has d = -6 and e = -10 and becomes 120 x 72. A negative scale shrinks
    // it.
    const int d = (height * -glowScale) / 200;
    const int e = (width * -glowScale) / 200;
    rect.top += d;
    rect.bottom -= d;
    rect.left += e;
    rect.right -= e;
    return rect;
}

bool ZvKeyboardControl::ShowKeyBubble(uint8_t key, int touchId) {
    const ZVRect rect = GetKeyBubbleRect(key);
    // Tested again although GetKeyBubbleRect tests the key, because a glow scale of -100 or below
    // shrinks the rectangle to nothing or past it.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return false;
    }
    const ZvPanelContextRef context = GetAppContext();
    const ZvBubbleRef bubble = context ? context->ShowKeyBubble(rect, key, touchId) : nullptr;
    if (!bubble) {
        return false;
    }
    // The hide has to come before Show; the other way round the bubble would end up hidden.
    bubble->HideImmediately(0);
    bubble->Show();
    return true;
}

// The text is the key number and the position, such as "12: 103.5,40". All fingers use the same
// bubble name, which is also the one HideDebugTouch hides.
void ZvKeyboardControl::ShowDebugTouch(const ZvTouchPoint& point, uint8_t key) {
    const ZvPanelContextRef context = GetAppContext();
    if (!debugTouchBubble || !context) {
        return;
    }
    const QString text = QStringLiteral("%1: %2,%3")
                             .arg(key)
                             .arg(QString::number(point.x, 'g', kDebugPrecision))
                             .arg(QString::number(point.y, 'g', kDebugPrecision));
    context->ShowTextBubble(QString::fromLatin1(kDebugTouchBubble), text, QPoint(point.x, point.y),
                            kDebugTouchPlacement);
}

void ZvKeyboardControl::HideDebugTouch() {
    const ZvPanelContextRef context = GetAppContext();
    if (debugTouchBubble && context) {
        context->HideTextBubble(QString::fromLatin1(kDebugTouchBubble));
    }
}

// --- host events ---

void ZvKeyboardControl::OnMove(int x, int y) {
    // The base handler and the engine's observers run foreign code; the reference keeps the
    // control alive until the call is over.
    const RefPtr<ZvControl> self(this);
    ZvControl::OnMove(x, y);
    const ZvPanelContextRef context = GetAppContext();
    if (const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr) {
        // The observers of the system ignore the value: the geometry lives for the call.
        const ZVRect geometry = GetGeometry();
        engine->NotifyKeyboardEvent(reinterpret_cast<intptr_t>(&geometry));
    }
}

void ZvKeyboardControl::OnVisibilityChanged(bool shown) {
    const RefPtr<ZvControl> self(this);
    ZvControl::OnVisibilityChanged(shown);
    const ZvPanelContextRef context = GetAppContext();
    if (const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : nullptr) {
        engine->SetVisible(shown);
    }
}

void ZvKeyboardControl::PaintContent() {
    // Makes the first label of the redraw measure the keys again, so sizes from an earlier layout
    // are not carried over.
    labelSizesMeasured = false;
    RedrawInputWindow();
}

// --- drawing ---

void ZvKeyboardControl::DrawPolyline(unsigned int /*color*/, const QList<QPoint>& /*points*/,
                                     int /*width*/) {
    // The finger's trace is the trace drawing's, which every touch reaches as an observer.
}

void ZvKeyboardControl::DrawKeyboard(const Str& name) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    // The bitmap is kept between paints and loaded again only for another name, or when there is
    // none because the last load failed.
    if (!background || name != backgroundName) {
        background = LoadBitmap(name, QSize(), 0, kAsPixmap | kNotCached);
        backgroundName = name;
    }
    if (!background) {
        return;
    }
    const ZVRect client = GetClientRect();
    const QSize clientSize(client.right - client.left, client.bottom - client.top);
    // A bitmap of exactly the client's size is drawn as it is. Any other is tiled when its name is
    // "background", else centred without scaling to the client.
    if (background->GetSize() == clientSize) {
        surface->DrawBitmap({0, 0}, background);
    } else if (backgroundName == Str(L"background")) {
        surface->DrawTiledBitmap(background, client, {0, 0});
    } else {
        surface->DrawBitmapCentered(client, background);
    }
    // The key objects come after the background, which would otherwise cover them.
    if (Keyboard()) {
        DrawKeyObject(kFirstKeyObject, kFirstKeyObjectKey);
        DrawKeyObject(kSecondKeyObject, kSecondKeyObjectKey);
    }
}

// Two different indices work together: the object index finds the painter, the key index gives the
// rectangle it paints into. A missing object, painter or area means nothing is drawn.
void ZvKeyboardControl::DrawKeyObject(unsigned objectIndex, int keyIndex) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    const ZvFaceRef<IZvKeyboard> keyboard = Keyboard();
    if (!surface || !keyboard) {
        return;
    }
    const RefPtr<ZvKey> key = keyboard->FindKeyObject(objectIndex);
    if (!key || !key->GetPainter()) {
        return;
    }
    const ZVRect rect = keyboard->GetKeyRect(keyIndex);
    if (!rect.IsEmpty()) {
        key->GetPainter()->Paint(surface, ToQRect(rect));
    }
}

void ZvKeyboardControl::DrawImage(const Str& name, const ZVRect& source, const ZVRect& target) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface || source.IsEmpty()) {
        return;
    }
    // Loaded without a requested size, because the source rectangle counts in the bitmap's own
    // pixels.
    if (const RefPtr<ZvBitmap> image = LoadBitmap(name, QSize(), 0, kAsPixmap)) {
        surface->DrawBitmapPart(target, image, source);
    }
    // Outside the image test, so the region is framed even when its image could not be loaded.
    if (debugRegions) {
        surface->DrawFrame(target, kRegionFrameColor, 1);
    }
}

void ZvKeyboardControl::DrawKeyImage(const Str& name, const ZVRect& rect, int scaleMode,
                                     int horizontal, int vertical) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    const QSize size(rect.right - rect.left, rect.bottom - rect.top);
    RefPtr<ZvBitmap> image;
    // Mode 0 takes the image in its own size; the other two modes ask for the key's size and need
    // a rectangle that is not empty. An unknown mode loads nothing and ends at the test below.
    if (scaleMode == kKeyImageAsIs) {
        image = LoadBitmap(name, QSize(), 0, kAsPixmap);
    } else if ((scaleMode == kKeyImageFitted || scaleMode == kKeyImageStretched) &&
               !rect.IsEmpty()) {
        image =
            LoadBitmap(name, size, scaleMode == kKeyImageFitted ? kFitInside : kStretch, kAsPixmap);
    }
    if (!image) {
        return;
    }
    const QSize imageSize = image->GetSize();
    if (imageSize == size) {
        surface->DrawBitmap({rect.left, rect.top}, image);
        return;
    }
    // Only the position of this rectangle is used, so an image is never scaled here, and one
    // larger than the key can reach beyond it.
    ZVRect placed{0, 0, imageSize.width(), imageSize.height()};
    AlignRect(placed, rect, horizontal, vertical);
    surface->DrawBitmap({placed.left, placed.top}, image);
}

void ZvKeyboardControl::DrawText(const Str& text, const ZVRect& rect, unsigned int color,
                                 const Str& family, int size, int horizontal, int vertical) {
    if (!GetDrawContext()) {
        return;
    }
    const QStringList lines = SplitLines(zorvo::FromStr(text));
    // The count is taken after a final line feed is dropped, so "A\n" is drawn as a single line
    // with the size fitting of DrawTextLine.
    if (lines.size() > 1) {
        DrawTextLines(lines, family, size, rect, color, horizontal, vertical);
    } else if (lines.size() == 1) {
        DrawTextLine(zorvo::ToStr(lines.front()), family, size, rect, color, horizontal, vertical);
    }
}

void ZvKeyboardControl::DrawTextLine(const Str& text, const Str& family, int size,
                                     const ZVRect& rect, unsigned int color, int horizontal,
                                     int vertical) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    ZVRect box = Normalized(rect);
    // The engine's size counts only when it is positive and the engine's layout is in use.
    // Otherwise the height decides: a box 50 high starts at 45.
    if (!(size > 0 && engineTextLayout)) {
        size = (box.bottom - box.top) * kLineHeightPercent / 100;
    }
    if (size <= 0) {
        return;
    }
    RefPtr<ZvFont> font;
    ZVRect area;
    // The text belongs to the key under the middle of its rectangle. The box is cut down to that
    // key's inner area, so that the text keeps off the margins even when the given rectangle is
    // larger.
    if (GetKeyTextRect(CentreOf(rect), kKeyTextMarginPercent, area)) {
        box.left = std::max(box.left, area.left);
        box.top = std::max(box.top, area.top);
        box.right = std::min(box.right, area.right);
        box.bottom = std::min(box.bottom, area.bottom);
        // A key from 0 to 50 has an inner area from 5 to 45, so a starting size of 45 falls to 45
        // - 1 - 5 = 39.
        size = std::min(size, area.bottom - 1 - box.top);
        if (!engineTextLayout) {
            const LabelSizes sizes = GetLabelSizes(family);
            // A common upper limit keeps letter labels at one size instead of letting each glyph's
            // width decide; longer labels get the smaller word limit. A limit of 0 means none was
            // measured and is passed over.
            const int common = IsOneCharacter(zorvo::FromStr(text)) ? sizes.letter : sizes.word;
            if (common > 0) {
                size = std::min(size, common);
            }
        }
        // Runs after the limits above and shrinks further only when this text is still too wide
        // for the room from the box's left edge to the end of the inner area.
        font = FitFont(zorvo::FromStr(text), kMediumKeyText, family, size, area.right - box.left);
    } else {
        // No key lies under the middle, so there is no inner area to fit and the size is used
        // directly.
        font = GetFont(kMediumKeyText, family, size);
    }
    if (!font) {
        return;
    }
    if (!engineTextLayout) {
        vertical = zorvo::kAlignVCenter;
    }
    if ((color & kAlphaMask) == 0) {
        color |= kAlphaMask;  // 0x00RRGGBB is drawn opaque
    }
    surface->DrawText(text, font, box, color, horizontal, vertical);
}

void ZvKeyboardControl::DrawTextLines(QStringList lines, const Str& family, int /*size*/,
                                      ZVRect rect, unsigned int color, int horizontal,
                                      int vertical) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    // Decided before a leading empty line is removed: "\nA\nB" has three lines here and is
    // combined, although only two remain.
    const bool combine = combineTextLines && lines.size() > 2;
    if (!lines.isEmpty() && lines.front().isEmpty()) {
        lines.removeFirst();
    }
    // Counted after that removal: two lines take the medium font, three the small one. The size
    // comes from the configuration, as the size argument is not used.
    const int kind = lines.size() < kFewLines ? kMediumKeyText : kSmallKeyText;
    const RefPtr<ZvFont> font = GetFont(kind, family, kConfiguredSize);
    if (!font) {
        return;
    }
    ZVRect area;
    if (combine) {
        if (GetKeyTextRect(CentreOf(rect), kKeyTextMarginPercent, area)) {
            // CombineLines replaces the lines and returns the widest width before WidenRect runs,
            // so the rectangle fits the joined lines. Without a key under the middle, lines and
            // rectangle stay as given.
            WidenRect(CombineLines(font, area, lines), rect);
        }
    } else {
        // The lines stay whole here, so the rectangle grows to the widest one: 40 wide with a line
        // of 45 becomes 46.
        WidenRect(font->GetMaxLineWidth(lines, false), rect);
    }
    surface->DrawTextLines(lines, font, rect, color, horizontal,
                           engineTextLayout ? vertical : zorvo::kAlignVCenter);
}

// On failure the area is left unwritten, so callers may use it only after true.
bool ZvKeyboardControl::GetKeyTextRect(const QPoint& point, int percent, ZVRect& area) {
    const ZvFaceRef<IZvKeyboard> keyboard = Keyboard();
    const int key = keyboard ? keyboard->KeyAt(point) : kNoKey;
    if (key == kNoKey) {
        return false;
    }
    area = keyboard->GetKeyRect(key);
    // Dividing by 200 puts half of the percentage on each side: a key of 60 x 50 with 20 percent
    // loses 6 left and right and 5 above and below, leaving 48 x 40.
    const int d = ((area.bottom - area.top) * percent) / 200;
    const int e = ((area.right - area.left) * percent) / 200;
    area.top += d;
    area.bottom -= d;
    area.left += e;
    area.right -= e;
    return true;
}

RefPtr<ZvFont> ZvKeyboardControl::FitFont(const QString& text, int kind, const Str& family,
                                          int size, int maximumWidth) {
    RefPtr<ZvFont> font = GetFont(kind, family, size);
    if (!font) {
        return font;
    }
    // Steps down by a tenth, cut to whole numbers: 40, 36, 32, 28. At the smallest size the loop
    // ends even if the text is still too wide.
    while (size > kSmallestFittedSize && font->GetTextWidth(text) > maximumWidth) {
        size = size * kFitStepPercent / 100;
        // When a step yields no font, the last one stays while the size goes on falling, so the
        // loop still ends and the result is not null.
        if (RefPtr<ZvFont> smaller = GetFont(kind, family, size)) {
            font = smaller;
        }
    }
    return font;
}

void ZvKeyboardControl::BeginPaint() {
    // Key rectangles may have changed since the last paint, so the label sizes are measured afresh
    // when first needed.
    labelSizesMeasured = false;
    ZvControl::BeginPaint();
}

ZvKeyboardControl::LabelSizes ZvKeyboardControl::GetLabelSizes(const Str& family) {
    // One family is remembered at a time; a label in another family measures again and replaces
    // it.
    if (labelSizesMeasured && labelFamily == family) {
        return labelSizes;
    }
    // Set before the tests below, so a failed measurement is remembered too and the default sizes
    // are returned until the next paint.
    labelSizesMeasured = true;
    labelFamily = family;
    labelSizes = LabelSizes();
    const ZvFaceRef<IZvKeyboard> keyboard = Keyboard();
    if (!keyboard) {
        return labelSizes;
    }
    // Keys may have no width; the narrowest key that has one holds the letters.
    ZVRect narrowest;
    for (int key = 0; key < IZvKeyboard::kNoKey; ++key) {
        const ZVRect rect = Normalized(keyboard->GetKeyRect(key));
        if (rect.IsEmpty()) {
            continue;
        }
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        // Has no meaning until a first key is found, which is why the condition below tests for an
        // empty rectangle first. Among equally narrow keys the lowest one wins.
        const int least = narrowest.right - narrowest.left;
        if (narrowest.IsEmpty() || width < least ||
            (width == least && height < narrowest.bottom - narrowest.top)) {
            narrowest = rect;
        }
    }
    if (narrowest.IsEmpty()) {
        return labelSizes;
    }
    // The same inner area and start size as a single line on that key.
    const int height = narrowest.bottom - narrowest.top;
    const int width = narrowest.right - narrowest.left;
    // The margin is computed for one side and then doubled, to round just as GetKeyTextRect does:
    // 57 high gives 5 a side and 47 inside.
    const int innerHeight = height - 2 * (height * kKeyTextMarginPercent / 200);
    const int innerWidth = width - 2 * (width * kKeyTextMarginPercent / 200);
    // A key 50 high gives the smaller of 45 and 40 - 1, that is 39, the same limit that
    // DrawTextLine reaches for it.
    int size = std::min(height * kLineHeightPercent / 100, innerHeight - 1);
    if (size <= 0) {
        return labelSizes;
    }
    RefPtr<ZvFont> font = GetFont(kMediumKeyText, family, size);
    if (!font) {
        return labelSizes;
    }
    const auto widest = [](const ZvFont& f) {
        int most = 0;
        for (const char* letter : kWidestLetters) {
            most = std::max(most, f.GetTextWidth(QString::fromLatin1(letter)));
        }
        return most;
    };
    // The font's whole height too, so that no ascender or descender reaches the key's margin.
    while (size > kSmallestFittedSize &&
           (widest(*font) > innerWidth || font->GetHeight() > innerHeight)) {
        // The font is made again for each size, because both conditions of the loop measure the
        // font itself.
        size = size * kFitStepPercent / 100;
        if (RefPtr<ZvFont> smaller = GetFont(kMediumKeyText, family, size)) {
            font = smaller;
        } else {
            break;
        }
    }
    labelSizes.letter = size;
    // Half the letter size, but not below 6 unless the letters are smaller themselves: 39 gives
    // 19, 10 gives 6, and 4 stays 4.
    labelSizes.word = std::max(size * kWordLabelPercent / 100, std::min(size, kSmallestFittedSize));
    return labelSizes;
}

// The one place where this control makes fonts. Null when there is no context or loader, which
// callers must test.
RefPtr<ZvFont> ZvKeyboardControl::GetFont(int kind, const Str& family, int size) {
    const ZvPanelContextRef context = GetAppContext();
    const RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> loader =
        context ? context->GetFontLoader() : nullptr;
    if (!loader) {
        return {};
    }
    // Engine sizes are pixels; a size below 1 leaves the configured one.
    return loader->CreateFont(kind, zorvo::FromStr(family), size, IZvFontLoader::kUnitPixels);
}

void ZvKeyboardControl::DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int width) {
    if (const RefPtr<ZvDrawContext> surface = GetDrawContext()) {
        surface->DrawLine({x1, y1}, {x2, y2}, color, width);
    }
}

void ZvKeyboardControl::DrawBorder(unsigned int color) {
    if (const RefPtr<ZvDrawContext> surface = GetDrawContext()) {
        surface->DrawFrame(GetClientRect(), color, kBorderWidth);
    }
}

// A pressed key (type 1) shows its key bubble instead.
void ZvKeyboardControl::DrawKeyHighlight(const ZVRect& rect, int type) {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    // Types other than these two draw nothing.
    if (type == kHighlightInvert) {
        surface->InvertRect(rect);
    } else if (type == kHighlightFrame) {
        surface->DrawFrame(rect, kHighlightFrameColor, kHighlightFrameWidth);
    }
}

int ZvKeyboardControl::Show() {
    ZvControl::SetVisible(true);
    // Always 1, whatever the visibility was before.
    return 1;
}

void ZvKeyboardControl::MapToScreen(QPoint& point) {
    const ZVRect screen = GetScreenGeometry();
    // Changes the caller's point in place: with the control at (0, 800) on the screen, (10, 20)
    // becomes (10, 820).
    point += QPoint(screen.left, screen.top);
}

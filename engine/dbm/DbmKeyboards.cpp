// The keyboards of the dictionary manager and the screen description.

#include "dbm/Dbm.h"

#include <algorithm>
#include <memory>

#include "dbm/DbmServices.h"
#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/Geometry.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"

namespace {

// Opens the edit, number and main keyboards, answers questions about the current one, and keeps
// the screen sizes and the ratios between design units and pixels. ReadScreenIni fills the screen
// description, LoadKeyboards then takes the edit and number keyboard names from it, opens the
// files and has the ratios renewed. Most key queries go through GetCurrentKeyboard and fall back
// to a neutral answer when it gives null, while a few take a keyboard index and read that keyboard
// directly. Screen sizes are held separately for portrait and landscape, so the getters depend on
// the orientation at the time of the call.
constexpr const char* kSource = "dbm";
constexpr wchar_t kLogSource[] = L"ScreenDescription";
constexpr int kDesignWidth = ZVDbm::Keyboard::kDesignWidth;
constexpr int kDesignHeight = ZVDbm::Keyboard::kDesignHeight;
constexpr int kDisplayPrefixFlag = 33;  // "config.dat" boolean: keyboard files carry the prefix
constexpr int kNoOverride = -1;
// CollectKeyChars stops adding shifted characters at this length, one below the capacity of a
// ByteString.
constexpr int kWordBufferRoom = ByteString::kCapacity - 1;

// Design units to pixels: the pixels-to-design ratio of a keyboard read the other way round, its
// multiplier becoming the divisor.
ZVDbm::ScreenRatio MakeScreenRatio(int pixels, int design, bool noneWhenEqual) {
    // A zero multiplier here becomes a zero divisor in the result, which Scale takes as "do not
    // scale".
    const ZVDbm::Keyboard::Ratio inverse =
        ZVDbm::Keyboard::MakeRatio(pixels, design, noneWhenEqual);
    ZVDbm::ScreenRatio ratio;
    ratio.divisor = inverse.multiplier;
    ratio.multiplier = inverse.divisor;
    return ratio;
}

// The first two issues are raised as assertions and carry neither file nor label; the rest become
// log warnings that name both. In the format, %s goes with wide text and %S with narrow text, so
// the argument types must keep to that order.
void ReportScreenIniIssue(const Str& file, zorvo::ScreenIniIssue issue, const std::string& label) {
    switch (issue) {
        case zorvo::ScreenIniIssue::kMissingValue:
            ReportAssertion(kSource, __LINE__, "numValues == 2");
            break;
        case zorvo::ScreenIniIssue::kUnknownLabel:
            ReportAssertionMessage(kSource, __LINE__, "UNREACHED",
                                   "Illegal screen ini file label.");
            break;
        default:
            WriteEngineLog(kEngineLogWarning, kLogSource, L"%s: %S refused: %S\n",
                           static_cast<const wchar_t*>(file), label.c_str(),
                           zorvo::ScreenIniIssueText(issue));
            break;
    }
}

void LogRefusedSize(const wchar_t* what, int value) {
    WriteEngineLog(kEngineLogWarning, kLogSource, L"%s %d refused: %S\n", what, value,
                   zorvo::ScreenIniIssueText(zorvo::ScreenIniIssue::kSizeOutOfRange));
}

}  // namespace

// The index is loaded once, so the range check and the array access use the same value even if
// currentKeyboard changes in between. An index of kKeyboardCount or more gives null. The keyboard
// stays owned by the array, so callers must not delete it.
ZVDbm::Keyboard* ZVDbm::GetCurrentKeyboard() {
    const int32_t index = currentKeyboard.load();
    return index < kKeyboardCount ? keyboards[index].get() : nullptr;
}

const ZVDbm::Keyboard* ZVDbm::GetCurrentKeyboard() const {
    const int32_t index = currentKeyboard.load();
    return index < kKeyboardCount ? keyboards[index].get() : nullptr;
}

// Only stores the names; they take effect at the next LoadKeyboards.
void ZVDbm::SetMainKeyboardNames(const Str& ptName, const Str& lsName) {
    mainKeyboardNamePT = ptName;
    mainKeyboardNameLS = lsName;
}

// Returns whether all three files opened. The steps after opening need an OS object, so without
// one the result is returned at once and bounds, ratios and listeners are left alone.
bool ZVDbm::LoadKeyboards() {
    // Held until the method returns, so the window rebuild and the listener calls below also run
    // with dbmMutex taken.
    ZVMutexLocker lock(dbmMutex);
    Keyboard& edit = *keyboards[kEditKeyboard];
    Keyboard& number = *keyboards[kNumberKeyboard];
    Keyboard& main = *keyboards[kMainKeyboard];
    // The && chain stops at the first failure: if the edit keyboard does not open, the number and
    // main keyboards are not tried and keep whatever state they had.
    const bool loaded = edit.Open(screen.editKeyboardNamePT, screen.editKeyboardNameLS) &&
                        number.Open(screen.numberKeyboardNamePT, screen.numberKeyboardNameLS) &&
                        main.Open(mainKeyboardNamePT, mainKeyboardNameLS);
    if (!loaded || GetOS() == nullptr) {
        return loaded;
    }
    // Picks the main keyboard only when none is selected, so a reload keeps the current choice.
    if (currentKeyboard == kNoKeyboard) {
        currentKeyboard = kMainKeyboard;
    }
    if (main.HasImage()) {
        // The bounds are passed in design units, height before width in each pair. They come from
        // the main keyboard even when another one is current.
        SetKeyboardBounds(
            main.ToDesignY(main.GetKeyHeight()), main.ToDesignX(main.GetKeyWidth()),
            main.ToDesignY(main.GetBoundsHeight()), main.ToDesignX(main.GetBoundsWidth()),
            main.ToDesignY(main.GetHighRowLimit()), main.ToDesignY(main.GetLowRowLimit()));
    } else {
        SetKeyboardBounds(0, 0, 0, 0, 0, 0);
    }
    // The distance is worked out from each keyboard's own loaded data, so this has to follow the
    // opening of the files.
    for (Keyboard* keyboard : {&edit, &number, &main}) {
        keyboard->SetRepeatDistance(zorvo::KeyPathRepeatDistance(*keyboard));
    }
    UpdateLanguageFeatures();
    if (ZVKeyboardWindow* window = GetKeyboardWindow()) {
        window->BuildDisplayables();
    }
    // The host services take their ratios against the current keyboard's box, then give the
    // factory's dictionary its own; a dictionary of another owner takes its own here.
    const Keyboard* current = GetCurrentKeyboard();
    // Without an image there is no box to measure against, and zeros are passed for its width and
    // height.
    const bool bound = current != nullptr && current->HasImage();
    GetOS()->SetScreenRatios(GetScreenWidth(), GetScreenHeight(),
                             bound ? current->GetBoundsWidth() : 0,
                             bound ? current->GetBoundsHeight() : 0);
    if (GetDbm() != this) {
        SetScreenRatios(GetScreenWidth(), GetScreenHeight());
    }
    // Comes last, so listeners find the new bounds and ratios already in place.
    NotifyKeyboardLayerListeners();
    return true;
}

bool ZVDbm::GetKeyboardShiftFlag() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr && (keyboard->GetFlags() & zorvo::qkb::kFlagShiftOnReset) != 0;
}

bool ZVDbm::GetKeyboardCaseFlag() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr && keyboard->GetCaseFlag();
}

int ZVDbm::GetLetterKeyCount() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetLetterKeyCount() : 0;
}

int ZVDbm::GetCurrentKeyCount() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetKeyCount() : 0;
}

int ZVDbm::GetRowCount() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetRowCount() : 0;
}

int16_t ZVDbm::GetRowPosition(int row) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetRowPosition(row) : 0;
}

uint8_t ZVDbm::GetKeyKind(uint8_t character) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetKeyForChar(character) : kNoKey;
}

int ZVDbm::GetKeyboardWidth() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetBoundsWidth() : 0;
}

int ZVDbm::GetKeyboardHeight() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->GetBoundsHeight() : 0;
}

// Without a current keyboard both points are left untouched, so callers should set them
// beforehand.
void ZVDbm::GetKeyRect(int key, ZVPoint& topLeft, ZVPoint& bottomRight, bool layered) const {
    if (const Keyboard* keyboard = GetCurrentKeyboard()) {
        keyboard->GetKeyRect(key, topLeft, bottomRight, layered, true);
    }
}

void ZVDbm::GetKeyCenter(int key, ZVPoint& point) const {
    if (const Keyboard* keyboard = GetCurrentKeyboard()) {
        keyboard->GetKeyCenter(key, point, true);
    }
}

int ZVDbm::GetKeyChars(int key, ByteString* out, bool shifted, bool explicitShift,
                       bool layer) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    // The buffer is cleared as well as returning 0, so a caller that ignores the count does not
    // read characters from an earlier call. A null buffer is accepted here.
    if (keyboard == nullptr) {
        if (out != nullptr) {
            out->Clear();
        }
        return 0;
    }
    return keyboard->GetKeyChars(key, out, shifted, explicitShift, layer);
}

int ZVDbm::GetKeyLabel(int key, ByteString* out, bool followAlternate, bool autoCaps) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    if (keyboard == nullptr) {
        if (out != nullptr) {
            out->Clear();
        }
        return 0;
    }
    return keyboard->GetKeyLabel(key, out, followAlternate, autoCaps);
}

// Asks for an image as well as a keyboard, since a selected keyboard may have none loaded; either
// lack gives kNoKey.
int ZVDbm::FindKeyForChar(int code, bool anyShift) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr && keyboard->HasImage() ? keyboard->FindKeyForChar(code, anyShift)
                                                       : kNoKey;
}

bool ZVDbm::IsKeyChar(int key, int code) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr && keyboard->IsKeyChar(key, code);
}

void ZVDbm::GetKeyPairVector(int key1, int key2, ZVVector& vector, bool design) const {
    if (const Keyboard* keyboard = GetCurrentKeyboard()) {
        keyboard->GetKeyPairVector(key1, key2, vector, design);
    }
}

// The row count is checked first because row 0 exists only when there is at least one row.
int16_t ZVDbm::GetFirstRowY() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr && keyboard->GetRowCount() > 0 ? keyboard->GetRowPosition(0) : 0;
}

// True also when a keyboard is ready but qdbPtr is null, so both must be present for a false
// answer.
bool ZVDbm::IsKeyboardUnloaded() const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return qdbPtr == nullptr || keyboard == nullptr || !keyboard->HasImage();
}

Str ZVDbm::GetLabelString(int keyboard, uint16_t offset) const {
    if (keyboard < 0 || keyboard >= kKeyboardCount) {
        return Str();
    }
    return keyboards[keyboard]->GetLabelString(offset);
}

// Works on the keyboard given by index, not the current one. Bad indexes and keys outside 0 to
// GetKeyCount() - 1 give an empty string.
Str ZVDbm::GetKeyLabelText(int keyboard, int key, bool plain) const {
    if (keyboard < 0 || keyboard >= kKeyboardCount) {
        return Str();
    }
    const Keyboard& k = *keyboards[keyboard];
    if (key == kNoKey || key < 0 || key >= k.GetKeyCount()) {
        return Str();
    }
    ByteString chars;
    const int code = k.GetKeyLabel(key, &chars, !plain, true);
    Str text;
    // Code 0 means the label is an ordinary character: the first byte is converted through
    // CurrentCharset, and an empty label or a byte that converts to 0 leaves the text empty. Other
    // codes name a special key and take their text from a table.
    if (code == 0) {
        const wchar_t first =
            chars.GetLength() > 0 ? CodePageByteToUnicode(chars.GetAt(0), CurrentCharset) : 0;
        if (first != 0) {
            text += first;
        }
        return text;
    }
    // The mask keeps the table index within 0 to 255; code 0x141, for instance, looks up entry
    // 0x41.
    const int position = KeyCodeIndex[code & 0xFF];
    text = KeyLabelCodes[position];
    return text;
}

// Gathers the unshifted characters first, then those shifted ones not already present. With "a1"
// unshifted and "A1" shifted the result is "a1A". The output is cleared before the index check, so
// a bad keyboard index yields an empty result.
void ZVDbm::CollectKeyChars(int keyboard, int key, ByteString& out) const {
    out.Clear();
    if (keyboard < 0 || keyboard >= kKeyboardCount) {
        return;
    }
    const Keyboard& k = *keyboards[keyboard];
    k.GetKeyChars(key, &out, false, true, false);
    ByteString shifted;
    k.GetKeyChars(key, &shifted, true, true, false);
    for (int i = 0; i < shifted.GetLength(); ++i) {
        if (out.Find(shifted.GetAt(i)) < 0 && out.GetLength() < kWordBufferRoom) {
            out.AppendChar(shifted.GetAt(i));
        }
    }
}

// Goes from code to table position, lets the field queries object map that position, then turns
// the new position back into a code. A position outside the table gives 0. With no such object the
// code comes back unchanged and unmasked.
int ZVDbm::TranslateKeyIndex(int code) {
    ZVFieldQueries* integration = GetFieldQueries();
    if (integration == nullptr) {
        return code;
    }
    const int position = integration->TranslateKeyCode(KeyCodeIndex[code & 0xFF]);
    return position >= 0 && position < kKeyCodeCount ? KeyCodeTable[position] : 0;
}

// --- screen description and ratios ---

void ZVDbm::ReadScreenIni(int widthOverride) {
    ZVCSettingsManager* settings = GetSettingsManager();
    ZVUtility* utility = GetUtility();
    // With neither service present nothing is read, and the width override is not applied either.
    if (settings == nullptr && utility == nullptr) {
        return;
    }
    Str name;
    if (utility != nullptr && settings != nullptr && settings->GetBool(kDisplayPrefixFlag, false)) {
        name = utility->GetDisplayPrefix();
    }
    name += utility != nullptr ? utility->GetScreenIniName() : Str(L"ZorvoScreen.ini");
    std::unique_ptr<ZVFileManager> file(NewFileManager());
    if (file && file->OpenDataFile(name, kDataFileList, 0, false)) {
        // Cleared only once the file is open, so a failed open keeps the earlier borders, while a
        // file that sets none ends up with 0.
        screen.borderXPT = 0;
        screen.borderXLS = 0;
        zorvo::ReadScreenDescription(
            file->GetData(), file->GetLength(), screen,
            [&name](zorvo::ScreenIniIssue issue, const std::string& label) {
                ReportScreenIniIssue(name, issue, label);
            });
        file->Close();
    }
    // Applied after the file so that it wins over the widths read there, and also when no file was
    // opened. It sets both orientations and leaves the heights alone. kNoOverride is tested first
    // so that the usual case logs no refusal.
    if (widthOverride != kNoOverride) {
        if (zorvo::IsScreenSizeInRange(widthOverride)) {
            screen.screenWidthPT = widthOverride;
            screen.screenWidthLS = widthOverride;
        } else {
            LogRefusedSize(L"screen width override", widthOverride);
        }
    }
}

bool ZVDbm::IsPortrait() const {
    ZVOS* os = GetOS();
    // A missing OS object counts as portrait, so the size getters still have an answer.
    return os == nullptr || os->GetOrientation() == kPortrait;
}

int ZVDbm::GetScreenWidth() const {
    return IsPortrait() ? screen.screenWidthPT : screen.screenWidthLS;
}

int ZVDbm::GetScreenHeight() const {
    return IsPortrait() ? screen.screenHeightPT : screen.screenHeightLS;
}

// Any orientation other than kPortrait is taken as landscape.
int ZVDbm::GetScreenWidthFor(int orientation) const {
    return orientation == kPortrait ? screen.screenWidthPT : screen.screenWidthLS;
}

int ZVDbm::GetScreenHeightFor(int orientation) const {
    return orientation == kPortrait ? screen.screenHeightPT : screen.screenHeightLS;
}

void ZVDbm::SetScreenSize(int width, int height) {
    // Both values are checked before either is stored, so a refused call never leaves a new width
    // beside an old height. The log names the width if it is at fault, otherwise the height.
    if (!zorvo::IsScreenSizeInRange(width) || !zorvo::IsScreenSizeInRange(height)) {
        LogRefusedSize(L"screen size", zorvo::IsScreenSizeInRange(width) ? height : width);
        return;
    }
    ZVOS* os = GetOS();
    if (os != nullptr && os->GetOrientation() == kPortrait) {
        screen.screenWidthPT = width;
        screen.screenHeightPT = height;
    } else {
        screen.screenWidthLS = width;
        screen.screenHeightLS = height;
    }
}

Str ZVDbm::GetScreenDimension() const {
    return IsPortrait() ? screen.screenDimensionPT : screen.screenDimensionLS;
}

void ZVDbm::SetScreenRatios(int screenWidth, int screenHeight) {
    // A size the scale arithmetic cannot take leaves its axis unscaled.
    for (int* size : {&screenWidth, &screenHeight}) {
        if (!zorvo::IsScreenSizeInRange(*size)) {
            // Logged before being zeroed, so the message shows the refused value.
            LogRefusedSize(L"screen ratio of the size", *size);
            *size = 0;
        }
    }
    for (const std::unique_ptr<Keyboard>& keyboard : keyboards) {
        keyboard->SetScreenScale(screenWidth, screenHeight);
    }
    ratioX = MakeScreenRatio(screenWidth, kDesignWidth, true);
    ratioY = MakeScreenRatio(screenHeight, kDesignHeight, false);
    // Reset first, so it stays at its default when there is no OS object or the smaller side is 0
    // or too large.
    ratioZ = ScreenRatio();
    ZVOS* os = GetOS();
    if (os != nullptr) {
        const int width = os->GetScreenWidth();
        const int height = os->GetScreenHeight();
        // Taking the smaller side makes ratioZ independent of rotation: 1080 by 1920 and 1920 by
        // 1080 both give 1080.
        const uint16_t smaller = static_cast<uint16_t>(width < height ? width : height);
        if (smaller > zorvo::kMaxScreenSize) {
            LogRefusedSize(L"screen ratio of the size", smaller);
        } else if (smaller != 0) {
            ratioZ = MakeScreenRatio(smaller, kDesignWidth, true);
        }
    }
}

// Adding half the divisor rounds to the nearest whole number: 5 at multiplier 3 and divisor 2
// gives (1 + 15) / 2 = 8. The value 1 is passed through because a small ratio would erase it: at
// 1/4 it would give (2 + 1) / 4 = 0. The result must fit in 16 bits.
int16_t ZVDbm::Scale(int value, const ScreenRatio& ratio) {
    if (value == 1 || ratio.divisor == 0) {
        return static_cast<int16_t>(value);
    }
    return static_cast<int16_t>((ratio.divisor / 2 + value * ratio.multiplier) / ratio.divisor);
}

// Runs from screen to design units, the opposite way to ratioX, using the current keyboard's own
// scale. Without a keyboard the value is only narrowed to 16 bits.
int16_t ZVDbm::ScaleKeyboardX(int value) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->ScreenToDesignX(value) : static_cast<int16_t>(value);
}

int16_t ZVDbm::ScaleKeyboardY(int value) const {
    const Keyboard* keyboard = GetCurrentKeyboard();
    return keyboard != nullptr ? keyboard->ScreenToDesignY(value) : static_cast<int16_t>(value);
}

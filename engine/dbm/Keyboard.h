#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dbm/Dbm.h"
#include "runtime/ByteView.h"
#include "runtime/Limits.h"
#include "runtime/Refusal.h"
#include "runtime/Str.h"

class ByteString;
class ZVFileManager;
class ZVPoint;
class ZVVector;

// One keyboard layout database bound as a whole-file image (format: dbm/KeyboardFormat.h), and
// the tables derived from it at load in design units: the key rectangles and the letter-key
// pairs. Coordinates are image units unless a query asks for design units.
class ZVDbm::Keyboard {
public:
    // Scaling kinds: a main keyboard is scaled by the span of its letter keys, the others by
    // their whole box onto the 240 x 160 design grid.
    enum ScalingKind { kScaleLetters = 0, kScaleNumber = 1, kScaleEdit = 2 };
    static constexpr int kDesignWidth = 240;
    static constexpr int kDesignHeight = 160;
    static constexpr int kShortDesignHeight = 120;  // main keyboards of at most three rows
    static constexpr int kMaxPathLetters = DEFAULT_WORD_SIZE;

    // A ratio {multiplier, divisor} into design units; none when both are 0.
    struct Ratio {
        int32_t multiplier = 0;
        int32_t divisor = 0;
    };

    Keyboard();
    virtual ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Opens and loads "<name>-<character set>" (the PT name in portrait, else the LS name).
    bool Open(const Str& ptName, const Str& lsName);
    // Binds the image that the file object has just read.
    bool Load();
    // Binds an image the caller keeps alive while it is bound. A file that breaks the format
    // (wrong version or endian marker, more than 55 letter keys or 6 rows, a table or string
    // outside the file, a main keyboard without a letter key with a width) is refused and the
    // refusal logged: the keyboard stays unbound, GetLoadError tells why and GetLoadRefusal
    // also where.
    bool LoadImage(const uint8_t* image, size_t size);
    const char* GetLoadError() const { return loadError; }
    const zorvo::Refusal& GetLoadRefusal() const { return loadRefusal; }
    bool HasImage() const { return image != nullptr; }

    void SetScalingKind(int kind) { scalingKind = kind; }
    int GetScalingKind() const { return scalingKind; }
    void SetRepeatDistance(int16_t distance) { repeatDistance = distance; }
    int16_t GetRepeatDistance() const { return repeatDistance; }
    void SetApostropheKey(uint8_t key) { apostropheKey = key; }
    uint8_t GetApostropheKey() const { return apostropheKey; }

    // --- header ---
    int GetKeyCount() const;
    int GetLetterKeyCount() const;
    int GetRowCount() const;
    int GetBoundsWidth() const;   // x1 - x0, image units
    int GetBoundsHeight() const;  // y1 - y0
    void GetBounds(ZVPoint& topLeft, ZVPoint& bottomRight) const;
    int16_t GetKeyWidth() const;
    int16_t GetKeyHeight() const;
    int16_t GetHighRowLimit() const;
    int16_t GetLowRowLimit() const;
    uint8_t GetFlags() const;
    bool GetCaseFlag() const { return caseFlag; }
    // The character-to-key entry of a code-page character; 255 without an image.
    uint8_t GetKeyForChar(uint8_t character) const;
    Str GetKeyboardName() const;
    Str GetLabelString(uint16_t offset) const;
    int GetDisplayRecordCount() const;
    // Display record r (16 bytes), or null.
    const uint8_t* GetDisplayRecord(int r) const;
    // The listed-key table: count key indexes.
    int GetListedKeyCount() const;
    const uint8_t* GetListedKeys() const;

    // --- derived tables ---
    int16_t GetDesignWidth() const { return designWidth; }
    int16_t GetDesignHeight() const { return designHeight; }
    // Design-unit y of a row's top edge (row 0 .. row count - 1) or of the last row's bottom
    // edge (row count); 0 beyond.
    int16_t GetRowPosition(int row) const;

    // --- geometry ---
    void GetKeyRect(int key, ZVPoint& topLeft, ZVPoint& bottomRight, bool layered,
                    bool design) const;
    void GetKeyCenter(int key, ZVPoint& point, bool design) const;
    // The first key whose image rectangle holds the point, edges included; 255 when none.
    int FindKeyAt(const ZVPoint& point) const;
    // The key holding the point (right and bottom edges outside), or with allowNearest the key
    // straight above, below or beside it at the smallest distance; 255 when none.
    int FindNearestKey(const ZVPoint& point, bool allowNearest, bool design) const;
    int GetKeyPairDistance(int key1, int key2, bool design) const;
    void GetKeyPairVector(int key1, int key2, ZVVector& vector, bool design) const;
    // The key itself, then its neighbours (count receives the entries); the list is padded with
    // 255 up to the count passed in, near receives how many neighbours are near ones.
    void GetKeyNeighbours(int key, uint8_t* list, int* count, uint8_t* near) const;

    // --- characters and key codes ---
    uint8_t GetKeyLabelIndex(int key) const;
    bool KeyHasChar(int key, int code, bool first, bool second, bool third) const;
    uint8_t GetKeyChar(int key, int kind, bool shifted) const;
    int GetKeyCharClass(int key, uint8_t character) const;
    int GetKeyCharMatch(int key, uint8_t character) const;
    // The key's characters for the sticky keys in force (into out when given) and the
    // translated key code it stands for (0 for a character key).
    int GetKeyChars(int key, ByteString* out, bool shifted, bool explicitShift, bool layer) const;
    bool IsKeyChar(int key, int code) const;
    int FindKeyForChar(int code, bool anyShift) const;
    int GetKeyLabel(int key, ByteString* out, bool followAlternate, bool autoCaps) const;
    int CountKeyLetters(int key) const;
    // Clears the list, then adds the keys of each two consecutive characters of the text (ASCII
    // code-page characters) as one pair, 255 for a character without a key.
    void FillKeyPairList(KeyPairList& list, const char* text) const;

    // --- key paths of words ---
    // One key per run of letters on the same key, with repeat counts; 0 when a letter has no
    // key, the word is too long, or the prefix limit skips it.
    int BuildKeyPath(const ByteString& word, uint8_t* keys, uint8_t* counts, int16_t* sum,
                     CentralSearchVariables& variables, bool sectionOne) const;
    int ConvertToKeyPath(const ByteString& word, uint8_t* keys, uint8_t* counts) const;

    // --- scaling ---
    void SetLayoutScale(int imageWidth, int imageHeight, int designWidth, int designHeight);
    int16_t ToDesignX(int value) const { return Apply(value, layoutX); }
    int16_t ToDesignY(int value) const { return Apply(value, layoutY); }
    void SetScreenScale(int screenWidth, int screenHeight);
    int16_t ScreenToDesignX(int value) const { return Apply(value, screenX); }
    int16_t ScreenToDesignY(int value) const { return Apply(value, screenY); }
    // The ratio from `from` units onto `to`: q : 1 when to is a multiple q of from, else
    // to : from; none for a from that is not positive or, when asked, equals to.
    static Ratio MakeRatio(int from, int to, bool noneWhenEqual);
    const Ratio& GetLayoutRatioX() const { return layoutX; }
    const Ratio& GetLayoutRatioY() const { return layoutY; }
    const Ratio& GetScreenRatioX() const { return screenX; }
    const Ratio& GetScreenRatioY() const { return screenY; }

private:
    static int16_t Apply(int value, const Ratio& ratio);
    void Unbind();
    // name: the file (or image) for the log; null logs nothing.
    bool Bind(zorvo::ByteView file, const wchar_t* name);
    bool Refuse(const zorvo::Refusal& refusal, const wchar_t* name);
    const uint8_t* KeyRecord(int key) const;
    const uint8_t* NormalString(int key) const;
    const uint8_t* ShiftedString(int key) const;
    const uint8_t* PairEntry(int key1, int key2, bool design) const;

    int16_t repeatDistance = 0;
    uint8_t apostropheKey = kNoKey;
    const uint8_t* image = nullptr;
    size_t imageSize = 0;
    std::unique_ptr<ZVFileManager> file;
    const uint8_t* keys = nullptr;
    const uint8_t* normalArea = nullptr;
    const uint8_t* shiftedArea = nullptr;
    const uint8_t* labelArea = nullptr;
    const uint8_t* rowTable = nullptr;
    const uint8_t* displayTable = nullptr;
    const uint8_t* listedTable = nullptr;
    const uint8_t* storedPairs = nullptr;
    bool caseFlag = false;
    int scalingKind = kScaleLetters;
    std::unique_ptr<int16_t[]> designKeys;  // {centre x, centre y, left, top, right, bottom}
    std::unique_ptr<uint8_t[]> designPairs;
    int16_t rowPositions[7] = {};  // KEY_ROWS_MAX tops and the last bottom
    int16_t designWidth = 0;
    int16_t designHeight = 0;
    Ratio layoutX;
    Ratio layoutY;
    Ratio screenX;
    Ratio screenY;
    const char* loadError = nullptr;
    zorvo::Refusal loadRefusal;
};

namespace zorvo {

// The distance a repeated letter adds to a key path: a quarter key width of the keyboard, in
// design units (ZVDbm::LoadKeyboards sets it on every keyboard it loads).
int16_t KeyPathRepeatDistance(const ZVDbm::Keyboard& keyboard);

// A word's length by the one rule of the length classes (dbm/LanguageFormat.md): the summed key
// distance of its key path as ZVDbm::Keyboard::BuildKeyPath builds it, with the keyboard's
// repeat distance. False, with length 0, when the word has no key path (a letter without a key,
// more than 32 letters).
bool MeasureKeyPath(const ZVDbm::Keyboard& keyboard, const ByteString& letters, int* length);

}  // namespace zorvo

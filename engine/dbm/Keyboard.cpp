/*
 * Turns a keyboard image into lookups for key positions, key pairs, characters and key codes, and
 * the key path of a word. Open and LoadImage both lead to Bind, which checks the image, keeps
 * pointers into its bytes and derives tables in design units, so the bytes must outlive the
 * binding. Geometry therefore exists twice, in image units read from the records and in design
 * units computed at load. GetKeyChars combines the sticky keys with a key's codes, and the label
 * functions build on it. A null image marks the unbound state.
 */
#include "dbm/Keyboard.h"

#include <algorithm>
#include <cstring>

#include "dbm/KeyPairTable.h"
#include "dbm/KeyboardFormat.h"
#include "dbm/ScreenDescription.h"
#include "runtime/Array.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/Geometry.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Refusal.h"
#include "statemachine/StickyKeys.h"

namespace KF = zorvo::qkb;

namespace {

constexpr const char* kSource = "dbm";
constexpr wchar_t kLogSource[] = L"Keyboard";
constexpr int kDesignKeyFields = 6;  // centre x, centre y, left, top, right, bottom
constexpr int16_t kFarAway = 10000;

// Sticky keys, and special keys by their position in the key-code table.
constexpr int kStickyShift = 0;
constexpr int kStickyKeyInProgress = 6;
constexpr int kStickyCapsLock = 9;
constexpr int kSecondShiftKey = 42;
constexpr int kNextLanguageKey = 51;

// The byte capacity of a word buffer, keeping its terminator.
constexpr int kWordBufferRoom = ByteString::kCapacity - 1;

// The bytes carry no charset of their own: the same image reads differently once CurrentCharset
// changes.
wchar_t ToUnicode(uint8_t byte) {
    return CodePageByteToUnicode(byte, CurrentCharset);
}

bool IsLetterByte(uint8_t byte) {
    return IsLetterChar(ToUnicode(byte));
}

// A null buffer is accepted, and bytes beyond the buffer's room are dropped without a report.
void Append(ByteString* out, uint8_t c) {
    if (out != nullptr && out->GetLength() < kWordBufferRoom) {
        out->AppendChar(c);
    }
}

}  // namespace

ZVDbm::Keyboard::Keyboard() : file(NewFileManager()) {}

ZVDbm::Keyboard::~Keyboard() {
    if (file) {
        // The pointer may lead into the file's data, so it goes before the file is closed.
        image = nullptr;
        file->Close();
        file.reset();
    }
}

// The portrait or landscape name is chosen by the current orientation and completed with "-" and
// the charset's name; the plain-name check looks at the name before that suffix. When there is no
// OS object the call returns before touching anything, and a keyboard bound earlier stays bound.
bool ZVDbm::Keyboard::Open(const Str& ptName, const Str& lsName) {
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return false;
    }
    if (file) {
        // The bound pointers lead into the data of the file that is about to close, so they are
        // dropped first.
        Unbind();
        file->Close();
    } else {
        file.reset(NewFileManager());
        if (!file) {
            return false;
        }
    }
    Str name(os->GetOrientation() == kPortrait ? ptName : lsName);
    // The name comes from the screen description or the language database: never a path.
    if (!zorvo::IsPlainKeyboardName(name)) {
        return Refuse({"the keyboard name is not a plain name", 0}, name);
    }
    name += L"-";
    name += GetCharsetName(CurrentCharset);
    if (!file->OpenDataFile(name, kDataFileKeyboardDatabase, 0, true)) {
        // The reason is kept for the caller, without the log entry that Refuse writes.
        loadRefusal = {"the keyboard file is missing, unreadable or its checksum is wrong", 0};
        loadError = loadRefusal.what;
        return false;
    }
    return Load();
}

bool ZVDbm::Keyboard::Load() {
    if (!file) {
        return Refuse({"no keyboard file is open", 0}, nullptr);
    }
    const Str path = file->GetPath();
    return Bind(zorvo::ByteView(file->GetData(), file->GetLength()), path);
}

// The design tables keep their old contents. The key functions do not reach them in this state,
// because they test the image or find a key count of 0.
void ZVDbm::Keyboard::Unbind() {
    image = nullptr;
    imageSize = 0;
    keys = normalArea = shiftedArea = labelArea = nullptr;
    rowTable = displayTable = listedTable = storedPairs = nullptr;
    caseFlag = false;
}

// Returns false so that a caller can return the refusal directly. A null name leaves out the log
// entry. An earlier keyboard does not survive a refusal: the object ends up unbound.
bool ZVDbm::Keyboard::Refuse(const zorvo::Refusal& refusal, const wchar_t* name) {
    Unbind();
    loadRefusal = refusal;
    loadError = refusal.what;
    if (name != nullptr) {
        zorvo::LogRefusal(kLogSource, name, refusal);
    }
    return false;
}

// The bytes are not copied and not freed here: the caller keeps owning them and must keep them in
// place while the keyboard is bound.
bool ZVDbm::Keyboard::LoadImage(const uint8_t* data, size_t size) {
    return Bind(zorvo::ByteView(data, size), L"keyboard image");
}

// The checks and the new design size work on local values; the members are set after the last
// possible refusal. The derived tables come last because KeyRecord and the conversions read those
// members.
bool ZVDbm::Keyboard::Bind(zorvo::ByteView file, const wchar_t* name) {
    Unbind();
    loadError = nullptr;
    loadRefusal = zorvo::Refusal();
    const zorvo::Refusal refusal = KF::CheckImage(file);
    if (refusal) {
        // The two limits are the data model's; a file that breaks them is reported and refused.
        if (file.Fits(0, KF::kHeaderSize) && refusal.offset == KF::kLetterKeyCount) {
            ReportAssertion(kSource, __LINE__, "letterKeyCnt() <= N_KEYS_MAX");
        } else if (file.Fits(0, KF::kHeaderSize) && refusal.offset == KF::kRowCount) {
            ReportAssertion(kSource, __LINE__, "rowCnt() <= KEY_ROWS_MAX");
        }
        return Refuse(refusal, name);
    }

    const uint8_t* data = file.Data();
    const size_t size = file.Size();
    const uint8_t* candidateKeys = data + KF::ReadU16(data + KF::kKeyTable);
    const uint8_t* candidateNormal = data + KF::ReadU16(data + KF::kNormalArea);
    const int keyCount = data[KF::kKeyCount];
    const int letterCount = data[KF::kLetterKeyCount];
    const int rowCount = data[KF::kRowCount];
    // The cast brings the difference back to 16 bits, so that a left edge stored as a negative
    // number still works: right 100 and left 65,526 (-10) give 110.
    const int boundsWidth = static_cast<uint16_t>(KF::ReadU16(data + KF::kBoundsRight) -
                                                  KF::ReadU16(data + KF::kBoundsLeft));
    const int boundsHeight = static_cast<uint16_t>(KF::ReadU16(data + KF::kBoundsBottom) -
                                                   KF::ReadU16(data + KF::kBoundsTop));

    int16_t newDesignWidth = kDesignWidth;
    int16_t newDesignHeight = kDesignHeight;
    if (scalingKind == kScaleLetters) {
        // The span starts inverted, left at the full width and right at 0, so that the test after
        // the loop also catches a keyboard on which no key counts as a letter.
        int16_t left = static_cast<int16_t>(boundsWidth);
        int16_t right = 0;
        for (int i = 0; i < letterCount; ++i) {
            const uint8_t* key = candidateKeys + KF::kKeyRecordSize * i;
            if (!IsLetterByte(candidateNormal[key[KF::kKeyChars]])) {
                continue;
            }
            const int16_t x = KF::ReadI16(key + KF::kKeyX);
            left = std::min(left, static_cast<int16_t>(x - key[KF::kExtentLeft]));
            right = std::max(right, static_cast<int16_t>(x + key[KF::kExtentRight]));
        }
        // Without a letter span there is nothing to scale the main keyboard by.
        if (right <= left) {
            return Refuse({"no letter key with a width", KF::kKeyTable}, name);
        }
        // The letters' span, not the whole keyboard, is to fill kDesignWidth, so the whole becomes
        // wider in proportion: bounds of 1100 around a letter span of 1000 give 1.1 times
        // kDesignWidth.
        const float width = static_cast<float>(boundsWidth) / static_cast<float>(right - left) *
                            static_cast<float>(kDesignWidth);
        newDesignWidth = static_cast<int16_t>(static_cast<int>(width));
        newDesignHeight = rowCount <= 3 ? kShortDesignHeight : kDesignHeight;
    }

    image = data;
    imageSize = size;
    keys = candidateKeys;
    normalArea = candidateNormal;
    shiftedArea = data + KF::ReadU16(data + KF::kShiftedArea);
    labelArea = data + KF::ReadU16(data + KF::kLabelArea);
    storedPairs = data + KF::ReadU16(data + KF::kPairTable);
    rowTable = data + KF::ReadU16(data + KF::kRowTable);
    displayTable = data + KF::ReadU16(data + KF::kDisplayTable);
    listedTable = data + KF::ReadU16(data + KF::kListedTable);

    // The flag is set when the shift marker character has a key and that key's normal code is not
    // the second shift key's. KeyRecord reads through keys, so this has to follow the assignments
    // above.
    const uint8_t shiftKey = data[KF::kCharToKey + KF::kShiftMarkerChar];
    caseFlag = shiftKey != KF::kNoKey &&
               KeyRecord(shiftKey)[KF::kCodeNormal] != KeyCodeTable[kSecondShiftKey];

    SetLayoutScale(boundsWidth, boundsHeight, newDesignWidth, newDesignHeight);

    // Edges are converted as positions instead of scaling the extents. An edge that two
    // neighbouring keys share in image units thus gets one design coordinate, and rounding opens
    // no gap between them.
    designKeys.reset(new int16_t[kDesignKeyFields * std::max(keyCount, 1)]);
    for (int i = 0; i < keyCount; ++i) {
        const uint8_t* key = KeyRecord(i);
        const int16_t x = KF::ReadI16(key + KF::kKeyX);
        const int16_t y = KF::ReadI16(key + KF::kKeyY);
        int16_t* entry = designKeys.get() + kDesignKeyFields * i;
        entry[0] = ToDesignX(x);
        entry[1] = ToDesignY(y);
        entry[2] = ToDesignX(static_cast<int16_t>(x - key[KF::kExtentLeft]));
        entry[3] = ToDesignY(static_cast<int16_t>(y - key[KF::kExtentTop]));
        entry[4] = ToDesignX(static_cast<int16_t>(x + key[KF::kExtentRight]));
        entry[5] = ToDesignY(static_cast<int16_t>(y + key[KF::kExtentBottom]));
    }

    // The letter keys are the first letterCount records, so a letter's index serves in both
    // tables. The centres come from designKeys, which must be filled by now. For 26 letters the
    // table takes 26 x 26 x 4 = 2704 bytes.
    designPairs.reset(new uint8_t[KF::kPairEntrySize * std::max(letterCount * letterCount, 1)]);
    std::unique_ptr<ZVPoint[]> centres(new ZVPoint[std::max(letterCount, 1)]);
    for (int i = 0; i < letterCount; ++i) {
        centres[i] =
            ZVPoint(designKeys[kDesignKeyFields * i], designKeys[kDesignKeyFields * i + 1]);
    }
    zorvo::FillKeyPairTable(centres.get(), letterCount, designPairs.get());

    // Cleared first, so that a keyboard with fewer rows does not show positions of the one before
    // it.
    std::fill(std::begin(rowPositions), std::end(rowPositions), 0);
    for (size_t r = 0; r < KF::RowTableEntries(rowCount); ++r) {
        rowPositions[r] = ToDesignY(KF::ReadI16(rowTable + 2 * r));
    }
    return true;
}

// --- header ---

int ZVDbm::Keyboard::GetKeyCount() const {
    return image ? image[KF::kKeyCount] : 0;
}
int ZVDbm::Keyboard::GetLetterKeyCount() const {
    return image ? image[KF::kLetterKeyCount] : 0;
}
int ZVDbm::Keyboard::GetRowCount() const {
    return image ? image[KF::kRowCount] : 0;
}

int ZVDbm::Keyboard::GetBoundsWidth() const {
    return image ? static_cast<uint16_t>(KF::ReadU16(image + KF::kBoundsRight) -
                                         KF::ReadU16(image + KF::kBoundsLeft))
                 : 0;
}

int ZVDbm::Keyboard::GetBoundsHeight() const {
    return image ? static_cast<uint16_t>(KF::ReadU16(image + KF::kBoundsBottom) -
                                         KF::ReadU16(image + KF::kBoundsTop))
                 : 0;
}

void ZVDbm::Keyboard::GetBounds(ZVPoint& topLeft, ZVPoint& bottomRight) const {
    if (image == nullptr) {
        topLeft = ZVPoint(0, 0);
        bottomRight = ZVPoint(0, 0);
        return;
    }
    topLeft = ZVPoint(KF::ReadU16(image + KF::kBoundsLeft), KF::ReadU16(image + KF::kBoundsTop));
    bottomRight =
        ZVPoint(KF::ReadU16(image + KF::kBoundsRight), KF::ReadU16(image + KF::kBoundsBottom));
}

int16_t ZVDbm::Keyboard::GetKeyWidth() const {
    return image ? KF::ReadI16(image + KF::kKeyWidth) : 0;
}
int16_t ZVDbm::Keyboard::GetKeyHeight() const {
    return image ? KF::ReadI16(image + KF::kKeyHeight) : 0;
}
int16_t ZVDbm::Keyboard::GetHighRowLimit() const {
    return image ? KF::ReadI16(image + KF::kHighRowLimit) : 0;
}
int16_t ZVDbm::Keyboard::GetLowRowLimit() const {
    return image ? KF::ReadI16(image + KF::kLowRowLimit) : 0;
}
uint8_t ZVDbm::Keyboard::GetFlags() const {
    return image ? image[KF::kFlags] : 0;
}

// The result is a key index or a no-key value; callers compare it with the key count before using
// it as an index.
uint8_t ZVDbm::Keyboard::GetKeyForChar(uint8_t character) const {
    return image ? image[KF::kCharToKey + character] : KF::kNoKey;
}

Str ZVDbm::Keyboard::GetLabelString(uint16_t offset) const {
    Str text;
    if (image == nullptr || offset == KF::kNoLabel) {
        return text;
    }
    // Label offsets count from the label area, while StringAt takes one from the start of the
    // image, hence the sum. A null answer from it ends the loop at once and leaves the text empty.
    const char* label = KF::StringAt(image, imageSize, (labelArea - image) + size_t(offset));
    for (; label != nullptr && *label != 0; ++label) {
        text += ToUnicode(static_cast<uint8_t>(*label));
    }
    return text;
}

Str ZVDbm::Keyboard::GetKeyboardName() const {
    return image ? GetLabelString(image[KF::kNameOffset]) : Str();
}

int ZVDbm::Keyboard::GetDisplayRecordCount() const {
    return image ? image[KF::kDisplayCount] : 0;
}

const uint8_t* ZVDbm::Keyboard::GetDisplayRecord(int r) const {
    if (r < 0 || r >= GetDisplayRecordCount()) {
        return nullptr;
    }
    return displayTable + KF::kDisplayRecordSize * r;
}

int ZVDbm::Keyboard::GetListedKeyCount() const {
    return image ? image[KF::kListedCount] : 0;
}
const uint8_t* ZVDbm::Keyboard::GetListedKeys() const {
    return listedTable;
}

// A row equal to the row count is accepted too, so a keyboard of 4 rows answers positions 0 to 4.
int16_t ZVDbm::Keyboard::GetRowPosition(int row) const {
    return row >= 0 && row <= GetRowCount() ? rowPositions[row] : 0;
}

// --- records ---

const uint8_t* ZVDbm::Keyboard::KeyRecord(int key) const {
    // There is no range check here: callers test the key against GetKeyCount first, and an image
    // must be bound.
    return keys + KF::kKeyRecordSize * key;
}

const uint8_t* ZVDbm::Keyboard::NormalString(int key) const {
    return normalArea + KeyRecord(key)[KF::kKeyChars];
}

// One offset in the record serves both strings, so a key's entries must start at the same place in
// the normal and the shifted area.
const uint8_t* ZVDbm::Keyboard::ShiftedString(int key) const {
    return shiftedArea + KeyRecord(key)[KF::kKeyChars];
}

// --- geometry ---

void ZVDbm::Keyboard::GetKeyRect(int key, ZVPoint& topLeft, ZVPoint& bottomRight, bool layered,
                                 bool design) const {
    // Without an image the caller's points stay as they were, while a key out of range sets both
    // to (0, 0).
    if (image == nullptr) {
        return;
    }
    if (key < 0 || key >= GetKeyCount()) {
        topLeft = ZVPoint(0, 0);
        bottomRight = ZVPoint(0, 0);
        return;
    }
    const uint8_t* record = KeyRecord(key);
    if (design) {
        if (designKeys) {
            const int16_t* entry = designKeys.get() + kDesignKeyFields * key;
            topLeft = ZVPoint(entry[2], entry[3]);
            bottomRight = ZVPoint(entry[4], entry[5]);
        }
    } else {
        const int x = KF::ReadI16(record + KF::kKeyX);
        const int y = KF::ReadI16(record + KF::kKeyY);
        // The record holds the centre and four distances from it: a centre x of 50 with extents 20
        // and 24 spans 30 to 74.
        topLeft = ZVPoint(x - record[KF::kExtentLeft], y - record[KF::kExtentTop]);
        bottomRight = ZVPoint(x + record[KF::kExtentRight], y + record[KF::kExtentBottom]);
    }
    ZVEngineHost* machine = GetEngineHost();
    if (!layered || GetOS() == nullptr || machine == nullptr ||
        record[KF::kKeyChain] == KF::kNoRecord) {
        return;
    }
    // The last record of the chain that applies in the shift display state wins.
    // Loading checked that every chain ends; the step count bounds the walk all the same.
    // The mask is the low 8 bits of 1 << state: a state outside 0..7 matches no record.
    const int state = machine->GetShiftDisplayState();
    const uint8_t mask = state >= 0 && state < 8 ? static_cast<uint8_t>(1u << state) : 0;
    if (mask == 0) {
        return;
    }
    int steps = GetDisplayRecordCount();
    for (int r = record[KF::kKeyChain]; r != KF::kNoRecord && steps-- > 0;) {
        const uint8_t* show = GetDisplayRecord(r);
        if (show == nullptr) {
            break;
        }
        if (show[KF::kShowMask] & mask) {
            const int left = KF::ReadI16(show + KF::kShowLeft);
            const int top = KF::ReadI16(show + KF::kShowTop);
            topLeft = ZVPoint(left, top);
            bottomRight = ZVPoint(left + KF::ReadI16(show + KF::kShowWidth),
                                  top + KF::ReadI16(show + KF::kShowHeight));
        }
        // This field is the link of the chain: despite its name it holds the index of the next
        // display record, or kNoRecord at the end.
        r = show[KF::kShowName];
    }
}

void ZVDbm::Keyboard::GetKeyCenter(int key, ZVPoint& point, bool design) const {
    if (image == nullptr) {
        return;
    }
    const int count = GetKeyCount();
    if (design) {
        // In design units a key out of range leaves the point unchanged, unlike the branch for
        // image units below.
        if (designKeys && key >= 0 && key < count) {
            point =
                ZVPoint(designKeys[kDesignKeyFields * key], designKeys[kDesignKeyFields * key + 1]);
        }
        return;
    }
    // A key out of range answers key 0's centre; without keys there is none.
    if (count == 0) {
        return;
    }
    const uint8_t* record = KeyRecord(key >= 0 && key < count ? key : 0);
    point = ZVPoint(KF::ReadI16(record + KF::kKeyX), KF::ReadI16(record + KF::kKeyY));
}

// Works in image units and counts all four edges as inside. A point on an edge shared by two keys
// therefore belongs to the one with the lower index.
int ZVDbm::Keyboard::FindKeyAt(const ZVPoint& point) const {
    const int count = GetKeyCount();
    for (int i = 0; i < count; ++i) {
        ZVPoint topLeft;
        ZVPoint bottomRight;
        GetKeyRect(i, topLeft, bottomRight, false, false);
        if (topLeft.x <= point.x && point.x <= bottomRight.x && topLeft.y <= point.y &&
            point.y <= bottomRight.y) {
            return i;
        }
    }
    return kNoKey;
}

// Here the right and bottom edges lie outside the key, unlike in FindKeyAt. A point inside a key
// answers at once; otherwise a key is considered if the point lies within its columns or its rows,
// so a point that is diagonal to every key finds none. Equal distances keep the lower index, and a
// distance of kFarAway or more is ignored. Without allowNearest only a direct hit counts.
int ZVDbm::Keyboard::FindNearestKey(const ZVPoint& point, bool allowNearest, bool design) const {
    const int count = GetKeyCount();
    int16_t best = kFarAway;
    int result = kNoKey;
    for (int i = 0; i < count; ++i) {
        ZVPoint topLeft;
        ZVPoint bottomRight;
        GetKeyRect(i, topLeft, bottomRight, false, design);
        int16_t d;
        if (topLeft.x <= point.x && point.x < bottomRight.x) {
            if (point.y < topLeft.y) {
                d = static_cast<int16_t>(topLeft.y - point.y);
            } else if (point.y < bottomRight.y) {
                return i;
            } else {
                // The 1 makes up for the excluded edge: with a top of 10 and a bottom of 20, the
                // points 9 and 20 are both at distance 1.
                d = static_cast<int16_t>(point.y + 1 - bottomRight.y);
            }
        } else if (topLeft.y <= point.y && point.y < bottomRight.y) {
            d = point.x < topLeft.x ? static_cast<int16_t>(topLeft.x - point.x)
                                    : static_cast<int16_t>(point.x + 1 - bottomRight.x);
        } else {
            continue;
        }
        if (d < best) {
            result = i;
            best = d;
        }
    }
    return allowNearest ? result : kNoKey;
}

const uint8_t* ZVDbm::Keyboard::PairEntry(int key1, int key2, bool design) const {
    const int letters = GetLetterKeyCount();
    bool inRange = true;
    // Both keys are checked before returning, so that two bad ones give two reports.
    if (key1 < 0 || key1 >= letters) {
        ReportAssertion(kSource, __LINE__, "key1 < letterKeyCnt()");
        inRange = false;
    }
    if (key2 < 0 || key2 >= letters) {
        ReportAssertion(kSource, __LINE__, "key2 < letterKeyCnt()");
        inRange = false;
    }
    // A key beyond the letter keys has no entry: the table is never read outside itself.
    const uint8_t* table = design ? designPairs.get() : storedPairs;
    if (!inRange || table == nullptr) {
        return nullptr;
    }
    // Rows belong to the first key: with 26 letters, keys 2 and 3 have entry 2 x 26 + 3 = 55, at
    // byte 220.
    return table + KF::kPairEntrySize * (key1 * letters + key2);
}

// The table holds halves, so the result is even and may be 1 below the true distance. Keys without
// an entry count as 0 apart.
int ZVDbm::Keyboard::GetKeyPairDistance(int key1, int key2, bool design) const {
    if (image == nullptr) {
        return 0;
    }
    const uint8_t* entry = PairEntry(key1, key2, design);
    return entry == nullptr ? 0 : 2 * entry[1];
}

void ZVDbm::Keyboard::GetKeyPairVector(int key1, int key2, ZVVector& vector, bool design) const {
    if (image == nullptr) {
        return;
    }
    const uint8_t* entry = PairEntry(key1, key2, design);
    if (entry == nullptr) {
        vector = ZVVector(0, 0);
        return;
    }
    vector = ZVVector(static_cast<int8_t>(entry[2]), static_cast<int8_t>(entry[3]));
    // The stored x and y give the direction at a fixed length, so the real length and the octant
    // are set from their own bytes.
    vector.length = static_cast<int16_t>(2 * entry[1]);
    vector.octant = entry[0];
}

void ZVDbm::Keyboard::GetKeyNeighbours(int key, uint8_t* list, int* count, uint8_t* near) const {
    if (image != nullptr && key >= 0 && key < GetKeyCount()) {
        ZVDbm::ReadKeyNeighbours(KeyRecord(key), static_cast<uint8_t>(key), list, count, near);
        return;
    }
    // On entry count tells how many places of the list to clear when there is no such key; it
    // returns as 0, and near is not written.
    for (int i = 0; i < *count; ++i) {
        list[i] = KF::kNoKey;
    }
    *count = 0;
}

// --- characters and key codes ---

uint8_t ZVDbm::Keyboard::GetKeyLabelIndex(int key) const {
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return 0;
    }
    // The answer is the first byte of the key's normal string itself, not a position in a table.
    return NormalString(key)[0];
}

// The flags narrow the search among the key's four codes: first rules out both alt codes, second
// rules out the normal and the shifted code, and third rules out the two codes without shift. With
// none set any of the four matches; first and third together leave the shifted code, and first and
// second together leave nothing.
bool ZVDbm::Keyboard::KeyHasChar(int key, int code, bool first, bool second, bool third) const {
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return false;
    }
    const uint8_t* record = KeyRecord(key);
    if (code == record[KF::kCodeNormal] && !second && !third) {
        return true;
    }
    if (code == record[KF::kCodeShifted] && !second) {
        return true;
    }
    if (code == record[KF::kCodeAlt] && !first && !third) {
        return true;
    }
    if (code == record[KF::kCodeAltShifted]) {
        return !first;
    }
    return false;
}

// The kinds fit the classes that GetKeyCharClass returns: 2 looks for a letter, 5 and 6 take the
// two extra characters, and 7 looks for something other than a letter. Kind 2 falls back to the
// string's first byte, kind 7 to an extra character. The remaining kinds give the first byte, so
// class 4 needs shifted to be set.
uint8_t ZVDbm::Keyboard::GetKeyChar(int key, int kind, bool shifted) const {
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return 0;
    }
    const uint8_t* record = KeyRecord(key);
    const uint8_t* s = shifted ? ShiftedString(key) : NormalString(key);
    switch (kind) {
        case 2:
            for (const uint8_t* c = s; *c != 0; ++c) {
                if (IsCodePageLetterChar(ToUnicode(*c))) {
                    return *c;
                }
            }
            return s[0];
        case 5:
            return record[KF::kExtra1];
        case 6:
            return record[KF::kExtra2];
        case 7:
            for (const uint8_t* c = s; *c != 0; ++c) {
                if (!IsLetterByte(*c)) {
                    return *c;
                }
            }
            return shifted ? record[KF::kExtra2] : record[KF::kExtra1];
        default:
            return s[0];
    }
}

// The order of the tests decides when a character stands in several places: the first byte of the
// normal string wins, then that of the shifted string, then the extras. A character that is not on
// the key at all still gets 2 or 7.
int ZVDbm::Keyboard::GetKeyCharClass(int key, uint8_t character) const {
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return 0;
    }
    const uint8_t* record = KeyRecord(key);
    const bool letter = IsLetterByte(character);
    if (character == NormalString(key)[0]) {
        return letter ? 1 : 3;
    }
    if (character == ShiftedString(key)[0]) {
        return letter ? 1 : 4;
    }
    if (character == record[KF::kExtra1]) {
        return 5;
    }
    if (character == record[KF::kExtra2]) {
        return 6;
    }
    return letter ? 2 : 7;
}

// Unlike the class, the result adds up the places where the character stands: a byte that starts
// both strings gives 1 + 2 = 3. The value 4 means that none applied. In a charset with case, and
// in the Hangul one, a letter earns the 1 even when the key starts with another character.
int ZVDbm::Keyboard::GetKeyCharMatch(int key, uint8_t character) const {
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return 0;
    }
    constexpr int kHangulCharset = 11;
    const uint8_t* record = KeyRecord(key);
    int match = character == NormalString(key)[0] ||
                        (IsLetterByte(character) &&
                         (CurrentCharsetHasCase() || CurrentCharset == kHangulCharset))
                    ? 1
                    : 0;
    if (character == ShiftedString(key)[0]) {
        match += 2;
    }
    if (character == record[KF::kExtra1]) {
        match += 8;
    }
    if (character == record[KF::kExtra2]) {
        return match + 16;
    }
    return match != 0 ? match : 4;
}

int ZVDbm::Keyboard::GetKeyChars(int key, ByteString* out, bool shifted, bool explicitShift,
                                 bool layer) const {
    // Cleared before the key is checked, so a bad key leaves an empty buffer and not the previous
    // key's characters.
    if (out != nullptr) {
        out->Clear();
    }
    if (keys == nullptr || key < 0 || key >= GetKeyCount()) {
        return 0;
    }
    const uint8_t* record = KeyRecord(key);
    const bool alt = ZVStickyKeys::IsAltActive();
    const bool stickyShift = ZVStickyKeys::IsActive(kStickyShift);
    const bool inProgress = ZVStickyKeys::IsActive(kStickyKeyInProgress);
    const bool fn = layer || inProgress;
    const bool altLayer = fn || alt;
    // The text always follows shifted, but the code follows it only with explicitShift; otherwise
    // the sticky shift key decides. Text and code can thus come from different levels.
    const bool shift = explicitShift ? shifted : stickyShift;
    const bool firstFromShifted =
        fn && !alt && (image[KF::kFlags] & KF::kFlagFirstFromShifted) != 0;
    const uint8_t n = record[KF::kCodeNormal];
    const uint8_t s = record[KF::kCodeShifted];
    const uint8_t a = record[KF::kCodeAlt];
    const uint8_t as = record[KF::kCodeAltShifted];
    const uint8_t extra1 = record[KF::kExtra1];
    const uint8_t extra2 = record[KF::kExtra2];
    const uint8_t mode = record[KF::kCodeMode];

    int code;
    if (mode == 1) {
        // In mode 1 shift plays no part in choosing the code: plain gives n, the layer s, alt a,
        // and both together as.
        code = alt ? (fn ? as : a) : (fn ? s : n);
    } else if (mode == 2) {
        if (!fn) {
            code = alt ? a : n;
        } else if (alt) {
            code = stickyShift ? extra2 : as;
        } else {
            code = stickyShift ? extra1 : s;
        }
    } else {
        code = altLayer ? (shift ? as : a) : (shift ? s : n);
        // Keeps the next-language key working with alt and shift together, where the line above
        // would have chosen as.
        if (n == KeyCodeTable[kNextLanguageKey] && s == n && a == n && !layer && !inProgress) {
            code = a;
        }
        // A key with all four codes uses the shifted one for the layer without alt or shift. Codes
        // 10, 11, 12 and 13 give 11 in the layer, but 12 with alt.
        if (!alt && n != 0 && s != 0 && a != 0 && as != 0 && !shift && fn) {
            code = s;
        }
    }

    uint8_t first = firstFromShifted ? ShiftedString(key)[0] : extra1;
    if (shift) {
        first = extra2;
    } else if (shifted && IsLetterByte(first)) {
        first = extra2;
    }
    const uint8_t* text = shifted ? ShiftedString(key) : NormalString(key);
    if (altLayer && !alt && !shift) {
        // In the layer alone, a key that has no code and repeats its normal character as the extra
        // one moves on to its shifted text. Setting code to as is skipped just when as is 0, so
        // the returned code does not depend on whether a buffer was passed.
        if (code == 0 && extra1 == NormalString(key)[0]) {
            if (out != nullptr && as == 0) {
                first = extra2;
                text = ShiftedString(key);
            } else {
                code = as;
            }
        } else if (code == a && a == n && as != 0) {
            code = as;
        }
    }
    const int result = ZVDbm::TranslateKeyIndex(code);
    if (out != nullptr) {
        // Outside the alt layer no extra character leads the text. Mode 2 uses the extras as codes
        // above, so they must not appear as characters.
        if (!altLayer || mode == 2) {
            first = 0;
        }
        if (first != 0) {
            Append(out, first);
        }
        for (const uint8_t* c = text; *c != 0; ++c) {
            // The leading character is not repeated: first "2" with text "w2" gives "2w". When
            // first is 0 nothing is skipped, as the text holds no 0 before its end.
            if (*c != first) {
                Append(out, *c);
            }
        }
    }
    return result;
}

// Compares with the translated code for the current sticky state, whereas FindKeyForChar compares
// with the codes as the records hold them.
bool ZVDbm::Keyboard::IsKeyChar(int key, int code) const {
    return keys != nullptr && code == GetKeyChars(key, nullptr, false, false, false);
}

int ZVDbm::Keyboard::FindKeyForChar(int code, bool anyShift) const {
    const int count = GetKeyCount();
    const bool shift = ZVStickyKeys::IsActive(kStickyShift);
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = KeyRecord(i);
        const bool plain = code == record[KF::kCodeNormal] || code == record[KF::kCodeAlt];
        const bool shifted =
            code == record[KF::kCodeShifted] || code == record[KF::kCodeAltShifted];
        // With the sticky shift alone just the shifted codes count, with anyShift all four, and
        // otherwise the two unshifted ones. The lowest matching key wins.
        if (shift || anyShift) {
            if (shifted || (!(shift && !anyShift) && plain)) {
                return i;
            }
        } else if (plain) {
            return i;
        }
    }
    return kNoKey;
}

// The key is read twice. The first pass finds its leading character, which decides whether caps
// lock applies; the second fills the buffer again at the level chosen. With no buffer or no
// characters the first pass's code is the answer.
int ZVDbm::Keyboard::GetKeyLabel(int key, ByteString* out, bool followAlternate,
                                 bool autoCaps) const {
    const int code = GetKeyChars(key, out, false, false, false);
    if (out == nullptr || out->GetLength() == 0) {
        return code;
    }
    const wchar_t first = ToUnicode(out->GetAt(0));
    const bool alt = ZVStickyKeys::IsAltActive();
    ZVEngineHost* machine = GetEngineHost();
    bool up;
    if (ZVStickyKeys::IsActive(kStickyShift) ||
        (!alt && ZVStickyKeys::IsActive(kStickyCapsLock) && IsLetterChar(first) &&
         !IsMarkChar(first)) ||
        (autoCaps && machine != nullptr && machine->GetAutoCapsState() != 0)) {
        up = true;
    } else {
        up = followAlternate && alt;
    }
    return GetKeyChars(key, out, up, followAlternate && alt, followAlternate);
}

int ZVDbm::Keyboard::CountKeyLetters(int key) const {
    if (key == kNoKey) {
        return 0;
    }
    ByteString chars;
    // An explicit shift of false keeps the sticky shift key from changing the codes. The count
    // covers what IsGraphicChar accepts, not letters alone.
    GetKeyChars(key, &chars, false, true, false);
    int count = 0;
    for (int i = 0; i < chars.GetLength(); ++i) {
        count += IsGraphicChar(ToUnicode(chars.GetAt(i))) ? 1 : 0;
    }
    return count;
}

// --- key paths ---

int ZVDbm::Keyboard::BuildKeyPath(const ByteString& word, uint8_t* pathKeys, uint8_t* counts,
                                  int16_t* sum, CentralSearchVariables& v, bool sectionOne) const {
    // Turns a word into the keys it runs over, merging a repeated key into one entry with a repeat
    // count. If "hello" has its double letter on one key and the others on different keys, the
    // length is 4 and the counts are 0, 0, 1, 0. The result is 0 for an empty word, one that is
    // too long, one with a character that has no key, or one refused by the path limit below.
    const int letters = word.GetLength();
    if (letters > kMaxPathLetters) {
        // The path arrays hold one key per letter of a word of at most 32 letters.
        ReportAssertion(kSource, __LINE__, "limit <= (CPOS)DEFAULT_WORD_SIZE");
        return 0;
    }
    int length = 0;
    int16_t total = 0;
    const int keyCount = GetKeyCount();
    for (int i = 0; i < letters; ++i) {
        const int k = GetKeyForChar(word.GetAt(i));
        // One character without a key gives up the whole word. Neither sum nor v has been written
        // at this point, though the arrays may be partly filled.
        if (k >= keyCount) {
            return 0;
        }
        if (length > 0 && pathKeys[length - 1] == k) {
            ++counts[length - 1];
            // A run on one key adds repeatDistance once, however long it is: three equal letters
            // give a count of 2 and one distance.
            if (counts[length - 1] == 1 && sum != nullptr) {
                total = static_cast<int16_t>(total + repeatDistance);
            }
        } else {
            if (sum != nullptr && length > 0) {
                total =
                    static_cast<int16_t>(total + GetKeyPairDistance(pathKeys[length - 1], k, true));
            }
            pathKeys[length] = static_cast<uint8_t>(k);
            counts[length] = 0;
            ++length;
        }
    }
    if (sum != nullptr) {
        *sum = total;
    }

    int shared = 0;
    // Counts the leading entries, merged keys with equal repeat counts, that this path shares with
    // the last one. The last path is only read here; storing the new one is left to the caller.
    const int n = std::min<int>(length, v.lastPathLength);
    if (n > 0 && pathKeys[0] == v.lastKeyPath[0] && counts[0] == v.lastKeyCounts[0]) {
        while (shared < n && pathKeys[shared] == v.lastKeyPath[shared] &&
               counts[shared] == v.lastKeyCounts[shared]) {
            ++shared;
        }
    }
    v.sharedPrefix = static_cast<int16_t>(shared);

    if (v.pathLimit != 0 && letters > 1) {
        // The limit refuses words that share too much with the last path, and it stays set until a
        // word passes. With a limit of 3 outside section one the threshold is 4: sharing 4 entries
        // returns 0, sharing 3 clears the limit and the path is used. A word of one letter clears
        // it without the test.
        const int16_t threshold = sectionOne ? v.pathLimit : static_cast<int16_t>(v.pathLimit + 1);
        if (threshold == 0) {
            v.pathLimit = 0;
        } else if (shared >= threshold) {
            return 0;
        } else {
            v.pathLimit = 0;
        }
    } else {
        v.pathLimit = 0;
    }
    return length;
}

// Keeps one entry per letter, so a double letter takes two entries and the counts stay 0. The
// result is 1 for success, also for an empty word, and not a length.
int ZVDbm::Keyboard::ConvertToKeyPath(const ByteString& word, uint8_t* pathKeys,
                                      uint8_t* counts) const {
    const int letters = word.GetLength();
    if (letters > kMaxPathLetters) {
        ReportAssertion(kSource, __LINE__, "limit <= DEFAULT_WORD_SIZE");
        return 0;
    }
    if (letters == 0) {
        return 1;
    }
    const int keyCount = GetKeyCount();
    for (int i = 0; i < letters; ++i) {
        const int k = GetKeyForChar(word.GetAt(i));
        if (k >= keyCount) {
            return 0;
        }
        pathKeys[i] = static_cast<uint8_t>(k);
        counts[i] = 0;
    }
    return 1;
}

// --- scaling ---

ZVDbm::Keyboard::Ratio ZVDbm::Keyboard::MakeRatio(int from, int to, bool noneWhenEqual) {
    Ratio ratio;
    // An untouched ratio means that there is no scaling to do. The test for from also keeps the
    // division below from dividing by 0.
    if ((noneWhenEqual && from == to) || from <= 0) {
        return ratio;
    }
    // A whole factor is stored with divisor 1, which lets Apply multiply without rounding: 100 to
    // 300 becomes 3 / 1, but 200 to 300 stays 300 / 200.
    const int q = to / from;
    if (from * q == to) {
        ratio.multiplier = q;
        ratio.divisor = 1;
    } else {
        ratio.multiplier = to;
        ratio.divisor = from;
    }
    return ratio;
}

void ZVDbm::Keyboard::SetLayoutScale(int imageWidth, int imageHeight, int newDesignWidth,
                                     int newDesignHeight) {
    designWidth = static_cast<int16_t>(newDesignWidth);
    designHeight = static_cast<int16_t>(newDesignHeight);
    // Equal sizes: no horizontal ratio, but a vertical one of 1 : 1.
    layoutX = MakeRatio(imageWidth, newDesignWidth, true);
    layoutY = MakeRatio(imageHeight, newDesignHeight, false);
}

// Uses the design size that SetLayoutScale stored, so it has to come after it, and again after
// binding another keyboard, since Bind does not renew these ratios.
void ZVDbm::Keyboard::SetScreenScale(int screenWidth, int screenHeight) {
    screenX = MakeRatio(screenWidth, designWidth, true);
    screenY = MakeRatio(screenHeight, designHeight, false);
}

// A value of 1 is passed through unscaled. Half the divisor is added to round: 5 with 300 / 200
// gives (1500 + 100) / 200 = 8.
int16_t ZVDbm::Keyboard::Apply(int value, const Ratio& ratio) {
    if (value == 1 || ratio.multiplier == 0) {
        return static_cast<int16_t>(value);
    }
    if (ratio.divisor < 2) {
        return static_cast<int16_t>(value * ratio.multiplier);
    }
    return static_cast<int16_t>((value * ratio.multiplier + ratio.divisor / 2) / ratio.divisor);
}

void ZVDbm::Keyboard::FillKeyPairList(KeyPairList& list, const char* text) const {
    list.Clear();
    // The first character of a pair is tested before the second, so the text is not read past its
    // end. An odd last character is dropped: "abc" gives the single pair of a and b.
    for (const char* c = text; c[0] != '\0' && c[1] != '\0'; c += 2) {
        list.Append({GetKeyForChar(uint8_t(c[0])), GetKeyForChar(uint8_t(c[1]))});
    }
}

namespace zorvo {

int16_t KeyPathRepeatDistance(const ZVDbm::Keyboard& keyboard) {
    // A quarter of the key width, rounded up before it is converted: a width of 42 gives 45 / 4 =
    // 11 image units.
    return keyboard.HasImage() ? keyboard.ToDesignY((keyboard.GetKeyWidth() + 3) / 4) : 0;
}

bool MeasureKeyPath(const ZVDbm::Keyboard& keyboard, const ByteString& letters, int* length) {
    *length = 0;
    if (letters.GetLength() == 0) {
        return true;
    }
    uint8_t keys[ZVDbm::Keyboard::kMaxPathLetters];
    uint8_t counts[ZVDbm::Keyboard::kMaxPathLetters];
    int16_t sum = 0;
    // BuildKeyPath needs search variables for its comparison with the last path; passing local
    // ones leaves the state of a running search alone.
    ZVDbm::CentralSearchVariables unused;
    // An empty word was answered above, so a 0 here means that the word has no usable path; length
    // then stays 0.
    if (keyboard.BuildKeyPath(letters, keys, counts, &sum, unused, false) == 0) {
        return false;
    }
    *length = sum;
    return true;
}

}  // namespace zorvo

/*
 * Converts between a keyboard description and its binary .qkb.le image. BuildKeyboardImage checks
 * the limits, collects characters, labels and display records, appends the tables to a Writer and
 * fills the header once the offsets are known. DescribeKeyboardImage goes the other way: it takes
 * orientation and character set from the file name, scales image units back to design units, and
 * accepts the result only if building it again yields the same bytes. Both use the same scaling,
 * design size and row limit helpers, so a change there affects reading and writing alike.
 */
#include "KeyboardImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "KeyboardCharset.h"
#include "dbm/KeyPairTable.h"
#include "dbm/KeyboardFormat.h"
#include "runtime/Geometry.h"

namespace zorvo {

namespace KF = zorvo::qkb;

namespace {

constexpr int kFullDesignWidth = 240;
constexpr int kFullDesignHeight = 160;
constexpr int kShortDesignHeight = 120;  // main keyboards of at most three rows
constexpr int kShortRowCount = 3;
constexpr size_t kScalingByte = 8;  // written for the dump, not read by the engine

// Design units to image units and back, rounding to the nearest unit.
int Scale(int value, int to, int from) {
    // Doubling both sides adds the half without fractions: 5 scaled from 2 to 3 is 7.5 and gives
    // (30 + 2) / 4 = 8. The divisor must not be zero, which the callers rule out before they
    // scale.
    return (2 * value * to + from) / (2 * from);
}

bool IsLetterByte(uint8_t byte, int charsetId) {
    return IsCharsetLetter(CharsetByteToUnicode(byte, charsetId));
}

// The design width the engine derives for a main keyboard from the letter keys' span in image
// units; 0 when no letter key has a width.
int MainDesignWidth(int boundsWidth, const std::vector<int>& lefts,
                    const std::vector<int>& rights) {
    int16_t left = static_cast<int16_t>(static_cast<uint16_t>(boundsWidth));
    int16_t right = 0;
    for (size_t i = 0; i < lefts.size(); ++i) {
        left = std::min<int16_t>(left, static_cast<int16_t>(lefts[i]));
        right = std::max<int16_t>(right, static_cast<int16_t>(rights[i]));
    }
    if (right <= left) {
        return 0;
    }
    // The letter keys' span counts as 240 design units and the whole width follows in proportion:
    // letters from 0 to 480 in an image 600 wide give 600 / 480 * 240 = 300. The fraction is cut
    // off, not rounded.
    const float width = static_cast<float>(static_cast<uint16_t>(boundsWidth)) /
                        static_cast<float>(right - left) * static_cast<float>(kFullDesignWidth);
    return static_cast<int16_t>(static_cast<int>(width));
}

// A main keyboard of three rows gets 120 and one of four gets 160; the other scalings get 160
// whatever their row count.
int DesignHeight(int scaling, int rowCount) {
    if (scaling == kScalingMain && rowCount <= kShortRowCount) {
        return kShortDesignHeight;
    }
    return kFullDesignHeight;
}

// Near neighbours touch the key (within a quarter key); far ones are at most a key away.
void FindNeighbours(const std::vector<const KbdKey*>& keys, int letterCount, int keyWidth,
                    int keyHeight, int k, std::vector<uint8_t>& neighbours, int& nearCount) {
    struct Candidate {
        bool near;
        long distance;
        int key;
    };
    std::vector<Candidate> candidates;
    const KbdRect& a = keys[k]->rect;
    for (int j = 0; j < letterCount; ++j) {
        if (j == k) {
            continue;
        }
        const KbdRect& b = keys[j]->rect;
        // The gap is the empty space between the rectangles along one axis, and 0 when they touch
        // or overlap there. With a key width of 24, a horizontal gap of 6 still counts as near, 24
        // is still a candidate and 25 is not.
        const int gapX = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
        const int gapY = std::max({0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
        if (gapX > keyWidth || gapY > keyHeight) {
            continue;
        }
        // Twice the centre distance on each axis, so odd widths need no halves; the factor does no
        // harm because the squares are only compared.
        const long dx = (2L * b.x + b.width) - (2L * a.x + a.width);
        const long dy = (2L * b.y + b.height) - (2L * a.y + a.height);
        const bool near = 4 * gapX <= keyWidth && 4 * gapY <= keyHeight;
        candidates.push_back({near, dx * dx + dy * dy, j});
    }
    // Near keys go first, so the first nearCount slots are the near ones and the most distant
    // candidates are dropped when slots run out. The key index settles ties, which keeps the
    // output repeatable.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        if (x.near != y.near) {
            return x.near;
        }
        return x.distance != y.distance ? x.distance < y.distance : x.key < y.key;
    });
    neighbours.clear();
    nearCount = 0;
    for (const Candidate& c : candidates) {
        if (static_cast<int>(neighbours.size()) == KF::kNeighbourSlots) {
            break;
        }
        neighbours.push_back(static_cast<uint8_t>(c.key));
        nearCount += c.near ? 1 : 0;
    }
}

// Default row limits: high is the keyboard's bottom edge, low the bottom edge of the lowest
// row that holds a letter.
void DefaultRowLimits(const KeyboardDescription& d, const std::vector<const KbdKey*>& keys,
                      int& high, int& low) {
    // Needs at least one row. A keyboard without letters keeps low equal to high.
    high = d.rows.back().bottom;
    low = high;
    int lowestRow = -1;
    for (const KbdKey* key : keys) {
        if (key->letter && !key->normal.empty() &&
            IsLetterByte(static_cast<uint8_t>(key->normal[0]), d.charsetId)) {
            // The highest index counts as the lowest row, so the rows must be listed from top to
            // bottom.
            lowestRow = std::max(lowestRow, key->row);
        }
    }
    if (lowestRow >= 0) {
        low = d.rows[lowestRow].bottom;
    }
}

// Growing byte buffer for the image. Positions are handed out as offsets because the vector may
// move when it grows; a pointer from At holds only until the next Align, Append or Reserve.
class Writer {
public:
    size_t Size() const { return bytes.size(); }
    void Align(size_t n) {
        while (bytes.size() % n != 0) {
            bytes.push_back(0);
        }
    }
    size_t Append(const void* data, size_t length) {
        const size_t at = bytes.size();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
        return at;
    }
    size_t Reserve(size_t length) {
        const size_t at = bytes.size();
        bytes.resize(at + length, 0);
        return at;
    }
    uint8_t* At(size_t offset) { return bytes.data() + offset; }
    std::vector<uint8_t>& Bytes() { return bytes; }

private:
    std::vector<uint8_t> bytes;
};

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

std::string Describe(const zorvo::Refusal& refusal) {
    char text[160];
    zorvo::FormatRefusal(refusal, text, sizeof text);
    return text;
}

}  // namespace

// DescribeKeyboardImage splits this name from the right, so the file base may contain dashes but
// the character set name may not.
std::string KeyboardFileName(const KeyboardDescription& d, const std::string& orientation) {
    return d.file + "-" + orientation + "-" + d.charset + ".qkb.le";
}

// Limits are checked first, then the areas and records are gathered, then the tables are laid out,
// with header and checksum last. On failure out keeps its old contents.
bool BuildKeyboardImage(const KeyboardDescription& d, const KbdImageSize& image,
                        std::vector<uint8_t>& out, std::string& error) {
    const std::vector<const KbdKey*> keys = KeysInIndexOrder(d);
    const int keyCount = static_cast<int>(keys.size());
    int letterCount = 0;
    for (const KbdKey* key : keys) {
        letterCount += key->letter ? 1 : 0;
    }
    const int rowCount = static_cast<int>(d.rows.size());
    // Key and row counts go into single header bytes, and key indexes are stored as bytes too, so
    // the limits come before the casts.
    if (letterCount > KF::N_KEYS_MAX) {
        return Fail(error, std::to_string(letterCount) + " letter keys; at most 55");
    }
    if (rowCount > KF::KEY_ROWS_MAX) {
        return Fail(error, std::to_string(rowCount) + " rows; at most 6");
    }
    if (keyCount > KF::kMaxKeys) {
        return Fail(error, std::to_string(keyCount) + " keys; at most 255");
    }
    if (d.keyWidth <= 0 || d.keyHeight <= 0) {
        return Fail(error, "no key-size line (key width and height)");
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 0x7FFF || image.height > 0x7FFF) {
        return Fail(error, "image size out of range");
    }
    auto sx = [&](int v) { return Scale(v, image.width, d.width); };
    auto sy = [&](int v) { return Scale(v, image.height, d.height); };
    // The header keeps the key size in eighths of an image unit, in 16 bits.
    auto keySizeFits = [](int size, int imageSide, int designSide) {
        // The 64-bit product compares without overflow or division. Key size and image side are
        // positive by now, so a design side of zero or less also fails here, before sx or sy
        // divides by it.
        return int64_t{KF::kKeySizeScale} * size * imageSide <= int64_t{0x7FFF} * designSide;
    };
    if (!keySizeFits(d.keyWidth, image.width, d.width) ||
        !keySizeFits(d.keyHeight, image.height, d.height)) {
        return Fail(error, "the key size does not fit the header (eighths of an image unit)");
    }

    // Design size: the engine derives it from the image, so the description's grid must agree.
    std::vector<int> lefts;
    std::vector<int> rights;
    for (const KbdKey* key : keys) {
        if (key->letter && !key->normal.empty() &&
            IsLetterByte(static_cast<uint8_t>(key->normal[0]), d.charsetId)) {
            lefts.push_back(sx(key->rect.x));
            rights.push_back(sx(key->rect.x + key->rect.width));
        }
    }
    int designWidth = kFullDesignWidth;
    if (d.scaling == kScalingMain) {
        designWidth = MainDesignWidth(image.width, lefts, rights);
        if (designWidth == 0) {
            return Fail(error, "no letter key with a width (a main keyboard needs one)");
        }
    }
    const int designHeight = DesignHeight(d.scaling, rowCount);
    // Rounding can make one description fit one image size and not another. A main design 300 wide
    // with letters from 0 to 240 passes at image width 600, but at 601 the right edge rounds to
    // 481 and the derived width is 299.
    if (designWidth != d.width || designHeight != d.height) {
        return Fail(error, "size " + std::to_string(d.width) + " " + std::to_string(d.height) +
                               ", but the engine derives " + std::to_string(designWidth) + " " +
                               std::to_string(designHeight) + " for the " + image.orientation +
                               " image");
    }

    Writer w;
    // Reserved first so that the header lies at offset 0; it stays zero until the table offsets
    // are known.
    w.Reserve(KF::kHeaderSize);
    w.Align(4);

    // Character areas: a key's normal and shifted strings share one slot.
    std::string normalArea;
    std::string shiftedArea;
    std::map<std::pair<std::string, std::string>, size_t> slots;
    std::vector<uint8_t> charOffsets;
    for (const KbdKey* key : keys) {
        // Keys with the same pair of strings reuse one slot; keys without characters share an
        // empty one of a single byte.
        const auto pair = std::make_pair(key->normal, key->shifted);
        auto found = slots.find(pair);
        if (found == slots.end()) {
            const size_t at = normalArea.size();
            if (at >= KF::kCharAreaMax) {
                return Fail(error, "the keys' character strings take more than 256 bytes");
            }
            // One offset serves both areas, so each string is padded to the longer one plus a
            // terminator: "a" with "AB" takes 3 bytes in each area, and the next slot starts 3
            // further on in both.
            const size_t length = std::max(key->normal.size(), key->shifted.size()) + 1;
            normalArea += key->normal;
            normalArea.resize(at + length, '\0');
            shiftedArea += key->shifted;
            shiftedArea.resize(at + length, '\0');
            found = slots.emplace(pair, at).first;
        }
        charOffsets.push_back(static_cast<uint8_t>(found->second));
    }

    // Display records: rectangle chains, then key labels, then the other elements.
    struct Record {
        uint8_t bytes[KF::kDisplayRecordSize];
    };
    std::vector<Record> records;
    std::vector<uint8_t> chainStart(keyCount, KF::kNoRecord);
    // Display rectangles stay in design units, unlike the key and row tables, which are scaled to
    // image units.
    auto makeRecord = [](uint8_t states, uint8_t kind, int8_t condition, uint16_t name,
                         const KbdRect& r, uint16_t props) {
        Record rec{};
        rec.bytes[KF::kShowMask] = states;
        rec.bytes[KF::kShowKind] = kind;
        rec.bytes[KF::kShowCondition] = static_cast<uint8_t>(condition);
        KF::WriteU16(rec.bytes + KF::kShowName, name);
        KF::WriteI16(rec.bytes + KF::kShowLeft, static_cast<int16_t>(r.x));
        KF::WriteI16(rec.bytes + KF::kShowTop, static_cast<int16_t>(r.y));
        KF::WriteI16(rec.bytes + KF::kShowWidth, static_cast<int16_t>(r.width));
        KF::WriteI16(rec.bytes + KF::kShowHeight, static_cast<int16_t>(r.height));
        KF::WriteU16(rec.bytes + KF::kShowProperties, props);
        return rec;
    };
    constexpr uint8_t kChainKind = 1;  // a named element without a name: the window skips it
    // Chains come first so that their indexes start at 0 and fit one-byte links. If the first key
    // has two alternatives, they become records 0 and 1: record 0 links to 1, and record 1 ends
    // the chain with kNoLabel.
    for (int k = 0; k < keyCount; ++k) {
        const std::vector<KbdAltRect>& alts = keys[k]->altRects;
        for (size_t a = 0; a < alts.size(); ++a) {
            const size_t index = records.size();
            if (a == 0) {
                chainStart[k] = static_cast<uint8_t>(std::min<size_t>(index, KF::kNoRecord));
            }
            // The link doubles as a label offset into the run of empty labels below.
            const uint16_t next =
                a + 1 < alts.size() ? static_cast<uint16_t>(index + 1) : KF::kNoLabel;
            records.push_back(
                makeRecord(alts[a].states, kChainKind, 0, next, alts[a].rect, KF::kNoLabel));
        }
    }
    const size_t chainRecords = records.size();

    // Label area: one empty label per chain record (so every link reads as an empty label),
    // the keyboard's name, then the element names at offsets whose low byte is 255 (never a
    // live link), then the property strings.
    std::string labels(chainRecords, '\0');
    // The keyboard's name starts right after these empty labels and the header keeps its offset in
    // one byte, so 255 is the largest count that works.
    if (labels.size() > 0xFF) {
        return Fail(error, "more than 255 alternative key rectangles");
    }
    const size_t nameOffset = labels.size();
    labels += d.name;
    labels.push_back('\0');
    std::map<std::string, uint16_t> props;
    // Equal property strings are stored once. An offset beyond 16 bits would be cut here, but the
    // labels are part of the image, so the size limit further down refuses such a keyboard.
    auto addProps = [&](const std::string& text) {
        auto found = props.find(text);
        if (found != props.end()) {
            return found->second;
        }
        const uint16_t at = static_cast<uint16_t>(labels.size());
        labels += text;
        labels.push_back('\0');
        props.emplace(text, at);
        return at;
    };
    std::vector<uint16_t> showNames;
    for (const KbdShow& show : d.shows) {
        if (!show.hasName) {
            showNames.push_back(KF::kNoLabel);
            continue;
        }
        // With 40 bytes used, the name goes to offset 255; a five-letter name then leaves 261
        // bytes used, and the next name goes to 511.
        while (labels.size() % 256 != 255) {
            labels.push_back('\0');
        }
        showNames.push_back(static_cast<uint16_t>(labels.size()));
        labels += show.name;
        labels.push_back('\0');
    }
    for (int k = 0; k < keyCount; ++k) {
        // A key label record carries the key index in the field that holds a name offset in other
        // elements; DescribeKeyboardImage tells them apart by kind.
        if (keys[k]->label == kLabelNone) {
            continue;
        }
        // The orientation's label size goes in front of the label's other properties.
        const int size = keys[k]->labelSizes[image.orientation == "PT" ? 1 : 0];
        const std::string labelProps =
            (size > 0 ? "1:" + std::to_string(size) + ";" : std::string()) + keys[k]->labelProps;
        const uint16_t p = labelProps.empty() ? KF::kNoLabel : addProps(labelProps);
        records.push_back(makeRecord(KF::kShowAllStates, static_cast<uint8_t>(keys[k]->label), 0,
                                     static_cast<uint16_t>(k), keys[k]->rect, p));
    }
    for (size_t s = 0; s < d.shows.size(); ++s) {
        const KbdShow& show = d.shows[s];
        const uint16_t p = show.hasProps ? addProps(show.props) : KF::kNoLabel;
        records.push_back(
            makeRecord(show.states, show.kind, show.condition, showNames[s], show.rect, p));
    }
    // Record indexes are bytes and one value is reserved as kNoRecord, so the total is checked
    // once all three groups are in.
    if (records.size() >= KF::kMaxDisplayRecords) {
        return Fail(error, std::to_string(records.size()) + " display records; at most 254");
    }

    // Key table.
    const size_t keyTable = w.Reserve(KF::kKeyRecordSize * keyCount);
    for (int k = 0; k < keyCount; ++k) {
        const KbdKey& key = *keys[k];
        // Edges are scaled rather than widths, so two keys that share an edge in the design still
        // share it in the image.
        const int left = sx(key.rect.x);
        const int right = sx(key.rect.x + key.rect.width);
        const int top = sy(key.rect.y);
        const int bottom = sy(key.rect.y + key.rect.height);
        // An odd span puts the extra unit on the right or bottom: edges 10 and 21 give centre 15
        // with extents 5 and 6. Each extent must fit a byte, so a span of 510 passes and 511
        // fails.
        const int cx = (left + right) / 2;
        const int cy = (top + bottom) / 2;
        if (cx - left > 255 || right - cx > 255 || cy - top > 255 || bottom - cy > 255) {
            return Fail(error, "line " + std::to_string(key.line) +
                                   ": the key is more than 510 image units wide or high");
        }
        uint8_t* r = w.At(keyTable + KF::kKeyRecordSize * k);
        KF::WriteI16(r + KF::kKeyX, static_cast<int16_t>(cx));
        KF::WriteI16(r + KF::kKeyY, static_cast<int16_t>(cy));
        r[KF::kExtentLeft] = static_cast<uint8_t>(cx - left);
        r[KF::kExtentTop] = static_cast<uint8_t>(cy - top);
        r[KF::kExtentRight] = static_cast<uint8_t>(right - cx);
        r[KF::kExtentBottom] = static_cast<uint8_t>(bottom - cy);
        r[KF::kKeyChars] = charOffsets[k];
        r[KF::kKeyChain] = chainStart[k];
        r[KF::kCodeNormal] = key.codes[0];
        r[KF::kCodeShifted] = key.codes[1];
        r[KF::kCodeAlt] = key.codes[2];
        r[KF::kCodeAltShifted] = key.codes[3];
        r[KF::kExtra1] = key.extra1;
        r[KF::kExtra2] = key.extra2;
        // Unused slots hold kNoKey. Keys that are not letters keep all their slots that way, and
        // their near count and neighbour flag stay 0 from Reserve.
        std::memset(r + KF::kNeighbours, KF::kNoKey, KF::kNeighbourSlots);
        if (key.letter) {
            std::vector<uint8_t> neighbours;
            int nearCount = 0;
            // Neighbours are worked out in design units, so they come out the same for each image
            // size of one description.
            FindNeighbours(keys, letterCount, d.keyWidth, d.keyHeight, k, neighbours, nearCount);
            std::copy(neighbours.begin(), neighbours.end(), r + KF::kNeighbours);
            r[KF::kNearCount] = static_cast<uint8_t>(nearCount);
            r[KF::kHasNeighbours] = 1;
        }
        r[KF::kCodeMode] = key.mode;
    }

    const size_t normalOffset = w.Append(normalArea.data(), normalArea.size());
    const size_t shiftedOffset = w.Append(shiftedArea.data(), shiftedArea.size());
    w.Align(4);

    // Stored pair table, from the letter keys' centres in image units.
    std::vector<ZVPoint> centres;
    // Reading the centres back from the key table makes the distances match the rounded positions
    // that are stored, not the design positions.
    for (int k = 0; k < letterCount; ++k) {
        const uint8_t* r = w.At(keyTable + KF::kKeyRecordSize * k);
        centres.emplace_back(KF::ReadI16(r + KF::kKeyX), KF::ReadI16(r + KF::kKeyY));
    }
    int far1 = 0;
    int far2 = 0;
    int farDistance = 0;
    if (zorvo::FindPairBeyondTable(centres.data(), letterCount, &far1, &far2, &farDistance)) {
        return Fail(error, "letter keys " + std::to_string(far1) + " and " + std::to_string(far2) +
                               " lie " + std::to_string(farDistance) +
                               " image units apart; the pair table holds at most " +
                               std::to_string(zorvo::kMaxKeyPairDistance) +
                               " (use smaller image units)");
    }
    const size_t pairOffset = w.Reserve(KF::kPairEntrySize * letterCount * letterCount);
    zorvo::FillKeyPairTable(centres.data(), letterCount, w.At(pairOffset));

    // Row table: the top of each row and the bottom of the last.
    const size_t rowOffset = w.Reserve(2 * KF::RowTableEntries(rowCount));
    // Only tops are stored, so the bottom of a row is read back as the top of the next; a gap
    // between two rows is not kept.
    for (int r = 0; r < rowCount; ++r) {
        KF::WriteI16(w.At(rowOffset + 2 * r), static_cast<int16_t>(sy(d.rows[r].top)));
    }
    KF::WriteI16(w.At(rowOffset + 2 * rowCount), static_cast<int16_t>(sy(d.rows.back().bottom)));

    const size_t labelOffset = w.Append(labels.data(), labels.size());
    w.Align(4);
    const size_t displayOffset = w.Size();
    for (const Record& rec : records) {
        w.Append(rec.bytes, sizeof rec.bytes);
    }
    std::vector<uint8_t> listed;
    for (int k = 0; k < keyCount; ++k) {
        if (keys[k]->listed) {
            listed.push_back(static_cast<uint8_t>(k));
        }
    }
    const size_t listedOffset = w.Append(listed.data(), listed.size());
    // Checked before the header is filled: an offset is at most the total size, so within this
    // limit the 16-bit casts below lose nothing.
    if (w.Size() > KF::kMaxImageSize) {
        return Fail(error, "the keyboard takes more than 65535 bytes");
    }

    // Header.
    uint8_t* h = w.At(0);
    KF::WriteU16(h + KF::kEndian, KF::kEndianMarker);
    KF::WriteU16(h + KF::kVersion, KF::kFormatVersion);
    h[kScalingByte] = static_cast<uint8_t>(d.scaling);
    KF::WriteU16(h + KF::kBoundsRight, static_cast<uint16_t>(image.width));
    KF::WriteU16(h + KF::kBoundsBottom, static_cast<uint16_t>(image.height));
    h[KF::kKeyCount] = static_cast<uint8_t>(keyCount);
    h[KF::kLetterKeyCount] = static_cast<uint8_t>(letterCount);
    h[KF::kRowCount] = static_cast<uint8_t>(rowCount);
    h[KF::kDisplayCount] = static_cast<uint8_t>(records.size());
    h[KF::kNameOffset] = static_cast<uint8_t>(nameOffset);
    h[KF::kListedCount] = static_cast<uint8_t>(listed.size());
    // Multiplying before scaling keeps the fraction: a height of 25 is 200 eighths, which in an
    // image 240 high for a design of 160 becomes 300 eighths, or 37.5 units.
    KF::WriteI16(h + KF::kKeyHeight, static_cast<int16_t>(sy(KF::kKeySizeScale * d.keyHeight)));
    KF::WriteI16(h + KF::kKeyWidth, static_cast<int16_t>(sx(KF::kKeySizeScale * d.keyWidth)));
    int high = d.highRowLimit;
    int low = d.lowRowLimit;
    if (!d.hasRowLimits) {
        DefaultRowLimits(d, keys, high, low);
    }
    KF::WriteI16(h + KF::kHighRowLimit, static_cast<int16_t>(sy(high)));
    KF::WriteI16(h + KF::kLowRowLimit, static_cast<int16_t>(sy(low)));
    KF::WriteU16(h + KF::kKeyTable, static_cast<uint16_t>(keyTable));
    KF::WriteU16(h + KF::kNormalArea, static_cast<uint16_t>(normalOffset));
    KF::WriteU16(h + KF::kShiftedArea, static_cast<uint16_t>(shiftedOffset));
    KF::WriteU16(h + KF::kPairTable, static_cast<uint16_t>(pairOffset));
    KF::WriteU16(h + KF::kRowTable, static_cast<uint16_t>(rowOffset));
    KF::WriteU16(h + KF::kLabelArea, static_cast<uint16_t>(labelOffset));
    KF::WriteU16(h + KF::kDisplayTable, static_cast<uint16_t>(displayOffset));
    KF::WriteU16(h + KF::kListedTable, static_cast<uint16_t>(listedOffset));
    std::memset(h + KF::kCharToKey, KF::kNoKey, KF::kCharToKeySize);
    // Going from the last key to the first lets the lowest index win when several keys carry a
    // character: with '1' on keys 3 and 40, the entry ends up as 3.
    for (int k = keyCount - 1; k >= 0; --k) {
        for (const std::string* s : {&keys[k]->normal, &keys[k]->shifted}) {
            for (char c : *s) {
                // The cast to unsigned keeps bytes above 127 from becoming negative indexes where
                // char is signed.
                h[KF::kCharToKey + static_cast<uint8_t>(c)] = static_cast<uint8_t>(k);
            }
        }
    }
    h[KF::kFlags] = d.flags;

    // Computed after the last header field because it runs over the whole image; a write after
    // this line would leave the checksum stale.
    KF::ComputeLanes(w.At(0), w.Size(), w.At(KF::kChecksum));
    const zorvo::Refusal refusal = KF::CheckImage(zorvo::ByteView(w.At(0), w.Size()));
    if (refusal) {
        return Fail(error, "the generated keyboard is unsound: " + Describe(refusal));
    }
    out = std::move(w.Bytes());
    return true;
}

// The steps build on each other: file name, header, design size, rows, keys, display records,
// listed keys, row limits, then a trial build. After a failure d may be partly filled.
bool DescribeKeyboardImage(const std::vector<uint8_t>& bytes, const std::string& fileName,
                           KeyboardDescription& d, std::string& error) {
    d = KeyboardDescription();
    const uint8_t* img = bytes.data();
    // Table offsets are read from the image and followed without a range check of their own below,
    // so this has to come first.
    const zorvo::Refusal refusal = KF::CheckImage(zorvo::ByteView(img, bytes.size()));
    if (refusal) {
        return Fail(error, Describe(refusal));
    }

    // <file>-<LS|PT>-<charset>.qkb.le
    static const char kSuffix[] = ".qkb.le";
    std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    const size_t suffixLength = sizeof kSuffix - 1;
    if (base.size() <= suffixLength ||
        base.compare(base.size() - suffixLength, suffixLength, kSuffix) != 0) {
        return Fail(error, "the file name does not end in .qkb.le");
    }
    base.resize(base.size() - suffixLength);
    const size_t charsetDash = base.find_last_of('-');
    // The name is taken apart from the right: in abc-PT-x1 the last dash is at 6, the one before
    // the orientation has to be at 3, and abc is left as the file base.
    if (charsetDash == std::string::npos || charsetDash < 3 ||
        base.compare(charsetDash - 3, 1, "-") != 0) {
        return Fail(error, "the file name is not <name>-<LS|PT>-<charset>.qkb.le");
    }
    d.charset = base.substr(charsetDash + 1);
    KbdImageSize image;
    image.orientation = base.substr(charsetDash - 2, 2);
    d.file = base.substr(0, charsetDash - 3);
    if (image.orientation != "LS" && image.orientation != "PT") {
        return Fail(error, "the file name names no orientation (LS or PT)");
    }
    if (!CharsetIdFromName(d.charset, d.charsetId)) {
        return Fail(error, "unknown character set in the file name: " + d.charset);
    }

    // A description has no place for a bounding box that starts away from 0, and only these
    // scalings and flags are accepted, so other images are refused early.
    if (img[kScalingByte] > kScalingEdit || KF::ReadU16(img + KF::kBoundsLeft) != 0 ||
        KF::ReadU16(img + KF::kBoundsTop) != 0 ||
        (img[KF::kFlags] & ~(KF::kFlagFirstFromShifted | KF::kFlagShiftOnReset)) != 0) {
        return Fail(error, "not a keyboard written by zorvo-data");
    }
    d.scaling = img[kScalingByte];
    image.width = KF::ReadU16(img + KF::kBoundsRight);
    image.height = KF::ReadU16(img + KF::kBoundsBottom);
    // The two sides are also the divisors in dx and dy.
    if (image.width <= 0 || image.height <= 0) {
        return Fail(error, "the keyboard has an empty bounding box");
    }
    d.images.push_back(image);
    d.flags = img[KF::kFlags];
    const int keyCount = img[KF::kKeyCount];
    const int letterCount = img[KF::kLetterKeyCount];
    const int rowCount = img[KF::kRowCount];
    if (rowCount == 0) {
        return Fail(error, "the keyboard has no rows");
    }
    const uint8_t* keyTable = img + KF::ReadU16(img + KF::kKeyTable);
    const size_t labelArea = KF::ReadU16(img + KF::kLabelArea);
    d.name = KF::StringAt(img, bytes.size(), labelArea + img[KF::kNameOffset]);

    // The design size, as the engine derives it.
    std::vector<int> lefts;
    std::vector<int> rights;
    for (int k = 0; k < letterCount; ++k) {
        const uint8_t* r = keyTable + KF::kKeyRecordSize * k;
        const uint8_t first = img[KF::ReadU16(img + KF::kNormalArea) + r[KF::kKeyChars]];
        if (first != 0 && IsLetterByte(first, d.charsetId)) {
            const int x = KF::ReadI16(r + KF::kKeyX);
            lefts.push_back(x - r[KF::kExtentLeft]);
            rights.push_back(x + r[KF::kExtentRight]);
        }
    }
    d.width =
        d.scaling == kScalingMain ? MainDesignWidth(image.width, lefts, rights) : kFullDesignWidth;
    d.height = DesignHeight(d.scaling, rowCount);
    if (d.width <= 0) {
        return Fail(error, "no letter key with a width");
    }
    auto dx = [&](int v) { return Scale(v, d.width, image.width); };
    auto dy = [&](int v) { return Scale(v, d.height, image.height); };

    // The value is scaled while still in eighths and rounded to whole units last: 300 eighths in
    // an image 240 high become 200 for a design of 160, and (200 + 4) / 8 gives 25.
    auto keySize = [](int eighths) {
        return (eighths + KF::kKeySizeScale / 2) / KF::kKeySizeScale;
    };
    d.keyWidth = keySize(dx(KF::ReadI16(img + KF::kKeyWidth)));
    d.keyHeight = keySize(dy(KF::ReadI16(img + KF::kKeyHeight)));
    const uint8_t* rowTable = img + KF::ReadU16(img + KF::kRowTable);
    for (int r = 0; r < rowCount; ++r) {
        KbdRow row;
        row.top = dy(KF::ReadI16(rowTable + 2 * r));
        row.bottom = dy(KF::ReadI16(rowTable + 2 * (r + 1)));
        d.rows.push_back(row);
    }

    const uint8_t* display = img + KF::ReadU16(img + KF::kDisplayTable);
    const int displayCount = img[KF::kDisplayCount];
    // Marks the records reached through a key's chain, so that the later pass over the display
    // table takes only the rest.
    std::vector<bool> used(displayCount, false);
    auto rectOf = [](const uint8_t* rec) {
        KbdRect r;
        r.x = KF::ReadI16(rec + KF::kShowLeft);
        r.y = KF::ReadI16(rec + KF::kShowTop);
        r.width = KF::ReadI16(rec + KF::kShowWidth);
        r.height = KF::ReadI16(rec + KF::kShowHeight);
        return r;
    };
    auto label = [&](uint16_t offset) {
        const char* s = KF::StringAt(img, bytes.size(), labelArea + offset);
        return std::string(s == nullptr ? "" : s);
    };
    const size_t normalArea = KF::ReadU16(img + KF::kNormalArea);
    const size_t shiftedArea = KF::ReadU16(img + KF::kShiftedArea);
    for (int k = 0; k < keyCount; ++k) {
        const uint8_t* r = keyTable + KF::kKeyRecordSize * k;
        KbdKey key;
        key.letter = k < letterCount;
        const int x = KF::ReadI16(r + KF::kKeyX);
        const int y = KF::ReadI16(r + KF::kKeyY);
        key.rect.x = dx(x - r[KF::kExtentLeft]);
        // The width is the difference of two scaled edges, so adding it back to x gives the trial
        // build the same right edge to scale.
        key.rect.width = dx(x + r[KF::kExtentRight]) - key.rect.x;
        key.rect.y = dy(y - r[KF::kExtentTop]);
        key.rect.height = dy(y + r[KF::kExtentBottom]) - key.rect.y;
        // The key record holds no row, so the vertical middle decides. The bottom is excluded:
        // with rows 0 to 40 and 40 to 80, a middle of 40 belongs to the second.
        const int middle = key.rect.y + key.rect.height / 2;
        key.row = -1;
        for (int row = 0; row < rowCount; ++row) {
            if (middle >= d.rows[row].top && middle < d.rows[row].bottom) {
                key.row = row;
            }
        }
        if (key.row < 0) {
            return Fail(error, "key " + std::to_string(k) + " lies in no row");
        }
        key.normal = reinterpret_cast<const char*>(img + normalArea + r[KF::kKeyChars]);
        key.shifted = reinterpret_cast<const char*>(img + shiftedArea + r[KF::kKeyChars]);
        key.extra1 = r[KF::kExtra1];
        key.extra2 = r[KF::kExtra2];
        for (int c = 0; c < 4; ++c) {
            key.codes[c] = r[KF::kCodeNormal + c];
        }
        key.mode = r[KF::kCodeMode];
        key.label = kLabelNone;
        // Only the first byte of the 16-bit name field is read as the link, so the kNoLabel of a
        // chain's last record has to read as kNoRecord there.
        for (int rec = r[KF::kKeyChain]; rec != KF::kNoRecord;
             rec = display[KF::kDisplayRecordSize * rec + KF::kShowName]) {
            const uint8_t* p = display + KF::kDisplayRecordSize * rec;
            used[rec] = true;
            key.altRects.push_back({p[KF::kShowMask], rectOf(p)});
        }
        d.keys.push_back(key);
    }
    for (int rec = 0; rec < displayCount; ++rec) {
        if (used[rec]) {
            continue;
        }
        const uint8_t* p = display + KF::kDisplayRecordSize * rec;
        const uint8_t kind = p[KF::kShowKind];
        const uint16_t name = KF::ReadU16(p + KF::kShowName);
        const uint16_t props = KF::ReadU16(p + KF::kShowProperties);
        // Only the first label record of a key becomes its label; a second one, or one whose name
        // is no key index, is kept as an ordinary show.
        if ((kind == KF::kKindKeyLabel || kind == KF::kKindKeyLabelPlain) && name < keyCount &&
            d.keys[name].label == kLabelNone) {
            KbdKey& key = d.keys[name];
            key.label = kind;
            // A size prefix written by BuildKeyboardImage stays inside this string and labelSizes
            // stays 0, which builds the same property string again.
            key.labelProps = props == KF::kNoLabel ? std::string() : label(props);
            continue;
        }
        KbdShow show;
        show.kind = kind;
        show.states = p[KF::kShowMask];
        show.condition = static_cast<int8_t>(p[KF::kShowCondition]);
        show.hasName = name != KF::kNoLabel;
        show.name = show.hasName ? label(name) : std::string();
        show.hasProps = props != KF::kNoLabel;
        show.props = show.hasProps ? label(props) : std::string();
        show.rect = rectOf(p);
        d.shows.push_back(show);
    }
    const uint8_t* listed = img + KF::ReadU16(img + KF::kListedTable);
    for (int i = 0; i < img[KF::kListedCount]; ++i) {
        if (listed[i] >= keyCount) {
            return Fail(error, "the listed-key table names a key that does not exist");
        }
        d.keys[listed[i]].listed = true;
    }

    // Row limits: explicit only when they are not the defaults.
    const std::vector<const KbdKey*> keys = KeysInIndexOrder(d);
    int high = 0;
    int low = 0;
    DefaultRowLimits(d, keys, high, low);
    const int imageHigh = KF::ReadI16(img + KF::kHighRowLimit);
    const int imageLow = KF::ReadI16(img + KF::kLowRowLimit);
    // Compared in image units, because limits converted back to design units are rounded and could
    // differ from the defaults while still producing the same image.
    if (Scale(high, image.height, d.height) != imageHigh ||
        Scale(low, image.height, d.height) != imageLow) {
        d.hasRowLimits = true;
        d.highRowLimit = dy(imageHigh);
        d.lowRowLimit = dy(imageLow);
    }

    // A description is only worth printing when it generates this very file.
    std::vector<uint8_t> again;
    // The trial build also catches what the steps above do not look at, such as a label record
    // whose rectangle differs from its key's, listed keys out of index order, or rounding that
    // does not return to the same unit.
    if (!BuildKeyboardImage(d, image, again, error)) {
        error = "the file cannot be described: " + error;
        return false;
    }
    if (again != bytes) {
        return Fail(error, "the file does not match what its description generates");
    }
    return true;
}

}  // namespace zorvo

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvo {

// A keyboard description (data-src/keyboards/*.kbd): our own editable text form of a keyboard
// layout database. data-src/keyboards/README.md documents the format. Coordinates are design
// units; characters are bytes of the description's character set.

struct KbdRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// An alternative rectangle of a key for some shift display states.
struct KbdAltRect {
    uint8_t states = 0;  // bit s: shift display state s
    KbdRect rect;
};

enum KbdLabel { kLabelNone = -1, kLabelPlain = 6, kLabelAlternate = 7 };

struct KbdKey {
    bool letter = false;
    int row = 0;  // the row it is written under
    KbdRect rect;
    std::string normal;  // character strings
    std::string shifted;
    uint8_t extra1 = 0;
    uint8_t extra2 = 0;
    uint8_t codes[4] = {0, 0, 0, 0};  // normal, shifted, alternate, alternate shifted
    uint8_t mode = 0;
    int label = kLabelAlternate;
    std::string labelProps;            // property string of the key label; empty for none
    int labelSizes[2] = {0, 0};        // label font size (design units) in LS and PT; 0 none
    std::vector<KbdAltRect> altRects;  // in chain order: the last matching one wins
    bool listed = false;
    int line = 0;  // where it was written, for messages
};

// A display record that is not a key's label or rectangle chain.
struct KbdShow {
    uint8_t kind = 1;
    uint8_t states = 0x1F;  // every shift display state
    int8_t condition = 0;
    bool hasName = false;
    std::string name;
    bool hasProps = false;
    std::string props;
    KbdRect rect;
    int line = 0;
};

struct KbdRow {
    int top = 0;
    int bottom = 0;
};

// One file to generate: an orientation and its image size.
struct KbdImageSize {
    std::string orientation;  // "LS" or "PT"
    int width = 0;
    int height = 0;
};

enum KbdScaling { kScalingMain = 0, kScalingNumber = 1, kScalingEdit = 2 };

struct KeyboardDescription {
    std::string name;     // the keyboard's own name
    std::string file;     // base of the file names: <file>-<orientation>-<charset>.qkb.le
    std::string charset;  // character set name
    int charsetId = -1;
    int scaling = kScalingMain;
    int width = 0;  // design size
    int height = 0;
    std::vector<KbdImageSize> images;
    uint8_t flags = 0;
    int keyWidth = 0;
    int keyHeight = 0;
    bool hasRowLimits = false;
    int highRowLimit = 0;
    int lowRowLimit = 0;
    std::vector<KbdRow> rows;
    std::vector<KbdKey> keys;  // in the order written
    std::vector<KbdShow> shows;
};

// Reads a description. On failure returns false and sets error to "<source>:<line>: <reason>".
bool ParseKeyboardDescription(const std::string& text, const std::string& source,
                              KeyboardDescription& out, std::string& error);

// Writes a description in the form ParseKeyboardDescription reads back to the same value.
std::string PrintKeyboardDescription(const KeyboardDescription& description);

// The keys in key-index order: the letter keys, then the others, each in the order written.
std::vector<const KbdKey*> KeysInIndexOrder(const KeyboardDescription& description);

// Key-code names of the description: the engine's special keys by their key-code table position.
bool KeyCodeFromName(const std::string& name, uint8_t& code);
// The name of a code, or empty when it has none.
std::string KeyCodeName(uint8_t code);

}  // namespace zorvo

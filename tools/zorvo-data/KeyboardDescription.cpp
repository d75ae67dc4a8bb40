/*
 * Turns the text form of a keyboard description into a KeyboardDescription and prints one back as
 * text. Parsing goes line by line: Tokenize splits the line, a LineParser hands out its tokens in
 * turn, and ParseLine stores the values, with ParseKey and ParseShow for the longer lines. The
 * description is read while it is being filled, since texts are converted to its character set and
 * a key belongs to the latest row, so the order of lines matters. The first failure ends the
 * parse. Printing runs through the Format functions, which quote and escape texts the way Tokenize
 * reads them.
 */
#include "KeyboardDescription.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "KeyboardCharset.h"
#include "dbm/KeyboardFormat.h"

namespace zorvo {

namespace {

// A token of a description line. Characters are code points; a \xHH escape is kept apart as
// a byte of the character set (kRawByte + the byte).
constexpr char32_t kRawByte = 0x110000;

// An empty text comes only from a pair of quotes, since a bare token has at least one character.
struct Token {
    std::u32string text;
    bool quoted = false;
};

// Reads the sequence that starts at s[i], which must exist, and moves i past it. On failure i and
// out stay as they were. The lead byte tells how many bytes follow, each adding six bits: C3 A9
// starts with 3, and 3 << 6 | 0x29 gives U+00E9.
bool DecodeUtf8(const std::string& s, size_t& i, char32_t& out) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        // A continuation byte, or a byte from 0xF8 up, cannot start a sequence.
        return false;
    }
    // i + extra is the index of the last byte, so a sequence cut off by the end of the line is
    // refused before the loop reads past it.
    if (i + extra >= s.size()) {
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    out = cp;
    return true;
}

// Answers -1 for anything but a hex digit, which Tokenize relies on to test both digits of an
// escape before using them.
int HexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The whole line is decoded first, so a byte that is not UTF-8 fails the line even inside a
// comment. A blank or comment line succeeds with no tokens.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    std::u32string chars;
    for (size_t i = 0; i < line.size();) {
        char32_t cp;
        if (!DecodeUtf8(line, i, cp)) {
            error = "the line is not UTF-8";
            return false;
        }
        chars.push_back(cp);
    }
    size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        // The carriage return counts as a blank because getline removes only the line feed from a
        // CRLF line end.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Only a # outside quotes gets here; within a quoted text it is an ordinary character.
        if (c == '#') {
            break;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < chars.size()) {
                const char32_t d = chars[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    token.text.push_back(d);
                    continue;
                }
                // A backslash at the very end of the line leaves closed false and is reported as a
                // text that is not closed.
                if (i >= chars.size()) {
                    break;
                }
                const char32_t e = chars[i++];
                if (e == '\\' || e == '"') {
                    token.text.push_back(e);
                } else if (e == 'x' && i + 1 < chars.size() && HexValue(chars[i]) >= 0 &&
                           HexValue(chars[i + 1]) >= 0) {
                    // The sum lies past the last Unicode code point, 0x10FFFF, which keeps the
                    // byte apart from a character: \x41 becomes 0x110041, and LineParser::Text
                    // stores it as byte 0x41 without asking the character set.
                    token.text.push_back(kRawByte + HexValue(chars[i]) * 16 +
                                         HexValue(chars[i + 1]));
                    i += 2;
                } else {
                    error = "unknown escape in a quoted text (use \\\\, \\\" or \\xHH)";
                    return false;
                }
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
        } else {
            // A # or a quote ends a bare token even without a blank before it: ab"c d" gives the
            // two tokens ab and c d, and ab#c gives ab and a comment.
            while (i < chars.size() && chars[i] != ' ' && chars[i] != '\t' && chars[i] != '\r' &&
                   chars[i] != '#' && chars[i] != '"') {
                token.text.push_back(chars[i++]);
            }
        }
        tokens.push_back(token);
    }
    return true;
}

// Characters beyond ASCII and raw bytes become '?'. No keyword or attribute contains one, so such
// a word ends up reported as unknown there.
std::string Ascii(const Token& token) {
    std::string out;
    for (char32_t c : token.text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Reads the tokens of one line from left to right. A reader returns false when its token is
// missing or unfit, and the message waits in Error(). Tokens and description are held by reference
// and must outlive the parser; the description is the one being filled, so Text sees the character
// set set by an earlier line.
class LineParser {
public:
    LineParser(const std::vector<Token>& tokens, const KeyboardDescription& description)
        : tokens(tokens), description(description) {}

    bool AtEnd() const { return pos >= tokens.size(); }
    const std::string& Error() const { return error; }

    bool Word(std::string& out, const char* what) {
        if (AtEnd()) {
            return Fail(std::string("missing ") + what);
        }
        out = Ascii(tokens[pos++]);
        return true;
    }

    // Takes a decimal number in the 16-bit signed range.
    bool Int(int& out, const char* what) {
        std::string word;
        if (!Word(word, what)) {
            return false;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old value would look like a
        // failure.
        errno = 0;
        const long value = std::strtol(word.c_str(), &end, 10);
        // The test for an empty word is needed because strtol reads "" as 0 with nothing left
        // over. The test of *end refuses words such as 12px.
        if (word.empty() || *end != 0 || errno != 0 || value < -32768 || value > 32767) {
            return Fail(std::string(what) + " is not a number: " + word);
        }
        out = static_cast<int>(value);
        return true;
    }

    // A negative number has already been stored in out when this fails, so a caller must not use
    // the value after false.
    bool NonNegative(int& out, const char* what) {
        if (!Int(out, what)) {
            return false;
        }
        return out >= 0 || Fail(std::string(what) + " is negative");
    }

    // Takes four tokens in the order left, top, width, height: a size, not the right and bottom
    // edges.
    bool Rect(KbdRect& rect) {
        return NonNegative(rect.x, "left") && NonNegative(rect.y, "top") &&
               NonNegative(rect.width, "width") && NonNegative(rect.height, "height");
    }

    // A text in the character set of the description.
    bool Text(std::string& out, const char* what) {
        // Converts one token to bytes, one for each character or \xHH escape. The position moves
        // on only after the whole token has been converted.
        if (AtEnd()) {
            return Fail(std::string("missing ") + what);
        }
        out.clear();
        for (char32_t c : tokens[pos].text) {
            // Raw bytes skip the lookup, so a text can hold bytes for which the set has no
            // character.
            if (c >= kRawByte) {
                out.push_back(static_cast<char>(c - kRawByte));
                continue;
            }
            uint8_t byte = 0;
            if (c == 0 || !UnicodeToCharsetByte(c, description.charsetId, byte)) {
                std::ostringstream message;
                message << "character U+" << std::hex << std::uppercase << static_cast<unsigned>(c)
                        << " is not in character set " << description.charset;
                return Fail(message.str());
            }
            out.push_back(static_cast<char>(byte));
        }
        ++pos;
        return true;
    }

    // One character or "" for none.
    bool Char(uint8_t& out, const char* what) {
        // Counts bytes after conversion, so one escape counts as one character. The value 0 stands
        // for none.
        std::string text;
        if (!Text(text, what)) {
            return false;
        }
        if (text.size() > 1) {
            return Fail(std::string(what) + " is more than one character");
        }
        out = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
        return true;
    }

    // Names are tried before numbers; the decimal form from 0 to 255 covers the codes without a
    // name. FormatCode prints in the same two forms.
    bool Code(uint8_t& out) {
        std::string word;
        if (!Word(word, "key code")) {
            return false;
        }
        if (KeyCodeFromName(word, out)) {
            return true;
        }
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != 0 || value < 0 || value > 255) {
            return Fail("unknown key code: " + word);
        }
        out = static_cast<uint8_t>(value);
        return true;
    }

    // Builds a mask with one bit for each state: "0,2" gives 1 | 4 = 5. The list must be a single
    // token, so a bare one has no blanks after its commas. Repeating a digit changes nothing.
    bool States(uint8_t& out) {
        std::string word;
        if (!Word(word, "shift display states")) {
            return false;
        }
        if (word == "all") {
            out = zorvo::qkb::kShowAllStates;
            return true;
        }
        if (word == "none") {
            out = 0;
            return true;
        }
        out = 0;
        std::istringstream list(word);
        std::string item;
        while (std::getline(list, item, ',')) {
            // Two commas in a row give an empty item, which is refused here as well.
            if (item.size() != 1 || item[0] < '0' || item[0] > '7') {
                return Fail("shift display states are digits 0 to 7 separated by commas: " + word);
            }
            out |= static_cast<uint8_t>(1u << (item[0] - '0'));
        }
        return true;
    }

    // Keeps the first message, the one closest to the cause, and returns false so that a reader
    // can return the call itself.
    bool Fail(const std::string& message) {
        if (error.empty()) {
            error = message;
        }
        return false;
    }

private:
    const std::vector<Token>& tokens;
    const KeyboardDescription& description;
    // Token 0 is the keyword, which ParseKeyboardDescription reads itself, so values start at 1.
    size_t pos = 1;
    std::string error;
};

struct NamedValue {
    const char* name;
    int value;
};

// Used in both directions: ParseShow looks up the value of a name, PrintKeyboardDescription the
// name of a value. Other kinds are written as numbers.
const NamedValue kShowKinds[] = {
    {"highlight", 0}, {"named", 1}, {"named2", 2}, {"right", 3}, {"centre", 4}, {"blink", 5},
};

// Reads left and width, then attributes in any order. Repeating an attribute replaces its earlier
// value, except rect, which adds another rectangle. Checks that involve more than one attribute
// wait until the line has been read.
bool ParseKey(LineParser& p, KbdKey& key, const KeyboardDescription& d) {
    if (d.rows.empty()) {
        return p.Fail("a key before the first row");
    }
    // Ties the key to the latest row line; PrintKeyboardDescription groups keys by this index.
    key.row = static_cast<int>(d.rows.size()) - 1;
    const KbdRow& row = d.rows.back();
    if (!p.NonNegative(key.rect.x, "left") || !p.NonNegative(key.rect.width, "width")) {
        return false;
    }
    // The key takes the row's edges unless top or bottom replaces one of them.
    int top = row.top;
    int bottom = row.bottom;
    bool hasChars = false;
    while (!p.AtEnd()) {
        std::string attribute;
        // The result can be ignored because the loop condition has just shown that a token is
        // left.
        p.Word(attribute, "attribute");
        if (attribute == "chars") {
            if (!p.Text(key.normal, "normal characters") ||
                !p.Text(key.shifted, "shifted characters")) {
                return false;
            }
            hasChars = true;
        } else if (attribute == "extra") {
            if (!p.Char(key.extra1, "extra character 1") ||
                !p.Char(key.extra2, "extra character 2")) {
                return false;
            }
        } else if (attribute == "code") {
            if (!p.Code(key.codes[0])) {
                return false;
            }
            // The short form gives all four entries the same code; "codes" sets them one by one.
            key.codes[1] = key.codes[2] = key.codes[3] = key.codes[0];
        } else if (attribute == "codes") {
            for (uint8_t& code : key.codes) {
                if (!p.Code(code)) {
                    return false;
                }
            }
        } else if (attribute == "mode") {
            int mode;
            if (!p.Int(mode, "key-code mode")) {
                return false;
            }
            if (mode < 0 || mode > 255) {
                return p.Fail("the key-code mode is a byte");
            }
            key.mode = static_cast<uint8_t>(mode);
        } else if (attribute == "top") {
            if (!p.NonNegative(top, "top")) {
                return false;
            }
        } else if (attribute == "bottom") {
            if (!p.NonNegative(bottom, "bottom")) {
                return false;
            }
        } else if (attribute == "label") {
            std::string kind;
            if (!p.Word(kind, "label kind")) {
                return false;
            }
            if (kind == "alt") {
                key.label = kLabelAlternate;
            } else if (kind == "plain") {
                key.label = kLabelPlain;
            } else if (kind == "none") {
                key.label = kLabelNone;
            } else {
                return p.Fail("a label is alt, plain or none: " + kind);
            }
        } else if (attribute == "label-props") {
            if (!p.Text(key.labelProps, "label properties")) {
                return false;
            }
            if (key.labelProps.empty()) {
                return p.Fail("empty label properties (leave them out instead)");
            }
        } else if (attribute == "label-size") {
            for (int& size : key.labelSizes) {
                if (!p.NonNegative(size, "label size")) {
                    return false;
                }
                if (size == 0) {
                    return p.Fail("a label size is above 0 (leave label-size out instead)");
                }
            }
        } else if (attribute == "rect") {
            KbdAltRect alt;
            if (!p.States(alt.states) || !p.Rect(alt.rect)) {
                return false;
            }
            key.altRects.push_back(alt);
        } else if (attribute == "listed") {
            key.listed = true;
        } else {
            return p.Fail("unknown key attribute: " + attribute);
        }
    }
    // The flag is needed because two empty texts are a valid chars attribute, so empty strings do
    // not show that it was left out.
    if (!hasChars) {
        return p.Fail("a key without chars");
    }
    if (bottom <= top) {
        return p.Fail("a key whose bottom is not below its top");
    }
    // The line gives edges but the rectangle holds a size: top 10 and bottom 50 become y 10 and
    // height 40.
    key.rect.y = top;
    key.rect.height = bottom - top;
    // A key may reach beyond its row as long as its middle stays inside. In a row from 0 to 50, a
    // key from 30 to 68 has its middle at 49 and passes; one from 30 to 90 has it at 60 and fails.
    // The row's bottom is excluded because the next row starts there.
    const int middle = top + key.rect.height / 2;
    if (middle < row.top || middle >= row.bottom) {
        return p.Fail("a key whose middle lies outside its row");
    }
    // Checked after the loop because "label none" may follow the properties. A size of 0 is
    // refused above, so a first size other than 0 shows that label-size was given.
    if (key.label == kLabelNone && (!key.labelProps.empty() || key.labelSizes[0] != 0)) {
        return p.Fail("label properties on a key without a label");
    }
    return true;
}

// Reads a kind, by name or number, then a rectangle, then attributes in any order.
bool ParseShow(LineParser& p, KbdShow& show) {
    std::string kind;
    if (!p.Word(kind, "display kind")) {
        return false;
    }
    bool known = false;
    for (const NamedValue& named : kShowKinds) {
        if (kind == named.name) {
            show.kind = static_cast<uint8_t>(named.value);
            known = true;
        }
    }
    if (!known) {
        char* end = nullptr;
        const long value = std::strtol(kind.c_str(), &end, 10);
        if (kind.empty() || *end != 0 || value < 0 || value > 255) {
            return p.Fail("unknown display kind: " + kind);
        }
        show.kind = static_cast<uint8_t>(value);
    }
    // No name in the table leads to these two kinds, so this catches the numbers 6 and 7.
    if (show.kind == 6 || show.kind == 7) {
        return p.Fail("key labels come from the keys' label attribute");
    }
    if (!p.Rect(show.rect)) {
        return false;
    }
    while (!p.AtEnd()) {
        std::string attribute;
        p.Word(attribute, "attribute");
        if (attribute == "name") {
            // Recorded apart from the text so that an empty name differs from no name and is
            // printed again as "". The properties work the same way.
            show.hasName = true;
            if (!p.Text(show.name, "name")) {
                return false;
            }
        } else if (attribute == "props") {
            show.hasProps = true;
            if (!p.Text(show.props, "properties")) {
                return false;
            }
        } else if (attribute == "states") {
            if (!p.States(show.states)) {
                return false;
            }
        } else if (attribute == "when") {
            int condition;
            if (!p.Int(condition, "condition")) {
                return false;
            }
            // Tested while still an int, because the cast to a signed byte would turn 200 into -56
            // unnoticed.
            if (condition < -128 || condition > 127) {
                return p.Fail("the condition is a signed byte");
            }
            show.condition = static_cast<int8_t>(condition);
        } else {
            return p.Fail("unknown display attribute: " + attribute);
        }
    }
    return true;
}

// Handles one line by its keyword and leaves surplus tokens for the caller to refuse. Keys, shows,
// rows and images are filled in a local object and appended only when complete, so a failed line
// adds no entry.
bool ParseLine(LineParser& p, const std::string& keyword, KeyboardDescription& d) {
    if (keyword == "keyboard") {
        return p.Text(d.name, "keyboard name");
    }
    if (keyword == "file") {
        return p.Word(d.file, "file name");
    }
    if (keyword == "charset") {
        // Fail runs only when the name was read but is not known; a missing name has already set
        // its own message.
        return p.Word(d.charset, "character set") &&
               (CharsetIdFromName(d.charset, d.charsetId) ||
                p.Fail("unknown character set: " + d.charset));
    }
    if (keyword == "scaling") {
        std::string scaling;
        if (!p.Word(scaling, "scaling")) {
            return false;
        }
        if (scaling == "main") {
            d.scaling = kScalingMain;
        } else if (scaling == "number") {
            d.scaling = kScalingNumber;
        } else if (scaling == "edit") {
            d.scaling = kScalingEdit;
        } else {
            return p.Fail("scaling is main, number or edit: " + scaling);
        }
        return true;
    }
    if (keyword == "size") {
        return p.NonNegative(d.width, "design width") && p.NonNegative(d.height, "design height");
    }
    if (keyword == "image") {
        KbdImageSize image;
        if (!p.Word(image.orientation, "orientation") ||
            !p.NonNegative(image.width, "image width") ||
            !p.NonNegative(image.height, "image height")) {
            return false;
        }
        if (image.orientation != "LS" && image.orientation != "PT") {
            return p.Fail("the orientation is LS or PT: " + image.orientation);
        }
        // One image for each orientation keeps the choice by orientation in the keyboard command
        // unambiguous.
        for (const KbdImageSize& other : d.images) {
            if (other.orientation == image.orientation) {
                return p.Fail("a second image for " + image.orientation);
            }
        }
        d.images.push_back(image);
        return true;
    }
    if (keyword == "flags") {
        // Flags add up, over several lines too. A line without any flag is accepted and changes
        // nothing.
        while (!p.AtEnd()) {
            std::string flag;
            p.Word(flag, "flag");
            if (flag == "first-from-shifted") {
                d.flags |= zorvo::qkb::kFlagFirstFromShifted;
            } else if (flag == "shift-on-reset") {
                d.flags |= zorvo::qkb::kFlagShiftOnReset;
            } else {
                return p.Fail("unknown flag: " + flag);
            }
        }
        return true;
    }
    if (keyword == "key-size") {
        return p.NonNegative(d.keyWidth, "key width") && p.NonNegative(d.keyHeight, "key height");
    }
    if (keyword == "row-limits") {
        // Needed because limits of 0 are valid, so the numbers alone cannot show whether the line
        // was present.
        d.hasRowLimits = true;
        return p.NonNegative(d.highRowLimit, "high row limit") &&
               p.NonNegative(d.lowRowLimit, "low row limit");
    }
    if (keyword == "row") {
        KbdRow row;
        if (!p.NonNegative(row.top, "row top") || !p.NonNegative(row.bottom, "row bottom")) {
            return false;
        }
        if (row.bottom <= row.top) {
            return p.Fail("a row whose bottom is not below its top");
        }
        // Rows follow each other from top to bottom without gap or overlap: after 0 to 50 the next
        // must start at 50. The first may start anywhere.
        if (!d.rows.empty() && d.rows.back().bottom != row.top) {
            return p.Fail("a row that does not start where the row above it ends");
        }
        d.rows.push_back(row);
        return true;
    }
    if (keyword == "letter" || keyword == "key") {
        KbdKey key;
        // Both keywords take the same values; the difference decides the place in
        // KeysInIndexOrder.
        key.letter = keyword == "letter";
        if (!ParseKey(p, key, d)) {
            return false;
        }
        d.keys.push_back(key);
        return true;
    }
    if (keyword == "show") {
        KbdShow show;
        if (!ParseShow(p, show)) {
            return false;
        }
        d.shows.push_back(show);
        return true;
    }
    return p.Fail("unknown line: " + keyword);
}

}  // namespace

// Clears out first, so nothing of an earlier description remains. After a failure it holds what
// was read up to that point and should not be used. Errors read "source:12: reason", or "source:
// reason" when a whole line is missing.
bool ParseKeyboardDescription(const std::string& text, const std::string& source,
                              KeyboardDescription& out, std::string& error) {
    out = KeyboardDescription();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        std::vector<Token> tokens;
        std::string reason;
        bool ok = Tokenize(line, tokens, reason);
        if (ok && !tokens.empty()) {
            const std::string keyword = Ascii(tokens[0]);
            // These lines hold texts, which cannot be turned into bytes before the character set
            // is known. A negative charsetId means that no charset line has been read.
            const bool needsCharset = keyword == "keyboard" || keyword == "letter" ||
                                      keyword == "key" || keyword == "show";
            LineParser parser(tokens, out);
            if (needsCharset && out.charsetId < 0) {
                reason = "the charset line must come before texts";
                ok = false;
            } else if (!ParseLine(parser, keyword, out)) {
                reason = parser.Error();
                // Tokens left over after a successful line are an error, so "size 800 480 5" is
                // refused rather than cut short.
                ok = false;
            } else if (!parser.AtEnd()) {
                reason = "too many values";
                ok = false;
            }
            // ParseLine has just appended the entry, so back() is the one from this line.
            if (ok && (keyword == "letter" || keyword == "key")) {
                out.keys.back().line = number;
            } else if (ok && keyword == "show") {
                out.shows.back().line = number;
            }
        }
        if (!ok) {
            error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    // Names the first missing line only. A charset line needs no test of its own, since a keyboard
    // name cannot have been read without one. A width or height of 0 counts as a missing size.
    const char* missing = nullptr;
    if (out.name.empty()) {
        missing = "keyboard";
    } else if (out.file.empty()) {
        missing = "file";
    } else if (out.width == 0 || out.height == 0) {
        missing = "size";
    } else if (out.images.empty()) {
        missing = "image";
    } else if (out.rows.empty()) {
        missing = "row";
    }
    if (missing != nullptr) {
        error = source + ": no '" + missing + "' line";
        return false;
    }
    return true;
}

// Letters come first, then the other keys, each group in the order of the description: key a,
// letter b, letter c gives b, c, a. The pointers lead into description.keys and become invalid
// when that vector changes or goes away.
std::vector<const KbdKey*> KeysInIndexOrder(const KeyboardDescription& description) {
    std::vector<const KbdKey*> keys;
    for (int pass = 0; pass < 2; ++pass) {
        for (const KbdKey& key : description.keys) {
            if (key.letter == (pass == 0)) {
                keys.push_back(&key);
            }
        }
    }
    return keys;
}

namespace {

// The reverse of DecodeUtf8: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A text of the character set as a token: bare when it reads back unchanged, else quoted, with
// \xHH for every byte that has no printable character of its own.
std::string FormatText(const std::string& bytes, int charsetId) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string body;
    // An empty text needs its quotes, or the token would vanish from the line and the next one
    // would be read in its place.
    bool quote = bytes.empty();
    for (char ch : bytes) {
        const uint8_t byte = static_cast<uint8_t>(ch);
        const char32_t c = CharsetByteToUnicode(byte, charsetId);
        uint8_t back = 0;
        // Control characters, the replacement character and characters that map back to another
        // byte fail this test. Written as characters they would be unreadable or come back as a
        // different byte.
        const bool printable = c >= 0x20 && c != 0x7F && c != 0xFFFD && !(c >= 0x80 && c < 0xA0) &&
                               UnicodeToCharsetByte(c, charsetId, back) && back == byte;
        if (!printable) {
            body += "\\x";
            // The upper half of the byte comes first, as Tokenize expects: 0x1F is written as
            // \x1F.
            body.push_back(kHex[byte >> 4]);
            body.push_back(kHex[byte & 15]);
            quote = true;
        } else if (c == '"' || c == '\\') {
            body.push_back('\\');
            body.push_back(static_cast<char>(c));
            quote = true;
        } else {
            // A bare token would end at either of these. Tabs and line ends never get this far, as
            // they have been escaped above.
            quote = quote || c == ' ' || c == '#';
            AppendUtf8(body, c);
        }
    }
    return quote ? "\"" + body + "\"" : body;
}

std::string FormatCode(uint8_t code) {
    const std::string name = KeyCodeName(code);
    return name.empty() ? std::to_string(code) : name;
}

// The reverse of LineParser::States: 5 has bits 0 and 2 set and gives "0,2".
std::string FormatStates(uint8_t states) {
    if (states == zorvo::qkb::kShowAllStates) {
        return "all";
    }
    if (states == 0) {
        return "none";
    }
    std::string out;
    for (int s = 0; s < 8; ++s) {
        if (states & (1u << s)) {
            if (!out.empty()) {
                out.push_back(',');
            }
            out.push_back(static_cast<char>('0' + s));
        }
    }
    return out;
}

std::string FormatRect(const KbdRect& r) {
    std::ostringstream out;
    out << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height;
    return out.str();
}

// Writes top and bottom only where they differ from the row, which ParseKey fills in by itself: in
// a row from 0 to 50, a key with y 0 and height 60 gets just "bottom 60".
void PrintKey(std::ostringstream& out, const KbdKey& key, const KbdRow& row, int charsetId) {
    out << (key.letter ? "letter " : "key ") << key.rect.x << ' ' << key.rect.width;
    if (key.rect.y != row.top) {
        out << " top " << key.rect.y;
    }
    if (key.rect.y + key.rect.height != row.bottom) {
        out << " bottom " << key.rect.y + key.rect.height;
    }
    out << " chars " << FormatText(key.normal, charsetId) << ' '
        << FormatText(key.shifted, charsetId);
    // Both characters are written as soon as one is set, because the parser expects two. A 0 makes
    // an empty string, so a lone first character a prints as extra a "".
    if (key.extra1 != 0 || key.extra2 != 0) {
        out << " extra "
            << FormatText(std::string(key.extra1 ? 1 : 0, static_cast<char>(key.extra1)), charsetId)
            << ' '
            << FormatText(std::string(key.extra2 ? 1 : 0, static_cast<char>(key.extra2)),
                          charsetId);
    }
    const uint8_t* c = key.codes;
    // Four equal codes use the short form, and four zeros are left out altogether.
    if (c[0] == c[1] && c[0] == c[2] && c[0] == c[3]) {
        if (c[0] != 0) {
            out << " code " << FormatCode(c[0]);
        }
    } else {
        out << " codes " << FormatCode(c[0]) << ' ' << FormatCode(c[1]) << ' ' << FormatCode(c[2])
            << ' ' << FormatCode(c[3]);
    }
    if (key.mode != 0) {
        out << " mode " << static_cast<int>(key.mode);
    }
    // An alternate label is not written; only the other two kinds are.
    if (key.label == kLabelPlain) {
        out << " label plain";
    } else if (key.label == kLabelNone) {
        out << " label none";
    }
    if (!key.labelProps.empty()) {
        out << " label-props " << FormatText(key.labelProps, charsetId);
    }
    for (const KbdAltRect& alt : key.altRects) {
        out << " rect " << FormatStates(alt.states) << ' ' << FormatRect(alt.rect);
    }
    if (key.listed) {
        out << " listed";
    }
    out << '\n';
}

}  // namespace

// The charset line goes first because the parser refuses texts before it, and each row goes before
// its keys because a key joins the latest row.
std::string PrintKeyboardDescription(const KeyboardDescription& d) {
    // Indexed by the scaling value, so the order must follow the values of kScalingMain,
    // kScalingNumber and kScalingEdit.
    static const char* const kScalings[] = {"main", "number", "edit"};
    std::ostringstream out;
    out << "charset " << d.charset << '\n';
    out << "keyboard " << FormatText(d.name, d.charsetId) << '\n';
    out << "file " << d.file << '\n';
    out << "scaling " << kScalings[d.scaling] << '\n';
    out << "size " << d.width << ' ' << d.height << '\n';
    for (const KbdImageSize& image : d.images) {
        out << "image " << image.orientation << ' ' << image.width << ' ' << image.height << '\n';
    }
    if (d.flags != 0) {
        out << "flags";
        if (d.flags & zorvo::qkb::kFlagFirstFromShifted) {
            out << " first-from-shifted";
        }
        if (d.flags & zorvo::qkb::kFlagShiftOnReset) {
            out << " shift-on-reset";
        }
        out << '\n';
    }
    out << "key-size " << d.keyWidth << ' ' << d.keyHeight << '\n';
    if (d.hasRowLimits) {
        out << "row-limits " << d.highRowLimit << ' ' << d.lowRowLimit << '\n';
    }
    for (size_t r = 0; r < d.rows.size(); ++r) {
        out << "\nrow " << d.rows[r].top << ' ' << d.rows[r].bottom << '\n';
        // Keys are picked by row and keep their order within it, even when the list mixes rows.
        for (const KbdKey& key : d.keys) {
            if (key.row == static_cast<int>(r)) {
                PrintKey(out, key, d.rows[r], d.charsetId);
            }
        }
    }
    if (!d.shows.empty()) {
        out << '\n';
    }
    for (const KbdShow& show : d.shows) {
        // The number stands unless the table has a name for it; ParseShow accepts both.
        std::string kind = std::to_string(show.kind);
        for (const NamedValue& named : kShowKinds) {
            if (named.value == show.kind) {
                kind = named.name;
            }
        }
        out << "show " << kind << ' ' << FormatRect(show.rect);
        if (show.hasName) {
            out << " name " << FormatText(show.name, d.charsetId);
        }
        if (show.hasProps) {
            out << " props " << FormatText(show.props, d.charsetId);
        }
        if (show.states != zorvo::qkb::kShowAllStates) {
            out << " states " << FormatStates(show.states);
        }
        if (show.condition != 0) {
            out << " when " << static_cast<int>(show.condition);
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace zorvo

/*
 * Turns raw corpus files into plain text and measures that text in blank-separated tokens. A
 * format name is first resolved to a Format, which then selects the converter for the bytes; the
 * converters for tagged text and mail split them into lines, while the JSON one scans them
 * directly. Counting and cutting share one idea of a token, so a count can be used as a budget for
 * a cut. Separately, token budgets for several sources are worked out from what each has and the
 * largest fraction of the whole it may fill. Nothing is kept between calls.
 */
#include "ModelText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorvo::modeltext {

namespace {

// A fixed ASCII set, independent of the locale. Bytes of a multibyte UTF-8 character do not match
// it, so such characters stay inside their token.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= the pass at start == size still runs: "a\n" gives "a" and an empty line, and empty
    // text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // compare clamps the length to the text, so a text shorter than the prefix is simply unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "word/tag" tokens become the words; a line of its own ends the paragraph as the corpus does.
std::string BrownText(const std::string& bytes) {
    std::string out;
    for (const std::string& line : Lines(bytes)) {
        size_t i = 0;
        bool any = false;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i])) {
                ++i;
            }
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) {
                ++i;
            }
            if (i == start) {
                break;
            }
            const std::string token = line.substr(start, i - start);
            // The last slash separates the tag, so "and/or/cc" becomes "and/or". A token whose
            // only slash comes first is kept whole, as cutting there would leave an empty word.
            const size_t slash = token.rfind('/');
            const std::string word = slash == std::string::npos || slash == 0
                                         ? token
                                         : token.substr(0, slash);
            out += word;
            out += ' ';
            any = true;
        }
        if (any) {
            out += "\n\n";
        }
    }
    return out;
}

// A word of markup or an address rather than of the text.
bool IsMailJunk(const std::string& token) {
    // Tested on a whole token, so punctuation or text attached to an address is dropped with it.
    return token.find("://") != std::string::npos || token.find('@') != std::string::npos ||
           StartsWith(token, "www.") || token.find('=') != std::string::npos;
}

// The body of a mail: after the headers, without quoted lines, their attribution lines, the
// signature and list footers, and without markup.
std::string MailText(const std::string& bytes) {
    const std::vector<std::string> lines = Lines(bytes);
    size_t i = 0;
    // The first empty line ends the headers; Lines has already removed the '\r', so CRLF mail
    // works too. Without an empty line, everything counts as headers and the body stays empty.
    while (i < lines.size() && !lines[i].empty()) {
        ++i;  // the headers
    }
    std::string body;
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "-- " || line == "--" || StartsWith(line, "_____") ||
            StartsWith(line, "-----Original Message") || StartsWith(line, "----- Original")) {
            break;  // the signature, a list footer or a forwarded message follows
        }
        if (StartsWith(line, ">") || StartsWith(line, "|") ||
            (line.find("wrote:") != std::string::npos) ||
            (line.find("writes:") != std::string::npos)) {
            continue;
        }
        body += line;
        body += '\n';
    }
    // Markup is dropped, entities read as a blank.
    std::string plain;
    // This state outlasts line ends, so a tag spread over several lines is dropped whole. Each
    // closed tag leaves a blank, which keeps "a<br>b" as two words.
    bool inTag = false;
    for (size_t k = 0; k < body.size(); ++k) {
        const char c = body[k];
        if (c == '<') {
            inTag = true;
        } else if (c == '>' && inTag) {
            inTag = false;
            plain += ' ';
        } else if (!inTag) {
            if (c == '&') {
                const size_t semi = body.find(';', k);
                // The distance limit tells an entity from a plain ampersand with a semicolon
                // somewhere later: "&amp;" has distance 4 and becomes a blank. Setting k to the
                // semicolon lets the loop's ++k step past it.
                if (semi != std::string::npos && semi - k <= 8) {
                    plain += ' ';
                    k = semi;
                    continue;
                }
            }
            plain += c;
        }
    }
    std::string out;
    for (const std::string& line : Lines(plain)) {
        std::string kept;
        size_t p = 0;
        while (p < line.size()) {
            while (p < line.size() && IsBlank(line[p])) {
                ++p;
            }
            const size_t start = p;
            while (p < line.size() && !IsBlank(line[p])) {
                ++p;
            }
            if (p > start) {
                const std::string token = line.substr(start, p - start);
                if (!IsMailJunk(token)) {
                    kept += token;
                    kept += ' ';
                }
            }
        }
        // A line left with no words, whether empty from the start or made up of junk, becomes a
        // paragraph break.
        out += kept.empty() ? "\n\n" : kept + "\n";
    }
    return out;
}

// A JSON string literal from `at` (the opening quote) on; `at` ends after the closing quote.
std::string JsonString(const std::string& bytes, size_t* at) {
    std::string out;
    size_t i = *at + 1;
    while (i < bytes.size() && bytes[i] != '"') {
        if (bytes[i] == '\\' && i + 1 < bytes.size()) {
            const char e = bytes[++i];
            if (e == 'n' || e == 't' || e == 'r') {
                out += ' ';
            } else if (e == 'u') {
                // i stands on the 'u', so adding 4 reaches the last hex digit and the common ++i
                // below passes it. In a truncated escape i may pass the end, which the loop
                // condition catches.
                i += 4;  // non-Latin escapes are no word of the keyboard
                out += ' ';
            } else {
                out += e;
            }
        } else {
            out += bytes[i];
        }
        ++i;
    }
    *at = i + 1;
    return out;
}

// The strings of an array, or the "text" fields of its objects; keys and other fields are not
// text.
std::string JsonText(const std::string& bytes) {
    std::string out;
    std::string lastKey;
    size_t i = 0;
    int objects = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '{') {
            ++objects;
            ++i;
        } else if (c == '}') {
            --objects;
            ++i;
        } else if (c == '"') {
            // Reading the string whole also keeps braces inside it out of the object count.
            std::string value = JsonString(bytes, &i);
            size_t next = i;
            while (next < bytes.size() && IsBlank(bytes[next])) {
                ++next;
            }
            // Only a following colon tells a key from a value. In {"id":"7","text":"Hi"} the "7"
            // is dropped because lastKey is "id", then "Hi" is kept.
            if (next < bytes.size() && bytes[next] == ':') {
                lastKey = value;
                i = next + 1;
                continue;
            }
            if (objects == 0 || lastKey == "text") {
                out += value;
                out += "\n\n";
            }
            lastKey.clear();
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

// The match is exact and case-sensitive; for an unknown name *format is left untouched.
bool ParseFormat(const std::string& name, Format* format) {
    const struct {
        const char* name;
        Format format;
    } formats[] = {{"plain", Format::kPlain},
                   {"brown", Format::kBrown},
                   {"mail", Format::kMail},
                   {"json", Format::kJson}};
    for (const auto& f : formats) {
        if (name == f.name) {
            *format = f.format;
            return true;
        }
    }
    return false;
}

std::string ToPlainText(const std::string& bytes, Format format) {
    switch (format) {
        case Format::kBrown:
            return BrownText(bytes);
        case Format::kMail:
            return MailText(bytes);
        case Format::kJson:
            return JsonText(bytes);
        case Format::kPlain:
            break;
    }
    return bytes;
}

uint64_t CountTokens(const std::string& text) {
    uint64_t n = 0;
    bool inToken = false;
    for (char c : text) {
        const bool blank = IsBlank(c);
        // Counts each step from blank to non-blank, so runs of blanks do not matter: "a  b" gives
        // 2.
        n += !blank && !inToken ? 1 : 0;
        inToken = !blank;
    }
    return n;
}

std::string FirstTokens(const std::string& text, uint64_t tokens) {
    uint64_t n = 0;
    bool inToken = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool blank = IsBlank(text[i]);
        if (!blank && !inToken) {
            // Cuts where the first surplus token starts, so blanks before it remain: "a b c" with
            // 2 gives "a b ". Text with no surplus token is returned whole.
            if (n == tokens) {
                return text.substr(0, i);
            }
            ++n;
        }
        inToken = !blank;
    }
    return text;
}

// Each cap is a fraction of the final sum, not of the source's own size. The result has as many
// entries as the shorter input, and no share exceeds what is available.
std::vector<uint64_t> BalanceShares(const std::vector<uint64_t>& available,
                                    const std::vector<double>& caps) {
    const size_t n = std::min(available.size(), caps.size());
    std::vector<uint64_t> used(available.begin(), available.begin() + long(n));
    // The whole shrinks to the largest total that every source's share can hold.
    double total = 0;
    for (uint64_t a : used) {
        total += double(a);
    }
    // Limiting one source shrinks the whole, which lowers the other limits, so the total is
    // recomputed until it drops by less than half a token. For available {100, 10} and caps {0.5,
    // 1} it goes 110, 65, 42.5 and on towards 20, giving shares {10, 10}.
    for (int round = 0; round < 1000; ++round) {
        double next = 0;
        for (size_t i = 0; i < n; ++i) {
            next += std::min(double(available[i]), std::max(caps[i], 0.0) * total);
        }
        const bool settled = total - next < 0.5;
        total = next;
        if (settled) {
            break;
        }
    }
    // Whole tokens, then trimmed until no share passes its cap of the sum actually taken.
    for (size_t i = 0; i < n; ++i) {
        used[i] = std::min(available[i], uint64_t(std::floor(std::max(caps[i], 0.0) * total)));
    }
    for (int round = 0; round < 100; ++round) {
        uint64_t sum = 0;
        for (uint64_t u : used) {
            sum += u;
        }
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            // The limit uses the sum from before this round's cuts, so a cut calls for another
            // round. With caps {0.5, 0.5}, shares {4, 3} sum to 7 and become {3, 3}; the next
            // round finds 6 and changes nothing.
            const auto limit = uint64_t(std::floor(std::max(caps[i], 0.0) * double(sum)));
            if (used[i] > limit) {
                used[i] = limit;
                changed = true;
            }
        }
        if (!changed) {
            break;
        }
    }
    return used;
}

}  // namespace zorvo::modeltext

#pragma once

#include <cstdint>

// A range of the editor's text, exchanged between the bridge, the editor and the preedit: state 0
// when a range is given, -1 for none; start and length (a negative length runs backwards from
// start). The editor's own name for it is ZvEditRange.
struct ZvTextRange {
    static constexpr int32_t kRange = 0;
    static constexpr int32_t kNone = -1;

    int32_t state = kNone;
    int32_t start = 0;
    int32_t length = 0;

    friend bool operator==(const ZvTextRange& a, const ZvTextRange& b) {
        return a.state == b.state && a.start == b.start && a.length == b.length;
    }
    friend bool operator!=(const ZvTextRange& a, const ZvTextRange& b) { return !(a == b); }
};

using ZvEditRange = ZvTextRange;

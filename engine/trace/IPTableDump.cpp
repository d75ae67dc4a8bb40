// The table as text, for test failure messages and the lab tool.

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "trace/IPTable.h"

namespace {

// Row types without a case here come out as "?", so a row with an unexpected type still prints.
const char* TypeName(int type) {
    switch (type) {
        case PenDown:
            return "PenDown";
        case PenUp:
            return "PenUp";
        case Turn:
            return "Turn";
        case DoubleLetter:
            return "DoubleLetter";
        case MergedPenUp:
            return "MergedPenUp";
        case Pause:
            return "Pause";
        case WeakTurn:
            return "WeakTurn";
        case Exit:
            return "Exit";
        case Entry:
            return "Entry";
        case DoubleMember:
            return "DoubleMember";
        case Implied:
            return "Implied";
        case Tap:
            return "Tap";
        default:
            return "?";
    }
}

}  // namespace

// Builds the fixed part of the row first, then adds one " k<index>=<key distance>/<initial
// distance>" entry for each listed key. It takes no lock itself; Dump calls it between Lock and
// Unlock.
std::string ZVCIPTable::DumpRow(const ZVCIPTableRow& row, int keyCount, int nearest) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "#%d %s (%d,%d) points %d..%d mid %d merge %d key %d group %d exit %d "
                  "weight %.2f:",
                  row.m_IPIndex, TypeName(row.m_IPType), row.point.x, row.point.y, row.startIndex,
                  row.endIndex, row.midIndex, row.mergeCount, row.key, row.groupId,
                  row.exitRowIndex, double(row.weight));
    std::string text = line;
    // The nearest keys by initial distance, with their key distances.
    std::vector<std::pair<int, int>> keys;
    // The smaller of the two counts ends the loop, so a layout with more letter keys than
    // kIPKeyCount does not read past that count.
    for (int k = 0; k < std::min(keyCount, kIPKeyCount); ++k) {
        // Keys whose initial distance is zero or negative are left out of the list.
        if (row.initialDistance[k] > 0) {
            keys.emplace_back(row.initialDistance[k], k);
        }
    }
    // Pairs compare by distance first and by key index second, so keys at equal distance print in
    // index order.
    std::sort(keys.begin(), keys.end());
    if (keys.size() > size_t(std::max(nearest, 0))) {
        keys.resize(size_t(nearest));
    }
    for (const auto& [initial, k] : keys) {
        std::snprintf(line, sizeof line, " k%d=%d/%d", k, row.keyDistance[k], initial);
        text += line;
    }
    return text;
}

// Without a database the key count is 0, so each row prints its fixed part and no keys. Both row
// lists are read under one lock, so the text shows a single state of the table.
std::string ZVCIPTable::Dump(int nearest) {
    ZVDbm* dbm = GetDbm();
    const int keys = dbm != nullptr ? dbm->GetLetterKeyCount() : 0;
    std::string text;
    Array<ZVCIPTableRow*>& rows = Lock();
    for (int i = 0; i < rows.GetCount(); ++i) {
        text += DumpRow(*rows[i], keys, nearest);
        text += '\n';
    }
    for (int i = 0; i < doubleRows.GetCount(); ++i) {
        text += "double ";
        text += DumpRow(*doubleRows[i], keys, nearest);
        text += '\n';
    }
    Unlock();
    return text;
}

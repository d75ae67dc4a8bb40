/*
 * Walks a user database image without changing it and describes the first broken rule as text,
 * which a test can compare with the empty string. Check looks at the words first and at the edit
 * history ring only if they hold. CheckWords tests the two limits before following any link, then
 * goes through the hash chains, the deleted list and the reusable list, marking entries in one
 * shared table and collecting text spans for a final pass over the string area. Index 0 ends a
 * chain or list, so entry 0 is never in use.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbm/EditHistory.h"
#include "dbm/UserDbFormat.h"

// What every change of the user words and the edit history must leave: each entry below
// idxLimit on exactly one of the hash chains (used), the deleted list or the reusable list
// (free); chains sorted and filed by their first byte; the used and deleted texts tiling the
// string area; garbageBytes the deleted texts' length; the ring one consistent cycle. An empty
// answer when all hold, else the first broken rule.
namespace udbcheck {

// Reads the text without a bounds check, so the caller must have checked offset and count first.
inline std::string Text(const UdbImage& udb, const UdbWordEntry& e) {
    std::string text;
    for (int i = 0; i < e.charCount; ++i) {
        text += char(zorvo::udb::UnscrambleByte(udb.wordArea[e.textOffset + i]));
    }
    return text;
}

inline std::string CheckWords(const UdbImage& udb) {
    using namespace zorvo::udb;
    const unsigned limit = udb.idxLimit;
    if (limit < 1 || limit > kIndexLimitMax) {
        return "idxLimit " + std::to_string(limit);
    }
    // The entry table, entry 0 included, must end at or before the place where the texts begin.
    if (udb.stringTop > kWordAreaSize || udb.stringTop < kEntrySize * limit) {
        return "stringTop " + std::to_string(udb.stringTop);
    }
    std::vector<int> seen(limit, 0);
    std::vector<std::pair<unsigned, unsigned>> texts;  // offset, count
    for (unsigned c = 0; c < 256; ++c) {
        std::string previous;
        bool first = true;
        for (unsigned i = udb.hashHeads[c]; i != 0; i = EntryAt(&udb, i)->nextIdx) {
            // The range test comes first because it guards the index into seen. Counting visits
            // also stops a chain that loops back on itself, and catches an entry shared by two
            // chains.
            if (i >= limit || seen[i]++ != 0) {
                return "chain " + std::to_string(c) + " meets entry " + std::to_string(i) +
                       " again or past idxLimit";
            }
            const UdbWordEntry& e = *EntryAt(&udb, i);
            if (e.charset == kFreeCharset) {
                return "free entry " + std::to_string(i) + " in chain " + std::to_string(c);
            }
            if (e.charCount < 2 || e.charCount > 32 ||
                e.textOffset + unsigned(e.charCount) > kWordAreaSize) {
                return "entry " + std::to_string(i) + " text out of bounds";
            }
            const std::string text = Text(udb, e);
            // The cast matters for bytes from 0x80 up, which a signed char would turn negative and
            // so never equal to c.
            if (uint8_t(text[0]) != c) {
                return "entry " + std::to_string(i) + " filed under " + std::to_string(c);
            }
            // Equal neighbours pass; only a text lower than the one before it breaks the order.
            if (!first && text < previous) {
                return "chain " + std::to_string(c) + " unsorted at " + text;
            }
            if (e.serial >= udb.serialCounter) {
                return "entry " + std::to_string(i) + " serial not below the counter";
            }
            previous = text;
            first = false;
            texts.emplace_back(e.textOffset, e.charCount);
        }
    }
    unsigned garbage = 0;
    for (unsigned i = udb.deletedHead; i != 0; i = EntryAt(&udb, i)->nextIdx) {
        if (i >= limit || seen[i]++ != 0) {
            return "deleted list meets entry " + std::to_string(i) + " again";
        }
        const UdbWordEntry& e = *EntryAt(&udb, i);
        if (e.charset != kFreeCharset) {
            return "used entry " + std::to_string(i) + " on the deleted list";
        }
        garbage += e.charCount;
        texts.emplace_back(e.textOffset, e.charCount);
    }
    if (garbage != udb.garbageBytes) {
        return "garbageBytes " + std::to_string(udb.garbageBytes) + " for " +
               std::to_string(garbage);
    }
    // Entries here own no text any more, so they add neither to garbage nor to the spans.
    for (unsigned i = udb.freeHead; i != 0; i = EntryAt(&udb, i)->nextIdx) {
        if (i >= limit || seen[i]++ != 0) {
            return "reusable list meets entry " + std::to_string(i) + " again";
        }
        if (EntryAt(&udb, i)->charset != kFreeCharset) {
            return "used entry " + std::to_string(i) + " on the reusable list";
        }
    }
    // Second visits have already returned above, so what fails here is an entry that was never
    // reached.
    for (unsigned i = 1; i < limit; ++i) {
        if (seen[i] != 1) {
            return "entry " + std::to_string(i) + " on no chain or list";
        }
    }
    // Sorted by offset, each text must start where the one before ended, so gaps and overlaps both
    // fail. With stringTop 100, texts of 5 and 3 bytes must lie at 100 and 105 and end at 108.
    // Without texts, stringTop itself must equal kWordAreaSize.
    std::sort(texts.begin(), texts.end());
    unsigned at = udb.stringTop;
    for (const auto& [offset, count] : texts) {
        if (offset != at) {
            return "string area not tiled at " + std::to_string(at);
        }
        at += count;
    }
    if (at != kWordAreaSize) {
        return "string area ends at " + std::to_string(at);
    }
    return "";
}

inline std::string CheckRing(const UdbImage& udb) {
    using namespace zorvo::eh;
    const uint8_t* ring = udb.editHistory;
    const unsigned head = udb.ringHead;
    if (head % 4 != 0) {
        return "ringHead unaligned";
    }
    // A zero length at the head means an empty ring, which is valid only with the head at 0.
    if (ring[head + kCommittedLength] == 0) {
        return head == 0 ? "" : "empty newest record";
    }
    std::vector<std::pair<unsigned, unsigned>> spans;
    unsigned r = head;
    // The bound ends the walk even if the older links never lead back to the head.
    for (unsigned steps = 0; steps <= kMaxRecords; ++steps) {
        const unsigned size = ZVEditHist::SizeOf(ring + r);
        if (r % 4 != 0 || r + size > kRingSize) {
            return "record " + std::to_string(r) + " outside the ring";
        }
        spans.emplace_back(r, r + size);
        const unsigned older = zorvo::ReadU16(ring + r + kOlderLink);
        // Holds for the oldest record too: its older link is the head, whose newer link must name
        // it. A single record links to itself both ways.
        if (zorvo::ReadU16(ring + older + kNewerLink) != r) {
            return "links disagree at " + std::to_string(r);
        }
        if (older == head) {
            // The walk goes by age, so the spans are sorted by place before neighbours are
            // compared. Gaps are allowed; spans 0 to 40 and 36 to 60 are reported at 36.
            std::sort(spans.begin(), spans.end());
            for (size_t i = 1; i < spans.size(); ++i) {
                if (spans[i].first < spans[i - 1].second) {
                    return "records overlap at " + std::to_string(spans[i].first);
                }
            }
            return "";
        }
        r = older;
    }
    return "the ring does not close";
}

inline std::string Check(const UdbImage& udb) {
    const std::string words = CheckWords(udb);
    return words.empty() ? CheckRing(udb) : words;
}

}  // namespace udbcheck

// The final check of a pass's ranked list: candidates that cannot be offered leave, every other
// one is rated against the best, the close ones are shown, a doubles-free reading of the best
// word takes the lead and the candidates with a suggestion class move up behind the lead.

#include "search/FinalCheck.h"

#include <algorithm>
#include <cmath>

#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/KeyCodes.h"
#include "search/SearchDB.h"

namespace zorvo::search {

// Measures how closely each later candidate rivals the lead and reorders the list from that.
// Percent expresses score and penalty relative to the lead, Rivalry sums a score part and a
// penalty part, and AmbiguityOf maps the sum onto the scale at which the classes are cut.
// CheckFinalList needs a list that is already ranked, because entry 0 is the reference. It walks
// the list once, writes its verdicts into the words' own fields and only then partitions the
// pointers, so the rating sees the incoming order.
float ScoreRivalry(float o, float t) {
    if (o <= 50) {
        return 8.0f;
    }
    if (o <= 100) {
        return 5.5f + 2.5f * (o - 50) / 50;
    }
    if (o <= 250) {
        return 3.0f + 2.5f * (o - 100) / 150;
    }
    if (o <= 500) {
        return 1.5f + 1.5f * (o - 250) / 250;
    }
    if (o <= 1000) {
        return 1.5f * (o - 500) / 500;
    }
    return t > 0 ? 0.0f : 2.0f;
}

float Rivalry(float o, float t) {
    float u = ScoreRivalry(o, t);
    // A negative t means the candidate has the lower penalty, which speaks for it even when its
    // score is worse. For o = 300 and t = -30 the score part is 1.8, the sum of 270 adds nothing
    // and s = 30 adds 2.75, so u is 4.55 and the ambiguity 455.
    if (t < 0) {
        const float a = std::fabs(o + t);
        if (a <= 10) {
            u += 3;
        } else if (a <= 20) {
            u += 2.5f + 0.5f * (a - 10) / 10;
        } else if (a <= 35) {
            u += 2.0f + 0.5f * (a - 20) / 15;
        } else if (a <= 55) {
            u += 1.0f + (a - 35) / 20;
        } else if (a <= 100) {
            u += (a - 55) / 45;
        }
        const float s = -t;
        if (s > 120) {
            u += 6.5f;
        } else if (s >= 80) {
            u += 5.0f + 1.5f * (s - 80) / 40;
        } else if (s >= 40) {
            u += 3.5f + 1.5f * (s - 40) / 40;
        } else if (s >= 20) {
            u += 2.0f + 1.5f * (s - 20) / 20;
        } else if (s >= 10) {
            u += 1.0f + (s - 10) / 10;
        } else {
            u += 1;
        }
        return u;
    }
    if (t <= 10) {
        u += 5;
    } else if (t <= 20) {
        u += 3.5f + 1.5f * (t - 10) / 10;
    } else if (t <= 40) {
        u += 2.0f + 1.5f * (t - 20) / 20;
    } else if (t <= 80) {
        u += 1.0f + (t - 40) / 40;
    } else if (t <= 120) {
        u += 2 * (t - 80) / 40 - 1;
    } else {
        u -= 1;
    }
    return u;
}

int AmbiguityOf(float u) {
    if (u > 10) {
        return 999;
    }
    // The cast truncates, so u = 6 gives 598 + 1 = 599, one short of kShownLevel; a candidate is
    // classed only from slightly above 6.
    return u <= 0 ? 1 : int(u / 10 * 998) + 1;
}

}  // namespace zorvo::search

namespace {

constexpr int kClassStrong = 9;
constexpr int kClassMiddle = 10;
constexpr int kClassWeak = 11;
constexpr int kShownLevel = 600;
constexpr int kStrongLevel = 800;
constexpr int kWeakLevel = 450;
constexpr int kMostFrequent = 7;
constexpr int kFrequent = 6;

// The floor of 1 on b keeps a lead value of 0 from dividing by zero. Equal values give 0.5 and 150
// against 100 gives 50.5, which already lies past the limit of 50.
float Percent(float a, float b) {
    return (a - b) * 100 / std::max(b, 1.0f) + 0.5f;
}

}  // namespace

int ZVCSearchDB::CheckFinalList(WordArray& candidates, int /*pass*/) {
    const int noKey = GetSpecialKeyCode(0);
    if (candidates.GetCount() == 0) {
        return noKey;
    }
    ZVWord* w = candidates[0];
    uint8_t reduced[DEFAULT_WORD_SIZE] = {};
    int reducedCount = 0;
    bool armed = false;
    // Collapses runs of the same key in the lead's path, so 5, 5, 9 becomes 5, 9, to be compared
    // with the next two candidates. In the second section the path is copied unchanged.
    if (w->hasDoubles != 0 && w->storedClass == kMostFrequent) {
        const int n = std::min<int>(w->pathLength, DEFAULT_WORD_SIZE);
        for (int i = 0; i < n; ++i) {
            if (secondSection || reducedCount == 0 || reduced[reducedCount - 1] != w->keyPath[i]) {
                reduced[reducedCount++] = w->keyPath[i];
            }
        }
        armed = true;
    }
    w->displayFlag = 1;
    w->ambiguity = 0;
    w->suggestionClass = 0;
    w->displayHint = 0;
    int insertion = -1;
    const bool singleCharacter = w->letterCount == 1 && IsWordChar(CodePageByteToUnicode(
                                                            w->letters.GetAt(0), CurrentCharset));
    // The index advances only at the bottom of the loop, because a removal moves the next
    // candidate into the same slot.
    for (int i = 1; i < candidates.GetCount();) {
        ZVWord* q = candidates[i];
        if (q->letterCount == 0 || q->trailingValue != noKey) {
            candidates.RemoveAt(i);
            ReleaseWord(q, 0, kReleaseFinalCheck);
            continue;
        }
        q->displayFlag =
            q->distanceScore <= 3 * w->distanceScore &&
                    (q->penaltyTotal <= w->penaltyTotal ||
                     (passWeightMode == 0 && q->hasDoubles != 0 &&
                      w->extraRowCount >= q->extraRowCount && w->gapCount >= q->gapCount))
                ? 1
                : 0;
        // The lead's own flag is settled by the first candidate that survives the removal, with
        // the distance test mirrored.
        if (i == 1) {
            w->displayFlag =
                w->distanceScore <= 3 * q->distanceScore && q->penaltyTotal >= w->penaltyTotal ? 1
                                                                                               : 0;
        }
        bool matched = false;
        if (armed && i <= 2 && q->pathLength == reducedCount && q->storedClass >= kFrequent &&
            std::equal(reduced, reduced + reducedCount, q->keyPath)) {
            matched = true;
            armed = false;
        }
        const float o = Percent(q->score, w->score);
        const float t = Percent(q->penaltyScore, w->penaltyScore);
        int v = matched ? 999 : zorvo::search::AmbiguityOf(zorvo::search::Rivalry(o, t));
        int cls = 0;
        if (singleCharacter) {
            // A trace that started on a key offers that key's letter; a one-letter word beside
            // it is then a strong rival.
            const bool startKey = traceStartKey != kNoKey;
            v = startKey ? 999 : 1;
            cls = startKey ? kClassStrong : 0;
        } else {
            cls = v >= kStrongLevel  ? kClassStrong
                  : v >= kShownLevel ? kClassMiddle
                  : v <= kWeakLevel  ? 0
                                     : kClassWeak;
        }
        if (matched) {
            // The exchange of plainScore leaves the front position with the value it had. The old
            // lead lands in second place even when the match came from index 2, and w still points
            // to it, so later candidates go on being rated against the same word.
            std::swap(q->plainScore, w->plainScore);
            w->ambiguity = uint16_t(v);
            q->ambiguity = uint16_t(v);
            candidates[0] = q;
            candidates[i] = w;
            if (i > 1) {
                std::swap(candidates[1], candidates[i]);
            }
        }
        if (i == 1) {
            w->suggestionClass = cls;
            w->ambiguity = uint16_t(v);
        } else if (v > w->ambiguity) {
            w->ambiguity = uint16_t(v);
            w->suggestionClass = cls;
            if (insertion == -1 && v >= kShownLevel) {
                insertion = 0;
            }
        }
        q->ambiguity = uint16_t(v);
        // A later candidate needs at least 600 for a class, while the lead can already carry
        // kClassWeak from 451.
        q->suggestionClass = v >= kShownLevel ? cls : 0;
        if (v >= kShownLevel) {
            if (w->suggestionClass == 0) {
                w->suggestionClass = kClassWeak;
                insertion = 0;
            }
            if (i == insertion + 1) {
                insertion = i;
            }
        }
        ++i;
    }
    // The classed words follow the lead in their order.
    const int from = std::max(insertion + 1, 1);
    // The range starts at 1 or later, so the lead stays put, and the stable form keeps the ranking
    // inside both groups.
    if (from < candidates.GetCount()) {
        ZVWord** data = candidates.GetData();
        std::stable_partition(data + from, data + candidates.GetCount(),
                              [](const ZVWord* x) { return x->suggestionClass != 0; });
    }
    return noKey;
}

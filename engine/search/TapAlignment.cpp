// The tap alignment: the typed keys as the alignment reads them, the incremental alignment of a
// candidate with its greedy corrections, their undo, the score and the re-check.
//
// Every correction is recorded at the last key of its footprint: the pairs the correction itself
// pairs up (an omitted letter with the pair after it, an extra key with the pair after it, a
// repeated tap, both crossed pairs of a transposition, a substitution). A retreat takes plain
// pairs back one at a time and undoes a correction when its footprint is the last thing aligned;
// the undo recomputes the correction's figures from the same keys and letters, so that it takes
// back exactly what was added.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "search/SearchDB.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;

// A relation cell packs the cost into its low five bits and the relation flags above them. Costs 0
// and 31 both mean that the pair is unrelated, which leaves 1 to 30 as real costs.
constexpr int kCostMask = 0x1F;
constexpr int kNoCost = 31;
constexpr uint8_t kCarriageReturn = '\r';
constexpr uint8_t kSpace = ' ';
// Class flags of row 0 of the relation table.
constexpr uint8_t kKeyboardLetter = 0x40;
constexpr uint8_t kAlternateLetter = 0x20;

// Correction kinds as the history records them.
constexpr int kOmittedLetter = 1;
constexpr int kExtraKey = 2;
// Shared by both transpositions that CorrectTapAlignment tries. They are recorded at the later key
// of the crossed pair, so one undo serves both.
constexpr int kTransposition = 3;
constexpr int kSubstitution = 5;

// Penalties.
constexpr int kOmissionPenalty = 12;
constexpr int kDoubledPenalty = 3;
constexpr int kExtraKeyPenalty = 15;
constexpr int kRepeatPenalty = 3;
constexpr int kTranspositionPenalty = 4;
constexpr int kSubstitutionPenalty = 12;
constexpr int kAlternateLetterPenalty = 8;
constexpr int kAlternatePenalty = 10;

constexpr int kCorrectionCount = 5;
constexpr int kImpossible = 100;
// Corrections and repeats are packed into the single byte edits together with the rejected bit, so
// neither limit can be raised without looking at that packing.
constexpr int kMaxCorrections = 7;
constexpr int kMaxRepeats = 15;
constexpr int kCrowdedSpan = 4;
constexpr int kMaxDistance = 255;
constexpr int kStartDistanceBase = 2;

constexpr uint32_t kScoreComplete = 15;
constexpr uint32_t kScorePartial = 16;
constexpr uint32_t kMaxScore = 0xFFFC;
// Lies just above the highest real score, so that a score that was cut off can be told from one
// that reached the maximum.
constexpr uint16_t kOverflowScore = 0xFFFD;

uint8_t ClampDistance(int value) {
    return uint8_t(std::clamp(value, 0, kMaxDistance));
}

uint8_t ClampHits(int value) {
    return uint8_t(std::clamp(value, 0, 255));
}

// A typed alternate of a keyboard letter costs less than an unrelated one.
int SubstitutionPenalty(uint8_t typedClass, uint8_t letterClass) {
    // The full 12 applies unless the wanted letter is a keyboard letter and the typed one an
    // alternate. Then a typed character that is also a keyboard letter costs 8, and one that is
    // only an alternate costs 10.
    if ((letterClass & kKeyboardLetter) == 0 || (typedClass & kAlternateLetter) == 0) {
        return kSubstitutionPenalty;
    }
    return (typedClass & kKeyboardLetter) != 0 ? kAlternateLetterPenalty : kAlternatePenalty;
}

uint16_t ClampScore(uint64_t value) {
    if (value > kMaxScore) {
        return kOverflowScore;
    }
    // A computed 0 is raised to 1, because a score of 0 is read elsewhere as having no score.
    return value == 0 ? 1 : uint16_t(value);
}

}  // namespace

// One correction's terms at a mismatch: its own pairs (besides its run) and its run.
struct ZVCSearchDB::TapCorrection {
    bool possible = false;
    // When false, the correction goes into the repeat count instead of the correction count and
    // does not use up the correction budget.
    bool counted = true;
    bool repeated = false;  // an extra key that repeats a neighbour
    int penalty = 0;
    // Takes the place of the mean pair cost when the correction has no pairs to average.
    int fallback = 0;
    // The own figures are changes to what the record already holds, so they can be negative, as
    // when a correction re-pairs keys that were aligned at a higher cost.
    int ownCost = 0;
    int ownPairs = 0;
    int ownHits = 0;
    TapRun run;
    int lookahead = kImpossible;
};

// --- the typed keys ---

void ZVCSearchDB::SetTapEffortSwitches(int speedClass) {
    // Class 3 and up allows far neighbours and corrections, class 2 corrections with near
    // neighbours only, and lower classes neither. PrepareTypedKeys turns some of these off again
    // when the first key is a digit, so the switches must be set before the keys are prepared.
    const bool wide = speedClass >= 3;
    tapRelationMask.store(wide ? kRelationMaskFar : kRelationMaskNear);
    tapCorrectionsOn = speedClass >= 2;
    tapFarMasksOn = wide;
    tapNearOnly = speedClass <= 1;
}

void ZVCSearchDB::SetTypedKeys(const ByteString& letters, int count) {
    // Takes the smallest of the count, the string's length and the word limit, so extra keys are
    // cut off without notice.
    const int n = std::clamp(std::min(count, letters.GetLength()), 0, DEFAULT_WORD_SIZE);
    std::memcpy(tapTyped, letters.GetData(), size_t(n));
    tapTypedLength = int16_t(n);
    PrepareTypedKeys(true);
}

// Rebuilds everything derived from tapTyped and tapTypedLength. The matching code reads the
// derived copies, so a change to tapTyped has no effect on it until this has run. Pass false while
// tapTyped holds the reversed keys, as RecheckTapCandidate does, to leave tapReversed as it was.
void ZVCSearchDB::PrepareTypedKeys(bool withReversed) {
    const int count = std::clamp<int>(tapTypedLength, 0, DEFAULT_WORD_SIZE);
    tapLetters.Clear();
    tapTypedLetters.Clear();
    tapDigitRun = 0;
    tapLettersOnly = true;
    bool leadingDigits = true;
    for (int i = 0; i < count; ++i) {
        const uint8_t c = tapTyped[i];
        tapTypedTail[i] = c;
        tapLetters.AppendChar(ToLowerByte(c, CurrentCharset));
        tapTypedLetters.AppendChar(c);
        const wchar_t u = CodePageByteToUnicode(c, CurrentCharset);
        tapTypedKeys[i] = dbm != nullptr ? dbm->GetKeyKind(c) : kNoKey;
        tapUpperFlags[i] = IsUpperChar(u) ? 1 : 0;
        tapLetterFlags[i] = IsLetterChar(u) ? 1 : 0;
        tapListedFlags[i] = (ClassOf(c) & kKeyboardLetter) != 0 ? 1 : 0;
        tapSeparatorFlags[i] = IsSymbolChar(u) || c == kCarriageReturn ? 1 : 0;
        if ((ClassOf(c) & kClassLetterOrDigitBits) == 0) {
            tapLettersOnly = false;
        }
        // Counts the digits at the front only: "12ab" gives 2 and "a12" gives 0.
        if (leadingDigits && IsDigitChar(u)) {
            ++tapDigitRun;
            if (i == 0) {
                // A number: no corrections, no far neighbours.
                tapCorrectionsOn = false;
                tapRelationMask.store(kRelationMaskNear);
                tapFarMasksOn = false;
            }
        } else {
            leadingDigits = false;
        }
    }
    for (int i = 1; i < count; ++i) {
        const uint8_t key = tapTypedKeys[i];
        const uint8_t before = tapTypedKeys[i - 1];
        // Flag i says that key i is the same as the key before it, or one of that key's near
        // neighbours. It is stored at the later key of the two, and the repeated-tap tests rely on
        // that.
        bool neighbour = key == before && key != kNoKey;
        if (!neighbour && before < kKeyCount) {
            for (int j = 1; j <= nearNeighbourCount[before] && j < kNeighbourSlots; ++j) {
                neighbour = neighbour || keyNeighbours[before][j] == key;
            }
        }
        tapNeighbourFlags[i] = neighbour ? 1 : 0;
    }
    if (count > 0) {
        tapNeighbourFlags[0] = 0;
        tapFirstLetter = ToLowerByte(tapTyped[0], CurrentCharset);
    }
    tapTyped[count] = 0;
    if (withReversed) {
        for (int i = 0; i < count; ++i) {
            tapReversed[i] = tapTyped[count - 1 - i];
        }
        tapReversed[count] = 0;
    }

    // The keys the dictionary may have at each letter number (the first letter is 1).
    std::fill(std::begin(tapKeyMasks), std::end(tapKeyMasks), 0);
    std::fill(std::begin(tapUnmaskable), std::end(tapUnmaskable), 0);
    const uint8_t apostropheKey =
        dbm != nullptr && dbm->TracksApostrophes() ? dbm->GetKeyKind(uint8_t('\'')) : kNoKey;
    for (int p = 2; p <= count && p < kTapPositions; ++p) {
        const uint8_t key = tapTypedKeys[p - 1];
        bool unmaskable = key >= kMaskKeys;
        // A neighbour whose number does not fit the mask cannot be expressed in it, so the whole
        // position is marked instead of getting a mask that would wrongly exclude that key. The
        // unmaskable test comes first so that neighbourCount is read only for keys below
        // kMaskKeys.
        for (int j = 1; !unmaskable && j < neighbourCount[key]; ++j) {
            const uint8_t n = keyNeighbours[key][j];
            unmaskable = n >= kMaskKeys && n < kKeyCount && keyHasPrintableLabel[n] != 0;
        }
        if (unmaskable) {
            tapUnmaskable[p] = 1;
            continue;
        }
        uint32_t mask = 1u << key | nearMask[key];
        if (tapFarMasksOn) {
            mask |= farMask[key];
        }
        // When the dictionary tracks apostrophes, their key is allowed at every masked position,
        // so that a word with an apostrophe there is not excluded.
        if (apostropheKey < kMaskKeys) {
            mask |= 1u << apostropheKey;
        }
        tapKeyMasks[p] = mask;
    }
    // Joins three neighbouring letter numbers, so letter 3 accepts the keys typed at 2, 3 and 4
    // and a key shifted by one place still fits. One unmaskable position makes the result 0.
    // Positions past the last key add nothing.
    auto combine = [&](int from) {
        uint32_t mask = 0;
        for (int p = from; p < from + 3 && p < kTapPositions; ++p) {
            if (tapUnmaskable[p] != 0) {
                return 0u;
            }
            mask |= tapKeyMasks[p];
        }
        return mask;
    };
    tapThirdMask = count >= 3 ? combine(2) : 0;
    tapFourthMask = count >= 4 ? combine(3) : 0;
}

// --- relations ---

uint8_t ZVCSearchDB::TypedAt(int position) const {
    // Reads outside the array give 0, which lets the look-ahead code probe past the ends. LetterAt
    // does the same for the current record's text.
    return position < 0 || position >= kTapPositions ? 0 : tapTypedTail[position];
}

uint8_t ZVCSearchDB::LetterAt(int position) const {
    const TapCandidate* r = tapCurrent;
    return r == nullptr || position < 0 || position >= r->length ? 0 : r->text[position];
}

uint8_t ZVCSearchDB::ClassOf(uint8_t character) const {
    return searchState != nullptr ? searchState[character] : 0;
}

// Returns 0 for an unrelated pair, so callers must test for 0 before treating the result as a low
// cost. A cost of 1 is what the alignment counts as an exact hit. Which relations count depends on
// tapRelationMask, so the same pair can be related at one effort level and not at another. A typed
// value of 0 would read the class flags in row 0, not a relation.
int ZVCSearchDB::RelationCost(uint8_t typed, uint8_t letter) const {
    if (searchState == nullptr) {
        return 0;
    }
    const uint8_t cell = searchState[typed * 256 + letter];
    const int cost = cell & kCostMask;
    if ((cell & tapRelationMask.load()) == 0 || cost == 0 || cost == kNoCost) {
        return 0;
    }
    return cost;
}

bool ZVCSearchDB::IsLetterOrDigitAt(int position) const {
    return (ClassOf(TypedAt(position)) & kClassLetterOrDigitBits) != 0;
}

// A lone trailing space counts as already consumed: a text of four characters that ends in a space
// is done at textPos 3.
bool ZVCSearchDB::TextConsumed(const TapCandidate* record) {
    return record->textPos >= record->length ||
           (record->textPos + 1 == record->length && record->text[record->length - 1] == kSpace);
}

// All typed keys must be aligned, except that with tapCompleteOrEnd a fully consumed text is
// enough even if keys are left over. Repeats do not count against the budget here.
bool ZVCSearchDB::IsValidAlignment(const TapCandidate* record) const {
    const bool aligned =
        record->keyPos == tapTypedLength ||
        (tapCompleteOrEnd && TextConsumed(record) && record->keyPos <= tapTypedLength);
    return aligned && !record->Rejected() && record->Corrections() <= tapCorrectionBudget;
}

// Follows related pairs until one fails or either side ends. The result is 0 at an end and
// otherwise the failing pair's number counted from 1, so 1 means that the very first pair failed.
// From key 2 of 5 and letter 3 of 7, two good pairs and then a bad one give length 2, result 3 and
// remaining 2, the larger of 1 key and 2 letters left.
ZVCSearchDB::TapRun ZVCSearchDB::MeasureRelatedRun(int keyPosition, int textPosition) const {
    TapRun run;
    const int keys = tapTypedLength;
    const int letters = tapCurrent != nullptr ? tapCurrent->length : 0;
    int i = 0;
    bool unrelated = false;
    while (keyPosition + i < keys && textPosition + i < letters) {
        const int cost = RelationCost(TypedAt(keyPosition + i), LetterAt(textPosition + i));
        if (cost == 0) {
            unrelated = true;
            break;
        }
        run.cost += cost;
        run.hits += cost == 1 ? 1 : 0;
        ++i;
    }
    run.length = i;
    run.remaining = std::max(0, std::max(keys - (keyPosition + i), letters - (textPosition + i)));
    run.result = unrelated ? i + 1 : 0;
    return run;
}

// Measures what follows once key k is taken for letter h. If the next pair is unrelated as well,
// the length stays 0, so the pairs beyond it are not added to the distance; they only lower the
// estimate of what remains, with 1 added for the bad pair.
ZVCSearchDB::TapRun ZVCSearchDB::SubstitutionRun(int k, int h) const {
    TapRun run;
    const bool hasNextKey = k + 1 < tapTypedLength;
    const int letters = tapCurrent->length;
    const TapRun after = MeasureRelatedRun(k + 2, h + 2);
    if (!hasNextKey) {
        run.remaining = std::max(0, letters - h - 1);
        return run;
    }
    const int cost = h + 1 < letters ? RelationCost(TypedAt(k + 1), LetterAt(h + 1)) : 0;
    if (cost == 0) {
        run.remaining = after.remaining + 1;
        return run;
    }
    run.length = after.length + 1;
    run.cost = cost + after.cost;
    run.hits = (cost == 1 ? 1 : 0) + after.hits;
    run.remaining = after.remaining;
    run.result = after.result;
    return run;
}

// Walks back from (key a, letter b) while pairing each key with the letter one place later is
// worth it; returns the key position where the walk stopped.
int ZVCSearchDB::ShiftBackOnText(int a, int b, int& balance, int& hits) const {
    while (a >= 0 && b >= 0) {
        const int e = RelationCost(TypedAt(a), LetterAt(b));
        const int d = RelationCost(TypedAt(a), LetterAt(b + 1));
        // The balance is the gain so far, and a worse pair is accepted only while it costs less
        // than that. From 0, a pair going from 4 to 1 brings it to 3, the next from 1 to 3 lowers
        // it to 1, and a further loss of 1 stops the walk.
        if (d == 0 || d - e >= balance) {
            break;
        }
        balance += e - d;
        hits += (d == 1 ? 1 : 0) - (e == 1 ? 1 : 0);
        --a;
        --b;
    }
    return a;
}

// The same with each letter paired with the key one place later.
int ZVCSearchDB::ShiftBackOnKeys(int a, int b, int& balance, int& hits) const {
    while (a >= 0 && b >= 0) {
        const int e = RelationCost(TypedAt(a), LetterAt(b));
        const int d = RelationCost(TypedAt(a + 1), LetterAt(b));
        if (d == 0 || d - e >= balance) {
            break;
        }
        balance += e - d;
        hits += (d == 1 ? 1 : 0) - (e == 1 ? 1 : 0);
        --a;
        --b;
    }
    return a;
}

// --- the corrections' own terms (shared by the correction and its undo) ---

void ZVCSearchDB::OmissionTerms(int k, int h, TapCorrection& c) const {
    // Prices a missing letter h before key k. It reads the keys, letters and relation costs
    // without touching the record, and UndoTapCorrection calls it again for the amount to take
    // back. For that to match, the typed keys up to that point and the relation mask must be
    // unchanged in between.
    const bool hasPrevious = k > 0 && h > 0;
    const uint8_t tp = hasPrevious ? TypedAt(k - 1) : 0;
    const uint8_t c0 = LetterAt(h);
    const uint8_t cp = hasPrevious ? LetterAt(h - 1) : 0;
    c.penalty = kOmissionPenalty;
    c.counted = true;
    // A missing second letter of a pair is cheap, and the previous key is paired a second time.
    // With "leter" typed for "letter", and e unrelated to t, key 3 meets the second t: the penalty
    // is 3 instead of 12, plus the cost of t against t.
    if (hasPrevious && c0 == cp && Related(tp, c0)) {
        const int cost = RelationCost(tp, c0);
        c.penalty = kDoubledPenalty;
        c.ownCost += cost;
        c.ownPairs += 1;
        c.ownHits += cost == 1 ? 1 : 0;
    }
    const bool wordMark = (ClassOf(c0) & kClassWordMark) != 0;
    // A word mark may be left out for free and is booked as a repeat, not as a correction.
    if (wordMark) {
        c.penalty = 0;
        c.counted = false;
    }
    if (!hasPrevious || !Related(tp, c0) || !Related(tp, cp)) {
        return;
    }
    int gain = 0;
    int hits = 0;
    // The letter may have been missed earlier than the point where the mismatch shows. This tries
    // to move the earlier keys one letter on and collects what that would save.
    const int stop = ShiftBackOnText(k - 1, h - 1, gain, hits);
    const int shifted = (k - 1) - stop;
    if (gain <= 0) {
        return;
    }
    int newPenalty = kOmissionPenalty;
    if (shifted > 0) {
        const int j = stop + 1;
        const int letter = h - 1 - (k - 1 - j);
        const int x = RelationCost(TypedAt(j), LetterAt(letter));
        const int y = RelationCost(TypedAt(j), LetterAt(letter + 1));
        if (LetterAt(letter) == LetterAt(letter + 1) && y != 0) {
            gain -= x;
            newPenalty = kDoubledPenalty;
        } else if (y > x) {
            gain += y - x;
        }
    }
    // The earlier position must beat the plain one by at least 1 after the change of penalty. A
    // gain of 4 wins from 12 to 12, but loses against a doubled letter at 3, since 4 + 3 - 12 is
    // negative.
    if (gain + c.penalty - newPenalty >= 1) {
        c.penalty = newPenalty;
        c.ownCost -= gain;
        c.ownPairs += shifted;
        c.ownHits += hits;
        c.counted = true;
    }
}

// Key k repeats key k - 1 when the two are the same or near keys and both fit the same letter.
// Position 0 has no key before it and gives false.
bool ZVCSearchDB::IsRepeatTap(int k, int letter) const {
    if (k < 1 || letter < 0) {
        return false;
    }
    const uint8_t c = LetterAt(letter);
    return tapNeighbourFlags[std::min(k, kTapPositions - 1)] != 0 && Related(TypedAt(k), c) &&
           Related(TypedAt(k - 1), c);
}

// The counterpart of OmissionTerms for a key too many. A repeated tap costs 3 and is paired with
// the letter before it. Any other extra key costs 15, unless the surplus can be moved back to an
// earlier key at a gain. The undo relies on getting the same terms from the same keys and letters.
void ZVCSearchDB::ExtraKeyTerms(int k, int h, TapCorrection& c) const {
    const bool hasPrevious = k > 0 && h > 0;
    const uint8_t tp = hasPrevious ? TypedAt(k - 1) : 0;
    const uint8_t t0 = TypedAt(k);
    const uint8_t cp = hasPrevious ? LetterAt(h - 1) : 0;
    c.counted = true;
    c.repeated = hasPrevious && IsRepeatTap(k, h - 1);
    if (c.repeated) {
        const int cost = RelationCost(t0, cp);
        c.penalty = kRepeatPenalty;
        c.ownCost += cost;
        c.ownPairs += 1;
        c.ownHits += cost == 1 ? 1 : 0;
        c.fallback = std::max(cost, RelationCost(tp, cp));
        return;
    }
    c.penalty = kExtraKeyPenalty;
    if (!hasPrevious || !Related(t0, cp) || !Related(tp, cp)) {
        return;
    }
    int gain = 0;
    int hits = 0;
    const int stop = ShiftBackOnKeys(k - 1, h - 1, gain, hits);
    const int shifted = (k - 1) - stop;
    if (gain <= 0) {
        return;
    }
    int newPenalty = kExtraKeyPenalty;
    if (shifted > 0) {
        const int j = stop + 1;
        const uint8_t letter = LetterAt(h - 1 - (k - 1 - j));
        const int own = RelationCost(TypedAt(j), letter);
        const int later = RelationCost(TypedAt(j + 1), letter);
        if (tapNeighbourFlags[std::min(j + 1, kTapPositions - 1)] != 0 && later != 0 && own != 0) {
            gain -= own;
            newPenalty = kRepeatPenalty;
        } else if (later > own) {
            gain += later - own;
        }
    }
    if (gain + c.penalty - newPenalty >= 1) {
        c.penalty = newPenalty;
        c.ownCost -= gain;
        c.ownPairs += shifted;
        c.ownHits += hits;
    }
}

// The distance a repeated tap of key k after the whole text adds (letter h - 1 is the last).
int ZVCSearchDB::EndRepeatFigure(int k, int h, int* hits) const {
    *hits = 0;
    // The plain figure is the pair's cost plus 3, so a pair of cost 1 adds 4. If moving the
    // surplus back gains more than its penalty, the figure is negative and lowers the distance: a
    // gain of 18 against 15 gives -3. The hits are filled in only in that second case.
    const int plain = RelationCost(TypedAt(k), LetterAt(h - 1)) + kRepeatPenalty;
    int gain = 0;
    int shiftHits = 0;
    const int stop = ShiftBackOnKeys(k - 1, h - 1, gain, shiftHits);
    const int j = stop + 1;
    const bool shifted = stop < k - 1;
    const int penalty = shifted && tapNeighbourFlags[std::min(j, kTapPositions - 1)] != 0 &&
                                IsRepeatTap(j, h - 1 - (k - 1 - j))
                            ? kRepeatPenalty
                            : kExtraKeyPenalty;
    if (gain > penalty) {
        *hits = shiftHits;
        return penalty - gain;
    }
    return plain;
}

// --- record state ---

void ZVCSearchDB::ResetAlignment(TapCandidate* r) {
    r->edits = 0;
    r->exactHits = 0;
    r->keyPos = 0;
    r->textPos = 0;
    r->distance = 0;
    r->resumePos = 0;
    r->score = 0;
    r->history[0] = r->history[1] = r->history[2] = 0;
}

// Marks the record but leaves its alignment in place. FollowTypedKeys and RetreatTapAlignment
// clear the bit when the typed keys change enough to give the record another chance.
void ZVCSearchDB::RejectTapCandidate(TapCandidate* r) {
    r->edits |= TapCandidate::kRejectedBit;
    r->SetFiling(TapCandidate::kFilingRejected);
}

// Holds the three newest corrections, newest first, and the oldest drops out without notice. An
// entry of 0 means none. When a retreat needs a correction that has dropped out, the record is
// reset and aligned again from its start.
void ZVCSearchDB::PushHistory(TapCandidate* r, int kind, int position) {
    r->history[2] = r->history[1];
    r->history[1] = r->history[0];
    r->history[0] = uint8_t(kind << TapCandidate::kHistoryKindShift |
                            (position & TapCandidate::kHistoryPositionMask));
}

// Call this before changing the distance or the history: false means that the record is now
// rejected and the correction must not be applied.
bool ZVCSearchDB::CountCorrection(TapCandidate* r, bool counted, int position) {
    if (!counted) {
        if (r->Repeats() >= kMaxRepeats) {
            RejectTapCandidate(r);
            return false;
        }
        r->edits = uint8_t(r->edits + (1 << TapCandidate::kRepeatShift));
        return true;
    }
    // Refuses a third correction close behind two others. At position 6, with earlier ones at 4
    // and 3, the gaps are 2 and 3, both below 4, so the record is rejected even if the budget
    // would allow more.
    const bool crowded = r->history[0] != 0 && r->history[1] != 0 &&
                         position - TapCandidate::HistoryPosition(r->history[0]) < kCrowdedSpan &&
                         position - TapCandidate::HistoryPosition(r->history[1]) < kCrowdedSpan;
    const int next = r->Corrections() + 1;
    if (crowded || next > kMaxCorrections || next > tapCorrectionBudget) {
        RejectTapCandidate(r);
        return false;
    }
    r->edits = uint8_t((r->edits & ~TapCandidate::kCorrectionMask) | next);
    return true;
}

// --- the alignment ---

int ZVCSearchDB::AlignTapCandidate(uint16_t index) {
    TapCandidate* r = tapCandidates.At(index);
    tapCurrent = r;
    tapCurrentIndex = index;
    if ((r->flags & TapCandidate::kFlagSuperseded) != 0) {
        r->SetFiling(TapCandidate::kFilingSetAside);
        return 0;
    }
    // A waiting position makes sense only for keys that are all letters or digits. Otherwise the
    // record goes back to its last aligned key, so that it is looked at now.
    if (!tapLettersOnly) {
        r->resumePos = r->keyPos;
    }
    tapCorrectionBudget = CorrectionAllowance(0, r->length);
    return FollowTypedKeys();
}

// Aligns from the first key with the record's starting distance, whatever state it held.
// tapCurrent is set first because LetterAt and the correction code read the text through it.
int ZVCSearchDB::StartTapAlignment(TapCandidate* r, uint16_t index) {
    tapCurrent = r;
    tapCurrentIndex = index;
    tapCorrectionBudget = CorrectionAllowance(0, r->length);
    r->score = 0;
    r->exactHits = 0;
    r->resumePos = 0;
    r->textPos = 0;
    r->keyPos = 0;
    r->edits = 0;
    r->history[0] = r->history[1] = r->history[2] = 0;
    r->distance = ClampDistance(r->StartDistance() + kStartDistanceBase);
    return AdvanceTapAlignment();
}

int ZVCSearchDB::FollowTypedKeys() {
    TapCandidate* r = tapCurrent;
    const int count = tapTypedLength;
    // A record is settled when no key is left that it has to look at. A resumePos beyond the last
    // key means that it waits: with 6 stored, it is passed over until 7 keys are typed.
    auto settled = [&]() {
        return r->resumePos > count - 1 || (tapCompleteOrEnd && TextConsumed(r));
    };
    if (count >= r->keyPos && settled()) {
        // One more key was typed and the record had already aligned that many, so its score is
        // still good.
        if (tapKeyAdded && r->resumePos == count && r->score != 0) {
            return 0;
        }
        r->SetFiling(TapCandidate::kFilingLive);
        r->edits &= uint8_t(~TapCandidate::kRejectedBit);
        if (tapExtensionMode) {
            return 0;
        }
        return ScoreTapStep(r, IsValidAlignment(r), tapCompleteOrEnd);
    }
    int result = 0;
    // Keys were taken back, so the alignment is shortened before anything is added.
    if (r->keyPos > count) {
        result = RetreatTapAlignment();
    }
    // In extension mode the part below the floor counts as agreed: both sides start there with no
    // distance and no corrections.
    if (tapExtensionMode && r->keyPos < tapSettledFloor) {
        r->keyPos = r->textPos = r->resumePos = uint8_t(tapSettledFloor);
        r->distance = 0;
        r->exactHits = 0;
        r->edits = 0;
        r->score = 0;
        r->history[0] = r->history[1] = r->history[2] = 0;
    }
    const bool consumed = tapCompleteOrEnd && TextConsumed(r);
    if (settled()) {
        return consumed ? 1 : result;
    }
    if (consumed) {
        return 1;
    }
    return AdvanceTapAlignment();
}

// Exactly one key is left after the whole text, and it is the same as or near the key before it.
// Such a key may be a second tap on the last letter, which the main loop cannot handle because it
// needs a letter to compare.
bool ZVCSearchDB::EndCaseApplies(const TapCandidate* r) const {
    const int count = tapTypedLength;
    return tapCorrectionsOn && !tapCompleteOrEnd && !r->Rejected() && r->keyPos + 1 == count &&
           r->length > 0 && TextConsumed(r) && r->textPos > 0 &&
           tapNeighbourFlags[std::min(count - 1, kTapPositions - 1)] != 0;
}

int ZVCSearchDB::AdvanceTapAlignment() {
    TapCandidate* r = tapCurrent;
    const int count = tapTypedLength;
    // A correction chosen at the last key had nothing after it to judge by. It is taken back
    // first, so that the newly typed keys can lead to a different choice.
    UndoEndCorrection();
    bool undoTried = false;
    bool waits = false;
    for (;;) {
        while (!waits && r->keyPos < count && r->textPos < r->length && r->resumePos < count &&
               !r->Rejected() && r->Corrections() <= tapCorrectionBudget) {
            if (tapCompleteOrEnd && TextConsumed(r)) {
                break;
            }
            const int cost = RelationCost(TypedAt(r->keyPos), LetterAt(r->textPos));
            if (cost != 0) {
                r->distance = ClampDistance(r->distance + cost);
                r->exactHits = ClampHits(r->exactHits + (cost == 1 ? 1 : 0));
                ++r->keyPos;
                ++r->textPos;
                r->resumePos = r->keyPos;
                continue;
            }
            // Without corrections the first unrelated pair ends the record.
            if (!tapCorrectionsOn) {
                RejectTapCandidate(r);
                return 0;
            }
            if (tapLettersOnly) {
                // Finds the key position before which a correction cannot be judged yet. With
                // keyPos and textPos at 2, a length of 8 and a budget of 1, 2 + 8 - 1 - 2 - 1
                // gives 6. If only 4 keys are typed, the record stores 6 and sleeps until the
                // seventh key.
                const int settle = std::max(
                    r->textPos + r->length - tapCorrectionBudget - r->keyPos - 1, count - 1);
                if (settle > count - 1) {
                    // Too early to correct: the record waits for more keys.
                    r->resumePos = uint8_t(std::min(settle, 255));
                    waits = true;
                    break;
                }
            }
            CorrectTapAlignment(r->keyPos, r->textPos);
            r->resumePos = r->keyPos;
        }
        if (waits) {
            break;
        }
        if (EndCaseApplies(r)) {
            const int k = r->keyPos;
            const int h = r->textPos;
            if (IsRepeatTap(k, h - 1)) {
                if (!CountCorrection(r, true, k)) {
                    break;
                }
                int hits = 0;
                const int figure = EndRepeatFigure(k, h, &hits);
                r->distance = ClampDistance(r->distance + figure);
                r->exactHits = ClampHits(r->exactHits + hits);
                PushHistory(r, kExtraKey, k);
                ++r->keyPos;
                r->resumePos = r->keyPos;
                continue;
            }
        }
        // One further try: take back a correction that ends at the last key and run the loop
        // again. An unchanged newest history entry shows that nothing was taken back, and
        // undoTried keeps this from repeating without end.
        if (undoTried || r->Rejected()) {
            break;
        }
        undoTried = true;
        const uint8_t before = r->history[0];
        UndoEndCorrection();
        if (r->history[0] == before) {
            break;
        }
    }
    if (tapExtensionMode) {
        return 0;
    }
    const bool valid = IsValidAlignment(r);
    tapLastResult = valid;
    return ScoreTapStep(r, valid, tapCompleteOrEnd);
}

// Runs greedily: it weighs five corrections at the mismatch, applies one together with the related
// pairs that follow it, and starts over if the next pair does not fit either. The record's
// positions are stored after each round, so a later rejection leaves them at the last applied
// correction.
void ZVCSearchDB::CorrectTapAlignment(int k, int h) {
    TapCandidate* r = tapCurrent;
    const int count = tapTypedLength;
    while (k < count && h < r->length && !r->Rejected() &&
           r->Corrections() <= tapCorrectionBudget && RelationCost(TypedAt(k), LetterAt(h)) == 0) {
        const uint8_t t0 = TypedAt(k);
        const bool hasNextKey = k + 1 < count;
        const bool hasNextLetter = h + 1 < r->length;
        const bool hasPrevious = k > 0 && h > 0;
        const uint8_t tp = hasPrevious ? TypedAt(k - 1) : 0;
        const uint8_t c0 = LetterAt(h);
        const uint8_t c1 = hasNextLetter ? LetterAt(h + 1) : 0;
        const uint8_t cp = hasPrevious ? LetterAt(h - 1) : 0;
        const bool separator = tapSeparatorFlags[std::min(k, kTapPositions - 1)] != 0;
        const bool letterOrDigit = IsLetterOrDigitAt(k);
        const int baseCount = r->Corrections() + 1;
        const TapRun substitution = SubstitutionRun(k, h);

        TapCorrection options[kCorrectionCount];
        for (TapCorrection& option : options) {
            option.fallback = 2 * farKeyCost;
            option.ownHits = 0;
        }
        // 1: omitted letter.
        {
            TapCorrection& c = options[0];
            c.run = MeasureRelatedRun(k, h + 1);
            c.possible = hasNextLetter && c.run.result != 1 &&
                         !((separator || !letterOrDigit) && !Related(t0, c1));
            if (c.possible) {
                OmissionTerms(k, h, c);
            }
        }
        // 2: extra key.
        {
            TapCorrection& c = options[1];
            c.run = MeasureRelatedRun(k + 1, h);
            // Has to run before the test below, which reads c.repeated: an extra key at the very
            // end is accepted only as a repeated tap.
            ExtraKeyTerms(k, h, c);
            c.possible =
                !(!hasNextKey && !c.repeated) && !separator && c.run.result != 1 && letterOrDigit;
        }
        // 3: transposition of the previous pair.
        {
            TapCorrection& c = options[2];
            c.penalty = kTranspositionPenalty;
            if (hasPrevious && Related(tp, cp) && Related(tp, c0) && Related(t0, cp)) {
                const int previous = RelationCost(tp, cp);
                const int a = RelationCost(tp, c0);
                const int b = RelationCost(t0, cp);
                // The previous pair is already in the distance, so its cost is taken out and the
                // crossed pairs go in. With a previous cost of 5 and crossed costs of 1 and 1, the
                // change is -3. It adds just one pair for the same reason.
                c.ownCost = a + b - previous;
                c.ownPairs = 1;
                c.ownHits = (a == 1) + (b == 1) - (previous == 1);
                c.run = substitution;
                c.possible = true;
            }
        }
        // 4: transposition of the current pair.
        {
            TapCorrection& c = options[3];
            c.penalty = kTranspositionPenalty;
            if (hasNextKey && hasNextLetter && Related(t0, c1) && Related(TypedAt(k + 1), c0)) {
                const int a = RelationCost(t0, c1);
                const int b = RelationCost(TypedAt(k + 1), c0);
                c.ownCost = a + b;
                c.ownPairs = 2;
                c.ownHits = (a == 1) + (b == 1);
                c.run = MeasureRelatedRun(k + 2, h + 2);
                c.possible = true;
            }
        }
        // 5: substitution.
        {
            TapCorrection& c = options[4];
            c.penalty = kSubstitutionPenalty;
            c.run = substitution;
            c.possible = letterOrDigit && !separator;
        }
        int best = kImpossible;
        for (int j = 0; j < kCorrectionCount; ++j) {
            TapCorrection& c = options[j];
            if (!c.possible) {
                c.lookahead = kImpossible;
                continue;
            }
            // Estimates the corrections in total: those used, this one if it counts, and what lies
            // beyond its run. Substitution is charged one more, so that a correction that brings
            // the rest into line is preferred.
            c.lookahead = (c.counted ? baseCount : baseCount - 1) + c.run.remaining +
                          (j == kCorrectionCount - 1 ? 1 : 0);
            best = std::min(best, c.lookahead);
        }
        if (best + 2 > kImpossible - 1) {
            RejectTapCandidate(r);
            return;
        }
        // Candidates within 1 of the best estimate compete on mean pair cost plus penalty. An
        // extra key with penalty 15 and a run of 3 pairs costing 4 has an integer mean of 1 and
        // scores 1600. A substitution with 2 pairs costing 2 scores 1300 and wins. On a tie the
        // earlier option stays.
        int winner = -1;
        int winnerCost = 0;
        for (int j = 0; j < kCorrectionCount; ++j) {
            const TapCorrection& c = options[j];
            if (c.lookahead > best + 1) {
                continue;
            }
            const int pairs = c.ownPairs + c.run.length;
            const int mean = pairs > 0 ? (c.ownCost + c.run.cost) / pairs : c.fallback;
            const int cost = 100 * mean + 100 * c.penalty;
            if (winner < 0 || cost < winnerCost) {
                winner = j;
                winnerCost = cost;
            }
        }
        TapCorrection& c = options[winner];
        // The reduced penalty is applied only after the choice, so substitution competes at its
        // full 12. The undo works out the same reduced figure from the two characters.
        if (winner == 4) {
            c.penalty = SubstitutionPenalty(ClassOf(t0), ClassOf(c0));
        }
        int kind = kSubstitution;
        int position = k;
        switch (winner) {
            case 0:
                kind = kOmittedLetter;
                break;
            case 1:
                kind = kExtraKey;
                // The position names the last key of the footprint. For a plain extra key that is
                // the key after it, whose pair is taken back along with it.
                position = c.repeated ? k : k + 1;
                break;
            case 2:
                kind = kTransposition;
                break;
            case 3:
                kind = kTransposition;
                position = k + 1;
                break;
            default:
                break;
        }
        if (!CountCorrection(r, c.counted, position)) {
            return;
        }
        r->distance = ClampDistance(r->distance + c.ownCost + c.run.cost + c.penalty);
        r->exactHits = ClampHits(r->exactHits + c.ownHits + c.run.hits);
        PushHistory(r, kind, position);
        // Omission moves the text one place further than the keys, and an extra key does the
        // opposite. In the "leter" example the run of 2 takes key 3 and letter 3 to 5 and 6, the
        // ends of both.
        switch (winner) {
            case 0:
                h += c.run.length + 1;
                k += c.run.length;
                break;
            case 1:
                k += c.run.length + 1;
                h += c.run.length;
                break;
            case 3:
                k += c.run.length + 2;
                h += c.run.length + 2;
                break;
            default:
                k += c.run.length + 1;
                h += c.run.length + 1;
                break;
        }
        r->keyPos = uint8_t(std::min(k, 255));
        r->textPos = uint8_t(std::min(h, 255));
    }
}

// --- taking keys back ---

void ZVCSearchDB::UndoTapCorrection() {
    // Expects the newest correction's footprint to end at keyPos - 1, which both callers check.
    // The history stores only kind and key position, so the letter position is worked out from
    // textPos and the amounts are computed anew.
    TapCandidate* r = tapCurrent;
    const uint8_t newest = r->history[0];
    const int kind = TapCandidate::HistoryKind(newest);
    const int p = TapCandidate::HistoryPosition(newest);
    const int after = r->textPos;  // the text position right after the correction's footprint
    int distance = r->distance;
    int hits = r->exactHits;
    int keyPos = r->keyPos;
    int textPos = after;
    bool counted = true;
    switch (kind) {
        case kOmittedLetter: {
            TapCorrection terms;
            const int k = p;
            const int h = after - 2;
            OmissionTerms(k, h, terms);
            // The pair after the omitted letter is part of the footprint, but its cost came in
            // with the run and is not in the terms, so it is subtracted as well. With key 3 and
            // textPos 5 the omitted letter was 3 and the pair was key 3 with letter 4.
            const int pair = RelationCost(TypedAt(k), LetterAt(h + 1));
            distance -= terms.ownCost + terms.penalty + pair;
            hits -= terms.ownHits + (pair == 1 ? 1 : 0);
            counted = terms.counted;
            keyPos = k;
            textPos = h;
            break;
        }
        case kExtraKey:
            if (IsRepeatTap(p, after - 1)) {
                // CorrectTapAlignment works only while a letter is left, so a repeat recorded with
                // the text used up came from the end case, and its amount is computed by the same
                // function.
                if (after >= r->length) {
                    int endHits = 0;
                    distance -= EndRepeatFigure(p, after, &endHits);
                    hits -= endHits;
                } else {
                    TapCorrection terms;
                    ExtraKeyTerms(p, after, terms);
                    distance -= terms.ownCost + terms.penalty;
                    hits -= terms.ownHits;
                }
                keyPos = p;
            } else {
                TapCorrection terms;
                const int k = p - 1;
                const int h = after - 1;
                ExtraKeyTerms(k, h, terms);
                const int pair = RelationCost(TypedAt(p), LetterAt(h));
                distance -= terms.ownCost + terms.penalty + pair;
                hits -= terms.ownHits + (pair == 1 ? 1 : 0);
                keyPos = k;
                textPos = h;
            }
            break;
        case kTransposition: {
            // Takes back both crossed pairs and stops before them. If the first of them had been
            // aligned normally beforehand, its old cost has already left the distance, so it is
            // not put back here.
            const int a = RelationCost(TypedAt(p - 1), LetterAt(after - 1));
            const int b = RelationCost(TypedAt(p), LetterAt(after - 2));
            distance -= a + b + kTranspositionPenalty;
            hits -= (a == 1) + (b == 1);
            keyPos = p - 1;
            textPos = after - 2;
            break;
        }
        case kSubstitution: {
            const uint8_t t0 = TypedAt(p);
            const uint8_t c0 = LetterAt(after - 1);
            distance -= SubstitutionPenalty(ClassOf(t0), ClassOf(c0));
            keyPos = p;
            textPos = after - 1;
            break;
        }
        default:
            ResetAlignment(r);
            return;
    }
    if (keyPos < 0 || textPos < 0) {
        ResetAlignment(r);
        return;
    }
    if (counted) {
        // With no correction in the low bits, subtracting 1 would borrow from the repeat count, so
        // such a record is rejected instead.
        if (r->Corrections() == 0 || r->Corrections() > tapCorrectionBudget) {
            RejectTapCandidate(r);
            return;
        }
        r->edits = uint8_t(r->edits - 1);
    } else if (r->Repeats() > 0) {
        r->edits = uint8_t(r->edits - (1 << TapCandidate::kRepeatShift));
    }
    r->distance = ClampDistance(distance);
    r->exactHits = ClampHits(hits);
    r->keyPos = uint8_t(keyPos);
    r->textPos = uint8_t(textPos);
    r->history[0] = r->history[1];
    r->history[1] = r->history[2];
    r->history[2] = 0;
}

// Does nothing unless the record is not waiting and the newest correction ends exactly at the last
// aligned key. A correction followed by plain pairs is kept.
void ZVCSearchDB::UndoEndCorrection() {
    TapCandidate* r = tapCurrent;
    if (r->resumePos != r->keyPos || r->edits == 0 || r->history[0] == 0 || r->keyPos == 0 ||
        TapCandidate::HistoryPosition(r->history[0]) != r->keyPos - 1) {
        return;
    }
    UndoTapCorrection();
    r->resumePos = r->keyPos;
}

int ZVCSearchDB::RetreatTapAlignment() {
    TapCandidate* r = tapCurrent;
    const int count = std::max<int>(tapTypedLength, 0);
    while (r->keyPos > count) {
        const uint8_t newest = r->history[0];
        const int p = TapCandidate::HistoryPosition(newest);
        // Something was booked in edits, but the history cannot say where, for example because the
        // entry dropped out of the three slots. The keys cannot be taken back one at a time then,
        // so the record starts over.
        if ((newest == 0 || p == 0 || p >= r->keyPos) && r->edits != 0) {
            ResetAlignment(r);
            break;
        }
        r->edits &= uint8_t(~TapCandidate::kRejectedBit);
        if (newest != 0 && p == r->keyPos - 1) {
            UndoTapCorrection();
            // Checked after each undo: edits still shows older entries, but their history is gone.
            if (r->history[0] == 0 && r->edits != 0) {
                ResetAlignment(r);
                break;
            }
            continue;
        }
        if (r->textPos == 0) {
            ResetAlignment(r);
            break;
        }
        // A plain pair is taken back at the same cost it was added with, so the relation mask must
        // not have changed since.
        --r->keyPos;
        --r->textPos;
        const int cost = RelationCost(TypedAt(r->keyPos), LetterAt(r->textPos));
        r->distance = ClampDistance(r->distance - cost);
        r->exactHits = ClampHits(r->exactHits - (cost == 1 ? 1 : 0));
    }
    r->resumePos = r->keyPos;
    if (tapExtensionMode) {
        return 0;
    }
    return ScoreTapStep(r, IsValidAlignment(r), tapCompleteOrEnd);
}

// --- the score ---

int ZVCSearchDB::ScoreTapCandidate(TapCandidate* record, bool valid) {
    return ScoreTapStep(record, valid, false);
}

int ZVCSearchDB::ScoreTapCandidateEnd(TapCandidate* record, bool valid) {
    return ScoreTapStep(record, valid, true);
}

// Lower scores are better. The return value only says whether a valid record has consumed its
// text; a valid record with text left returns 0 too, so the score has to be read from the record.
int ZVCSearchDB::ScoreTapStep(TapCandidate* r, bool valid, bool end) {
    r->SetFiling(TapCandidate::kFilingLive);
    if (!valid) {
        // Unfinished because it waits for more keys is different from failed: a waiting record
        // keeps its place and is tried again later.
        if (r->keyPos < r->resumePos) {
            r->SetFiling(TapCandidate::kFilingWaiting);
        } else {
            RejectTapCandidate(r);
        }
        return 0;
    }
    const uint64_t f = uint64_t(std::max(secondSection ? tapClassSum : r->FreqClass(), 0));
    const uint64_t typed = uint64_t(std::max<int>(tapTypedLength, 0));
    const uint64_t d = r->distance;
    const bool complete = TextConsumed(r);
    uint64_t n = 0;
    if (complete) {
        n = 500 * d;
        // A nearly exact word with its trailing space gets a fifth off: distance 3 goes from 1500
        // to 1200.
        if (!end && r->length > 0 && r->text[r->length - 1] == kSpace && d <= 3) {
            n = 4 * n / 5;
        }
    } else {
        // A record aligned with extra keys only has no letter to divide by.
        const uint64_t at = std::max<uint64_t>(r->textPos, 1);
        // Each letter not yet reached adds to the cost in proportion to the mean distance so far.
        // With distance 4 and 4 of 6 letters aligned, the last part is 464 / 4 = 116, so n is 2000
        // + 5 * 2 * 116 = 3160.
        n = 500 * d + 5 * uint64_t(r->length - r->textPos) * ((115 * d + r->textPos) / at);
    }
    n *= (r->flags & TapCandidate::kFlagMarked) != 0 ? 9 : 10;
    if (!end && typed == 1 && (f == 7 || (r->length > 0 && r->text[0] == tapFirstLetter))) {
        n /= 4;
    }
    // A higher frequency class and more typed keys both lower the score. For a complete text with
    // distance 4, class 2 and 4 keys the divisor is 2080, and 15 * 20000 / 2080 gives 144. At the
    // end neither counts.
    const uint64_t divisor = end ? 160 : 160 * f + 320 * typed + 480;
    r->score = ClampScore((complete ? kScoreComplete : kScorePartial) * n / divisor);
    return complete ? 1 : 0;
}

// --- the re-check ---

int ZVCSearchDB::RecheckTapCandidate(TapCandidate* record) {
    // Aligns the word afresh in two reserved records, once as typed and once with keys and text
    // both reversed, since greedy corrections can turn out better from the other side. The better
    // score is kept. The three mode settings changed here are not put back.
    tapCompleteOrEnd = false;
    tapExtensionMode = false;
    tapSettledFloor = 0;
    const int length = std::min<int>(record->length, DEFAULT_WORD_SIZE);
    TapCandidate* forward = tapCandidates.At(kTapForwardRecord);
    TapCandidate* backward = tapCandidates.At(kTapBackwardRecord);

    // Copying the record also copies its text pointer. The reserved record's own buffer is put
    // back before the letters are written, otherwise they would go into the source's text.
    uint8_t* forwardText = forward->text;
    *forward = *record;
    forward->text = forwardText;
    std::memcpy(forwardText, record->text, size_t(length));
    forwardText[length] = 0;
    forward->length = uint8_t(length);
    forward->next = 0;
    StartTapAlignment(forward, kTapForwardRecord);

    uint16_t backwardScore = 0;
    // Reversing works only for a whole word: a prefix would start with letters that have not been
    // typed yet.
    if (TextConsumed(record) || (record->freqInfo & TapCandidate::kFiledCompleteBit) != 0) {
        uint8_t* backwardText = backward->text;
        *backward = *record;
        backward->text = backwardText;
        for (int i = 0; i < length; ++i) {
            backwardText[i] = record->text[length - 1 - i];
        }
        backwardText[length] = 0;
        backward->length = uint8_t(length);
        backward->next = 0;
        // The reversed typed keys for one alignment; the effort switches as they were.
        uint8_t typed[kTapPositions + 1];
        std::memcpy(typed, tapTyped, sizeof(typed));
        const uint8_t mask = tapRelationMask.load();
        const bool corrections = tapCorrectionsOn;
        const bool farMasks = tapFarMasksOn;
        std::memcpy(tapTyped, tapReversed, sizeof(tapTyped));
        PrepareTypedKeys(false);
        StartTapAlignment(backward, kTapBackwardRecord);
        std::memcpy(tapTyped, typed, sizeof(typed));
        tapRelationMask.store(mask);
        tapCorrectionsOn = corrections;
        tapFarMasksOn = farMasks;
        PrepareTypedKeys(true);
        // Set a second time because PrepareTypedKeys clears them when the first key is a digit.
        // The first time is needed as well, since the key masks are built according to
        // tapFarMasksOn.
        tapRelationMask.store(mask);
        tapCorrectionsOn = corrections;
        tapFarMasksOn = farMasks;
        backwardScore = backward->score;
        if (backwardScore != 0 && backwardScore < record->score) {
            record->score = backwardScore;
        }
    }
    // The forward result replaces the whole alignment, whereas the backward one passed on only its
    // score, because its positions refer to reversed text. The text pointer and next are kept, so
    // that the record stays where it is linked.
    if (forward->score != 0 && forward->score < record->score) {
        uint8_t* text = record->text;
        const uint16_t next = record->next;
        *record = *forward;
        record->text = text;
        record->next = next;
    }
    // The helpers read the text through tapCurrent, which still points at a reserved record.
    tapCurrent = record;
    // Outside the second section the return value is 0 in every case, and the outcome is just the
    // record's score.
    if (!secondSection) {
        return 0;
    }
    // The record keeps its earlier score if either direction succeeded. It loses it when both
    // failed, and the result is then 0.
    if (forward->score == 0 && backwardScore == 0) {
        record->score = 0;
    }
    return record->score != 0 ? 1 : 0;
}

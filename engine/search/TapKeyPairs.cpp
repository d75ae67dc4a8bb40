// The tap search's key pairs: the pairs of the first typed key or a neighbour with the second
// typed key or a neighbour for which the dictionary has words, their costs and order, the
// alternative pairs the language lists for them, and the copies through which a word fetched
// under an alternative pair enters the candidate store.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineHost.h"
#include "search/SearchDB.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;
using TapKeyPair = zorvo::search::TapKeyPair;

// Decides under which key pairs words are looked up and turns each delivered word into candidate
// records. BuildKeyPairRecords rebuilds the list in one run: plain pairs from the keyboard
// neighbours, then the swapped pair and the pair with the third key, and last the listed
// alternatives, which build on the pairs before them. The list is then ordered cheapest first.
// FileDeliveredRecord takes the word from the spare record, adds up to three respelled copies and
// passes them to FileTapCandidate. A pair's kind, newRecord and pastLimit tell it how to make
// those copies.
constexpr uint8_t kApostrophe = '\'';
// A miss on the first key costs three times one on the second. With a neighbour cost of 2, a
// neighbour of the first key gives 3 * 2 + 1 = 7, a neighbour of the second 3 * 1 + 2 = 5.
constexpr int kFirstKeyFactor = 3;
constexpr int kSingleKeyWeight = 1;
constexpr int kApostropheWeight = 2;
constexpr int kAlternativeSurcharge = 4;
constexpr int kDerivedStartDistance = 4;
// The largest value the four bits of kStartDistanceMask can hold: 0x78 >> 3 = 15.
constexpr int kMaxStartDistance = 15;
constexpr int kMaxDistance = 255;
// The three alternative tables in the order they are searched, with the kind each gives.
constexpr int kAlternativeTables = 3;
// Entry t goes with the hint lists 2t and 2t + 1, so this order has to follow theirs: entry 1
// belongs to lists 2 and 3.
constexpr int32_t kAlternativeKinds[kAlternativeTables] = {zorvo::search::kSwappedLettersPair,
                                                           zorvo::search::kJoinedLettersPair,
                                                           zorvo::search::kSplitLetterPair};
constexpr int kMaxLevel = 1000;
constexpr int kThirdKey = 2;
// The cost of the typed pair itself (3 x 1 + 1), before the alternative's surcharge.
constexpr int kTypedPairCost = kFirstKeyFactor * kSingleKeyWeight + kSingleKeyWeight;

// Compares the keys alone, so the pair found may be of any kind and the caller checks that where
// it matters.
zorvo::search::TapKeyPair* FindPair(Array<zorvo::search::TapKeyPair*>& pairs, uint8_t first,
                                    uint8_t second) {
    for (int i = 0; i < pairs.GetCount(); ++i) {
        if (pairs[i]->firstKey == first && pairs[i]->secondKey == second) {
            return pairs[i];
        }
    }
    return nullptr;
}

bool CheaperPair(const TapKeyPair* a, const TapKeyPair* b) {
    return a->cost < b->cost;
}

// The stable sort keeps pairs of equal cost in the order they were added.
void SortByCost(Array<TapKeyPair*>& pairs) {
    std::stable_sort(pairs.GetData(), pairs.GetData() + pairs.GetCount(), CheaperPair);
}

}  // namespace

// The list owns its pairs, so they are deleted before the pointers are dropped; a pair pointer
// held elsewhere is dangling afterwards.
void ZVCSearchDB::ClearTapKeyPairList() {
    for (int i = 0; i < tapKeyPairs.GetCount(); ++i) {
        delete tapKeyPairs[i];
    }
    tapKeyPairs.Clear();
}

// Starts from an empty list on each call. It stays empty without a database, without a typed key,
// or when the first key is not a letter key.
void ZVCSearchDB::BuildKeyPairRecords() {
    ClearTapKeyPairList();
    if (dbm == nullptr || tapTypedLength < 1) {
        return;
    }
    const int letterKeys = std::min(dbm->GetLetterKeyCount(), kKeyCount);
    const uint8_t first = tapTypedKeys[0];
    if (first >= letterKeys) {
        return;
    }
    const ZVEngineHost* host = GetEngineHost();
    const int layer = host != nullptr ? host->GetKeyboardLayer() : 0;
    const int speedClass = SpeedAccuracyClass();
    const bool digitStart = tapDigitRun > 0;
    const uint8_t typedSecond = tapTypedLength > 1 ? tapTypedKeys[1] : kNoKey;
    const uint8_t secondLetter = tapTypedLength > 1 ? tapLetters.GetAt(1) : 0;
    const bool oneLetter = tapTypedLength == 1;

    // How many entries of a key's neighbour row (the key itself first) a pair may use.
    auto breadth = [&](uint8_t key, bool everyListed) {
        // The near count leaves out the key itself, hence the + 1: with 3 near neighbours in a row
        // of 6, a pair may use 4 entries, or all 6 when everyListed is set. At least 1 is
        // returned, so the typed key itself is tried.
        const int total = std::max<int>(neighbourCount[key], 1);
        const int count = everyListed ? total : std::min<int>(nearNeighbourCount[key] + 1, total);
        return std::max(count, 1);
    };
    auto weight = [&](uint8_t key, int i) {
        // The key itself costs 1, entries up to the near count nearKeyCost, and those beyond it
        // farKeyCost.
        if (i == 0) {
            return kSingleKeyWeight;
        }
        return i < nearNeighbourCount[key] + 1 ? int(nearKeyCost) : int(farKeyCost);
    };
    auto add = [&](uint8_t a, uint8_t b, uint8_t letter, int cost) {
        // The dictionary is asked first, so a pair without words gets no record. The first letter
        // passed on is the typed one even when a is a neighbour of the typed key.
        if (dbm->StartWordEnumeration(a, b, layer, true, oneLetter, tapFirstLetter, letter) == 0) {
            return;
        }
        auto* pair = new TapKeyPair;
        pair->firstKey = a;
        pair->secondKey = b;
        pair->firstLetter = tapFirstLetter;
        pair->secondLetter = letter;
        // The cost is stored in one byte; without the cap a larger sum would wrap round and sort
        // as cheap.
        pair->cost = uint8_t(std::min(cost, 255));
        tapKeyPairs.Append(pair);
    };

    // Normally there is one sweep, with the typed second key or with none if only one key was
    // typed. In the second section a sweep under the first key alone comes before it; its cost of
    // 3 + 1 = 4 for the typed key equals that of the typed pair, and the stable sort keeps it
    // ahead.
    uint8_t sweeps[2] = {typedSecond, kNoKey};
    int sweepCount = 1;
    if (secondSection) {
        sweeps[0] = kNoKey;
        sweeps[1] = typedSecond;
        sweepCount = 2;
    }
    for (int sweep = 0; sweep < sweepCount; ++sweep) {
        const uint8_t second = sweeps[sweep];
        if (second != kNoKey && second >= kKeyCount) {
            continue;
        }
        // The first key opens its whole neighbour row only from speed class 3 on and not after a
        // digit start; the second key does so from class 2.
        const int a = breadth(first, speedClass >= 3 && !digitStart);
        const int b = second == kNoKey ? 1 : breadth(second, speedClass >= 2);
        // The apostrophe pair is an extra for words with an apostrophe that was not typed, so it
        // is dropped when the second letter already is one.
        const bool withApostrophe = dbm->TracksApostrophes() && tapApostropheKey < kMaskKeys &&
                                    second != kNoKey && secondLetter != kApostrophe;
        for (int i = 0; i < a && i < kNeighbourSlots; ++i) {
            // Slot 0 is always the typed key, whatever the row holds there.
            const uint8_t k1 = i == 0 ? first : keyNeighbours[first][i];
            if (k1 >= letterKeys) {
                continue;
            }
            const int part = kFirstKeyFactor * weight(first, i);
            if (second == kNoKey) {
                add(k1, kNoKey, 0, part + kSingleKeyWeight);
                continue;
            }
            for (int j = 0; j < b && j < kNeighbourSlots; ++j) {
                const uint8_t k2 = j == 0 ? second : keyNeighbours[second][j];
                // The second key need not be a letter key: it is held to kKeyCount, while the
                // first is held to letterKeys.
                if (k2 >= kKeyCount) {
                    continue;
                }
                add(k1, k2, secondLetter, part + weight(second, j));
            }
            if (withApostrophe) {
                // With the typed first key this costs 3 + 2 = 5, just behind the typed pair at 4.
                add(k1, tapApostropheKey, kApostrophe, part + kApostropheWeight);
            }
        }
    }
    SortByCost(tapKeyPairs);
    // Runs before the alternatives below, so that the swapped pair is already marked and is not
    // expanded there as a plain one.
    AddSwappedFirstPair();
    if (tapTypedLength > kThirdKey) {
        AddFirstAndThirdKeyPair();
    }

    // The alternative pairs the language lists for the plain pairs made so far.
    const ZVDbm::PairHintRecord& tables = dbm->GetPairHintsA();
    // Leaving here is fine for the order, since the steps above have already sorted what they
    // added.
    if (tables.lists[0] == nullptr) {
        return;
    }
    const int level = GetParameters().lastPassLevel;
    const int defaultValue = speedAccuracyDefault.load();
    // With a default of 500 the bound is 1000 - (500 * 8) / 10 = 600, so on layer 0 a level of 550
    // uses only the entries from the limit on, and a level of 600 uses them all.
    const bool fromLimitOnly =
        layer == 0 && level < kMaxLevel - ((kMaxLevel - defaultValue) * 8) / 10;
    // The count is fixed before the loop, so alternatives appended on the way are not expanded in
    // turn. Nothing may sort the list until the loop ends, or r would skip or repeat pairs.
    const int plainCount = tapKeyPairs.GetCount();
    for (int r = 0; r < plainCount; ++r) {
        // Copied by value, because AddPairAlternative may change the kind and base keys of a pair
        // in the list. A pair taken over before its turn is no longer plain and is skipped.
        const TapKeyPair plain = *tapKeyPairs[r];
        if (plain.kind != zorvo::search::kPlainPair || plain.secondKey == kNoKey ||
            (plain.firstKey == 0 && plain.secondKey == 0)) {
            continue;
        }
        for (int t = 0; t < kAlternativeTables; ++t) {
            const ZVDbm::KeyPairList* bases = tables.lists[2 * t];
            const ZVDbm::KeyPairList* alternatives = tables.lists[2 * t + 1];
            if (bases == nullptr || alternatives == nullptr) {
                continue;
            }
            const int limit = tables.counts[t];
            const int size = std::min(bases->GetCount(), alternatives->GetCount());
            // The two lists run in parallel: entry e of one is the typed pair, entry e of the
            // other its alternative. A negative limit starts at 0.
            for (int e = fromLimitOnly ? std::max(limit, 0) : 0; e < size; ++e) {
                const ZVDbm::KeyPair& base = (*bases)[e];
                if (base.key1 != plain.firstKey || base.key2 != plain.secondKey) {
                    continue;
                }
                const ZVDbm::KeyPair& other = (*alternatives)[e];
                AddPairAlternative(other.key1, other.key2, plain.firstKey, plain.secondKey,
                                   kAlternativeKinds[t], plain.cost, e >= limit);
            }
        }
    }
    SortByCost(tapKeyPairs);
}

// "hte": the words of "th", each with a copy that starts with the typed "ht" and aligns with
// the typed keys at the surcharge of an alternative. Walked from the first key on, and the word
// itself still aligns, as a plain record taken over would.
void ZVCSearchDB::AddSwappedFirstPair() {
    if (dbm == nullptr || tapTypedLength < 2 || dbm->GetCurrentKeyboard() == nullptr) {
        return;
    }
    const int letterKeys = std::min(dbm->GetLetterKeyCount(), kKeyCount);
    const uint8_t first = tapTypedKeys[0];
    const uint8_t second = tapTypedKeys[1];
    // With equal keys a swap would change nothing.
    if (first == second || first >= letterKeys || second >= letterKeys) {
        return;
    }
    TapKeyPair* pair = FindPair(tapKeyPairs, second, first);
    // A pair that already serves as an alternative keeps its kind and base keys.
    if (pair != nullptr && pair->kind != zorvo::search::kPlainPair) {
        return;
    }
    const ZVDbm::Keyboard& keyboard = *dbm->GetCurrentKeyboard();
    if (pair == nullptr) {
        const ZVEngineHost* host = GetEngineHost();
        const int layer = host != nullptr ? host->GetKeyboardLayer() : 0;
        // The key is the swapped one, but class and shift state are those of the position, so a
        // shift on the first key applies to the new first letter.
        const uint8_t firstLetter =
            keyboard.GetKeyChar(second, tapKeyClasses[0], tapShiftedFlags[0] != 0);
        const uint8_t secondLetter =
            keyboard.GetKeyChar(first, tapKeyClasses[1], tapShiftedFlags[1] != 0);
        if (dbm->StartWordEnumeration(second, first, layer, true, false, firstLetter,
                                      secondLetter) == 0) {
            return;
        }
        pair = new TapKeyPair;
        pair->firstKey = second;
        pair->secondKey = first;
        pair->firstLetter = firstLetter;
        pair->secondLetter = secondLetter;
        // 4 + 4 = 8. A plain pair found in the list keeps the cost it has.
        pair->cost = uint8_t(kTypedPairCost + kAlternativeSurcharge);
        tapKeyPairs.Append(pair);
    }
    pair->kind = zorvo::search::kSwappedLettersPair;
    pair->baseFirstKey = first;
    pair->baseSecondKey = second;
    // Stays 0 even for a pair made here, so that FileDeliveredRecord does not mark the delivered
    // word as superseded and the word competes beside its copy.
    pair->newRecord = 0;
    pair->pastLimit = 0;
    SortByCost(tapKeyPairs);
}

// "teh": the words of "th", the first with the third typed key; the alignment corrects the swap
// of the second and third letters.
void ZVCSearchDB::AddFirstAndThirdKeyPair() {
    if (dbm == nullptr || tapTypedLength <= kThirdKey || dbm->GetCurrentKeyboard() == nullptr) {
        return;
    }
    const int letterKeys = std::min(dbm->GetLetterKeyCount(), kKeyCount);
    const uint8_t first = tapTypedKeys[0];
    const uint8_t third = tapTypedKeys[kThirdKey];
    // If the third key equals the second, the typed pair already covers these words; the same
    // holds for a pair already in the list.
    if (first >= letterKeys || third >= letterKeys || third == tapTypedKeys[1] ||
        FindPair(tapKeyPairs, first, third) != nullptr) {
        return;
    }
    const ZVEngineHost* host = GetEngineHost();
    const int layer = host != nullptr ? host->GetKeyboardLayer() : 0;
    // The letters can be fewer than the keys; 0 is passed when the third key has none.
    const uint8_t letter = tapLetters.GetLength() > kThirdKey ? tapLetters.GetAt(kThirdKey) : 0;
    if (dbm->StartWordEnumeration(first, third, layer, true, false, tapFirstLetter, letter) == 0) {
        return;
    }
    auto* pair = new TapKeyPair;
    pair->firstKey = first;
    pair->secondKey = third;
    pair->firstLetter = tapFirstLetter;
    pair->secondLetter = letter;
    pair->cost = uint8_t(kTypedPairCost + kAlternativeSurcharge);
    tapKeyPairs.Append(pair);
    SortByCost(tapKeyPairs);
}

// Takes over a plain pair with the same keys or appends a new one. An alternative pair with the
// same keys does not stop it, so several may stand side by side. The list is left unsorted,
// because the caller is still indexing it.
void ZVCSearchDB::AddPairAlternative(int firstKey, int secondKey, int baseFirstKey,
                                     int baseSecondKey, int kind, int cost, bool pastLimit) {
    for (int i = 0; i < tapKeyPairs.GetCount(); ++i) {
        TapKeyPair* pair = tapKeyPairs[i];
        if (pair->firstKey != firstKey || pair->secondKey != secondKey ||
            pair->kind != zorvo::search::kPlainPair) {
            continue;
        }
        // A plain record of the two keys takes the alternative over and keeps its cost.
        pair->kind = kind;
        pair->baseFirstKey = uint8_t(baseFirstKey);
        pair->baseSecondKey = uint8_t(baseSecondKey);
        pair->pastLimit = pastLimit ? 1 : 0;
        pair->newRecord = 0;
        return;
    }
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return;
    }
    auto* pair = new TapKeyPair;
    pair->firstKey = uint8_t(firstKey);
    pair->secondKey = uint8_t(secondKey);
    pair->kind = kind;
    // Tells FileDeliveredRecord that these words come in only through the alternative, so the
    // delivered word is marked superseded by its copy.
    pair->newRecord = 1;
    pair->pastLimit = pastLimit ? 1 : 0;
    pair->baseFirstKey = uint8_t(baseFirstKey);
    pair->baseSecondKey = uint8_t(baseSecondKey);
    // Entries before the limit pay the surcharge, so a base cost of 4 becomes 8; entries past it
    // keep the 4.
    const bool surcharged = !pastLimit && kind >= 1 && kind <= zorvo::search::kSwappedLettersPair;
    pair->cost = uint8_t(std::min(cost + (surcharged ? kAlternativeSurcharge : 0), 255));
    pair->firstLetter = keyboard->GetKeyChar(firstKey, tapKeyClasses[0], tapShiftedFlags[0] != 0);
    // The apostrophe key gives its character directly, whatever its class and shift state.
    pair->secondLetter =
        secondKey == tapApostropheKey
            ? kApostrophe
            : keyboard->GetKeyChar(secondKey, tapKeyClasses[1], tapShiftedFlags[1] != 0);
    tapKeyPairs.Append(pair);
}

// Expects the word just delivered in the spare record and returns how many of the records made are
// live. stopped is set when the store runs out but not cleared here, so the caller must pass it in
// as false.
int ZVCSearchDB::FileDeliveredRecord(const TapKeyPair& pair, bool* stopped) {
    const uint16_t index = tapSpareIndex;
    TapCandidate* record = tapCandidates.At(index);
    // A record is kept only once the next spare exists: the enumeration writes into the spare.
    if (!RenewSpareTapCandidate(record->length)) {
        *stopped = true;
        // Nothing is filed: the word still sits in the spare, which the next delivery would
        // overwrite.
        return 0;
    }
    // The delivered record, its derived copy and their apostrophe-free copies.
    uint16_t made[4] = {index, 0, 0, 0};
    // Four slots suffice: the word, one derived copy, and one apostrophe-free copy of each.
    int count = 1;
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (pair.IsAlternative() && keyboard != nullptr) {
        const uint8_t baseFirst = keyboard->GetKeyLabelIndex(pair.baseFirstKey);
        const uint8_t baseSecond = keyboard->GetKeyLabelIndex(pair.baseSecondKey);
        // The copy starts with the letters of the typed keys, so that it aligns with them.
        uint8_t text[TapCandidates::kTextRoom] = {};
        int length = 0;
        const int n = record->length;
        if (pair.kind == zorvo::search::kSwappedLettersPair && n >= 2) {
            // The word "the" with base keys h and t becomes "hte"; the length stays the same.
            text[length++] = baseFirst;
            text[length++] = baseSecond;
            for (int i = 2; i < n; ++i) {
                text[length++] = record->text[i];
            }
        } else if (pair.kind == zorvo::search::kJoinedLettersPair && n >= 2) {
            // Two letters give way to one: "abcd" with the base letter p becomes "pcd".
            text[length++] = baseFirst;
            for (int i = 2; i < n; ++i) {
                text[length++] = record->text[i];
            }
        } else if (pair.kind == zorvo::search::kSplitLetterPair && n >= 1) {
            // One letter gives way to two: "abc" with p and q becomes "pqbc". The text grows by
            // one, so the loop also stops at DEFAULT_WORD_SIZE.
            text[length++] = baseFirst;
            text[length++] = baseSecond;
            for (int i = 1; i < n && length < DEFAULT_WORD_SIZE; ++i) {
                text[length++] = record->text[i];
            }
        }
        // A label of 0 would end the text early, so no copy is made then. The joined kind does not
        // use the second label and may lack it.
        if (length > 0 && baseFirst != 0 &&
            (baseSecond != 0 || pair.kind == zorvo::search::kJoinedLettersPair)) {
            const uint16_t copyIndex = tapSpareIndex;
            TapCandidate* copy = tapCandidates.At(copyIndex);
            // The struct copy below overwrites the text pointer, so the copy's own room is saved
            // and put back; otherwise both records would share one text and the new letters would
            // overwrite the delivered word.
            uint8_t* room = copy->text;
            *copy = *record;
            copy->text = room;
            copy->next = 0;
            std::memcpy(room, text, size_t(length));
            room[length] = 0;
            copy->length = uint8_t(length);
            if (pair.pastLimit == 0) {
                // A copy from before the limit starts 4 further away, in distance and in the start
                // distance packed into freqInfo. A start distance of 13 becomes 15, not 17, which
                // would spill into the bit above the field.
                copy->distance =
                    uint8_t(std::min(copy->distance + kDerivedStartDistance, kMaxDistance));
                const int start =
                    std::min(copy->StartDistance() + kDerivedStartDistance, kMaxStartDistance);
                copy->freqInfo = uint8_t((copy->freqInfo & ~TapCandidate::kStartDistanceMask) |
                                         start << TapCandidate::kStartDistanceShift);
            }
            copy->flags |= TapCandidate::kFlagDerived;
            if (pair.newRecord != 0) {
                record->flags |= TapCandidate::kFlagSuperseded;
            }
            // Without an apostrophe in the new text neither record keeps the flag, so the loop
            // below makes no apostrophe-free copy of either.
            if (std::memchr(room, kApostrophe, size_t(length)) == nullptr) {
                copy->flags &= uint8_t(~TapCandidate::kFlagApostrophe);
                record->flags &= uint8_t(~TapCandidate::kFlagApostrophe);
            }
            // The copy counts only once it has been replaced as the spare; if that fails it is not
            // filed.
            if (RenewSpareTapCandidate(uint32_t(length))) {
                made[count++] = copyIndex;
            } else {
                *stopped = true;
            }
        }
    }
    // The apostrophe-free copies of what was delivered.
    const int delivered = count;
    // Runs to the count from before the loop, so the copies made here are not copied again.
    for (int i = 0; i < delivered && !*stopped; ++i) {
        const TapCandidate* source = tapCandidates.At(made[i]);
        // Superseded words and texts of one or two letters get no such copy.
        if ((source->flags & TapCandidate::kFlagSuperseded) != 0 ||
            (source->flags & TapCandidate::kFlagApostrophe) == 0 || source->length <= 2) {
            continue;
        }
        const uint16_t copyIndex = tapSpareIndex;
        TapCandidate* copy = tapCandidates.At(copyIndex);
        uint8_t* room = copy->text;
        *copy = *source;
        copy->text = room;
        copy->next = 0;
        int length = 0;
        for (int k = 0; k < source->length; ++k) {
            // "don't" becomes "dont", so the length falls from 5 to 4.
            if (source->text[k] != kApostrophe) {
                room[length++] = source->text[k];
            }
        }
        room[length] = 0;
        copy->length = uint8_t(length);
        copy->flags = uint8_t((copy->flags & ~TapCandidate::kFlagApostrophe) |
                              TapCandidate::kFlagApostropheFree);
        if (RenewSpareTapCandidate(uint32_t(length))) {
            made[count++] = copyIndex;
        } else {
            *stopped = true;
        }
    }
    int live = 0;
    // Filing waits until the copies are made, because it changes a record's list link and state,
    // and the copies should start from the record before that.
    for (int i = 0; i < count; ++i) {
        live += FileTapCandidate(made[i]);
    }
    return live;
}

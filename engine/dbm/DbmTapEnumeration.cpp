// Tap word enumeration: the candidates of the tap-typing search, written as compact records
// straight into the caller's letter room. The walk shares the letter pairs and the user-word
// chains of the trace enumeration (DbmEnumeration.cpp) and section 0's search variables.
//
// Masks are sets of keys 0..31; a letter matches one when its key is in it, and a mask of 0
// matches every letter. A word is a candidate when its third letter matches the third-letter
// mask or its fourth letter the fourth-letter mask.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"

using namespace zorvo::qdb;

namespace {

// Each call walks on to the next tap candidate and writes it into the caller's record, or returns
// 0 when nothing is left. NextTapCandidate drains its sources in a fixed order, first the
// user-word chain, then the listed word range, then the entry stream, and calls AdvanceLetterPair
// once they are empty. An Offer method takes one entry and returns 1 for a candidate or 0 to go
// on. The position lives in members and in svs[0], so calls continue one another. With tracking
// on, visited bits keep a word met through two sources from being offered twice.
constexpr uint8_t kApostrophe = '\'';
constexpr int kMaxMaskKey = 31;
constexpr int kThirdPosition = 2;
constexpr int kFourthPosition = 3;

bool IsAsciiLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An apostrophe that neither begins nor ends the letters.
bool HasInnerApostrophe(const uint8_t* letters, int n) {
    for (int i = 1; i < n - 1; ++i) {
        if (letters[i] == kApostrophe) {
            return true;
        }
    }
    return false;
}

void Count(int* counter) {
    if (counter != nullptr) {
        ++*counter;
    }
}

void SetFlags(ZVDbm::TapCandidate* record, bool marked, bool apostrophe, bool userWord) {
    using R = ZVDbm::TapCandidate;
    // The caller may reuse one record for many candidates, so the three flags are cleared before
    // they are set; other bits in flags survive.
    uint8_t flags =
        record->flags & uint8_t(~(R::kFlagMarked | R::kFlagApostrophe | R::kFlagUserWord));
    flags |= marked ? R::kFlagMarked : 0;
    flags |= apostrophe ? R::kFlagApostrophe : 0;
    flags |= userWord ? R::kFlagUserWord : 0;
    record->flags = flags;
}

}  // namespace

// What the tap walk keeps of section 0 around the fetch of a listed word.
struct ZVDbm::WalkSnapshot {
    ByteString firstKeyLetters;
    int32_t firstLetterCursor = 0;
    ByteString secondKeyLetters;
    int32_t secondLetterCursor = 0;
    // Belongs with streamPos: ids are counted along the stream, so restoring one without the other
    // would give later entries the wrong ids.
    int32_t wordId = -1;
    uint8_t pairFirst = 0;
    uint8_t pairSecond = 0;
    uint8_t firstKey = kNoKey;
    uint8_t secondKey = kNoKey;
    uint8_t apostropheStep = 0;
    uint8_t udbFirstLetter = 0;
    const uint8_t* streamPos = nullptr;
    const uint8_t* streamEnd = nullptr;
    uint8_t suffixKey = kNoKey;
    uint16_t rootIdx = 0;
    uint8_t newRootPending = 0;
    uint16_t suffixAccumulator = 0;
    uint8_t spaceColumn = 0;
};

void ZVDbm::SaveWalkState(WalkSnapshot& w) const {
    const SearchVariables& v = svs[0];
    w.firstKeyLetters = v.firstKeyLetters;
    w.firstLetterCursor = v.firstLetterCursor;
    w.secondKeyLetters = v.secondKeyLetters;
    w.secondLetterCursor = v.secondLetterCursor;
    w.wordId = v.wordId;
    w.pairFirst = v.pairFirst;
    w.pairSecond = v.pairSecond;
    w.firstKey = v.firstKey;
    w.secondKey = v.secondKey;
    w.apostropheStep = v.apostropheStep;
    w.udbFirstLetter = v.udbFirstLetter;
    w.streamPos = v.streamPos;
    w.streamEnd = v.streamEnd;
    w.suffixKey = v.suffixKey;
    w.rootIdx = v.rootIdx;
    w.newRootPending = v.newRootPending;
    w.suffixAccumulator = v.suffixAccumulator;
    w.spaceColumn = v.spaceColumn;
}

void ZVDbm::RestoreWalkState(const WalkSnapshot& w) {
    SearchVariables& v = svs[0];
    v.firstKeyLetters = w.firstKeyLetters;
    v.firstLetterCursor = w.firstLetterCursor;
    v.secondKeyLetters = w.secondKeyLetters;
    v.secondLetterCursor = w.secondLetterCursor;
    v.wordId = w.wordId;
    v.pairFirst = w.pairFirst;
    v.pairSecond = w.pairSecond;
    v.firstKey = w.firstKey;
    v.secondKey = w.secondKey;
    v.apostropheStep = w.apostropheStep;
    v.udbFirstLetter = w.udbFirstLetter;
    v.streamPos = w.streamPos;
    v.streamEnd = w.streamEnd;
    v.suffixKey = w.suffixKey;
    v.rootIdx = w.rootIdx;
    v.newRootPending = w.newRootPending;
    v.suffixAccumulator = w.suffixAccumulator;
    v.spaceColumn = w.spaceColumn;
    v.rootWord.letters.Clear();  // it may hold the fetched word's root
    // Together with the emptied root letters this makes the next single entry run StartTapRoot,
    // which rebuilds the root from the restored rootIdx even in the middle of that root's entries.
    tapRoot.valid = false;
}

bool ZVDbm::MatchesMask(const Keyboard* keyboard, uint8_t letter, uint32_t mask) const {
    if (mask == 0) {
        return true;
    }
    const uint8_t key = KeyOfLetter(keyboard, letter);
    // The range test comes first because a shift by 32 or more is undefined; a key above 31
    // therefore fails every nonzero mask. Mask 5 accepts keys 0 and 2.
    return key <= kMaxMaskKey && (mask & (1u << key)) != 0;
}

// Walks an image that does not have exactly two sections; with a two-section image it returns 0 at
// once. EnumerateTapCandidates is the counterpart for two sections, and has no counting of short
// words.
int ZVDbm::EnumerateTapWords(TapCandidate* record, int keyboard, int minLength, int maxLength,
                             uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                             bool countRejectedRoots, bool countShort, int* counter) {
    return NextTapCandidate(record, keyboard, minLength, maxLength, thirdMask, fourthMask,
                            includeHidden, countRejectedRoots, countShort, counter, false);
}

int ZVDbm::EnumerateTapCandidates(TapCandidate* record, int keyboard, int minLength, int maxLength,
                                  uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                                  bool countRejected, int* counter) {
    return NextTapCandidate(record, keyboard, minLength, maxLength, thirdMask, fourthMask,
                            includeHidden, countRejected, false, counter, true);
}

int ZVDbm::NextTapCandidate(TapCandidate* record, int keyboard, int minLength, int maxLength,
                            uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                            bool countRejected, bool countShort, int* counter, bool twoSection) {
    // These refusals return the same 0 as an exhausted walk, so a caller cannot tell the two
    // apart.
    if (qdbPtr == nullptr || record == nullptr || record->letters == nullptr ||
        (qdb.GetSectionCount() == 2) != twoSection) {
        return 0;
    }
    const Keyboard* k = KeyboardAt(keyboard);
    SearchVariables& v = svs[0];
    for (;;) {
        if (nextUdbIdx != 0) {
            const UdbImage* udb = GetUdbImage();
            if (udb == nullptr) {
                nextUdbIdx = 0;
                continue;
            }
            const uint16_t index = nextUdbIdx;
            // The chain moves on before the word is offered, so the next call resumes behind it
            // whether it was accepted or not. Index 0 ends the chain.
            nextUdbIdx = NextUserLink(*zorvo::udb::EntryAt(udb, index));
            if (OfferTapUserWord(index, record, k, minLength, maxLength, thirdMask, fourthMask,
                                 includeHidden, twoSection) != 0) {
                return 1;
            }
            continue;
        }
        if (tapRangeCursor < tapRangeEnd) {
            // The test for the first word of the range has to be made here, since OfferListedWord
            // moves the cursor on.
            if (OfferListedWord(record, tapRangeCursor == tapRangeStart, twoSection) != 0) {
                return 1;
            }
            continue;
        }
        if (v.streamPos != nullptr && v.streamPos < v.streamEnd) {
            const int offered =
                twoSection ? OfferTapCompoundEntry(record, k, minLength, maxLength, thirdMask,
                                                   fourthMask, countRejected, counter)
                           : OfferTapSingleEntry(record, k, minLength, maxLength, thirdMask,
                                                 fourthMask, countRejected, countShort, counter);
            if (offered != 0) {
                return 1;
            }
            continue;
        }
        // Reached only when all three sources are empty. After a successful advance the loop
        // starts again with the user words.
        if (AdvanceLetterPair(0, true) == 0) {
            return 0;
        }
    }
}

// Offers a word by its id from the range table. It applies neither length limits nor masks, so the
// caller's letter room must hold any fetched word and its terminating zero.
int ZVDbm::OfferListedWord(TapCandidate* record, bool firstOfRange, bool twoSection) {
    SearchVariables& v = svs[0];
    const uint32_t id = ReadU32(firstLetterRanges + 4u * tapRangeCursor++) & kRangeWordMask;
    if (v.trackVisited && v.visitedWords.Test(id)) {
        return 0;
    }
    WalkSnapshot snapshot;
    // The fetch works on section 0, whose variables also hold the position of the stream walk. The
    // restore comes before the result is tested, so a failed fetch leaves the walk in place too.
    SaveWalkState(snapshot);
    const int fetched = FetchWordById(id, 0, false, continuationWord, false);
    RestoreWalkState(snapshot);
    if (fetched == 0) {
        return 0;
    }
    const ZVWordBase& word = continuationWord;
    const int n = word.letters.GetLength();
    std::memcpy(record->letters, word.letters.GetData(), size_t(n));
    record->letters[n] = 0;
    record->length = uint8_t(n);
    // The first word of the range keeps its stored class and later ones get one less, but not
    // below 0: class 3 becomes 2 and class 0 stays 0.
    record->freqClass =
        firstOfRange || word.storedClass == 0 ? word.storedClass : uint8_t(word.storedClass - 1);
    record->id = id | (twoSection ? TapCandidate::kWholeWordBit : 0);
    record->continuation = 0;
    SetFlags(record, word.markBit != 0, word.apostrophePosition != 0, false);
    // The id is marked only after a successful fetch. The stream walk tests the same bits and so
    // skips this word when it gets to it.
    if (v.trackVisited) {
        v.visitedWords.Set(id);
    }
    return 1;
}

// On a return of 0 the record may already hold some letters of the rejected word; its contents
// count only after a return of 1.
int ZVDbm::OfferTapUserWord(uint16_t index, TapCandidate* record, const Keyboard* keyboard,
                            int minLength, int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                            bool includeHidden, bool twoSection) {
    const UdbImage* udb = GetUdbImage();
    const UdbWordEntry& entry = *zorvo::udb::EntryAt(udb, index);
    const SearchVariables& v = svs[0];
    if ((entry.flags & zorvo::udb::kKindMask) == zorvo::udb::kKindGesture ||
        entry.charset == zorvo::udb::kFreeCharset ||
        (v.trackVisited && sharedUserWords.Test(index)) ||
        ((entry.flags & zorvo::udb::kHiddenBit) != 0 && !includeHidden)) {
        return 0;
    }
    int n = entry.charCount;
    if (n == 0) {
        ReportAssertion(__FILE__, __LINE__, "charCount > 0");
        return 0;
    }
    if (n > kMaxWordLetters) {
        ReportAssertion(__FILE__, __LINE__, "charCount <= DEFAULT_WORD_SIZE");
        n = kMaxWordLetters;
    }
    // The offset test keeps the read of n stored bytes inside the word area. It uses n after the
    // cut to kMaxWordLetters.
    if (n < minLength || n > maxLength ||
        entry.textOffset + size_t(n) > zorvo::udb::kWordAreaSize) {
        return 0;
    }
    const uint8_t* stored = zorvo::udb::EntryText(udb, entry);
    // The second letter against the second key, as the column walk has it; a second letter
    // that is an apostrophe also passes in the two-section walk.
    if (n > 1 && v.secondKeyLetters.GetLength() > 0 &&
        v.secondKeyLetters.Find(zorvo::udb::UnscrambleByte(stored[1])) < 0 &&
        !(twoSection && stored[1] == zorvo::udb::ScrambleByte(kApostrophe))) {
        return 0;
    }
    if (entry.charset != CurrentCharset && entry.charset != 0) {
        return 0;
    }
    // Either match is enough, so a zero in either mask lets every word through. With both masks
    // nonzero, a word of two letters has nothing to match and fails after the loop.
    bool third = thirdMask == 0;
    bool fourth = thirdMask == 0 || fourthMask == 0;
    int ascii = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t letter = zorvo::udb::UnscrambleByte(stored[i]);
        record->letters[i] = letter;
        ascii += IsAsciiLetter(letter) ? 1 : 0;
        if (i == kThirdPosition && !third) {
            third = MatchesMask(keyboard, letter, thirdMask);
        } else if (i == kFourthPosition && !fourth) {
            fourth = MatchesMask(keyboard, letter, fourthMask);
        }
        // From the fourth letter on both positions have been looked at, so a word that failed both
        // cannot recover.
        if (i >= kFourthPosition && !third && !fourth) {
            return 0;
        }
    }
    if (!third && !fourth) {
        return 0;
    }
    // Drops words stored with charset 0 that are mostly ASCII letters while a non-Latin charset is
    // current: three of five letters is dropped (6 > 5), two of four is kept (4 > 4 fails).
    if (!twoSection && entry.charset == 0 && !IsLatinCharset(CurrentCharset) && 2 * ascii > n) {
        return 0;
    }
    record->letters[n] = 0;
    sharedUserWords.Set(index);
    record->length = uint8_t(n);
    record->freqClass = entry.flags & zorvo::udb::kFreqClassMask;
    // This is an index into the user words, not a dictionary id; kFlagUserWord in the flags tells
    // the two apart.
    record->id = index | (twoSection ? TapCandidate::kWholeWordBit : 0);
    record->continuation = 0;
    SetFlags(record, (entry.flags & zorvo::udb::kMarkBit) != 0,
             HasInnerApostrophe(record->letters, n), true);
    return 1;
}

// Does the work that depends only on the root once, so that OfferTapSingleEntry can reuse it for
// each suffix. The limits and masks are baked into tapRoot here.
void ZVDbm::StartTapRoot(const Keyboard* keyboard, int minLength, int maxLength, uint32_t thirdMask,
                         uint32_t fourthMask) {
    SearchVariables& v = svs[0];
    if (v.rootWord.letters.GetLength() == 0 || v.rootWord.rootIndex != v.rootIdx) {
        BuildRootWord(0);
    }
    TapRoot& r = tapRoot;
    r.length = std::min(v.rootWord.letters.GetLength(), kMaxWordLetters);
    std::memcpy(r.letters, v.rootWord.letters.GetData(), size_t(r.length));
    // With minLength 6, a root of 4 letters needs a suffix of at least 2 and a root of 7 needs
    // none. maxSuffix may become negative, but OfferTapSingleEntry turns away roots longer than
    // maxLength before using it.
    r.minSuffix = std::max(minLength - r.length, 0);
    r.maxSuffix = maxLength - r.length;
    r.thirdMatch = false;
    r.fourthMatch = false;
    r.checkThirdInSuffix = false;
    r.checkFourthInSuffix = false;
    if (thirdMask == 0) {
        // The root's length decides where each letter is tested: up to 2 letters leave both
        // positions to the suffix, 3 letters settle the third here and leave the fourth, and 4 or
        // more settle both here.
        r.thirdMatch = r.fourthMatch = true;
    } else if (r.length <= kThirdPosition) {
        r.checkThirdInSuffix = true;
        r.checkFourthInSuffix = fourthMask != 0;
        r.fourthMatch = fourthMask == 0;
    } else {
        r.thirdMatch = MatchesMask(keyboard, r.letters[kThirdPosition], thirdMask);
        if (fourthMask == 0) {
            r.fourthMatch = true;
        } else if (r.length == kFourthPosition) {
            r.checkFourthInSuffix = true;
        } else {
            r.fourthMatch = MatchesMask(keyboard, r.letters[kFourthPosition], fourthMask);
        }
    }
    // A root of up to 3 letters stays acceptable even when its third letter fails, because a
    // suffix can still supply the fourth. A set spaceColumn rules out every root.
    r.acceptable = (r.thirdMatch || r.fourthMatch || r.length <= kFourthPosition) && !v.spaceColumn;
    r.valid = true;
}

int ZVDbm::OfferTapSingleEntry(TapCandidate* record, const Keyboard* keyboard, int minLength,
                               int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                               bool countRejectedRoots, bool countShort, int* counter) {
    SearchVariables& v = svs[0];
    const zorvo::QdbImage::Section& sec = qdb.GetSection(0);
    const bool newRoot = v.newRootPending != 0;
    // The id is the entry's position in the count, so it is taken before any return; a skipped
    // step would shift all later ids.
    const uint32_t id = uint32_t(v.wordId++);
    const uint8_t* header = nullptr;
    uint32_t suffix = 0;
    if (!ReadSingleEntry(0, &header, &suffix)) {
        return 0;
    }
    if (newRoot || !tapRoot.valid) {
        StartTapRoot(keyboard, minLength, maxLength, thirdMask, fourthMask);
    }
    const TapRoot& r = tapRoot;
    const bool visited = v.trackVisited && v.visitedWords.Test(id);
    if (!r.acceptable || r.length > maxLength || visited) {
        // Only words lost to an unacceptable root are counted here, and marking them visited keeps
        // a repeated walk from counting them again. Without tracking nothing is counted.
        if (countRejectedRoots && v.trackVisited && !r.acceptable && !visited) {
            v.visitedWords.Set(id);
            Count(counter);
        }
        return 0;
    }
    uint8_t* out = record->letters;
    std::memcpy(out, r.letters, size_t(r.length));
    int length = r.length;
    // A suffix number at or above suffixCount stands for the bare root. The limit is one above
    // kMaxWordLetters so that a trailing kDroppedLetter can come off before the length is cut.
    if (suffix < sec.suffixCount) {
        AppendSuffixText(0, uint16_t(suffix), out, &length, kMaxWordLetters + 1);
    }
    if (length > 0 && out[length - 1] == kDroppedLetter) {
        --length;
    }
    length = std::min(length, kMaxWordLetters);
    // A dropped letter may have been the root's own last one: a bare root of 5 then gives length
    // 4, and the min makes the suffix length 0 instead of -1.
    const int rootLength = std::min(r.length, length);
    const int suffixLength = length - rootLength;
    auto passOver = [&](bool counted) {
        if (counted) {
            Count(counter);
            if (v.trackVisited) {
                v.visitedWords.Set(id);
            }
        }
        return 0;
    };
    // When countShort is off, a short word stays unmarked, so a later walk with a smaller
    // minLength can still offer it.
    if (suffixLength < r.minSuffix) {
        return passOver(countShort);
    }
    bool third = r.thirdMatch;
    bool fourth = r.fourthMatch;
    // The length test matters because bytes beyond length are not part of this word.
    if (r.checkThirdInSuffix && !third && length > kThirdPosition) {
        third = MatchesMask(keyboard, out[kThirdPosition], thirdMask);
    }
    if (r.checkFourthInSuffix && !fourth && length > kFourthPosition) {
        fourth = MatchesMask(keyboard, out[kFourthPosition], fourthMask);
    }
    if (!third && !fourth) {
        return passOver(true);
    }
    // Too long a word is neither counted nor marked, unlike one that fails the masks.
    if (suffixLength > r.maxSuffix) {
        return 0;
    }
    if (v.trackVisited) {
        v.visitedWords.Set(id);
    }
    out[length] = 0;
    record->length = uint8_t(length);
    record->freqClass = (*header & kFrequencyClassBits) >> kFrequencyClassShift;
    record->id = id;
    record->continuation = 0;
    bool apostrophe = false;
    // Stops before the last letter but includes the first, and runs only with apostropheFlag set.
    for (int i = 0; apostropheFlag && i < length - 1; ++i) {
        apostrophe = apostrophe || out[i] == kApostrophe;
    }
    // One bit per id, lowest first: id 13 is bit 5 of byte 1.
    SetFlags(record, (qdb.Table(0, kTableMarkBits)[id / 8] >> (id % 8)) & 1, apostrophe, false);
    return 1;
}

int ZVDbm::OfferTapCompoundEntry(TapCandidate* record, const Keyboard* keyboard, int minLength,
                                 int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                                 bool countRejected, int* counter) {
    SearchVariables& v = svs[0];
    const uint8_t* p = v.streamPos;
    // An entry is a header, a list of listLength bytes, then the stored letters. The second byte
    // carries the high part of the list length and the letter count: a high part of 1 with p[0] 4
    // gives 260.
    const uint16_t listLength = uint16_t(p[0] + 256u * (p[1] >> kCompoundLengthHighShift));
    const uint8_t stored = p[1] & kCompoundLetterMask;
    const uint8_t b2 = p[2];
    const uint8_t* list = p + kCompoundEntryHeader;
    const uint8_t* letters = list + listLength;
    // Stream and id move on before any return; otherwise NextTapCandidate would read a rejected
    // entry again without end.
    v.streamPos = letters + stored;
    const uint32_t id = uint32_t(v.wordId++);
    if (v.spaceColumn || (v.trackVisited && v.visitedWords.Test(id))) {
        return 0;
    }
    // The first two letters come from the current pair and are not stored, so letters[0] is the
    // word's third letter and letters[1] its fourth.
    const int total = stored + 2;
    if (total < minLength || total > maxLength) {
        return 0;
    }
    // Both masks have to match here, though a missing fourth letter is not held against the word.
    // Without a third letter only a thirdMask of 0 passes.
    bool matches = stored > 0 ? MatchesMask(keyboard, letters[0], thirdMask) : thirdMask == 0;
    if (matches && stored > 1 && fourthMask != 0) {
        matches = MatchesMask(keyboard, letters[1], fourthMask);
    }
    if (!matches) {
        if (v.trackVisited && countRejected) {
            v.visitedWords.Set(id);
            Count(counter);
        }
        return 0;
    }
    uint8_t* out = record->letters;
    out[0] = v.pairFirst;
    out[1] = v.pairSecond;
    // The copy comes before the cut to kMaxWordLetters, so the letter room must hold maxLength
    // letters; the test of total above bounds it.
    std::memcpy(out + 2, letters, stored);
    int length = total;
    if (out[length - 1] == kDroppedLetter) {
        --length;
    }
    length = std::min(length, kMaxWordLetters);
    out[length] = 0;
    if (v.trackVisited) {
        v.visitedWords.Set(id);
    }
    record->length = uint8_t(length);
    record->freqClass = (b2 & kFrequencyClassBits) >> kFrequencyClassShift;
    record->id = id | ((b2 & kCompoundHasClassBit) != 0 ? TapCandidate::kWholeWordBit : 0);
    // Packs the place of the entry's list into one number, the length above kPackedOffsetBits and
    // the offset below. The offset counts from the start of the word stream table, so the record
    // holds no pointer into the image.
    const uint32_t offset = uint32_t(list - qdb.Table(0, kTableWordStream));
    record->continuation =
        (uint32_t(listLength) << kPackedOffsetBits) | (offset & kPackedOffsetMask);
    SetFlags(record, (qdb.Table(0, kTableMarkBits)[id / 8] >> (id % 8)) & 1,
             std::memchr(out, kApostrophe, size_t(length)) != nullptr, false);
    return 1;
}

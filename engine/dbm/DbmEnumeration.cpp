// Word enumeration of the dictionary manager: the walk over the letter-pair columns of the
// language database with the user words of the same first letters merged in, the filters the
// word search configured, and the fetch of one word by its id. Every candidate is written into
// a record of the caller; the walk allocates nothing.
//
// The image was checked whole when it was bound (QdbImage), so the walk reads it without
// bounds checks; the user database was checked at its opening (zorvo::udb::CheckFile), and its
// links are still never followed past idxLimit.

#include <climits>
#include <cstring>
#include <utility>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"

using namespace zorvo::qdb;

namespace {

// Delivers words one at a time. BeginEnumeration turns two keys into letter lists,
// AdvanceLetterPair moves to the next existing letter pair or to a first letter with user words,
// and RetrieveNextWord passes entries to OfferUserWord, OfferSingleEntry or OfferCompoundEntry
// until one is accepted. Each section has its walk and filters in svs, while nextUdbIdx and the
// tap range serve section 0. Streams are decoded forwards, as word ids follow from the position.
// FetchWordById takes the same path with a target id and therefore moves the section's walk.
constexpr uint8_t kApostrophe = '\'';
constexpr uint8_t kWordLimit = uint8_t(kMaxWordLetters);

bool IsAsciiLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// More than half of the bytes are ASCII letters.
bool MostlyAsciiLetters(const uint8_t* bytes, int n) {
    int ascii = 0;
    for (int i = 0; i < n; ++i) {
        ascii += IsAsciiLetter(bytes[i]) ? 1 : 0;
    }
    return 2 * ascii > n;
}

// One-letter words are stored as a letter pair whose second letter is kDroppedLetter; taking it
// off the end gives the real text.
void DropFinalLetter14(ByteString& letters) {
    const int n = letters.GetLength();
    if (n > 0 && letters.GetAt(n - 1) == kDroppedLetter) {
        letters.SetLength(n - 1);
    }
}

}  // namespace

// --- small parts ---------------------------------------------------------------------------

const ZVDbm::Keyboard* ZVDbm::KeyboardAt(int index) const {
    // A place without an image counts as no keyboard, so callers need one null test for both
    // cases.
    if (index < 0 || index >= kKeyboardCount || !keyboards[index]->HasImage()) {
        return nullptr;
    }
    return keyboards[index].get();
}

uint8_t ZVDbm::KeyOfLetter(const Keyboard* keyboard, uint8_t letter) const {
    return keyboard != nullptr ? keyboard->GetKeyForChar(letter) : kNoKey;
}

// suffixBits and lastKeyIndex use one numbering: the suffixes of section 0 first, then the keys.
// With 500 suffixes, key 7 has the number 507.
uint16_t ZVDbm::LastKeyBase() const {
    return qdb.IsBound() ? qdb.GetSection(0).suffixCount : 0;
}

// Index 0 ends a chain. A link at or above idxLimit is reported and then ends it too.
uint16_t ZVDbm::NextUserLink(const UdbWordEntry& entry) const {
    const UdbImage* udb = GetUdbImage();
    if (udb == nullptr || entry.nextIdx == 0) {
        return 0;
    }
    if (entry.nextIdx >= udb->idxLimit) {
        ReportAssertion(__FILE__, __LINE__, "w.nextUdbIdx < udbPtr->idxLimit");
        return 0;
    }
    return entry.nextIdx;
}

// Reads one group item of one or two bytes and moves the cursor past it. The low bits are the
// class, the rest the value, and a value at or above the limit takes a second byte. If the limit
// were 20 and the multiplier 12, a value of 25 followed by a byte of 2 would give 25 + 2 * 12 =
// 49.
uint32_t ZVDbm::ReadPackedItem(const uint8_t** cursor, uint8_t* itemClass) const {
    const uint8_t code = *(*cursor)++;
    uint32_t value = code >> kGroupCodeShift;
    if (itemClass != nullptr) {
        *itemClass = code & kClassMask;
    }
    if (value >= qdb.GetGroupCodeLimit()) {
        value += uint32_t(*(*cursor)++) * groupCodeMultiplier;
    }
    return value;
}

// Gives kNoClass for an empty list. Items vary in size, so the list has to be read from its start.
uint8_t ZVDbm::HighestCodeClass(const uint8_t* list, uint16_t length) const {
    uint8_t highest = kNoClass;
    for (const uint8_t *p = list, *end = list + length; p < end;) {
        uint8_t c = 0;
        ReadPackedItem(&p, &c);
        if (highest == kNoClass || c > highest) {
            highest = c;
        }
    }
    return highest;
}

// Class 0 is a valid answer, so a missing group is reported as -1.
int ZVDbm::FindGroupClass(const uint8_t* list, uint16_t length, uint32_t group) const {
    for (const uint8_t *p = list, *end = list + length; p < end;) {
        uint8_t c = 0;
        if (ReadPackedItem(&p, &c) == group) {
            return c;
        }
    }
    return -1;
}

// Group numbers beyond groupLists, null places and empty lists all count as having no words; one
// group with words is enough.
bool ZVDbm::GroupHasCollectedList(const uint8_t* list, uint16_t length) const {
    for (const uint8_t *p = list, *end = list + length; p < end;) {
        const uint32_t group = ReadPackedItem(&p, nullptr);
        if (group < uint32_t(groupLists.GetCount()) && groupLists[int(group)] != nullptr &&
            groupLists[int(group)]->GetCount() > 0) {
            return true;
        }
    }
    return false;
}

void ZVDbm::SetApostrophePosition(ZVWordBase& word, bool userWord) const {
    // The last apostrophe that does not end the word (nor, in a user word, begin it).
    word.apostrophePosition = 0;
    if (!apostropheFlag) {
        return;
    }
    // In "don't" the scan begins at index 3, leaving out the last letter, finds the apostrophe
    // there and stores 4. Positions count from one so that 0 can mean none; a language word may
    // have its apostrophe at index 0 and then stores 1.
    const int first = userWord ? 1 : 0;
    for (int i = word.letters.GetLength() - 2; i >= first; --i) {
        if (word.letters.GetAt(i) == kApostrophe) {
            word.apostrophePosition = uint8_t(i + 1);
            return;
        }
    }
}

// Brings a reused record to a known state before an offer fills it. The text is left alone, and so
// are the path arrays, which have no meaning while pathLength is 0.
void ZVDbm::ClearCandidate(ZVWordBase& w) {
    w.letters.Clear();
    w.letterCount = 0;
    w.pathLength = 0;
    w.keyDistance = 0;
    w.kind = ZVWordBase::kKindDictionary;
    w.cursor = 0;
    w.step = 1;
    w.currentClass = 0;
    w.storedClass = 0;
    w.suffixClass = 0;
    w.displayFlags = 0;
    w.continuationLength = 0;
    w.groupNumber = 0;
    w.lastKeyIndex = 0;
    w.rootIndex = 0;
    w.enumerationMark = -1;
    w.wordId = 0;
    w.continuationOffset = 0;
    w.classPointer = nullptr;
    w.groupValue = 0;
    w.apostrophePosition = 0;
    w.literalLength = 0;
    w.joinedFlag = 0;
    w.markBit = 0;
    w.source = 0;
    for (int32_t& value : w.enumerationValues) {
        value = 0;
    }
    w.trailingValue = 0;
}

// The target keeps its own text: it is moved out before the assignment and put back afterwards.
void ZVDbm::CopyWordFields(const ZVWordBase& from, ZVWordBase& to) {
    Str text(std::move(to.text));
    to = from;
    to.text = std::move(text);
}

// The path has one key per letter, so its length is that of the word. On failure pathLength is 0,
// which callers read as having no path.
bool ZVDbm::BuildSimplePath(ZVWordBase& word, const Keyboard& keyboard) const {
    word.keyDistance = 0;
    if (keyboard.ConvertToKeyPath(word.letters, word.keyPath, word.keyRepeats) == 0) {
        word.pathLength = 0;
        return false;
    }
    word.pathLength = word.letters.GetLength();
    return true;
}

// The length is what the keyboard returns, not the letter count, so code that reads the path has
// to go by pathLength. The section's variables go into the call along with the word; a result of 0
// means no path.
int ZVDbm::BuildMergedPath(int s, ZVWordBase& word, const Keyboard& keyboard) {
    int16_t sum = 0;
    const int n =
        keyboard.BuildKeyPath(word.letters, word.keyPath, word.keyRepeats, &sum, svs[s], s == 1);
    word.pathLength = n;
    word.keyDistance = uint16_t(sum);
    return n;
}

// --- small operations of the searches -------------------------------------------------------

void ZVDbm::InitWordObject(ZVWordBase& word) {
    // Starts on the last letter; an empty word gives -1.
    word.cursor = word.letters.GetLength() - 1;
    word.step = 1;
    word.displayFlags = 0;
    word.continuationLength = 0;
    word.lastKeyIndex = 0;
    word.rootIndex = 0;
    word.continuationOffset = 0;
    word.classPointer = nullptr;
}

// A missing list, an empty list and a null first word all give 0, which cannot be told from a
// stored value of 0.
uint16_t ZVDbm::GetFirstCandidateValue(const WordArray* list) {
    if (list == nullptr || list->GetCount() == 0 || (*list)[0] == nullptr) {
        return 0;
    }
    return (*list)[0]->trailingValue;
}

// Goes over the whole array, not just candidateCount entries, so leftovers of a longer earlier
// list are released too.
void ZVDbm::ReleaseCandidateWords() {
    for (ZVWordBase& word : candidateWords) {
        word.text.Release();
        word.letters.Clear();
    }
    candidateCount = 0;
}

// The cached root word belongs to the old index, so it is emptied and OfferSingleEntry builds it
// again. The next root difference in the stream is added to the value set here.
void ZVDbm::SetSvsRootIndex(int s, uint16_t value) {
    if (SearchVariables* v = SearchSection(s)) {
        v->rootIdx = value;
        v->rootWord.letters.Clear();
    }
}

// The user word link and the tap range belong to section 0, so resetting another section leaves
// them as they are.
void ZVDbm::ResetTapWordBuffer(int s) {
    if (SearchSection(s) == nullptr) {
        return;
    }
    ResetVisitedWordBits(s);
    if (s == 0) {
        nextUdbIdx = 0;
        tapRangeStart = tapRangeCursor = tapRangeEnd = 0;
        tapRoot.valid = false;
    }
}

// With no class bit set, OfferSingleEntry refuses all entries of an enumeration until the search
// sets the classes it wants. The bound kSuffixClasses is the one FetchWordById uses as well.
void ZVDbm::ClearSvsSuffixBits(int s) {
    if (SearchVariables* v = SearchSection(s)) {
        v->suffixClassBits.Zero();
        v->maxSuffixClass = kSuffixClasses;
    }
}

// --- starting and positioning ---------------------------------------------------------------

void ZVDbm::ClearWalk(int s) {
    // Resets the position but not the filters: suffixBits, suffixClassBits and the visited words
    // stay as the search set them.
    SearchVariables& v = svs[s];
    v.firstKeyLetters.Clear();
    v.firstLetterCursor = 0;
    v.secondKeyLetters.Clear();
    // Past the end of any list, so AdvanceLetterPair takes a first letter before it looks for a
    // second one.
    v.secondLetterCursor = INT_MAX;
    v.wordId = -1;
    v.firstKey = kNoKey;
    v.secondKey = kNoKey;
    v.apostropheStep = 0;
    v.streamPos = nullptr;
    v.streamEnd = nullptr;
    v.rootIdx = 0;
    v.rootWord.letters.Clear();
    v.newRootPending = 0;
    v.suffixAccumulator = 0;
    v.spaceColumn = 0;
    // A value not above 0 marks the suffix cache as empty, and FindSuffixEntry starts from the
    // first block.
    v.cachedSuffixIdx = -1;
    v.cachedSuffixBlock = 0;
    v.suffixCursor = nullptr;
}

// Clears all sections and the suffix walk as well, whereas StartWordEnumeration touches section 0
// and the fields shared with it.
void ZVDbm::ResetEnumeration() {
    for (int s = 0; s < kSections; ++s) {
        ClearWalk(s);
    }
    svs[0].suffixKey = kNoKey;
    nextUdbIdx = 0;
    tapRangeStart = tapRangeCursor = tapRangeEnd = 0;
    tapRoot.valid = false;
    headActive = false;
    continuationCursor = nullptr;
    continuationEnd = nullptr;
    memberIndex = -1;
    suffixKeyLetters.Clear();
    suffixLetterCursor = 0;
    suffixWalkIndex = 0;
    suffixWalkEnd = 0;
    suffixWalkEntry = nullptr;
}

// Keeps a letter when its table entry shares a bit with letterPairMask and its weight is neither 0
// nor kDroppedLetterWeight. Kept letters move down in place, which works because kept does not
// exceed i. The list may become empty, and callers test for that.
void ZVDbm::FilterKeyLetters(ByteString& letters, uint8_t row) const {
    int kept = 0;
    for (int i = 0; i < letters.GetLength(); ++i) {
        const uint8_t letter = letters.GetAt(i);
        const uint8_t entry = letterPairTable[row * 256 + letter];
        const uint8_t weight = entry & kLetterPairWeightMask;
        if ((entry & letterPairMask) != 0 && weight != 0 && weight != kDroppedLetterWeight) {
            letters.SetAt(kept++, letter);
        }
    }
    letters.SetLength(kept);
}

// Drops the state of a running compound first, so that the new keys do not begin in the middle of
// an earlier word's continuations.
int ZVDbm::StartWordEnumeration(int firstKey, int secondKey, int keyboard, bool filter,
                                bool anySecond, uint8_t firstRow, uint8_t secondRow) {
    continuationCursor = nullptr;
    continuationEnd = nullptr;
    memberIndex = -1;
    headActive = false;
    compoundsEnabled = 1;
    nextUdbIdx = 0;
    tapRangeStart = tapRangeCursor = tapRangeEnd = 0;
    tapRoot.valid = false;
    return BeginEnumeration(0, firstKey, secondKey, keyboard, filter, anySecond, firstRow,
                            secondRow);
}

// Returns 1 when the walk stands on something to read and 0 when there is nothing. The walk is
// cleared before the arguments are checked, so a refused call leaves an empty walk and not the
// former one. suffixBits and suffixClassBits are left to the caller.
int ZVDbm::BeginEnumeration(int s, int firstKey, int secondKey, int keyboard, bool filter,
                            bool anySecond, uint8_t firstRow, uint8_t secondRow) {
    ClearWalk(s);
    SearchVariables& v = svs[s];
    const Keyboard* k = KeyboardAt(keyboard);
    if (qdbPtr == nullptr || s >= qdb.GetSectionCount() || k == nullptr || firstKey < 0 ||
        firstKey >= k->GetLetterKeyCount()) {
        return 0;
    }
    v.headFlag = 0;
    v.compoundHeadMax = kNoClass;
    v.pathLimit = 0;
    v.sharedPrefix = 0;
    v.lastPathLength = 0;
    v.useGroupTables = s == 1 && qdb.GetSectionCount() == 2 ? 1 : 0;

    CollectKeyChars(keyboard, firstKey, v.firstKeyLetters);
    if (filter) {
        FilterKeyLetters(v.firstKeyLetters, firstRow);
    }
    if (v.firstKeyLetters.GetLength() > kMaxWordLetters) {
        v.firstKeyLetters.SetLength(kMaxWordLetters);
    }
    if (v.firstKeyLetters.GetLength() == 0) {
        return 0;
    }
    v.firstKey = uint8_t(firstKey);
    v.secondKey = secondKey >= 0 && secondKey < kNoKey ? uint8_t(secondKey) : kNoKey;
    if (v.secondKey == kNoKey) {
        // With filter and anySecond the list stays empty: no column is visited, and
        // AdvanceLetterPair stops at the first letters for their user words and tap ranges.
        if (!(filter && anySecond)) {
            v.secondKeyLetters.AppendChar(kDroppedLetter);  // the one-letter words
        }
    } else {
        CollectKeyChars(keyboard, v.secondKey, v.secondKeyLetters);
        if (filter) {
            FilterKeyLetters(v.secondKeyLetters, secondRow);
        }
        // The walk is cleared again, because first letters left in place would let a later
        // AdvanceLetterPair go on to their user words.
        if (v.secondKeyLetters.GetLength() == 0) {
            ClearWalk(s);
            return 0;
        }
    }
    // A text of its own: the trace search runs this on the analyzer thread, and sharing the
    // name's block would count its references from two threads.
    if (enumerationLanguage != languageName) {
        enumerationLanguage = Str(languageName.GetBufferPointer(), languageName.GetLength());
    }
    return AdvanceLetterPair(s, filter);
}

// The column ends where the next one starts, so the offset table is read one entry further. Root
// and suffix numbers begin again at zero, and newRootPending is set because a column opens with a
// root difference. pairFirst and pairSecond have to be set before the call, as spaceColumn is
// taken from them.
void ZVDbm::SeekLetterPair(int s, uint32_t column) {
    SearchVariables& v = svs[s];
    const uint8_t* stream = qdb.Table(s, kTableWordStream);
    v.wordId = int32_t(qdb.GetPairWordIndex(s, column));
    v.streamPos = stream + qdb.GetPairStreamOffset(s, column);
    v.streamEnd = stream + qdb.GetPairStreamOffset(s, column + 1);
    v.spaceColumn = v.pairFirst == kSpaceLetter || v.pairSecond == kSpaceLetter;
    v.rootIdx = 0;
    v.newRootPending = 1;
    v.suffixAccumulator = 0;
    v.rootWord.letters.Clear();
}

// Moves to the next place that has words and returns 0 once the first letters are used up. In
// section 0 the user words of a first letter come before its columns: with the first letter a and
// the second letters n and o, it stops for the user words under a, then at "an", then at "ao",
// leaving out what does not exist.
int ZVDbm::AdvanceLetterPair(int s, bool filter) {
    SearchVariables& v = svs[s];
    const UdbImage* udb = s == 0 ? GetUdbImage() : nullptr;
    for (;;) {
        while (v.secondLetterCursor < v.secondKeyLetters.GetLength()) {
            const uint8_t second = v.secondKeyLetters.GetAt(v.secondLetterCursor++);
            // The columns of a first letter hold ascending second letters.
            uint32_t lo = qdb.FirstLetterIndex(s, v.pairFirst);
            uint32_t hi = qdb.FirstLetterIndex(s, v.pairFirst + 1);
            // Ends at the first column whose second letter is not below the wanted one; the test
            // after the loop tells whether the pair exists.
            while (lo < hi) {
                const uint32_t mid = (lo + hi) / 2;
                if (qdb.ColumnSecondLetter(s, mid) < second) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo < qdb.FirstLetterIndex(s, v.pairFirst + 1) &&
                qdb.ColumnSecondLetter(s, lo) == second) {
                v.pairSecond = second;
                SeekLetterPair(s, lo);
                if (second == kApostrophe && v.apostropheStep == 0) {
                    v.apostropheStep = 2;
                }
                return 1;
            }
            if (s == 0) {
                break;  // the first letter's pending user words go first
            }
        }
        if (v.secondLetterCursor >= v.secondKeyLetters.GetLength()) {
            // No column is open while the user words of a new first letter are pending, so
            // RetrieveNextWord skips its stream loop after them and comes back here.
            v.streamPos = nullptr;
            v.streamEnd = nullptr;
            if (v.firstLetterCursor >= v.firstKeyLetters.GetLength()) {
                // Only section 0 lists user words: a key of section 1 stays unlisted.
                if (s == 0) {
                    SetListedKeyBit(v.firstKey);
                }
                v.secondLetterCursor = INT_MAX;
                return 0;
            }
            const uint8_t first = v.firstKeyLetters.GetAt(v.firstLetterCursor++);
            v.secondLetterCursor = 0;
            v.apostropheStep = 0;
            v.pairFirst = first;
            v.udbFirstLetter = first;
            if (s == 0) {
                nextUdbIdx = 0;
                // A key in listedKeys has had its walk finished before, so a filtered walk leaves
                // its user words out.
                if (udb != nullptr && !(filter && listedKeys.Test(v.firstKey))) {
                    const uint16_t head = udb->hashHeads[first];
                    if (head >= udb->idxLimit) {
                        ReportAssertion(__FILE__, __LINE__, "w.nextUdbIdx < udbPtr->idxLimit");
                    } else {
                        nextUdbIdx = head;
                    }
                }
                tapRangeStart = tapRangeCursor = tapRangeEnd = 0;
                // The range runs from this letter's start to the next letter's start, so the table
                // is also read at first + 1. Equal values make an empty range.
                if (filter && v.secondKeyLetters.GetLength() == 0 && firstLetterRanges != nullptr) {
                    tapRangeStart =
                        uint16_t(ReadU32(firstLetterRanges + 4u * first) & kRangeIndexMask);
                    tapRangeEnd =
                        uint16_t(ReadU32(firstLetterRanges + 4u * (first + 1u)) & kRangeIndexMask);
                    tapRangeCursor = tapRangeStart;
                }
            }
        }
        // Stops before a column is open, so that the caller takes the user words or the tap range
        // first.
        if (s == 0 && (nextUdbIdx != 0 || tapRangeCursor < tapRangeEnd)) {
            return 1;
        }
    }
}

// --- the retrieval core ---------------------------------------------------------------------

int ZVDbm::RetrieveNextWord(int s, ZVWordBase& word, int keyboard, uint32_t target,
                            bool includeHidden, bool keyFilter) {
    // A target of 0 enumerates and goes on through the letter pairs; any other value is the id to
    // fetch and keeps the walk in the open column.
    if (qdbPtr == nullptr || s >= qdb.GetSectionCount()) {
        return 0;
    }
    // Language words are delivered also while there is no user database: a missing user
    // database must not take every candidate away.
    SearchVariables& v = svs[s];
    const bool twoSections = qdb.GetSectionCount() == 2;
    for (;;) {
        while (s == 0 && nextUdbIdx != 0) {
            const UdbImage* udb = GetUdbImage();
            if (udb == nullptr) {
                nextUdbIdx = 0;
                break;
            }
            const uint16_t index = nextUdbIdx;
            // Moves on before the offer, so a refused word is not offered again. A fetch clears
            // the link and looks at this one entry.
            nextUdbIdx = target != 0 ? 0 : NextUserLink(*zorvo::udb::EntryAt(udb, index));
            if (OfferUserWord(index, word, keyboard, target, includeHidden, keyFilter) != 0) {
                return 1;
            }
        }
        while (v.streamPos != nullptr && v.streamPos < v.streamEnd) {
            const int offered = twoSections
                                    ? OfferCompoundEntry(s, word, keyboard, target, keyFilter)
                                    : OfferSingleEntry(s, word, keyboard, target, keyFilter);
            if (offered > 0) {
                return 1;
            }
            if (offered < 0) {
                return 0;  // past the target
            }
        }
        // A fetch ends with its column, since FetchWordById has opened the one that can hold the
        // id.
        if (target != 0) {
            return 0;
        }
        if (AdvanceLetterPair(s, false) == 0) {
            return 0;
        }
    }
}

// Returns 1 when the entry passes and has been written into word, otherwise 0. The tests on the
// entry's fields come before its text is decoded. A fetch by id skips the class, last key, charset
// and second letter tests, so a word the current search would refuse can still be read back.
int ZVDbm::OfferUserWord(uint16_t index, ZVWordBase& word, int keyboard, uint32_t target,
                         bool includeHidden, bool keyFilter) {
    const UdbImage* udb = GetUdbImage();
    const UdbWordEntry& entry = *zorvo::udb::EntryAt(udb, index);
    SearchVariables& v = svs[0];
    if (entry.charset == zorvo::udb::kFreeCharset) {
        return 0;
    }
    if ((entry.flags & zorvo::udb::kHiddenBit) != 0 && !includeHidden) {
        return 0;
    }
    if (v.trackVisited && sharedUserWords.Test(index)) {
        return 0;
    }
    if (target != 0 && target != index) {
        return 0;
    }
    int count = entry.charCount;
    if (count == 0) {
        ReportAssertion(__FILE__, __LINE__, "charCount > 0");
        return 0;
    }
    if (count > kMaxWordLetters) {
        ReportAssertion(__FILE__, __LINE__, "charCount <= DEFAULT_WORD_SIZE");
        count = kMaxWordLetters;
    }
    if (entry.textOffset + size_t(count) > zorvo::udb::kWordAreaSize) {
        return 0;
    }
    // Decoded into a local copy, so the database keeps the stored form.
    uint8_t text[kMaxWordLetters];
    const uint8_t* stored = zorvo::udb::EntryText(udb, entry);
    for (int i = 0; i < count; ++i) {
        text[i] = zorvo::udb::UnscrambleByte(stored[i]);
    }
    // A gesture word ends in three bytes that are no letters; the first is its value.
    const bool gesture = (entry.flags & zorvo::udb::kKindMask) == zorvo::udb::kKindGesture;
    // With a charCount of 5 the word has 2 letters and the value is text[2].
    int letters = count;
    uint16_t trailing = 0;
    if (gesture) {
        letters = count - 3;
        if (letters <= 0) {
            ReportAssertion(__FILE__, __LINE__, "charCount > 0");
            return 0;
        }
        trailing = text[letters];
    }
    if (target == 0) {
        // The class itself or a neighbour: one below and one above, two above class 0 and
        // two below class 7.
        const int c = entry.suffixClass;
        // Class 3 accepts the bits 3, 2 and 4; class 0 accepts 0, 1 and 2; class 7 accepts 7, 6
        // and 5.
        const int near[3] = {c, c == 0 ? 1 : c == 7 ? 6 : c - 1, c == 0 ? 2 : c == 7 ? 5 : c + 1};
        bool allowed = false;
        for (int k : near) {
            allowed = allowed || (k >= 0 && v.suffixClassBits.Test(uint32_t(k)));
        }
        if (!allowed) {
            return 0;
        }
        // The key of the last letter is looked up behind the suffix numbers, in the same place
        // where OfferSingleEntry tests a root without a suffix.
        if (!v.useGroupTables &&
            !v.suffixBits.Test(LastKeyBase() +
                               KeyOfLetter(GetCurrentKeyboard(), text[letters - 1]))) {
            return 0;
        }
        // Charset 0 passes here under any current charset; a later test still refuses such a word
        // when it is mostly ASCII letters and the current charset is not Latin.
        if (entry.charset != CurrentCharset && entry.charset != 0) {
            return 0;
        }
        // The chain groups words by their first letter alone, so the second letter is compared
        // here. Words of one letter are refused.
        if (letters < 2 || v.secondKeyLetters.Find(text[1]) < 0) {
            return 0;
        }
    }
    if (!includeHidden && entry.charset == 0 && !IsLatinCharset(CurrentCharset) &&
        MostlyAsciiLetters(text, letters)) {
        return 0;  // a fetch by id still delivers it
    }
    ClearCandidate(word);
    word.letters.Assign(text, letters);
    word.letterCount = letters;
    word.kind = gesture ? ZVWordBase::kKindUserTrailing : ZVWordBase::kKindUser;
    word.trailingValue = trailing;
    word.source = 1;
    word.currentClass = word.storedClass = entry.flags & zorvo::udb::kFreqClassMask;
    word.markBit = (entry.flags & zorvo::udb::kMarkBit) != 0 ? 1 : 0;
    word.suffixClass = entry.suffixClass;
    word.wordId = index;
    SetApostrophePosition(word, true);
    if (keyFilter) {
        const Keyboard* k = KeyboardAt(keyboard);
        const bool twoSections = qdb.GetSectionCount() == 2;
        bool built = false;
        if (k != nullptr) {
            built = twoSections ? BuildMergedPath(0, word, *k) > 0 : BuildSimplePath(word, *k);
        }
        // A fetch by id delivers the word even without a path; an enumeration needs one.
        if (!built && target == 0) {
            return 0;
        }
        if (word.pathLength > 0) {
            word.lastKeyIndex = uint16_t(LastKeyBase() + word.keyPath[word.pathLength - 1]);
            word.cursor = word.pathLength - 1;
            // Leaves the path in the section's variables, which BuildMergedPath hands to the
            // keyboard with the next word.
            if (twoSections) {
                std::memcpy(v.lastKeyPath, word.keyPath, size_t(word.pathLength));
                std::memcpy(v.lastKeyCounts, word.keyRepeats, size_t(word.pathLength));
                v.lastPathLength = int16_t(word.pathLength);
            }
        }
    }
    // Marked at the very end, so a word refused for its path is not counted as delivered.
    // OfferSingleEntry differs here: it marks a word before trying its path.
    if (v.trackVisited) {
        sharedUserWords.Set(index);
    }
    return 1;
}

// Decodes one entry: a root difference when a new root begins, a header byte and a suffix
// difference. Both differences add to running values, so entries must be read without gaps,
// including those a filter will refuse. After suffix 40, differences of 3 and 5 give 43 and 48. A
// number out of range gives up the rest of the column.
bool ZVDbm::ReadSingleEntry(int s, const uint8_t** header, uint32_t* suffixIndex) {
    SearchVariables& v = svs[s];
    const zorvo::QdbImage::Section& sec = qdb.GetSection(s);
    const uint8_t* p = v.streamPos;
    if (v.newRootPending) {
        uint32_t delta = *p++;
        if (delta >= sec.rootDeltaLimit) {
            delta += uint32_t(*p++) * rootDeltaMultiplier;
        }
        if (v.rootIdx + delta >= sec.rootCount) {
            // Only a root index the search set by hand gets here.
            ReportAssertion(__FILE__, __LINE__,
                            "svs[section].rootIdx < qdbPtr->subLists[section].rootCount");
            v.streamPos = v.streamEnd;
            return false;
        }
        v.rootIdx = uint16_t(v.rootIdx + delta);
        // Suffix numbers count from zero again under each root.
        v.suffixAccumulator = 0;
        v.newRootPending = 0;
    }
    *header = p;
    const uint8_t h = *p++;
    uint32_t code = *p++ + ((h & kSuffixHighBit) != 0 ? 256u : 0u);
    if (code >= sec.suffixDeltaLimit) {
        code += uint32_t(*p++) * suffixCodeMultiplier;
    }
    // Numbers from suffixCount on mean a root without a suffix and carry its last letter:
    // suffixCount + 'e' for one that ends in e.
    const uint32_t index = v.suffixAccumulator + code;
    if (index >= uint32_t(sec.suffixCount) + kLetterSuffixes) {
        ReportAssertion(__FILE__, __LINE__,
                        "suffIdx < qdbPtr->subLists[section].suffixCount + 0x100");
        v.streamPos = v.streamEnd;
        return false;
    }
    v.suffixAccumulator = uint16_t(index);
    // Tells the next call whether its entry begins with a root difference; a wrong value here
    // would shift all later reads of the column.
    v.newRootPending = (h & kLastOfRootBit) != 0 ? 1 : 0;
    v.streamPos = p;
    *suffixIndex = index;
    return true;
}

// Built once for a root and then copied by OfferSingleEntry for each of its suffixes.
void ZVDbm::BuildRootWord(int s) {
    SearchVariables& v = svs[s];
    ZVWordBase& root = v.rootWord;
    root.letters.Clear();
    root.letters.AppendChar(v.pairFirst);
    root.letters.AppendChar(v.pairSecond);
    AppendRootText(s, v.rootIdx, root.letters);
    root.kind = v.spaceColumn ? ZVWordBase::kKindSpaceColumn : ZVWordBase::kKindDictionary;
    root.rootIndex = v.rootIdx;
}

// Root 0 is a valid root without text and succeeds. The first letter comes from rootLetters and
// entry[0] more follow, so a count of 3 yields four letters. False means a number past the table
// or a word without room; letters added until then remain.
bool ZVDbm::AppendRootText(int s, uint16_t root, ByteString& letters) {
    const std::vector<uint32_t>& entries = rootEntries[s];
    if (root == 0 || root >= entries.size()) {
        return root == 0;
    }
    const uint8_t* entry = qdb.Data() + entries[root];
    if (!letters.AppendChar(rootLetters[s][root])) {
        return false;
    }
    for (int i = 1; i <= entry[0]; ++i) {
        if (!letters.AppendChar(entry[i])) {
            return false;
        }
    }
    return true;
}

// Entries differ in length, so the search finds the block by its first suffix number and then
// steps through it entry by entry. With blocks that begin at 1, 40 and 90, suffix 43 lies three
// steps into the second.
const uint8_t* ZVDbm::FindSuffixEntry(int s, uint16_t suffix) {
    SearchVariables& v = svs[s];
    const zorvo::QdbImage::Section& sec = qdb.GetSection(s);
    if (suffix == 0 || suffix >= sec.suffixCount || sec.suffixBlockCount == 0) {
        return nullptr;
    }
    const uint8_t* index = qdb.Table(s, kTableSuffixBlocks);
    auto first = [index](uint32_t b) { return ReadU16(index + kBlockRecordSize * b + 2); };
    uint32_t b = 0;
    // Suffix numbers do not fall within a root, so the last find is a good place to start from. A
    // lower number begins at the first block again.
    if (v.cachedSuffixIdx > 0 && suffix >= uint16_t(v.cachedSuffixIdx)) {
        b = v.cachedSuffixBlock;
    }
    while (b + 1 < sec.suffixBlockCount && first(b + 1) <= suffix) {
        ++b;
    }
    const uint8_t* entry = qdb.Table(s, kTableSuffixText) + ReadU16(index + kBlockRecordSize * b);
    uint32_t at = first(b);
    // The remembered entry is used inside its own block; in a later block the search starts from
    // that block's first entry.
    if (b == v.cachedSuffixBlock && v.cachedSuffixIdx > 0 &&
        suffix >= uint16_t(v.cachedSuffixIdx)) {
        entry = v.suffixCursor;
        at = uint16_t(v.cachedSuffixIdx);
    }
    for (; at < suffix; ++at) {
        entry += 1u + entry[0];
    }
    v.cachedSuffixIdx = int16_t(suffix);
    v.cachedSuffixBlock = uint16_t(b);
    v.suffixCursor = entry;
    return entry;
}

// Returns false when the suffix has no entry or the limit is reached. In the second case length
// still counts the letters already written, and OfferSingleEntry keeps them.
bool ZVDbm::AppendSuffixText(int s, uint16_t suffix, uint8_t* letters, int* length, int limit) {
    const uint8_t* entry = FindSuffixEntry(s, suffix);
    if (entry == nullptr) {
        return false;
    }
    const int start = *length;
    // Stored last letter first; a leading code 15 repeats the letter in front of the suffix.
    for (int i = entry[0]; i > 0; --i) {
        if (*length >= limit) {
            return false;
        }
        letters[(*length)++] = entry[i];
    }
    // "run" followed by the code and "ing" becomes "running".
    if (*length > start && start > 0 && letters[start] == kDoubledLetter) {
        letters[start] = letters[start - 1];
    }
    return true;
}

// Returns 1 for a delivered word, 0 for a refused one and -1 past the target. Ids rise along the
// stream, so after -1 the target cannot follow.
int ZVDbm::OfferSingleEntry(int s, ZVWordBase& word, int keyboard, uint32_t target,
                            bool keyFilter) {
    SearchVariables& v = svs[s];
    const zorvo::QdbImage::Section& sec = qdb.GetSection(s);
    // Counted for each entry, delivered or not, because the id is not stored in the stream but
    // follows from the position.
    const uint32_t id = uint32_t(v.wordId++);
    const uint8_t* header = nullptr;
    uint32_t suffix = 0;
    if (!ReadSingleEntry(s, &header, &suffix)) {
        return 0;
    }
    const uint8_t h = *header;
    const uint8_t suffixClass = h & kClassMask;
    // A root alone is filed under its last letter's key among the allowed last keys.
    uint32_t suffixBit = suffix;
    if (suffix >= sec.suffixCount) {
        suffixBit =
            sec.suffixCount + KeyOfLetter(GetCurrentKeyboard(), uint8_t(suffix - sec.suffixCount));
    }
    if (target != 0) {
        if (id > target) {
            return -1;
        }
        if (id != target) {
            return 0;
        }
    } else {
        if (!v.suffixClassBits.Test(suffixClass)) {
            return 0;
        }
        if (!v.useGroupTables && !v.suffixBits.Test(suffixBit)) {
            return 0;
        }
        if (v.trackVisited) {
            if (v.visitedWords.Test(id)) {
                return 0;
            }
            v.visitedWords.Set(id);
        }
    }
    // The root number alone is not enough, as the same number can occur under another letter pair.
    // SeekLetterPair and SetSvsRootIndex therefore empty the cached word, and the empty text
    // forces a rebuild.
    if (v.rootWord.letters.GetLength() == 0 || v.rootWord.rootIndex != v.rootIdx) {
        BuildRootWord(s);
    }
    ClearCandidate(word);
    word.letters = v.rootWord.letters;
    word.kind = v.rootWord.kind;
    if (suffix < sec.suffixCount) {
        int length = word.letters.GetLength();
        // The limit is one above the longest word, so a word of full length still fits together
        // with a final letter that is dropped below.
        AppendSuffixText(s, uint16_t(suffix), word.letters.GetData(), &length, kWordLimit + 1);
        word.letters.SetLength(length);
    }
    DropFinalLetter14(word.letters);
    word.letterCount = word.letters.GetLength();
    word.currentClass = word.storedClass = (h & kFrequencyClassBits) >> kFrequencyClassShift;
    word.suffixClass = suffixClass;
    word.wordId = int32_t(id);
    word.rootIndex = v.rootIdx;
    word.classPointer = const_cast<uint8_t*>(header);
    word.lastKeyIndex = uint16_t(suffixBit);
    if (s == 0) {
        // One bit per word: id 19 is bit 3 of byte 2.
        word.markBit = (qdb.Table(0, kTableMarkBits)[id / 8] >> (id % 8)) & 1;
    }
    SetApostrophePosition(word, false);
    if (keyFilter) {
        const Keyboard* k = KeyboardAt(keyboard);
        const bool built = k != nullptr && BuildSimplePath(word, *k);
        if (target == 0) {
            if (!built) {
                return 0;
            }
            // A word that contains an apostrophe may have a class above maxSuffixClass; one
            // without may not.
            if (apostropheFlag && word.letters.Find(kApostrophe) < 0 &&
                suffixClass > v.maxSuffixClass) {
                return 0;
            }
        }
        word.cursor = word.pathLength - 1;
    }
    return 1;
}

// Entries of a two-section database carry a list of groups and then the letters that follow the
// pair, with no root or suffix numbers. The position moves past the entry before any test, so a
// refused entry does not come up again. The results mean the same as in OfferSingleEntry.
int ZVDbm::OfferCompoundEntry(int s, ZVWordBase& word, int keyboard, uint32_t target,
                              bool keyFilter) {
    SearchVariables& v = svs[s];
    const uint8_t* p = v.streamPos;
    // The length in bytes is split over two header bytes: p[0] = 4 with high bits of 1 gives 4 +
    // 256 = 260.
    const uint16_t listLength = uint16_t(p[0] + 256u * (p[1] >> kCompoundLengthHighShift));
    const uint8_t stored = p[1] & kCompoundLetterMask;
    const uint8_t b2 = p[2];
    const uint8_t* list = p + kCompoundEntryHeader;
    const uint8_t* letters = list + listLength;
    v.streamPos = letters + stored;
    const uint32_t id = uint32_t(v.wordId++);
    uint8_t freqClass = (b2 & kCompoundHasClassBit) != 0
                            ? uint8_t((b2 & kFrequencyClassBits) >> kFrequencyClassShift)
                            : kNoClass;
    const uint8_t suffixClass = b2 & kClassMask;
    if (target != 0) {
        if (id > target) {
            return -1;
        }
        if (id != target) {
            return 0;
        }
    } else {
        // With the apostrophe flag set, one class above the maximum is let through as well.
        if (suffixClass > v.maxSuffixClass + (apostropheFlag ? 1 : 0)) {
            return 0;
        }
        if (v.trackVisited && v.visitedWords.Test(id)) {
            return 0;
        }
        if (freqClass == kNoClass) {
            // A head without a class of its own lives only in compounds; a continuation
            // without one takes its groups' classes.
            if (s == 0 && !v.useGroupTables && !GroupHasCollectedList(list, listLength)) {
                return 0;
            }
            if (s == 1 && listLength == 0) {
                return 0;
            }
        }
        if (v.trackVisited) {
            v.visitedWords.Set(id);
        }
    }
    // Comes after the tests, which need to see that the entry has no class of its own, and applies
    // to fetched words too.
    if (s == 1 && freqClass == kNoClass) {
        freqClass = HighestCodeClass(list, listLength);
    }
    ClearCandidate(word);
    word.letters.AppendChar(v.pairFirst);
    word.letters.AppendChar(v.pairSecond);
    for (int i = 0; i < stored; ++i) {
        word.letters.AppendChar(letters[i]);
    }
    DropFinalLetter14(word.letters);
    word.letterCount = word.letters.GetLength();
    word.kind = v.spaceColumn ? ZVWordBase::kKindSpaceColumn : ZVWordBase::kKindDictionary;
    word.currentClass = word.storedClass = freqClass;
    word.suffixClass = suffixClass;
    word.wordId = int32_t(id);
    word.continuationLength = listLength;
    // Counted from qdbPtr, so a reader of the list has to add it to that same base.
    word.continuationOffset = uint32_t(list - qdbPtr);
    word.classPointer = const_cast<uint8_t*>(p + 2);
    if (s == 0) {
        word.markBit = (qdb.Table(0, kTableMarkBits)[id / 8] >> (id % 8)) & 1;
    }
    SetApostrophePosition(word, false);
    if (keyFilter) {
        const Keyboard* k = KeyboardAt(keyboard);
        const int n = k != nullptr ? BuildMergedPath(s, word, *k) : 0;
        if (n == 0 && target == 0) {
            return 0;
        }
    }
    // A fetched word without a path keeps the cursor and last key of 0 from ClearCandidate.
    if (word.pathLength > 0) {
        word.cursor = word.pathLength - 1;
        word.lastKeyIndex = uint16_t(LastKeyBase() + word.keyPath[word.pathLength - 1]);
    }
    return 1;
}

// --- enumeration and fetch ------------------------------------------------------------------

int ZVDbm::EnumerateWords(ZVWordBase& word, int keyboard, bool fresh, bool includeHidden) {
    if (qdbPtr == nullptr) {
        return 0;
    }
    // With one section an entry is a whole word and is delivered directly. With two, NextCompound
    // runs the walk, and fresh matters there alone.
    if (qdb.GetSectionCount() == 1) {
        return RetrieveNextWord(0, word, keyboard, 0, includeHidden, true);
    }
    return NextCompound(word, keyboard, fresh, includeHidden);
}

// Id 0 cannot be fetched, because RetrieveNextWord takes a target of 0 as an enumeration. User
// words are reached through section 0 alone, and an entry marked as free is refused.
int ZVDbm::FetchWordById(uint32_t id, int section, bool fromUdb, ZVWordBase& word, bool keyFilter) {
    if (id == 0 || qdbPtr == nullptr || section < 0 || section >= qdb.GetSectionCount()) {
        return 0;
    }
    SearchVariables& v = svs[section];
    if (fromUdb) {
        const UdbImage* udb = GetUdbImage();
        if (section != 0 || udb == nullptr || id >= udb->idxLimit ||
            zorvo::udb::EntryAt(udb, id)->charset == zorvo::udb::kFreeCharset) {
            return 0;
        }
    } else if (id > qdb.GetSection(section).wordCount) {
        return 0;
    }
    // Opens the section's filters for the fetch. Of these fields trackVisited is put back at the
    // end and the others are not, so a search has to configure them again before it goes on.
    v.useGroupTables = 1;
    v.suffixClassBits.Fill();
    v.maxSuffixClass = kSuffixClasses;
    // Off during the fetch, so that a word already visited can be fetched and the fetch does not
    // mark it.
    const uint8_t tracking = v.trackVisited;
    v.trackVisited = 0;
    if (fromUdb) {
        v.streamPos = nullptr;  // no column takes part
        v.streamEnd = nullptr;
        nextUdbIdx = uint16_t(id);
    } else {
        if (section == 0) {
            nextUdbIdx = 0;
        }
        // The last column whose first word is not above the id.
        uint32_t lo = 0;
        uint32_t hi = qdb.GetSection(section).columnCount;
        // With columns that begin at the ids 1, 50 and 120, id 60 narrows the range to the second
        // column.
        while (hi - lo > 1) {
            const uint32_t mid = (lo + hi) / 2;
            if (qdb.GetPairWordIndex(section, mid) <= id) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        const uint8_t* stream = qdb.Table(section, kTableWordStream);
        const uint8_t* columnEnd = stream + qdb.GetPairStreamOffset(section, lo + 1);
        // A walk already in this column and not past the id goes on from where it stands, so
        // fetches in rising order do not decode the same entries again. Otherwise the column is
        // read from its start, since the stream cannot be read backwards.
        const bool positioned = v.streamPos != nullptr && v.streamEnd == columnEnd &&
                                v.wordId >= 0 && uint32_t(v.wordId) <= id;
        if (!positioned) {
            ClearWalk(section);
            v.pairFirst = qdb.ColumnFirstLetter(section, lo);
            v.pairSecond = qdb.ColumnSecondLetter(section, lo);
            SeekLetterPair(section, lo);
        }
    }
    const int result = RetrieveNextWord(section, word, kMainKeyboard, id, true, keyFilter);
    v.trackVisited = tracking;
    return result;
}

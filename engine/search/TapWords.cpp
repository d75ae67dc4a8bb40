// The tap search's words: a candidate record made into a list word, the typed word as a
// candidate of its own, the order and limits of the tap candidate list, and whether the typed
// word continues the text before the cursor.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "runtime/CaseMap.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/ScriptText.h"
#include "search/SearchDB.h"
#include "statemachine/StickyKeys.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;

// MakeTapWord splits the record indices here: from 7 up a record may be a copy whose letters are
// looked up in an earlier record, while one below 7 gives its own letters whatever its flags say.
constexpr uint16_t kFirstPlainRecord = 7;
constexpr int kStickyShift = 0;
constexpr int kStickyCapsLock = 9;
constexpr int kTypedWordReason = 5;

// Kind and id are tested together because InsertTapWord treats such a word differently on a
// duplicate: the entry already listed stays and only receives the typed-word mark.
bool IsTypedLiteral(const ZVWord& word) {
    return word.kind == ZVCSearchDB::kKindTypedLiteral &&
           word.wordId == ZVWordBase::kWordIdKnownTyped;
}

}  // namespace

// --- pool words ---

ZVWord* ZVCSearchDB::TakeTapWord(int reason) {
    // Without a host or a pool the result is null, so callers test it before they write to the
    // word.
    ZVEngineHost* host = GetEngineHost();
    WordPool* pool = host != nullptr ? host->GetWordPool() : nullptr;
    if (pool == nullptr) {
        return nullptr;
    }
    ZVWord* word = pool->GetWord(reason);
    // A pooled record keeps what its last use left in it.
    const int32_t id = word->poolId;
    // These assignments reset the two base parts only. A member declared in ZVWord itself keeps
    // its old value, so whoever takes a word has to set the ones it relies on. The pool's id is
    // saved before the reset and put back after it.
    static_cast<ZVWordBase&>(*word) = ZVWordBase();
    static_cast<ZVWordSearchData&>(*word) = ZVWordSearchData();
    word->poolId = id;
    word->wordId = ZVWordBase::kWordIdUnchecked;
    return word;
}

// The first n typed letters become a word without any database lookup. The caller keeps n within
// the typed letters and the keyPath array, since the copy loop does not check it.
ZVWord* ZVCSearchDB::TakeTypedLiteral(int reason, int n) {
    ZVWord* literal = TakeTapWord(reason);
    if (literal == nullptr) {
        return nullptr;
    }
    literal->kind = kKindTypedLiteral;
    literal->wordId = ZVWordBase::kWordIdKnownTyped;
    // The score is a constant because this word is never aligned with the keys;
    // AddTypedWordCandidate, in contrast, takes its score from an alignment.
    literal->tapScore = kTypedLiteralScore;
    literal->letters.Assign(tapTypedLetters.GetData(), n);
    literal->letterCount = n;
    for (int i = 0; i < n; ++i) {
        literal->keyPath[i] = tapTypedLetters.GetAt(i);
    }
    literal->literalLength = uint8_t(n);
    return literal;
}

// The mark consists of two fields, and IsTypedWordMarked wants both. InsertTapWord zeroes both on
// the word it is given, so a mark set on that word before the call is lost.
void ZVCSearchDB::MarkTypedWord(ZVWord& word) {
    word.suggestionClass = ZVWord::kTypedWordHint;
    word.displayHint = ZVWord::kTypedWordSecondHint;
}

bool ZVCSearchDB::IsTypedWordMarked(const ZVWord& word) {
    return word.suggestionClass == ZVWord::kTypedWordHint &&
           word.displayHint == ZVWord::kTypedWordSecondHint;
}

// --- words from records ---

void ZVCSearchDB::MakeTapWord(ZVWord& word, const TapCandidate* record, uint16_t index) {
    // A derived copy aligns with the typed keys; the word shows the letters it came from.
    const TapCandidate* source = record;
    uint16_t sourceIndex = index;
    const uint8_t copies = TapCandidate::kFlagDerived | TapCandidate::kFlagApostropheFree;
    // The walk goes back over neighbouring copies to the first record that is not one, and ends at
    // index 6 at the latest. With copies at 10 and 9 and a plain record at 8, record 10 shows the
    // letters of 8. This relies on copies being stored directly behind their source.
    if (index >= kFirstPlainRecord && (record->flags & copies) != 0) {
        for (uint16_t i = uint16_t(index - 1); i > 0; --i) {
            const TapCandidate* earlier = tapCandidates.At(i);
            if ((earlier->flags & copies) == 0 || i < kFirstPlainRecord) {
                source = earlier;
                sourceIndex = i;
                break;
            }
        }
    }
    // Only the letters and their count come from the source record. Id, score, corrections, flags
    // and frequency are read from the record itself, so a copy keeps its own rating under its
    // source's spelling.
    const int length = std::min<int>(source->length, DEFAULT_WORD_SIZE);
    word.letters.Assign(source->text, length);
    word.letterCount = length;
    ZVDbm::InitWordObject(word);
    word.kind = kKindTapWord;
    word.wordId = int32_t(record->wordRef & TapCandidate::kWordIdMask);
    word.tapCopyFlags = uint8_t(record->flags & copies);
    word.tapScore = record->score;
    word.tapCorrections = uint8_t(record->Corrections());
    // One correction still gives match class 1, but tapExact needs none at all and also
    // TextConsumed for the record.
    word.matchClass = word.tapCorrections <= 1 ? 1 : 0;
    word.tapExact = word.tapCorrections == 0 && TextConsumed(record) ? 1 : 0;
    word.markBit = (record->flags & TapCandidate::kFlagMarked) != 0 ? 1 : 0;
    word.currentClass = word.storedClass = uint8_t(record->FreqClass());
    word.source = (record->flags & TapCandidate::kFlagUserWord) != 0 ? 1 : 0;
    word.tapFreqInfo = record->freqInfo;
    word.tapSourceRecord = sourceIndex;
}

// The word is put together from two records: the stem gives the id for the lookup, the mark and
// the user-word flag, while the combined record gives score, corrections and frequency.
void ZVCSearchDB::MakeStemSuffixWord(ZVWord& word, const TapCandidate* record,
                                     const TapCandidate* stem,
                                     const zorvo::search::StemSuffixEntry& entry) {
    const bool userWord = (stem->flags & TapCandidate::kFlagUserWord) != 0;
    if (dbm != nullptr) {
        dbm->GetWordById(stem->wordRef & TapCandidate::kWordIdMask, entry.suffixIndex, userWord,
                         word);
    }
    // The count can be read only now, because GetWordById is what fills in the letters.
    word.letterCount = word.letters.GetLength();
    word.kind = kKindTapWord;
    word.tapScore = record->score;
    word.tapSourceRecord = 0;
    word.tapCorrections = uint8_t(record->Corrections());
    word.matchClass = word.tapCorrections <= 1 ? 1 : 0;
    word.tapExact = word.tapCorrections == 0 && TextConsumed(record) ? 1 : 0;
    word.markBit = (stem->flags & TapCandidate::kFlagMarked) != 0 ? 1 : 0;
    word.source = userWord ? 1 : 0;
    word.tapFreqInfo = record->freqInfo;
}

// --- the list ---

bool ZVCSearchDB::TapWordBefore(const ZVWord& a, const ZVWord& b) {
    // The lower score comes first. At equal scores a marked word precedes an unmarked one, and
    // after that the letter bytes decide, which needs zero-terminated letters. So 29 unmarked
    // stands before 30 marked, which stands before 30 unmarked.
    if (a.tapScore != b.tapScore) {
        return a.tapScore < b.tapScore;
    }
    if ((a.markBit != 0) != (b.markBit != 0)) {
        return a.markBit != 0;
    }
    return std::strcmp(reinterpret_cast<const char*>(a.letters.GetData()),
                       reinterpret_cast<const char*>(b.letters.GetData())) < 0;
}

// The returned pointer is the record the list does not hold after the call: the refused word, the
// duplicate it replaced or the entry pushed off the end. Null means nothing was left over. The
// caller has to deal with that record, which need not be the word passed in.
ZVWord* ZVCSearchDB::InsertTapWord(WordArray& list, ZVWord* word, int minimum, int limit,
                                   bool option, uint16_t threshold, const TapCandidate* record,
                                   bool keepText, bool directly) {
    if (word == nullptr) {
        return nullptr;
    }
    const int typed = tapTypedLength;
    word->suggestionClass = 0;
    word->displayHint = 0;
    word->learnable = 1;
    bool exact = false;
    bool within = false;
    if (record != nullptr) {
        exact = record->Corrections() == 0 && TextConsumed(record);
        within = threshold >= record->score;
    } else {
        // Without a record the word's own stored values stand in, and its exactness counts in the
        // second section only.
        exact = secondSection && word->tapExact != 0;
        within = threshold >= word->tapScore;
    }
    // Letters typed in upper case stay so; caps lock raises the rest.
    const int n = word->letters.GetLength();
    for (int i = 0; i < n && i < typed; ++i) {
        if (tapUpperFlags[i] != 0) {
            word->letters.SetAt(i, ToUpperByte(word->letters.GetAt(i), CurrentCharset));
        }
    }
    // Caps lock touches only the letters past the typed ones. With 3 letters typed of an 8-letter
    // word, positions 0 to 2 follow their own flags and 3 to 7 are raised.
    if (n > typed && IsCapsLockOn()) {
        for (int i = std::max(typed, 0); i < n; ++i) {
            word->letters.SetAt(i, ToUpperByte(word->letters.GetAt(i), CurrentCharset));
        }
    }
    // The text is built after the case changes so that it shows them. With keepText the caller's
    // text stays, even if letters were raised above.
    if (!keepText) {
        int dropped = 0;
        if (dbm != nullptr) {
            dropped = dbm->BuildCandidateText(*word, false, false, option);
        } else {
            word->text = ByteStringToWord(word->letters, false, CurrentCharset);
        }
        // A non-zero result sends the word back unlisted, except when a single letter was typed;
        // then it goes on to the list.
        if (dropped != 0 && typed != 1) {
            return word;
        }
    }
    if (typed == 1) {
        word->tapSourceRecord = 0;
    }

    const int count = list.GetCount();
    // From position m on, the word takes the slot without a comparison. A limit beyond the list is
    // cut to its length, so then only the order can give a slot.
    const int m = std::clamp(limit, 0, count);
    auto trim = [&]() -> ZVWord* {
        // One call adds at most one entry, so taking a single one off the end is enough to hold
        // the limit.
        if (list.GetCount() > kTapListLimit) {
            return list.TakeAt(kTapListLimit);
        }
        return nullptr;
    };
    // Direct insertion skips both the search for an equal text and the order; the caller answers
    // for both.
    if (directly) {
        list.InsertAt(m, word);
        return trim();
    }
    const bool literal = IsTypedLiteral(*word);
    int u = -1;
    for (int p = 0; p < count; ++p) {
        ZVWord* listed = list[p];
        // An entry with the same text that is met before a slot is found keeps its place, and the
        // new word goes back to the caller.
        if (listed->text == word->text) {
            if (literal) {
                MarkTypedWord(*listed);
            }
            return word;
        }
        if (p >= m || TapWordBefore(*word, *listed)) {
            u = p;
            break;
        }
    }
    // No slot means the word belongs behind everything, or the list is empty. It is appended while
    // the list is shorter than minimum, or below the list limit if it is exact or within the
    // threshold.
    if (u < 0) {
        if (count < minimum || (count < kTapListLimit && (exact || within))) {
            list.Append(word);
            return trim();
        }
        return word;
    }
    for (int q = u + 1; q < count; ++q) {
        ZVWord* later = list[q];
        if (later->text != word->text) {
            continue;
        }
        // The duplicate lies behind u, so removing it leaves u valid. One entry goes and one comes
        // in, so no trim is needed.
        list.RemoveAt(q);
        if (literal) {
            MarkTypedWord(*later);
            list.InsertAt(u, later);
            return word;
        }
        // The listed duplicate survives only if the limit forced the slot and its score is better.
        // With limit 3, eight entries, a new word of 40 and its duplicate at 6 scoring 25, the
        // duplicate moves to 3 and the new word is returned.
        if (later->tapScore >= word->tapScore || u != m || count <= limit) {
            list.InsertAt(u, word);
            return later;
        }
        list.InsertAt(u, later);
        return word;
    }
    list.InsertAt(u, word);
    return trim();
}

void ZVCSearchDB::AddTypedWordCandidate(WordArray& list, const ByteString& typed) {
    const int count = std::min(typed.GetLength(), int(DEFAULT_WORD_SIZE));
    if (count == 0 || dbm == nullptr) {
        return;
    }
    const Str typedText = ByteStringToWord(typed, false, CurrentCharset);
    // This comparison ignores case and only moves the entry; the method goes on, since the word as
    // typed may differ in case and then goes in ahead of it.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i]->text.GetLength() == typedText.GetLength() &&
            list[i]->text.CompareNoCase(typedText) == 0) {
            list.InsertAt(0, list.TakeAt(i));
            break;
        }
    }
    ByteString lower;
    for (int i = 0; i < count; ++i) {
        lower.AppendChar(ToLowerByte(typed.GetAt(i), CurrentCharset));
    }
    TapCandidate* record = tapCandidates.At(kTapTypedRecord);
    // The reset below would clear the text pointer, so the record's own letter buffer is saved and
    // put back. It must hold count bytes and the closing zero.
    uint8_t* room = record->text;
    *record = TapCandidate{};
    record->text = room;
    std::memcpy(room, lower.GetData(), size_t(count));
    room[count] = 0;
    record->length = uint8_t(count);

    // Both words are taken before the lookup and the one not needed is released at once. An
    // unknown word becomes a typed literal; a word found in the database becomes an ordinary tap
    // word.
    ZVWord* literal = TakeTapWord(kTypedWordReason);
    ZVWord* tapWord = TakeTapWord(kTypedWordReason);
    ZVWord* word = nullptr;
    if (dbm->FindWord(lower, nullptr, nullptr, false) == ZVDbm::kWordNotFound) {
        word = literal;
        ReleaseWord(tapWord, 0, kReleaseTypedWordSpare);
        if (word != nullptr) {
            word->wordId = ZVWordBase::kWordIdKnownTyped;
            word->kind = kKindTypedLiteral;
        }
    } else {
        word = tapWord;
        ReleaseWord(literal, 0, kReleaseTypedWordSpare);
        if (word != nullptr) {
            word->kind = kKindTapWord;
        }
    }
    if (word == nullptr) {
        return;
    }
    word->letters.Assign(typed.GetData(), count);
    word->letterCount = count;
    ZVDbm::InitWordObject(*word);
    StartTapAlignment(record, kTapTypedRecord);
    // A rejected record skips the recheck, but its score is still used: the typed word is listed
    // either way.
    if (!record->Rejected()) {
        RecheckTapCandidate(record);
    }
    word->tapScore = record->score;
    word->tapSourceRecord = kTapTypedRecord;
    word->tapCorrections = uint8_t(record->Corrections());
    word->matchClass = word->tapCorrections <= 1 ? 1 : 0;
    // The letters' case as typed; caps lock or a last capital raise what the typing lacks.
    const int typedCount = tapTypedLength;
    const int n = word->letters.GetLength();
    for (int i = 0; i < n && i < typedCount; ++i) {
        if (tapUpperFlags[i] != 0) {
            word->letters.SetAt(i, ToUpperByte(word->letters.GetAt(i), CurrentCharset));
        }
    }
    const bool lastUpper = typedCount > 0 && tapUpperFlags[typedCount - 1] != 0;
    // Unlike InsertTapWord, a capital as the last typed letter also raises the rest: flags 0, 0, 1
    // on a five-letter word raise positions 3 and 4.
    if (n > typedCount && (IsCapsLockOn() || lastUpper)) {
        for (int i = std::max(typedCount, 0); i < n; ++i) {
            word->letters.SetAt(i, ToUpperByte(word->letters.GetAt(i), CurrentCharset));
        }
    }
    dbm->BuildCandidateText(*word, ZVStickyKeys::IsActive(kStickyShift), IsCapsLockOn(), false);
    // The search may already list the word as typed: that entry stands first, not a second one.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i]->text == word->text) {
            list.InsertAt(0, list.TakeAt(i));
            ReleaseWord(word, 0, kReleaseTypedWordSpare);
            return;
        }
    }
    list.InsertAt(0, word);
    if (list.GetCount() > kTapListLimit) {
        ReleaseWord(list.TakeAt(kTapListLimit), 0, kReleaseTapWord);
    }
}

// A capital among the typed letters or an active caps lock rules a continuation out before the
// host is asked; without a host the answer is no.
bool ZVCSearchDB::TapWordContinues() const {
    const ZVEngineHost* host = GetEngineHost();
    if (host == nullptr || ZVStickyKeys::IsActive(kStickyCapsLock)) {
        return false;
    }
    for (int i = 0; i < tapTypedLength && i < kTapPositions; ++i) {
        if (tapUpperFlags[i] != 0) {
            return false;
        }
    }
    return host->IsWordContinuation();
}

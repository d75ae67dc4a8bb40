// Questions about single words: the word of an id, whether letters are a dictionary word, how
// a candidate is written on screen, and the class and mark writes on a word that was read.
// Built on the enumerations (DbmEnumeration.cpp, DbmCompounds.cpp).

#include <cstring>
#include <deque>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/CaseMap.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ScriptText.h"

using namespace zorvo::qdb;

namespace {

// The filler byte behind one-letter words: the lookups append it before they search and
// BuildCandidateText takes it off again.
constexpr uint8_t kSpace = ' ';

// Compares only the first count bytes, so a longer word also passes. A caller that wants equality
// checks the length first, and letters must hold at least count bytes.
bool SameLetters(const ZVWordBase& word, const ByteString& letters, int count) {
    return word.letters.GetLength() >= count &&
           std::memcmp(word.letters.GetData(), letters.GetData(), size_t(count)) == 0;
}

}  // namespace

// --- fetch by id ----------------------------------------------------------------------------

int ZVDbm::GetWordById(uint32_t id, uint32_t secondId, bool fromUdb, ZVWordBase& word) {
    // The walk state in svs and the member continuationWord are shared with the searches, so the
    // mutex is held for the whole fetch.
    ZVMutexLocker lock(dbmMutex);
    const Keyboard* current = GetCurrentKeyboard();
    if (qdbPtr == nullptr || current == nullptr || !current->HasImage()) {
        return 0;
    }
    // Section 1 is cleared only when a second id is asked for and the database has such a section.
    // The limits are reset so that nothing left by an earlier walk narrows the fetch.
    for (int s = 0; s < (secondId != 0 ? 2 : 1) && s < qdb.GetSectionCount(); ++s) {
        ClearWalk(s);
        SearchVariables& v = svs[s];
        v.pathLimit = 0;
        v.sharedPrefix = 0;
        v.lastPathLength = 0;
        v.useGroupTables = 0;
        v.headFlag = 0;
        v.compoundHeadMax = kNoClass;
    }
    // Without a second id this result is the answer. With one, the word becomes the head of a
    // compound and a failed head ends the call.
    const int fetched = FetchWordById(id, 0, fromUdb, word, true);
    if (secondId == 0 || fetched == 0) {
        return fetched;
    }
    // The second part is read from section 1 of the language database even when the head is a user
    // word. On failure the call returns 0 although word already holds the head.
    if (FetchWordById(secondId, 1, false, continuationWord, true) == 0) {
        return 0;
    }
    // The head's group list is noted before the copy, because word is both the source and the
    // target of CopyCandidateWord.
    const uint32_t headOffset = word.continuationOffset;
    const uint16_t headLength = word.continuationLength;
    currentGroup = 0;
    groupClass = 0;
    CopyCandidateWord(word, continuationWord, word);
    // Stands for "no shared group" until the merge below finds one. StoreCompoundClass later
    // searches for this number and compares storedClass, so the two fields must come from the same
    // list item.
    word.groupNumber = 0xFFFF;
    word.classPointer = nullptr;
    word.currentClass = 0;
    word.storedClass = 0;
    // The largest sum of the two classes over the groups both lists name; ties go to the later
    // group.
    const ZVWordBase& member = continuationWord;
    // The sums are made in 64 bits so that a large offset cannot wrap past the check. A list that
    // reaches beyond the image still yields the joined word, but with group 0xFFFF and class 0.
    const uint64_t size = qdb.Size();
    if (uint64_t(headOffset) + headLength > size ||
        uint64_t(member.continuationOffset) + member.continuationLength > size) {
        return 1;
    }
    const uint8_t* h = qdbPtr + headOffset;
    const uint8_t* hEnd = h + headLength;
    const uint8_t* m = qdbPtr + member.continuationOffset;
    const uint8_t* mEnd = m + member.continuationLength;
    uint8_t hClass = 0;
    uint8_t mClass = 0;
    uint32_t hGroup = 0;
    uint32_t mGroup = 0;
    bool haveH = h < hEnd;
    bool haveM = m < mEnd;
    if (haveH) {
        hGroup = ReadPackedItem(&h, &hClass);
    }
    if (haveM) {
        mGroup = ReadPackedItem(&m, &mClass);
    }
    // A merge of two lists, which works only while both are in ascending group order. With head
    // items 3 (class 2) and 7 (class 4) and member items 3 (class 1) and 7 (class 1), group 3
    // gives 3 and group 7 gives 5, so the word ends with group 7, currentClass 5 and storedClass
    // 4.
    while (haveH && haveM) {
        if (hGroup == mGroup) {
            // Because equality is enough, a shared group whose classes add up to 0 still replaces
            // the initial 0xFFFF.
            if (hClass + mClass >= word.currentClass) {
                word.currentClass = uint8_t(hClass + mClass);
                // Keeps the head's share alone, not the sum: a class write has to recognise the
                // byte in a list, and no list holds the sum.
                word.storedClass = hClass;
                word.groupNumber = uint16_t(hGroup);
            }
        }
        // The list with the smaller number moves on. On a match the head moves first, and the
        // member follows in a later round once its number is the smaller one.
        if (hGroup <= mGroup) {
            haveH = h < hEnd;
            if (haveH) {
                hGroup = ReadPackedItem(&h, &hClass);
            }
        } else {
            haveM = m < mEnd;
            if (haveM) {
                mGroup = ReadPackedItem(&m, &mClass);
            }
        }
    }
    return 1;
}

// --- exact lookup ---------------------------------------------------------------------------

int ZVDbm::FindWord(const ByteString& letters, int32_t* id, ZVWordBase* word, bool filter) {
    // Cleared before any exit, so a caller that gets kWordNotFound from the checks below reads 0
    // and not an old id.
    if (id != nullptr) {
        *id = 0;
    }
    if (letters.GetLength() == 0) {
        return kWordNotFound;
    }
    // One-letter words are filed under the letter and a space.
    ByteString wanted = letters;
    // The added byte also gives LookUpLetters the two bytes it needs, since it reads positions 1
    // and n - 2 without a test of its own.
    if (wanted.GetLength() == 1) {
        wanted.AppendChar(kSpace);
    }
    // LookUpLetters switches currentKeyboard and reuses svs, listedKeys and lookupWord, all
    // members, so the lock has to span the whole search.
    ZVMutexLocker lock(dbmMutex);
    return LookUpLetters(wanted, id, word, filter);
}

// Differs from FindWord in how it chooses between language entries with the same letters: the
// capital of the typed token decides. No filter is used and the word itself is not handed back,
// only its id.
int ZVDbm::FindWordOfCase(const ByteString& letters, bool initialCapital, int32_t* id) {
    if (id != nullptr) {
        *id = 0;
    }
    if (letters.GetLength() == 0) {
        return kWordNotFound;
    }
    ByteString wanted = letters;
    if (wanted.GetLength() == 1) {
        wanted.AppendChar(kSpace);
    }
    ZVMutexLocker lock(dbmMutex);
    return LookUpLetters(wanted, id, nullptr, false, initialCapital ? 1 : 0);
}

// Walks the words that begin on the first two keys and end on the last two, and compares each
// one's letters with the wanted ones. The caller holds dbmMutex and passes at least two bytes. A
// negative wantedCapital switches off the choice between plain and capital entries.
int ZVDbm::LookUpLetters(const ByteString& letters, int32_t* id, ZVWordBase* word, bool filter,
                         int wantedCapital) {
    const Keyboard* main = KeyboardAt(kMainKeyboard);
    if (qdbPtr == nullptr || GetCurrentKeyboard() == nullptr || !GetCurrentKeyboard()->HasImage() ||
        main == nullptr) {
        return kWordNotFound;
    }
    const int n = letters.GetLength();
    const int keyCount = main->GetKeyCount();
    // For "cat" the pairs are c, a at the front and a, t at the end; in a two-letter word both
    // pairs are the same two letters.
    const int first = main->GetKeyForChar(letters.GetAt(0));
    const int second = main->GetKeyForChar(letters.GetAt(1));
    const int last = main->GetKeyForChar(letters.GetAt(n - 1));
    const int beforeLast = main->GetKeyForChar(letters.GetAt(n - 2));
    // A letter without a key on the main keyboard cannot be searched for by keys, so the word
    // counts as not found before any state is changed.
    if (first >= keyCount || second >= keyCount || last >= keyCount || beforeLast >= keyCount) {
        return kWordNotFound;
    }

    // From here to the restoring lines at the end there must be no early return, or the main
    // keyboard would stay selected and word tracking would stay off.
    const int keyboardBefore = currentKeyboard;
    currentKeyboard = kMainKeyboard;
    // A distance range of 0 to 0 admits exact key matches only, while the filled class bits and
    // the highest limit keep any suffix class from being left out.
    for (SearchVariables& v : svs) {
        v.distanceMin = 0;
        v.distanceMax = 0;
        v.suffixClassBits.Fill();
        v.maxSuffixClass = kSuffixClasses;
    }
    SetWordMode(0, 1);
    // Saved for each section before tracking is turned off, because the sections may differ and
    // the setting belongs to the searches outside this lookup.
    const uint8_t tracking[kSections] = {svs[0].trackVisited, svs[1].trackVisited};
    SetTrackVisitedWords(0);
    listedKeys.Zero();

    int answer = kWordNotFound;
    // The first two letters go along only with the filter; without it zeros are passed and the
    // letter comparison below does the sorting out.
    if (StartWordEnumeration(first, second, kMainKeyboard, filter, false,
                             filter ? letters.GetAt(0) : 0, filter ? letters.GetAt(1) : 0) != 0) {
        ClearKeyBitTables();
        AddKeyBit(last, beforeLast, 0);
        ClearCompoundGroups();
        // The words that end on the last key pair, collected for the walk: in a one-section
        // database their bits are all that is kept, in a two-section one the words themselves.
        std::deque<ZVWordBase> collected;
        ZVWordBase single;
        const bool keepWords = qdb.GetSectionCount() == 2;
        // The endings are gathered twice, first with the next-to-last key given and then with that
        // key left open.
        for (int secondKey : {beforeLast, int(kNoKey)}) {
            StartSuffixEnumeration(last, secondKey, kMainKeyboard);
            for (;;) {
                // A deque leaves its earlier elements where they are when it grows or drops its
                // last one, so words already collected keep their addresses. A vector would move
                // them.
                ZVWordBase& slot = keepWords ? collected.emplace_back() : single;
                if (EnumerateSuffixes(slot, kMainKeyboard) == 0) {
                    // The call that reports the end has filled no word, so the slot made for it is
                    // taken away again.
                    if (keepWords) {
                        collected.pop_back();
                    }
                    break;
                }
                CollectCompoundParts(slot);
            }
        }

        ZVWordBase& candidate = lookupWord;
        bool fresh = false;
        bool hiddenMatch = false;
        int bestPreference = -1;
        while (EnumerateWords(candidate, kMainKeyboard, fresh, true) != 0) {
            fresh = false;
            // The length test makes this equality: without it a longer word that merely begins
            // with the wanted letters would match.
            if (candidate.letters.GetLength() == n && SameLetters(candidate, letters, n)) {
                const bool user = candidate.kind == ZVWordBase::kKindUser ||
                                  candidate.kind == ZVWordBase::kKindUserTrailing;
                const UdbImage* udb = GetUdbImage();
                // The id is held against idxLimit before EntryAt is used, so an id outside the
                // table never leads to a read of its flags.
                const bool hidden = user && udb != nullptr && candidate.wordId > 0 &&
                                    candidate.wordId < udb->idxLimit &&
                                    (zorvo::udb::EntryAt(udb, unsigned(candidate.wordId))->flags &
                                     zorvo::udb::kHiddenBit) != 0;
                if (!hidden && !user && wantedCapital >= 0 && candidate.wordId > 0) {
                    // Letters that two entries share: a lower-case token takes the plain one; a
                    // capital takes the more frequent, the capital one on a tie, so that "I" and
                    // "God" keep their entries while "He" or "May" at a sentence start is the
                    // plain word.
                    const bool capital = (FindSortedEntry(uint32_t(candidate.wordId), 0) &
                                          ZVWordBase::kInitialCapital) != 0;
                    // For a lower-case token a plain entry of class 3 scores 19 and a capital one
                    // of class 7 scores 7, so the plain one wins. For a capital token, class 5
                    // scores 10 plain and 11 capital, but a plain entry of class 6 scores 12 and
                    // beats both.
                    const int preference = wantedCapital == 0
                                               ? (capital ? 0 : 16) + candidate.storedClass
                                               : 2 * candidate.storedClass + (capital ? 1 : 0);
                    // The first of two equal scores stays, and a better one overwrites the id and
                    // word already handed out.
                    if (preference > bestPreference) {
                        bestPreference = preference;
                        answer = kWordInLanguageDb;
                        if (id != nullptr) {
                            *id = candidate.wordId;
                        }
                        if (word != nullptr) {
                            CopyWordFields(candidate, *word);
                        }
                    }
                    // The walk goes on after a hit, since a better entry with the same letters may
                    // still come.
                    continue;
                }
                if (!hidden && bestPreference >= 0) {
                    break;  // a language word answered first
                }
                // The first visible match that reaches this point ends the walk, so the order in
                // which EnumerateWords delivers words decides between a user word and a language
                // word.
                if (!hidden) {
                    answer = user ? kWordInUserDb : kWordInLanguageDb;
                    if (id != nullptr) {
                        *id = candidate.wordId;
                    }
                    if (word != nullptr) {
                        CopyWordFields(candidate, *word);
                    }
                    break;
                }
                // A hidden user word answers only when nothing else has the letters.
                if (!hiddenMatch && answer == kWordNotFound && id != nullptr) {
                    *id = candidate.wordId;
                }
                // The answer stays kWordNotFound, so a hidden word shows only through a nonzero
                // id. The flag keeps the first hidden id from being replaced by a second hidden
                // one; a visible match still overwrites it.
                hiddenMatch = true;
                continue;
            }
            if (candidate.kind == ZVWordBase::kKindCompound) {
                // The compound's length less its step is the length of its head. A head that is as
                // long as the wanted word leaves no room for a second part, and one of three or
                // more letters that differ cannot begin it. With 8 letters wanted, a matching head
                // of 4 leaves fresh false.
                const int head = candidate.letterCount - candidate.step;
                fresh = head >= n || (head >= 3 && !SameLetters(candidate, letters, head));
            }
        }
        // Done while the collected words still exist, so that the groups do not outlast the words
        // gathered into them.
        ClearCompoundGroups();
    }
    currentKeyboard = keyboardBefore;
    for (int s = 0; s < kSections; ++s) {
        svs[s].trackVisited = tracking[s];
    }
    return answer;
}

// Looks the text up in the case it is written in, with no second try in lower case. Text that
// cannot be converted to the current character set is reported as not found.
int ZVDbm::FindWordTextExact(const Str& text, int32_t* id, ZVWordBase* word, bool filter) {
    ByteString letters;
    if (!WordToByteString(text, letters, false, CurrentCharset)) {
        if (id != nullptr) {
            *id = 0;
        }
        return kWordNotFound;
    }
    return FindWord(letters, id, word, filter);
}

// Converts like FindWordTextExact, but falls back to lower case when the typed form is unknown.
int ZVDbm::FindWordText(const Str& text, int32_t* id) {
    ByteString letters;
    if (!WordToByteString(text, letters, false, CurrentCharset)) {
        if (id != nullptr) {
            *id = 0;
        }
        return kWordNotFound;
    }
    return FindWordAnyCase(text, letters, id);
}

// The typed form has precedence, so a word filed with capitals is found before its lower-case
// twin.
int ZVDbm::FindWordAnyCase(const Str& text, const ByteString& letters, int32_t* id) {
    const int answer = FindWord(letters, id, nullptr, false);
    if (answer != kWordNotFound) {
        return answer;
    }
    // Text without capitals would give the same letters again, so the second search is skipped.
    const Capitalization capitals = GetCapitalization(text);
    if (capitals == kCapitalizationNone) {
        return answer;
    }
    Str lower(text);
    // "House" is tried again as "house" by changing one letter; other capital patterns are lowered
    // throughout.
    if (capitals == kCapitalizationInitial) {
        lower.SetAt(0, ToLowerChar(lower.GetAt(0), CurrentCharset));
    } else {
        ToLowerInCharset(lower, CurrentCharset);
    }
    ByteString lowerLetters;
    if (!WordToByteString(lower, lowerLetters, false, CurrentCharset)) {
        return answer;
    }
    // This search clears the id first, so an id that the first one left for a hidden word is lost
    // here.
    return FindWord(lowerLetters, id, nullptr, false);
}

// Returns 1 when the word has a dictionary entry and 0 when it is plain typed text. The id carries
// the state: an unchecked word is searched once, and the outcome is stored so that later calls
// answer without a search.
int ZVDbm::ResolveTypedWord(ZVWordBase* word) {
    if (word == nullptr || word->wordId == ZVWordBase::kWordIdKnownTyped) {
        return 0;
    }
    if (word->wordId != ZVWordBase::kWordIdUnchecked) {
        return 1;
    }
    // FindWord overwrites the whole word on a hit, so what the user typed and how it was reached
    // are kept aside and put back. Only the dictionary's fields, such as the id, remain from the
    // found entry.
    const ByteString typed = word->letters;
    const int32_t letterCount = word->letterCount;
    const int32_t kind = word->kind;
    const uint16_t secondDistance = word->secondDistance;
    ByteString lower;
    for (int i = 0; i < typed.GetLength(); ++i) {
        lower.AppendChar(ToLowerByte(typed.GetAt(i), CurrentCharset));
    }
    // The word takes the found word's fields only when there is one.
    const int answer = FindWord(lower, nullptr, word, true);
    word->letters = typed;
    word->letterCount = letterCount;
    word->kind = kind;
    word->secondDistance = secondDistance;
    if (answer == kWordNotFound) {
        // Marks the failed search in the word itself, which sends the next call out at the first
        // test.
        word->wordId = ZVWordBase::kWordIdKnownTyped;
        return 0;
    }
    return 1;
}

// --- candidate text -------------------------------------------------------------------------

uint8_t ZVDbm::FindSortedEntry(uint32_t id, int section) const {
    // Without a database or with a section it does not have, the answer is 0, the same as for a
    // word without flags.
    if (qdbPtr == nullptr || section < 0 || section >= qdb.GetSectionCount()) {
        return 0;
    }
    const uint32_t count = qdb.GetSection(section).wordFlagCount;
    const uint8_t* table = qdb.Table(section, kTableWordFlags);
    // A binary search over the half-open range lo to hi, which needs the table sorted by id. Each
    // entry is 4 bytes with the id in the upper bits and the flags in the lowest byte. With 5
    // entries it probes 2 first, then 4 if the id is larger.
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t entry = ReadU32(table + 4 * mid);
        const uint32_t entryId = entry >> kWordFlagIdShift;
        if (entryId == id) {
            return uint8_t(entry);
        }
        if (entryId < id) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return 0;
}

// Takes at most one byte off each end and returns how many went. The length is tested again before
// the second cut: one byte with both flags set is emptied by the first cut, and the result is 1.
int ZVDbm::StripWordMarkers(ByteString& letters, unsigned flags) {
    int dropped = 0;
    if ((flags & kFlagDropFirst) != 0 && letters.GetLength() > 0) {
        const int n = letters.GetLength();
        // The ranges overlap by all but one byte, which memmove allows and memcpy does not.
        std::memmove(letters.GetData(), letters.GetData() + 1, size_t(n - 1));
        letters.SetLength(n - 1);
        ++dropped;
    }
    if ((flags & kFlagDropLast) != 0 && letters.GetLength() > 0) {
        letters.SetLength(letters.GetLength() - 1);
        ++dropped;
    }
    return dropped;
}

// Cuts marker bytes from word.letters in place, then builds word.text from what is left; returns 1
// if something was cut. Run it once on a fetched word: the flags are looked up anew at each call,
// so a second run would cut real letters.
int ZVDbm::BuildCandidateText(ZVWordBase& word, bool initialCapital, bool allCapitals,
                              bool lowerCase) {
    int dropped = 0;
    switch (word.kind) {
        case ZVWordBase::kKindDictionary:
        case ZVWordBase::kKindUser:
        case ZVWordBase::kKindSpaceColumn:
        case kKindTapWord: {
            const int n = word.letters.GetLength();
            // User words have no entry in the flag table, so their trailing space is the sign. "a
            // " becomes "a" and letterCount falls by one.
            if (word.source == 1) {
                word.displayFlags =
                    n > 0 && word.letters.GetAt(n - 1) == kSpace ? kFlagDropLast : 0;
            } else {
                word.displayFlags = word.wordId > 0 ? FindSortedEntry(uint32_t(word.wordId), 0) : 0;
            }
            dropped = StripWordMarkers(word.letters, word.displayFlags);
            word.letterCount -= dropped;
            break;
        }
        // Other kinds, compounds among them, keep their letters and the displayFlags they came
        // with.
        default:
            break;
    }
    word.text = ByteStringToWord(word.letters, false, CurrentCharset);
    // Full capitals win over an initial capital, and that wins over lower case. An entry flagged
    // with an initial capital therefore keeps it even when lowerCase is asked for.
    if (allCapitals) {
        ApplyCase(word.text, false, true, false);
        // Greek written in full capitals carries no tonos, so the accents that remain after the
        // case change are removed.
        if (CurrentCharset == kCharsetGreek) {
            word.text = RemoveGreekTonosFromCaps(word.text, CurrentCharset);
        }
    } else if (initialCapital || (word.displayFlags & kFlagInitialCapital) != 0) {
        ApplyCase(word.text, true, false, false);
    } else if (lowerCase) {
        ApplyCase(word.text, false, false, true);
    }
    return dropped > 0 ? 1 : 0;
}

// --- class and mark writes ------------------------------------------------------------------

void ZVDbm::SetWordFrequencyClass(ZVWordBase* word, int newClass) {
    // The range test protects the neighbouring bits: the writers below merge newClass into a
    // shared byte without masking it.
    if (word == nullptr || newClass < 0 || newClass > kClassMask) {
        return;
    }
    const int32_t kind = word->kind;
    // The kind and source decide where the class lives: in a user entry's flags, in a compound's
    // group list or in a class byte of the language image.
    if (kind == ZVWordBase::kKindUser || (kind == kKindTapWord && word->source == 1)) {
        StoreUserWordClass(*word, newClass);
        return;
    }
    if (kind == ZVWordBase::kKindCompound) {
        StoreCompoundClass(*word, newClass);
        return;
    }
    if (kind != ZVWordBase::kKindDictionary && kind != ZVWordBase::kKindSpaceColumn &&
        kind != kKindTapWord) {
        return;
    }
    const uint8_t* classByte = word->classPointer;
    if (kind == kKindTapWord) {
        if (word->wordId == ZVWordBase::kWordIdUnchecked) {
            // A typed word gets its class byte and stored class from this search. When it is in no
            // dictionary there is nothing to write to.
            if (ResolveTypedWord(word) == 0) {
                return;
            }
            classByte = word->classPointer;
        } else if (qdb.GetSectionCount() == 1) {
            // The tap search's words carry no class byte: read the word again for it.
            if (word->wordId <= 0 ||
                GetWordById(uint32_t(word->wordId), 0, false, lookupWord) == 0) {
                return;
            }
            // Only the pointer is borrowed from the fresh read. The stored class still comes from
            // the caller's word, so a class changed in the meantime is noticed below.
            classByte = lookupWord.classPointer;
        }
    }
    // A null pointer, one outside the image or a stale class is turned down there, and the request
    // is dropped without a report.
    StoreQdbFrequencyClass(classByte, word->storedClass, newClass);
}

void ZVDbm::StoreUserWordClass(const ZVWordBase& word, int newClass) {
    UdbImage* udb = GetUdbImage();
    if (udb == nullptr || word.wordId <= 0 || word.wordId >= udb->idxLimit) {
        return;
    }
    UdbWordEntry* entry = zorvo::udb::EntryAt(udb, unsigned(word.wordId));
    // A freed entry may no longer be this word, and a class other than the one read means someone
    // else has changed it; in both cases the entry is left alone.
    if (entry->charset == zorvo::udb::kFreeCharset ||
        (entry->flags & zorvo::udb::kFreqClassMask) != word.currentClass) {
        return;
    }
    // Only the class bits change: the mark, the kind and the hidden bit are the entry's own.
    ZVUserDb::Locker lock(userDb);
    userDb.WriteU8(&entry->flags,
                   uint8_t((entry->flags & ~zorvo::udb::kFreqClassMask) | uint8_t(newClass)));
}

// Searches the word's group list for groupNumber and changes the class in that one item. Other
// compounds that use the same list item are affected too.
void ZVDbm::StoreCompoundClass(ZVWordBase& word, int newClass) {
    if (qdbPtr == nullptr || word.continuationLength == 0 ||
        uint64_t(word.continuationOffset) + word.continuationLength > qdb.Size()) {
        return;
    }
    uint8_t* list = qdbPtr + word.continuationOffset;
    for (const uint8_t *p = list, *end = list + word.continuationLength; p < end;) {
        // ReadPackedItem moves p past the item, so the address of its first byte, which holds the
        // class bits, is taken beforehand.
        uint8_t* code = qdbPtr + (p - qdbPtr);
        uint8_t itemClass = 0;
        if (ReadPackedItem(&p, &itemClass) != word.groupNumber) {
            continue;
        }
        // Writes only if the class is still the one that was read. WriteQdbByte is used so that
        // the image's checksum or its file follows the change.
        if (itemClass == word.storedClass) {
            WriteQdbByte(code, uint8_t((*code & ~kClassMask) | uint8_t(newClass)));
        }
        return;
    }
}

void ZVDbm::WriteUserMarkBit(uint32_t id, bool set) {
    UdbImage* udb = GetUdbImage();
    const uint16_t index = uint16_t(id);
    // Index 0 is not a word entry, and idxLimit is the first index beyond the table.
    if (udb == nullptr || index == 0 || index >= udb->idxLimit) {
        return;
    }
    UdbWordEntry* entry = zorvo::udb::EntryAt(udb, index);
    if (entry->charset == zorvo::udb::kFreeCharset) {
        return;
    }
    const uint8_t flags = set ? uint8_t(entry->flags | zorvo::udb::kMarkBit)
                              : uint8_t(entry->flags & ~zorvo::udb::kMarkBit);
    ZVUserDb::Locker lock(userDb);
    userDb.WriteU8(&entry->flags, flags);
}

// Ids of zero or below name no entry and are ignored. The source tells which database's numbering
// the id belongs to.
void ZVDbm::MarkCandidateWord(const ZVWordBase* word) {
    if (word != nullptr && word->wordId > 0) {
        SetWordMarkBit(uint32_t(word->wordId), word->source == 1);
    }
}

// A marked word is new as long as its lower-case text is in neither database. Once it is found
// there, the stored mark is cleared and the answer is 0. A word that is only hidden among the user
// words still counts as new.
int ZVDbm::IsNewWord(const ZVWordBase* word) {
    if (word == nullptr || word->markBit == 0) {
        return 0;
    }
    Str lower(word->text);
    lower.MakeLower();
    if (FindWordText(lower, nullptr) == kWordNotFound) {
        return 1;
    }
    // Clears the bit in the database; the markBit in the caller's word keeps its value.
    UnmarkCandidateWord(word);
    return 0;
}

// The counterpart of MarkCandidateWord, with the same choice of database by source.
void ZVDbm::UnmarkCandidateWord(const ZVWordBase* word) {
    if (word != nullptr && word->wordId > 0) {
        ClearWordMarkBit(uint32_t(word->wordId), word->source == 1);
    }
}

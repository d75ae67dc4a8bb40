// The dictionary manager's user words: adding and updating them, finding room (eviction of the
// least used words, compaction of the texts), deleting and hiding, use counts, the configured
// gesture words and the listing.

#include <vector>

#include "dbm/Dbm.h"
#include "dbm/DbmServices.h"
#include "dbm/DictionaryWrite.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"

using namespace zorvo::udb;

namespace {

constexpr uint8_t kBlank = ' ';
constexpr wchar_t kEsc = 27;
// A one-letter word reaches this minimum by the blank that AddUserWord appends.
constexpr unsigned kMinTextLength = 2;
constexpr unsigned kMaxTextLength = DEFAULT_WORD_SIZE;
constexpr uint8_t kSameKeyClass = 2;
constexpr int kVictims = 3;
// The count is a single byte: halving at 255 keeps the next increment from wrapping a much used
// word to 0.
constexpr uint8_t kUseCountHalving = 255;
constexpr uint16_t kSerialLimit = 65519;
// The key-code table position whose code after a gesture word's ESC gives it class 4.
constexpr int kGestureClassKeyPosition = 46;
constexpr uint8_t kGestureClass = 3;
constexpr uint8_t kGestureKeyClass = 4;
// A section's length-class bounds; a sum above the last gives the class after them.
constexpr int kLengthClassBounds = 8;

bool IsAsciiLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A strict majority is needed: 3 letters of 5 bytes pass, 2 of 4 do not. No bytes at all give
// false.
bool MostlyAsciiLetters(const uint8_t* bytes, int n) {
    int ascii = 0;
    for (int i = 0; i < n; ++i) {
        ascii += IsAsciiLetter(bytes[i]) ? 1 : 0;
    }
    return 2 * ascii > n;
}

bool IsPlainAscii(const ByteString& letters) {
    for (int i = 0; i < letters.GetLength(); ++i) {
        if (letters.GetAt(i) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The character set doubles as the in-use mark: DeleteUserWord writes kFreeCharset there, and the
// scans over the table skip such entries.
bool IsUsed(const UdbWordEntry& entry) {
    return entry.charset != kFreeCharset;
}

bool IsGesture(const UdbWordEntry& entry) {
    return (entry.flags & kKindMask) == kKindGesture;
}

// Byte-wise over the common part; on an equal common part the shorter text is smaller.
int CompareTexts(const uint8_t* a, int an, const uint8_t* b, int bn) {
    const int common = an < bn ? an : bn;
    for (int i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return an == bn ? 0 : (an < bn ? -1 : 1);
}

// The entry's text unscrambled into out (kMaxTextLength bytes); its length, or -1 when it does
// not lie in the word area.
int ReadEntryText(const UdbImage* udb, const UdbWordEntry& entry, uint8_t* out) {
    int n = entry.charCount;
    // The callers' buffers hold kMaxTextLength bytes, so a larger count is reported and cut before
    // copying.
    if (n > int(kMaxTextLength)) {
        ReportAssertion(__FILE__, __LINE__, "charCount <= DEFAULT_WORD_SIZE");
        n = int(kMaxTextLength);
    }
    if (entry.textOffset + uint32_t(n) > kWordAreaSize) {
        return -1;
    }
    const uint8_t* stored = EntryText(udb, entry);
    for (int i = 0; i < n; ++i) {
        out[i] = UnscrambleByte(stored[i]);
    }
    return n;
}

// a is less valuable than b: fewer uses, or as many and older.
bool LessValuable(const UdbWordEntry& a, const UdbWordEntry& b) {
    // Serials grow with each new or newly used word, so the lower one is older: with 3 uses each,
    // serial 10 goes before serial 20.
    return a.useCount < b.useCount || (a.useCount == b.useCount && a.serial < b.serial);
}

}  // namespace

// --- chains ---------------------------------------------------------------------------------

// The link before which a text belongs in its chain (exact: the link that holds an entry of
// exactly that text, null when none). found receives that entry's index.
uint16_t* ZVDbm::FindUserWordLink(const uint8_t* text, int length, bool exact, uint16_t* found) {
    // There is one chain for each first text byte, sorted ascending by CompareTexts. The result is
    // the address of the link, not the entry, so a caller can insert by writing through it,
    // whether it is the chain's head or some entry's nextIdx.
    UdbImage* udb = userDb.GetImage();
    uint16_t* link = &udb->hashHeads[text[0]];
    // The step limit ends the walk even if damaged links form a loop. Index 0 ends a chain, which
    // is why entry 0 is not used for a word.
    for (unsigned steps = 0; *link != 0 && steps < udb->idxLimit; ++steps) {
        if (*link >= udb->idxLimit) {
            ReportAssertion(__FILE__, __LINE__, "*nextIdxPtr < udbPtr->idxLimit");
            return exact ? nullptr : link;
        }
        UdbWordEntry& entry = *EntryAt(udb, *link);
        uint8_t stored[kMaxTextLength];
        const int n = ReadEntryText(udb, entry, stored);
        // A text that cannot be read counts as greater than the one sought, so the walk stops in
        // front of it.
        const int order = n < 0 ? 1 : CompareTexts(stored, n, text, length);
        if (exact && order == 0) {
            if (found != nullptr) {
                *found = *link;
            }
            return link;
        }
        // The chain is sorted, so nothing beyond the first greater text can match, and this link
        // is the place to insert.
        if (order > 0) {
            break;
        }
        link = &entry.nextIdx;
    }
    return exact ? nullptr : link;
}

// --- adding ---------------------------------------------------------------------------------

void ZVDbm::ReportUnsupportedCharacter(const Str& word, wchar_t c) {
    ZVCommandText* holder = GetCommandText();
    ZVOS* os = GetOS();
    if (holder == nullptr || os == nullptr) {
        return;
    }
    // The message is the word, kUnsupportedMark and the offending character, sent as command 'V'.
    // If either service is absent, nothing is reported.
    Str text = word;
    text += kUnsupportedMark;
    text += c;
    holder->SetCommandText(text);
    os->HandleCommandKey(1, 'V', holder->GetCommandText());
}

// Checks the word, looks it up, and then adds an entry, makes a hidden one visible or marks a
// contact. With store false it is a trial run that leaves the database alone, though word may
// still get its trailing blank.
int ZVDbm::AddUserWord(Str& word, bool learned, uint8_t newFlags, bool asContact, bool store) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (qdbPtr == nullptr || udb == nullptr) {
        return kUserWordNoDatabase;
    }
    const bool gesture = (newFlags & kKindMask) == kKindGesture;
    const bool contact = asContact && !learned;

    // The text bytes: a gesture word's characters as they are (an ESC and what follows it
    // included), any other word in the current character set.
    ByteString text;
    if (gesture) {
        if (word.IsEmpty()) {
            return kUserWordAdded;
        }
        if (word.GetLength() > int(kMaxTextLength)) {
            return kUserWordAdded;
        }
        for (int i = 0; i < word.GetLength(); ++i) {
            text.AppendChar(uint8_t(word.GetAt(i)));
        }
    } else {
        // The length is measured on the decomposed letters, since one character of the word may
        // need several bytes.
        if (DecomposeLetters(word, false, CurrentCharset).GetLength() > int(kMaxTextLength)) {
            return kUserWordAdded;  // too long to store: refused before anything is written
        }
        if (!WordToByteString(word, text, false, CurrentCharset)) {
            return kUserWordUnsupported;
        }
    }
    // A single letter such as "a" is stored as "a " to reach kMinTextLength. The word gets the
    // same blank, because the loop below reads the decomposed word and the text by the same
    // position.
    if (text.GetLength() == 1) {
        text.AppendChar(kBlank);
        word += wchar_t(kBlank);
    }
    const unsigned n = unsigned(text.GetLength());
    if (n < kMinTextLength || n > kMaxTextLength) {
        return kUserWordAdded;
    }

    // The letters: every character must lie on a key of the main keyboard.
    const Keyboard* main = KeyboardAt(kMainKeyboard);
    const Str decomposed = DecomposeLetters(word, false, CurrentCharset);
    ByteString letters;
    for (int i = 0; i < decomposed.GetLength(); ++i) {
        const wchar_t c = decomposed.GetAt(i);
        // What follows the ESC is not made of letters, so it is neither looked up on the keyboard
        // nor counted as part of the word.
        if (gesture && c == kEsc) {
            break;
        }
        const uint8_t byte = UnicodeToCodePageByte(c, CurrentCharset);
        if (byte == 0 || main == nullptr || main->GetKeyForChar(byte) == kNoKey) {
            // Only a word added directly is reported to the user. Learned words, contacts and
            // gesture words are refused by the result code alone.
            if (!learned && !asContact && !gesture) {
                ReportUnsupportedCharacter(word, c);
            }
            return kUserWordUnsupported;
        }
        letters.AppendChar(text.GetAt(i));
    }

    // Every letter on one key: at most class 2.
    bool sameKey = word.GetLength() > 1 && letters.GetLength() > 0;
    const uint8_t firstKey = main->GetKeyForChar(text.GetAt(0));
    for (int i = 0; sameKey && i < letters.GetLength(); ++i) {
        sameKey = main->GetKeyForChar(letters.GetAt(i)) == firstKey;
    }
    // Only the class bits are lowered: class 4 becomes 2, class 1 stays, and the other flag bits
    // are kept.
    if (sameKey && (newFlags & kFreqClassMask) > kSameKeyClass) {
        newFlags = uint8_t((newFlags & ~kFreqClassMask) | kSameKeyClass);
    }

    int32_t found = 0;
    int result = learned && !asContact && !gesture ? FindWordAnyCase(word, letters, &found)
                                                   : FindWord(letters, &found, nullptr, false);
    uint16_t f = found > 0 ? uint16_t(found) : 0;
    if (gesture && result != kWordInUserDb) {
        // A gesture word's letters end at its ESC, so the lookup does not see the stored text:
        // the same text is the same word.
        uint16_t same = 0;
        if (FindUserWordLink(text.GetData(), int(n), true, &same) != nullptr) {
            result = kWordInUserDb;
            f = same;
        }
    }
    // A gesture word given again replaces its old entry, so its flags, use count and serial start
    // afresh. A trial run deletes nothing but goes on as if the word were new.
    if (gesture && result == kWordInUserDb) {
        if (store) {
            DeleteUserWord(f, true);
        }
        result = kWordNotFound;
        f = 0;
    }

    bool added = false;
    // A gesture word gets an entry of its own even when the language database has the same
    // letters. Any other word with an id falls through to the cases below.
    if (f == 0 || (gesture && result == kWordInLanguageDb)) {
        if (!store) {
            return kUserWordAdded;
        }
        // This comes before any pointer or offset is taken for the new text, because it may evict
        // words and compact the texts, which moves stringTop.
        const unsigned i = AllocateUserWordEntry(n);
        if (i == 0) {
            return kUserWordNoRoom;
        }
        {
            ZVUserDb::Locker lock(userDb);
            UdbWordEntry& entry = *EntryAt(udb, i);
            userDb.WriteU8(&entry.charCount, uint8_t(n));
            // Texts grow downward, so stringTop is lowered first and then becomes the new text's
            // offset. With stringTop 5000 and 6 bytes, the text takes 4994 to 4999.
            userDb.WriteU16(&udb->stringTop, uint16_t(udb->stringTop - n));
            userDb.WriteU16(&entry.textOffset, udb->stringTop);
            userDb.WriteU8(&entry.useCount, 0);
            userDb.WriteU16(&entry.serial, udb->serialCounter);
            userDb.WriteU16(&udb->serialCounter, uint16_t(udb->serialCounter + 1));
            // Character set 0 marks plain ASCII letters, which lets ListUserWords consider the
            // word under other character sets too.
            userDb.WriteU8(&entry.charset, IsPlainAscii(letters) ? 0 : uint8_t(CurrentCharset));
            userDb.WriteU8(&entry.suffixClass, uint8_t(ComputeSuffixClass(letters, 0)));
            userDb.WriteU8(&entry.flags, uint8_t(newFlags | (contact ? kKindContact : 0)));
            uint8_t* stored = EntryText(udb, entry);
            for (unsigned k = 0; k < n; ++k) {
                userDb.WriteU8(stored + k, ScrambleByte(text.GetAt(int(k))));
            }
            uint16_t* link = FindUserWordLink(text.GetData(), int(n), false, nullptr);
            // The new entry takes over the successor before the link is turned to it. In the
            // reverse order the entry would point to itself and the rest of the chain would be
            // lost.
            userDb.WriteU16(&entry.nextIdx, *link);
            userDb.WriteU16(link, uint16_t(i));
        }
        added = true;
        result = kUserWordAdded;
    } else if (result == kWordNotFound) {
        // A hidden user word: visible again (not as a contact).
        if (contact) {
            result = kUserWordNoRoom;
        } else {
            if (store) {
                ZVUserDb::Locker lock(userDb);
                UdbWordEntry& entry = *EntryAt(udb, f);
                // The new flags replace the old ones, which is how the hidden bit goes away; only
                // the contact mark is carried over.
                userDb.WriteU8(&entry.flags, uint8_t(newFlags | (entry.flags & kKindContact)));
                added = true;
            }
            result = kUserWordAdded;
        }
    } else if (result == kWordInUserDb && contact && store) {
        UdbWordEntry& entry = *EntryAt(udb, f);
        // A known word is only marked as a contact. Its count and serial stay, and it is not
        // reported as an addition.
        if ((entry.flags & kKindContact) == 0) {
            ZVUserDb::Locker lock(userDb);
            userDb.WriteU8(&entry.flags, uint8_t(entry.flags | kKindContact));
        }
    }

    if (store) {
        // Only what was written counts: a known, present or refused word is no addition.
        ZVUserWordReports* reports = GetUserWordReports();
        if (added && reports != nullptr) {
            reports->CountUserWordAdded(word, gesture, contact);
        }
        CommitDatabases();
    }
    return result;
}

// --- room -----------------------------------------------------------------------------------

void ZVDbm::DeleteVictims() {
    UdbImage* udb = userDb.GetImage();
    unsigned victims[kVictims] = {};
    int held = 0;
    for (unsigned i = 1; i < udb->idxLimit; ++i) {
        const UdbWordEntry& entry = *EntryAt(udb, i);
        if (!IsUsed(entry) || (entry.flags & kHiddenBit) != 0 || IsGesture(entry)) {
            continue;
        }
        // The sorted triple: least valuable first.
        int at = held;
        while (at > 0 && LessValuable(entry, *EntryAt(udb, victims[at - 1]))) {
            --at;
        }
        if (at >= kVictims) {
            continue;
        }
        // The shift makes room at the insertion point and drops the last victim when the list is
        // full. With use counts 2, 5, 9 held, a word with 3 goes in second and leaves 2, 3, 5.
        for (int k = (held < kVictims ? held : kVictims - 1); k > at; --k) {
            victims[k] = victims[k - 1];
        }
        victims[at] = i;
        held = held < kVictims ? held + 1 : kVictims;
    }
    for (int k = 0; k < held; ++k) {
        // Forced, because an unforced delete would only hide words that have a kind and free no
        // room.
        DeleteUserWord(victims[k], true);
    }
}

// Returns the index of an entry for a text of n bytes, or 0 when there is no room. It only takes
// the entry off the free list or extends the table: the caller must fill its fields, place the
// text and link it into a chain.
unsigned ZVDbm::AllocateUserWordEntry(unsigned n) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr || n < kMinTextLength || n > kMaxTextLength) {
        return 0;
    }
    // The entry table grows up and the texts grow down in the same area; the gap is what lies
    // between them. Signed arithmetic keeps the comparisons right if it should be negative.
    const auto gap = [udb] { return int(udb->stringTop) - int(kEntrySize) * udb->idxLimit; };
    for (;;) {
        // Only one entry is credited, however long the lists are, since one word needs only one.
        const int lists = udb->deletedHead != 0 || udb->freeHead != 0 ? kEntrySize : 0;
        // Counts what could be had without evicting anything: the gap, the bytes of deleted texts
        // and one reusable entry. While that is too little, words are evicted a few at a time.
        if (int(n) + kEntrySize < gap() + udb->garbageBytes + lists) {
            break;
        }
        // Each deletion puts its entry at the head of the deleted list, so an unchanged head means
        // that no victim was found.
        const uint16_t before = udb->deletedHead;
        DeleteVictims();
        if (udb->deletedHead == before) {
            break;  // nothing left to evict
        }
    }
    // Evaluated anew each time, because compaction moves the deleted entries to the free list and
    // the cost of a new table entry then drops to 0.
    const auto entryRoom = [udb] { return udb->freeHead != 0 ? 0 : int(kEntrySize); };
    if (int(n) + entryRoom() >= gap()) {
        CompactUserStrings();
        if (int(n) + entryRoom() >= gap()) {
            return 0;
        }
    }
    ZVUserDb::Locker lock(userDb);
    if (udb->freeHead != 0) {
        const unsigned i = udb->freeHead;
        userDb.WriteU16(&udb->freeHead, EntryAt(udb, i)->nextIdx);
        return i;
    }
    const unsigned i = udb->idxLimit;
    userDb.WriteU16(&udb->idxLimit, uint16_t(i + 1));
    return i;
}

// Closes the holes that deleted texts leave, moving the texts below each hole up, and then makes
// the deleted entries reusable. Entry indexes do not change, so chains and outside ids stay valid,
// but text offsets do.
void ZVDbm::CompactUserStrings() {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return;
    }
    ZVUserDb::Locker lock(userDb);
    const unsigned limit = udb->idxLimit;
    std::vector<uint16_t> deleted;
    // The list is copied out first, with its length bounded, so that a loop in damaged links
    // cannot hold the walk.
    for (uint16_t d = udb->deletedHead; d != 0 && d < limit && deleted.size() < limit;
         d = EntryAt(udb, d)->nextIdx) {
        deleted.push_back(d);
    }
    // Deleted entries still to be reclaimed keep texts below the ones reclaimed first: they move
    // with the used ones.
    std::vector<bool> pending(limit, false);
    for (uint16_t d : deleted) {
        pending[d] = true;
    }
    for (uint16_t d : deleted) {
        // From here on this entry's text is the hole being closed, so its own offset must no
        // longer be moved.
        pending[d] = false;
        const UdbWordEntry& gone = *EntryAt(udb, d);
        const uint32_t offset = gone.textOffset;
        const uint32_t count = gone.charCount;
        if (offset < udb->stringTop || offset + count > kWordAreaSize) {
            ReportAssertion(__FILE__, __LINE__, "a deleted text inside the string area");
            continue;
        }
        for (unsigned j = 1; j < limit; ++j) {
            UdbWordEntry& entry = *EntryAt(udb, j);
            // Only texts below the hole move. With 5 bytes removed at offset 100, a text at 90
            // goes to 95 and one at 110 stays.
            if ((IsUsed(entry) || pending[j]) && entry.textOffset < offset) {
                userDb.WriteU16(&entry.textOffset, uint16_t(entry.textOffset + count));
            }
        }
        // Source and target overlap and the target is higher, so the copy runs from the top byte
        // down. Going upward would overwrite bytes not yet moved.
        for (uint32_t b = offset; b-- > udb->stringTop;) {
            userDb.WriteU8(&udb->wordArea[b + count], udb->wordArea[b]);
        }
        userDb.WriteU16(&udb->stringTop, uint16_t(udb->stringTop + count));
    }
    if (!deleted.empty()) {
        // The whole deleted list goes in front of the free list: its last entry is tied to the old
        // free head before the heads change. Only now are the texts gone, so only now may the
        // entries be reused.
        userDb.WriteU16(&EntryAt(udb, deleted.back())->nextIdx, udb->freeHead);
        userDb.WriteU16(&udb->freeHead, udb->deletedHead);
        userDb.WriteU16(&udb->deletedHead, 0);
    }
    userDb.WriteU16(&udb->garbageBytes, 0);
}

// --- deleting -------------------------------------------------------------------------------

void ZVDbm::ClearEditHistoryIds(unsigned index) {
    ZVEditHist* history = GetEditHistory();
    if (history == nullptr) {
        return;
    }
    using namespace zorvo::eh;
    ZVEditHistoryIterator walk(history->GetImage(), history->Newest());
    for (uint32_t steps = 0; steps < kMaxRecords && walk.HasNext(); ++steps) {
        uint8_t* record = walk.Next();
        for (int k = 0; k < kSlots; ++k) {
            const uint32_t field = kIdLow + 2 * uint32_t(k);
            // The bit for the slot tells whether its id is a user word's. An equal number without
            // the bit belongs to something else and is left alone.
            if ((record[kUserWordBits] >> k & 1) != 0 && zorvo::ReadU16(record + field) == index) {
                history->WriteU16(record, field, 0);
            }
        }
    }
}

// Without force, a word that has a kind, such as a gesture word or a contact, is only hidden.
// Other words, or all when forced, are unlinked and put on the deleted list. Returns 0 for an
// index that is out of range or not in use.
int ZVDbm::DeleteUserWord(unsigned i, bool force) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (i == 0 || udb == nullptr || i >= udb->idxLimit || !IsUsed(*EntryAt(udb, i))) {
        return 0;
    }
    bool removedByUser = false;
    {
        ZVUserDb::Locker lock(userDb);
        ClearEditHistoryIds(i);
        UdbWordEntry& entry = *EntryAt(udb, i);
        const bool kept = !force && (entry.flags & kKindMask) != 0;
        if (kept) {
            if ((entry.flags & kHiddenBit) == 0) {
                userDb.WriteU8(&entry.flags, uint8_t(entry.flags | kHiddenBit));
            }
        } else {
            removedByUser = !force;
            // Chains are keyed by the plain first byte, so the stored one must be unscrambled to
            // find the head that FindUserWordLink uses.
            const uint8_t first = UnscrambleByte(*EntryText(udb, entry));
            uint16_t* link = &udb->hashHeads[first];
            for (unsigned steps = 0; *link != 0 && steps < udb->idxLimit; ++steps) {
                if (*link >= udb->idxLimit) {
                    ReportAssertion(__FILE__, __LINE__, "*nextIdxPtr < udbPtr->idxLimit");
                    break;
                }
                if (*link == i) {
                    // The chain must be closed before nextIdx is reused for the deleted list just
                    // below; otherwise the words after this one would be lost.
                    userDb.WriteU16(link, entry.nextIdx);
                    break;
                }
                link = &EntryAt(udb, *link)->nextIdx;
            }
            userDb.WriteU16(&entry.nextIdx, udb->deletedHead);
            userDb.WriteU16(&udb->deletedHead, uint16_t(i));
            userDb.WriteU8(&entry.charset, kFreeCharset);
            // The text stays where it is and counts as garbage until CompactUserStrings reclaims
            // it. The entry's offset and length are needed until then.
            userDb.WriteU16(&udb->garbageBytes, uint16_t(udb->garbageBytes + entry.charCount));
        }
    }
    ZVUserWordReports* reports = GetUserWordReports();
    if (removedByUser && reports != nullptr) {
        reports->CountUserWordRemoved(Str(), false, false);
    }
    // The prediction words are told in both cases, since a hidden word is no longer offered any
    // more than a deleted one.
    ZVPredictionWords* prediction = GetPredictionWords();
    if (prediction != nullptr) {
        prediction->InvalidateUdbWord(i);
    }
    return 1;
}

// Only gesture words are spared; contacts and hidden words go as well. The texts remain as
// garbage, since nothing is compacted here.
int ZVDbm::DeleteUnprotectedUserWords() {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return 0;
    }
    // Runs from the last entry down to 1, leaving out entry 0, which stands for no entry.
    for (unsigned i = udb->idxLimit; i-- > 1;) {
        const UdbWordEntry& entry = *EntryAt(udb, i);
        if (i < udb->idxLimit && IsUsed(entry) && !IsGesture(entry)) {
            DeleteUserWord(i, true);
        }
    }
    ZVPredictionWords* prediction = GetPredictionWords();
    if (prediction != nullptr) {
        prediction->ClearDynamicModels();
    }
    return 1;
}

void ZVDbm::PurgeConvertedUserWords() {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return;
    }
    for (unsigned i = udb->idxLimit; i-- > 1;) {
        const UdbWordEntry& entry = *EntryAt(udb, i);
        // A visible word survives a conversion only if it was used at least twice, is no contact
        // and has a class other than 0. Hidden words are left as they are.
        if (IsUsed(entry) && (entry.flags & kHiddenBit) == 0 &&
            (entry.useCount <= 1 || (entry.flags & kKindContact) != 0 ||
             (entry.flags & kFreqClassMask) == 0)) {
            DeleteUserWord(i, true);
        }
    }
}

// --- classes and counts ---------------------------------------------------------------------

int ZVDbm::ComputeSuffixClass(const ByteString& letters, int section) const {
    const Keyboard* main = KeyboardAt(kMainKeyboard);
    // A one-letter word is stored with its blank, which lies on no letter key: like the shorter
    // ones it measures nothing, and the pair table has no entry to walk for it.
    const bool oneLetter = letters.GetLength() == 2 && letters.GetAt(1) == kBlank;
    if (letters.GetLength() < 2 || oneLetter || qdbPtr == nullptr || main == nullptr) {
        return 0;
    }
    // The measure of the database's own classes (LanguageFormat.md), so that a user word takes
    // the class the generator gives the same letters; a word without a key path takes class 0.
    int length = 0;
    if (!zorvo::MeasureKeyPath(*main, letters, &length)) {
        return 0;
    }
    // The first bound that is not below the length decides. If the bounds began 10, 20, 30, a
    // length of 20 would give class 1 and 21 class 2.
    for (int k = 0; k < kLengthClassBounds; ++k) {
        if (length <= GetSectionValue(k, section)) {
            return k;
        }
    }
    return kLengthClassBounds;
}

void ZVDbm::IncrementWordUseCount(const ZVWordBase* word) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    UdbImage* udb = userDb.GetImage();
    // Language words and stale ids are ignored: the id must lie inside the table and its entry
    // must still be in use.
    if (udb == nullptr || word == nullptr || word->kind != ZVWordBase::kKindUser ||
        word->wordId <= 0 || word->wordId >= udb->idxLimit ||
        !IsUsed(*EntryAt(udb, unsigned(word->wordId)))) {
        return;
    }
    ZVUserDb::Locker lock(userDb);
    UdbWordEntry& entry = *EntryAt(udb, unsigned(word->wordId));
    userDb.WriteU8(&entry.useCount, uint8_t(entry.useCount + 1));
    // A word that already has the latest serial keeps it, so typing it repeatedly does not use up
    // serials. With the counter at 101, an entry with serial 100 is the latest.
    if (entry.serial != uint16_t(udb->serialCounter - 1)) {
        userDb.WriteU16(&entry.serial, udb->serialCounter);
        userDb.WriteU16(&udb->serialCounter, uint16_t(udb->serialCounter + 1));
    }
    if (entry.useCount == kUseCountHalving) {
        for (unsigned i = 0; i < udb->idxLimit; ++i) {
            UdbWordEntry& e = *EntryAt(udb, i);
            if (e.useCount != 0) {
                // Halving keeps the proportions, and a used word does not fall back to 0: 255
                // becomes 127, 3 becomes 1 and 1 stays 1.
                userDb.WriteU8(&e.useCount, uint8_t(e.useCount / 2 > 0 ? e.useCount / 2 : 1));
            }
        }
    }
    // Counter and serials are halved together, so that the 16-bit counter does not wrap and no
    // older word comes to look newer. A counter of 65520 becomes 32760 and a serial of 65519
    // becomes 32759.
    if (udb->serialCounter > kSerialLimit) {
        userDb.WriteU16(&udb->serialCounter, uint16_t(udb->serialCounter / 2));
        for (unsigned i = 0; i < udb->idxLimit; ++i) {
            UdbWordEntry& e = *EntryAt(udb, i);
            userDb.WriteU16(&e.serial, uint16_t(e.serial / 2));
        }
    }
}

// --- configured words and the listing -------------------------------------------------------

void ZVDbm::AddConfiguredUserWords() {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    ZVCSettingsManager* settings = GetSettingsManager();
    Str s;
    if (settings == nullptr || !settings->GetString(kConfigGestureWords, s)) {
        return;
    }
    const int length = s.GetLength();
    if (length < 2) {
        return;
    }
    const wchar_t classKey = wchar_t(GetSpecialKeyCode(kGestureClassKeyPosition));
    int i = 0;
    for (;;) {
        int j = i;
        // Stops at the first ESC of a pair. For "ab", ESC, ESC, "cdx" the entries are "ab" and
        // "cd".
        while (j + 1 < length && !(s.GetAt(j) == kEsc && s.GetAt(j + 1) == kEsc)) {
            ++j;
        }
        if (j + 1 >= length) {
            j = length - 1;  // no pair: the last character is never part of an entry
        }
        Str entry = s.Mid(i, j - i);
        const int esc = entry.Find(kEsc);
        const uint8_t wordClass =
            esc >= 0 && esc + 1 < entry.GetLength() && entry.GetAt(esc + 1) == classKey
                ? kGestureKeyClass
                : kGestureClass;
        // The result is not looked at, so an entry that is refused does not keep the later ones
        // from being added.
        AddUserWord(entry, false, uint8_t(wordClass | kKindGesture), false, true);
        // After a pair at j the next entry would start at j + 2. If at most one character is left
        // there, it is the last one of the string, and there is no further entry.
        if (j + 3 >= length) {
            return;
        }
        i = j + 2;
    }
}

// Appends the visible words of the current character set that start with prefix, from the highest
// entry index down. Each is a new Str that is not freed here, so it is left to whoever holds the
// array.
void ZVDbm::ListUserWords(const Str& prefix, Array<Str*>& out) const {
    const UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return;
    }
    for (unsigned i = udb->idxLimit; i-- > 1;) {
        const UdbWordEntry& entry = *EntryAt(udb, i);
        if (!IsUsed(entry) || (entry.flags & kHiddenBit) != 0 || IsGesture(entry) ||
            (entry.charset != 0 && entry.charset != CurrentCharset)) {
            continue;
        }
        uint8_t text[kMaxTextLength];
        const int n = ReadEntryText(udb, entry, text);
        if (n <= 0) {
            continue;
        }
        // Under a non-Latin character set, words mainly of ASCII letters are left out, while plain
        // ASCII of another sort stays: "12a" has one letter in three bytes and is listed.
        if (entry.charset == 0 && !IsLatinCharset(CurrentCharset) && MostlyAsciiLetters(text, n)) {
            continue;
        }
        ByteString bytes;
        bytes.Assign(text, n);
        const Str word = ByteStringToWord(bytes, false, CurrentCharset);
        if (word.StartsWith(prefix)) {
            out.Append(new Str(word));
        }
    }
}

// The prefix form of the tap search, for a database with a second section when "config.dat"
// boolean 43 is false: no corrections, only the words whose beginning agrees with the typed
// letters (letter for letter, or another letter of the same key), scored by how much of the word
// is still missing and by frequency; the 12 best go to the candidate list.
//
// The case of the next word's first letter follows the main form: after a word end, sticky shift
// is pressed again when the finished word's first letter was shifted.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "search/SearchDB.h"
#include "statemachine/StickyKeys.h"

namespace {

constexpr uint8_t kBackspaceCharacter = 8;
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kApostrophe = '\'';
constexpr int kBackspaceEntry = 1;
constexpr int kSpaceEntry = 10;
constexpr int kClearWordEntry = 82;

constexpr int kStickyShift = 0;
constexpr int kStickyCapsLock = 9;

constexpr int kWorkWordReason = 4;
constexpr int kReleaseWorkWord = 74;
constexpr int kReleasePrefixWord = 76;
constexpr int kInsertMinimum = 8;
constexpr uint16_t kNoThreshold = 0xFFFF;
constexpr int kTypedWordIndex = 3;
constexpr int kTagPrefixEnd = 3;

// A lower score ranks higher. The float score is scaled and cut to an integer, so two nearly equal
// scores can end up the same and fall to the later tests of PrefixWordBefore.
constexpr float kScoreScale = 10000.0f;
constexpr float kMarkedFactor = 0.43f;

// The characters that end a word in this form; any other non-word character ends it too.
bool IsPrefixWordEnd(uint8_t c) {
    return c == ',' || c == '.' || c == '@' || c == '\r';
}

// The length test makes this whole-word equality, so a word is not taken for a duplicate of a
// longer one that starts with it.
bool SameLetters(const ZVWord& a, const ZVWord& b) {
    return a.letters.GetLength() == b.letters.GetLength() &&
           a.Compare(b.letters.GetData(), b.letters.GetLength()) == 0;
}

}  // namespace

// Returns 1 when the key is used up here and 0 when the caller still has to handle it. A letter is
// stored, the typed keys are prepared, the dictionary walk fills tapPrefixList and that list is
// emitted into list; a backspace joins the same path after shortening the word. A character that
// ends the word is stored and searched along with it, yet the call returns 0.
int ZVCSearchDB::SearchTapPrefix(WordArray& list, int key, int character, uint8_t keyCode,
                                 int /*passThrough*/, uint8_t replay) {
    ZVEngineHost* host = GetEngineHost();
    tapReplay = replay != 0 ? 1 : 0;
    tapTapped = 1;
    tapFirstPageSize = os != nullptr && os->GetAllowance() != 0 ? 5 : 4;
    ByteString keyLetters;
    int label = dbm->GetKeyLabel(key, &keyLetters, false, false);
    uint8_t c = uint8_t(character);
    if (c == 0 && keyLetters.GetLength() > 0) {
        c = keyLetters.GetAt(0);
    }
    const wchar_t u = CodePageByteToUnicode(c, CurrentCharset);
    const bool wordEnd = IsPrefixWordEnd(c);
    const bool onApostropheKey = key == dbm->GetKeyKind(kApostrophe);
    // The apostrophe key is kept out of the word ends, so that a word such as don't can go on past
    // it.
    const bool otherEnd = !wordEnd && c != 0 && !IsWordChar(u) && !onApostropheKey;
    // With nothing typed, an ending or mark character goes back to the caller before it is stored.
    // Slot 0 of tapCaseBytes therefore holds a shift flag and not a character, which the sticky
    // shift test at the end relies on.
    if (tapTypedLength == 0 && (wordEnd || otherEnd || IsMarkChar(u))) {
        return 0;
    }

    if (c == kBackspaceCharacter) {
        label = GetSpecialKeyCode(kBackspaceEntry);
    } else if (c == kSpace) {
        label = GetSpecialKeyCode(kSpaceEntry);
    }
    // The order matters: a character can replace the key's own label, and an explicit keyCode
    // replaces both. A label still at zero here means an ordinary key that adds to the word.
    if (keyCode != 0) {
        label = keyCode;
    }
    if (label != 0) {
        if (label == GetSpecialKeyCode(kBackspaceEntry)) {
            if (tapTypedLength == 0) {
                return 0;
            }
            // Backspace clears the last slot of the parallel typed arrays and has the keys
            // prepared again for the shortened word. Removing the only character leaves nothing to
            // search, so the list is emptied and the call ends there.
            const int p = tapTypedLength - 1;
            tapTypedLength = int16_t(p);
            tapTyped[p] = 0;
            tapCaseBytes[p] = 0;
            tapShiftedFlags[p] = 0;
            tapWordEndFlags[p] = 0;
            PrepareTypedKeys(false);
            if (p == 0) {
                host->RecycleWords(&list);
                return 1;
            }
            // With kNoKey the code below stores no character and leaves ends false, whatever c
            // still holds, so the shortened word is simply searched again.
            key = kNoKey;
        } else if (label == GetSpecialKeyCode(kClearWordEntry)) {
            if (tapTypedLength == 0) {
                return 0;
            }
            ResetTapSearch();
            host->RecycleWords(&list);
            return 1;
        } else {
            return 0;
        }
    }

    const bool ends = key != kNoKey && (wordEnd || otherEnd);
    if (key != kNoKey) {
        // A full word refuses the key before anything is stored, which keeps p inside the typed
        // arrays.
        if (tapTypedLength >= DEFAULT_WORD_SIZE) {
            RefuseLongWord(false);
            return 1;
        }
        const int p = tapTypedLength;
        // The shift state has to be read before the release below changes it. A replayed key
        // leaves the sticky keys as they are.
        const bool shifted = ZVStickyKeys::IsShiftActive();
        tapCaseBytes[p] = shifted ? 1 : 0;
        if (shifted && tapReplay == 0) {
            ZVStickyKeys::Release(kStickyShift, true);
            if (host->IsAutoCapsPending()) {
                ZVStickyKeys::Release(kStickyCapsLock, false);
            }
        }
        // tapCaseBytes has two uses: 0 or 1 is the shift state of a letter, while a word end
        // stores its own character there. The flag still selects the shifted or plain character of
        // the key, so it is read before being overwritten; tapShiftedFlags keeps the shift state
        // for both kinds.
        if (wordEnd) {
            ByteString chars;
            dbm->GetKeyChars(key, &chars, tapCaseBytes[p] == 1, false, true);
            tapCaseBytes[p] = chars.GetLength() > 0 ? chars.GetAt(0) : c;
        } else if (otherEnd) {
            tapCaseBytes[p] = c;
        }
        tapShiftedFlags[p] = shifted ? 1 : 0;
        tapWordEndFlags[p] = ends ? 1 : 0;
        tapTyped[p] = c;
        tapTypedLength = int16_t(p + 1);
        PrepareTypedKeys(false);
    }
    tapText = ByteStringToWord(tapTypedLetters, false, CurrentCharset);

    host->RecycleWords(&list);
    ZVWord* work = TakeTapWord(kWorkWordReason);
    {
        // The unload check and the walk share one hold of the dictionary mutex. The walk takes
        // work by reference and may swap it, so the release after this block gets whichever record
        // is spare by then.
        ZVMutexLocker hold(dbm->GetMutex());
        if (dbm->IsKeyboardUnloaded()) {
            ReleaseWord(work, 0, kReleaseWorkWord);
            return 0;
        }
        EnumeratePrefixWords(work);
    }
    ReleaseWord(work, 0, kReleaseWorkWord);

    // Read before the emission, because that call can finish the word.
    const bool firstShifted = tapCaseBytes[0] == 1;
    EmitPrefixCandidates(list, ends);
    if (!ends) {
        return 1;
    }
    // The word ends here, committed or not: the caller handles the character.
    tapTypedLength = 0;
    if (firstShifted) {
        ZVStickyKeys::Press(kStickyShift, true);
    }
    return 0;
}

// Puts the fitting dictionary words into tapPrefixList; the caller holds the dictionary mutex.
// work is the one spare record: an accepted word stays in the list and work gets a fresh record,
// while a refused one is reused. If no fresh record can be had, the walk stops and work is null on
// return.
void ZVCSearchDB::EnumeratePrefixWords(ZVWord*& work) {
    const int typed = tapTypedLength;
    if (typed <= 0 || work == nullptr) {
        return;
    }
    const uint8_t first = tapTypedKeys[0];
    uint8_t seconds[kKeyCount + 1] = {};
    int pairs = 0;
    // One typed key leaves the second key open, so the letter keys are tried in turn; from two
    // keys on the second is known. With 26 letter keys that makes 27 rounds for one typed key and
    // 2 for more, since kNoKey is added as the last round. The array has an extra slot for it.
    if (typed == 1) {
        const int letterKeys = std::min<int>(dbm->GetLetterKeyCount(), kKeyCount);
        for (int k = 0; k < letterKeys; ++k) {
            seconds[pairs++] = uint8_t(k);
        }
    } else {
        seconds[pairs++] = tapTypedKeys[1];
    }
    seconds[pairs++] = kNoKey;

    // Every word of the pairs, whatever the trace search last configured.
    dbm->DisableKeyBitFilter();
    for (int s = 0; s < ZVDbm::kSections; ++s) {
        dbm->SetSvsTrackVisited(0, s);
        dbm->ClearSvsSuffixBits(s);
        for (int c = 0; c < ZVDbm::kSuffixClasses; ++c) {
            dbm->SetSvsSuffixBit(c, s);
        }
    }
    for (int pair = 0; pair < pairs && work != nullptr; ++pair) {
        if (dbm->StartWordEnumeration(first, seconds[pair], ZVDbm::kMainKeyboard, false, false, 0,
                                      0) == 0) {
            continue;
        }
        dbm->EnableTapEnumeration();
        // Set again for each pair, because a mismatch in the previous round leaves its position
        // behind as the limit.
        for (int s = 0; s < ZVDbm::kSections; ++s) {
            dbm->ClearSvsRange(s);
            dbm->SetSvsLimit(0, s);
        }
        dbm->SetSvsRootIndex(0, 0);
        dbm->EnableTraceEnumeration();
        if (typed >= 2) {
            // The value grows with the typed length: 2 for two keys, 3 for three, 5 for four, 8
            // for five. The division is exact, since either typed or typed - 3 is even.
            dbm->SetSvsFlags(uint8_t(typed * (typed - 3) / 2 + 3), kNoKey, 0);
        }
        while (work != nullptr && dbm->EnumerateWords(*work, ZVDbm::kMainKeyboard, false, false)) {
            const int length = work->letters.GetLength();
            // A word shorter than the typed text cannot continue it, and skipping it keeps the
            // letter loop inside the word.
            if (length < typed) {
                continue;
            }
            int failed = -1;
            for (int i = 0; i < typed && failed < 0; ++i) {
                const uint8_t letter = work->letters.GetAt(i);
                // A position fits if the letters agree once the word's letter is in lower case, or
                // if the word's key there is the typed one and both characters are letters or both
                // are not.
                const bool same = ToLowerByte(letter, CurrentCharset) == tapLetters.GetAt(i);
                const bool onKey = work->GetLetterAtKeyIndex(i) == tapTypedKeys[i] &&
                                   IsLetterChar(CodePageByteToUnicode(letter, CurrentCharset)) ==
                                       (tapLetterFlags[i] != 0);
                if (!same && !onKey) {
                    failed = i;
                }
            }
            if (failed >= 0) {
                // Every word sharing this beginning fails the same way.
                dbm->SetSvsLimit(int16_t(failed), 0);
                continue;
            }
            work->kind = kKindTapWord;
            // The stored class: the enumeration raises a head's working class for the scorers.
            float t = float(length - typed + 2) / float(2 * work->storedClass + 5);
            if (work->markBit != 0) {
                t *= kMarkedFactor;
            }
            work->score = work->pathScore = work->distanceScore = work->penaltyScore =
                work->penaltyTotal = t;
            // Three typed keys and an unmarked five-letter word of class 2 give 4 / 9, stored as
            // 4444; marked, the same word gets 1911. Missing letters raise the score, a higher
            // class lowers it.
            work->tapScore = uint16_t(int(kScoreScale * t));
            // Work itself comes back when it is refused, another record when one is displaced,
            // null when the list just grew. In the last two cases the list holds work, so a new
            // record is needed before the walk goes on.
            ZVWord* left = InsertPrefixCandidate(work);
            if (left == work) {
                continue;  // refused: the same record serves the next word
            }
            ReleaseWord(left, 0, kReleasePrefixWord);
            work = TakeTapWord(kWorkWordReason);
        }
    }
}

// Lower score first, then marked before unmarked, then by letters. Two marked words with equal
// scores count as neither before the other, so the one listed earlier keeps its place.
bool ZVCSearchDB::PrefixWordBefore(const ZVWord& a, const ZVWord& b) {
    if (a.tapScore != b.tapScore) {
        return a.tapScore < b.tapScore;
    }
    if ((a.markBit != 0) != (b.markBit != 0)) {
        return a.markBit != 0;
    }
    return a.markBit == 0 && a.Compare(b.letters.GetData(), b.letters.GetLength()) < 0;
}

// Keeps tapPrefixList sorted, without duplicate letters and within its limit. The returned record
// is the one left outside the list, and the caller has to release or reuse it.
ZVWord* ZVCSearchDB::InsertPrefixCandidate(ZVWord* word) {
    if (word == nullptr) {
        return nullptr;
    }
    ZVWord* left = nullptr;
    const int count = tapPrefixList.GetCount();
    const ZVWord* last = count > 0 ? tapPrefixList[count - 1] : nullptr;
    // A full list is entered only by a better score, or by a marked word that ties with an
    // unmarked last one. The order by letters does not count here.
    const bool entersFull =
        last != nullptr &&
        (word->tapScore < last->tapScore ||
         (word->tapScore == last->tapScore && word->markBit != 0 && last->markBit == 0));
    if (count >= kPrefixListLimit && !entersFull) {
        left = word;
    } else {
        int at = -1;
        for (int p = 0; p < count && left == nullptr && at < 0; ++p) {
            ZVWord* listed = tapPrefixList[p];
            // A duplicate is settled in its own slot. The order holds, because the scan has
            // already shown that the new word does not go before the entries ahead of it.
            if (SameLetters(*listed, *word)) {
                if (PrefixWordBefore(*word, *listed)) {
                    tapPrefixList[p] = word;
                    left = listed;
                } else {
                    left = word;
                }
            } else if (PrefixWordBefore(*word, *listed)) {
                at = p;
            }
        }
        if (at >= 0) {
            tapPrefixList.InsertAt(at, word);
            // The scan stopped at the insertion point, so a worse duplicate may still sit behind
            // it. Removing that one restores the old length; otherwise a list grown past the limit
            // gives up its last entry.
            for (int q = at + 1; q < tapPrefixList.GetCount(); ++q) {
                if (SameLetters(*tapPrefixList[q], *word)) {
                    left = tapPrefixList.TakeAt(q);
                    break;
                }
            }
            if (left == nullptr && tapPrefixList.GetCount() > kPrefixListLimit) {
                left = tapPrefixList.TakeAt(kPrefixListLimit);
            }
        } else if (left == nullptr) {
            if (count < kPrefixListLimit) {
                tapPrefixList.Append(word);
            } else {
                left = word;
            }
        }
    }
    tapPrefixShortList = tapPrefixList.GetCount() < tapFirstPageSize;
    return left;
}

// Moves the words of tapPrefixList into the choice list and gives the typed word its place.
// Returns 1 only when the held word was committed instead.
int ZVCSearchDB::EmitPrefixCandidates(WordArray& list, bool wordEnds) {
    const int typed = tapTypedLength;
    int32_t typedId = 0;
    bool typedFound = false;
    for (int i = 0; i < tapPrefixList.GetCount(); ++i) {
        ZVWord* word = tapPrefixList[i];
        const bool isTyped = !typedFound && typed > 0 &&
                             word->Compare(tapTypedLetters.GetData(), typed) == 0 &&
                             word->letters.GetLength() == typed;
        // The id is kept rather than the pointer, because InsertTapWord may hand this record back
        // for release.
        if (isTyped) {
            typedFound = true;
            typedId = word->wordId;
        }
        ZVWord* back = InsertTapWord(list, word, kInsertMinimum, i, false, kNoThreshold, nullptr,
                                     false, false);
        ReleaseWord(back, 0, kReleasePrefixWord);
    }
    // Cleared without releasing: the loop has passed each record on, and those handed back are
    // released there.
    tapPrefixList.Clear();
    tapPrefixShortList = true;

    if (list.GetCount() > 0) {
        ZVWord* first = list[0];
        const int n = std::min<int>(typed, DEFAULT_WORD_SIZE);
        for (int i = 0; i < n; ++i) {
            first->keyPath[i] = tapTypedLetters.GetAt(i);
        }
        first->literalLength = uint8_t(n);
    }

    int result = 0;
    // With five characters typed, the last one ending the word, the length drops to 4 and the held
    // word is finished with those four. heldCandidate is emptied first, so that the record has one
    // holder.
    if (tapReplay == 0 && list.GetCount() == 0 && wordEnds && heldCandidate != nullptr &&
        typed > 1) {
        // Nothing fits the word with its end: the held word takes the letters before it.
        tapTypedLength = int16_t(typed - 1);
        ZVWord* held = heldCandidate;
        heldCandidate = nullptr;
        ReleaseWord(
            InsertTapWord(list, held, kTapListLimit, 0, false, kNoThreshold, nullptr, true, true),
            0, kReleaseHeldCandidate);
        FinishTapWord(kTagPrefixEnd, list, tapTypedLength, false);
        result = 1;
    } else if (typed > 0) {
        int index = -1;
        for (int i = 0; typedFound && i < list.GetCount(); ++i) {
            if (list[i]->wordId == typedId &&
                list[i]->Compare(tapTypedLetters.GetData(), typed) == 0 &&
                list[i]->letters.GetLength() == typed) {
                index = i;
                break;
            }
        }
        if (index >= 0) {
            MarkTypedWord(*list[index]);
            // The typed word may stay first, at index 3, or last in a list of up to three.
            // Otherwise it moves: from index 6 of ten words to index 3, from index 1 of three
            // words to the end.
            const bool stays = index == kTypedWordIndex || index == 0 ||
                               (index == list.GetCount() - 1 && list.GetCount() <= kTypedWordIndex);
            if (!stays) {
                ZVWord* word = list.TakeAt(index);
                list.InsertAt(std::min(kTypedWordIndex, list.GetCount()), word);
            }
        } else if (ZVWord* literal = TakeTypedLiteral(
                       kWorkWordReason, std::min<int>(typed, DEFAULT_WORD_SIZE))) {
            MarkTypedWord(*literal);
            // A typed word the list lacks goes in at the same place, and the entry pushed past the
            // limit is released.
            list.InsertAt(std::min(kTypedWordIndex, list.GetCount()), literal);
            if (list.GetCount() > kTapListLimit) {
                ReleaseWord(list.TakeAt(kTapListLimit), 0, kReleasePrefixWord);
            }
        }
    }
    ClearCandidateLists(false, 0);
    // Done last, so that words added above get their text as well.
    for (int i = 0; i < list.GetCount(); ++i) {
        list[i]->text = ByteStringToWord(list[i]->letters, false, CurrentCharset);
    }
    return result;
}

// The tap search's entry: the guards, the word buffer that every tapped key extends or shortens,
// the special keys, the held candidate and its continuation, the chains a key makes due and the
// dictionary passes that fetch candidates for one key; then the ranking.

#include <algorithm>
#include <cstring>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"
#include "search/SearchDB.h"
#include "statemachine/StickyKeys.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;
using TapKeyPair = zorvo::search::TapKeyPair;

constexpr uint8_t kCarriageReturn = '\r';
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kApostrophe = '\'';
constexpr uint8_t kBackspaceCharacter = 8;
// A stem search without key code needs a character above this.
constexpr int kLowestStemCharacter = 1;
// Characters are single code page bytes. A larger value is refused at the entry, before the
// narrowing to uint8_t could turn it into another letter.
constexpr int kMaxCharacter = 255;

// Entries of the key-code table.
constexpr int kBackspaceEntry = 1;
constexpr int kReturnEntry = 3;
constexpr int kSpaceEntry = 10;
constexpr int kDroppedLabelEntry = 41;
constexpr int kClearWordEntry = 82;

// "config.dat" booleans: a refused letter asks for the commit quietly; the corrected search of
// stems (the prefix form otherwise).
constexpr int kConfigQuietRefusal = 31;
constexpr int kConfigCorrectedStems = 43;
constexpr int kRefusedLetterReason = 2;
constexpr int kPasswordAttribute = 0;

constexpr int kStickyShift = 0;
constexpr int kStickyCapsLock = 9;

// The dictionary passes of one key.
constexpr int kMaxPasses = 4;
constexpr int kEnoughCandidates = 4;
constexpr int kPassWidening = 4;
constexpr int kShortWord = 3;              // below: the store is rebuilt for every key
constexpr int kLongTypedWord = 5;          // above: words a mask rejects are not offered again
constexpr int kAlternativeFromLetter = 3;  // new alternatives are walked beyond this

// Caller tags of the commits.
constexpr int kTagReturn = 1;
constexpr int kTagNumber = 2;
constexpr int kWorkWordReason = 4;
constexpr int kReleaseWorkWord = 74;

}  // namespace

// --- the entry ---

int ZVCSearchDB::SearchTap(WordArray& list, int key, int character, uint8_t keyCode,
                           int passThrough, uint8_t replay) {
    ZVEngineHost* host = GetEngineHost();
    if (dbm == nullptr || host == nullptr || character < 0 || character > kMaxCharacter) {
        return 0;
    }
    // The object serves one language and one section layout on the main keyboard. Once the
    // dictionary has moved to another of these, its records no longer match and the tap is
    // refused.
    if (dbm->GetCurrentKeyboardIndex() != ZVDbm::kMainKeyboard ||
        languageName != dbm->GetLanguageName() || secondSection != (dbm->GetExtraSections() != 0) ||
        !host->IsAnalyzerRunning()) {
        return 0;
    }
    if (host->QueryFieldAttribute(kPasswordAttribute) != 0) {
        // Nothing of a password stays behind: not its letters, not its candidates.
        ResetTapSearch();
        host->RecycleWords(&list);
        return 0;
    }
    tapReplay = replay != 0 ? 1 : 0;
    // An empty buffer means a new word, so whatever the last one left is dropped first.
    // SearchTapForm relies on this: it sets the length to 0 and then calls this method for the
    // next word.
    if (tapTypedLength == 0) {
        ResetTapSearch();
    }
    // The caller's own key is kept because key may be derived from the character below. The later
    // mismatch test for stems concerns a key that was really passed in.
    const int givenKey = key;
    if (character != 0 && key == kNoKey) {
        key = dbm->GetKeyKind(uint8_t(character));
    }
    // A key code has to lie on the key already known; a conflict ends the call. With no key known,
    // the code's key is adopted, and if that is kNoKey too, the range test below turns it away.
    if (keyCode != 0) {
        const int found = dbm->FindKeyForChar(keyCode, true);
        if (found != key) {
            if (key != kNoKey) {
                return 0;
            }
            key = found;
        }
    }
    if (key < 0 || key == kNoKey || key >= dbm->GetCurrentKeyCount() ||
        (character == 0 && keyCode == 0)) {
        return 0;
    }
    if (!secondSection) {
        return SearchTapForm(list, key, character, keyCode, passThrough, false);
    }
    ZVCSettingsManager* settings = GetSettingsManager();
    // Without a settings manager the corrected stem search is used, the same choice as the default
    // given to GetBool.
    if (settings != nullptr && !settings->GetBool(kConfigCorrectedStems, true)) {
        return SearchTapPrefix(list, key, character, keyCode, passThrough, replay);
    }
    if (!sectionEntries ||
        (character != 0 && givenKey != kNoKey && dbm->GetKeyKind(uint8_t(character)) != givenKey)) {
        return 0;
    }
    if (keyCode == 0 && character <= kLowestStemCharacter) {
        return 0;
    }
    return SearchTapForm(list, key, character, keyCode, passThrough, true);
}

// Runs one key through fixed stages: work out the letter and label, change the word buffer, follow
// the held candidate, refresh and extend the candidate store, then rank. Special keys other than
// backspace leave before the dictionary stage. A result of 1 means the key was dealt with here, 0
// that it was not taken up.
int ZVCSearchDB::SearchTapForm(WordArray& list, int key, int character, uint8_t keyCode,
                               int passThrough, bool stems) {
    ZVEngineHost* host = GetEngineHost();
    // TakeBackspace sets this back to 0. FollowHeldCandidate adds to the literal's key path while
    // it is nonzero.
    tapTapped = 1;
    if (tapTypedLength == 0 && tapReplay == 0) {
        tapRescanFloor = 0;
    }
    ByteString keyLetters;
    // From here on a nonzero label means a special key and 0 means a letter to type. The tests
    // below change the label until that choice is final.
    int label = dbm->GetKeyLabel(key, &keyLetters, false, false);
    if (label == GetSpecialKeyCode(kDroppedLabelEntry) && character != 0) {
        label = 0;
    }
    // A tap that carries no character stands for the first letter of its key, so that the tests
    // below have a letter to judge.
    uint8_t c = uint8_t(character);
    if (c == 0 && keyLetters.GetLength() > 0) {
        c = keyLetters.GetAt(0);
    }
    tapFirstPageSize = os != nullptr && os->GetAllowance() != 0 ? 5 : 4;
    SetTapEffortSwitches(SpeedAccuracyClass());

    const wchar_t u = CodePageByteToUnicode(c, CurrentCharset);
    bool wordEnd = c != 0 && (IsSymbolChar(u) || c == kCarriageReturn);
    const bool wordChar = c != 0 && IsWordChar(u);
    tapApostropheSplit = false;
    // In English an apostrophe after at least one letter ends the part before it and sets the
    // split flag. As the first character it is neither a split nor a word end, whatever
    // IsSymbolChar says of it.
    if (c == kApostrophe && dbm->IsEnglish()) {
        tapApostropheSplit = tapTypedLength > 0;
        wordEnd = tapApostropheSplit;
    }

    // A number ends without correction.
    if (tapReplay == 0 && tapDigitRun == tapTypedLength && wordEnd) {
        // With nothing typed there is no number to finish, and the symbol is simply left to the
        // caller.
        if (tapTypedLength > 0) {
            FinishTapWord(kTagNumber, list, 0, false);
        }
        return 0;
    }
    tapApostropheKey = dbm->TracksApostrophes() ? dbm->GetKeyKind(kApostrophe) : kNoKey;

    if (c == kBackspaceCharacter) {
        label = GetSpecialKeyCode(kBackspaceEntry);
    }
    // Return commits the typed word first and then becomes a special label, which makes the branch
    // below end with 0. The whole-word form passes on the typed length and the pass-through flag;
    // the stem form passes 0 and false.
    if (c == kCarriageReturn) {
        if (tapReplay == 0 && tapTypedLength > 0) {
            if (stems) {
                FinishTapWord(kTagReturn, list, 0, false);
            } else {
                FinishTapWord(kTagReturn, list, tapTypedLength, passThrough != 0);
            }
        }
        label = GetSpecialKeyCode(kReturnEntry);
    }
    // An explicit space character takes the space label and ends the call below. A space that
    // merely came from the key's letters keeps the key's own label while the suggestion flag is
    // set.
    if (c == kSpace) {
        const ZVCSettingsManager* settings = GetSettingsManager();
        if (settings == nullptr || settings->GetFlags().suggestion == 0 || character == kSpace) {
            label = GetSpecialKeyCode(kSpaceEntry);
        }
    }
    // An explicit key code outranks everything worked out above, so it comes last.
    if (keyCode != 0) {
        label = keyCode;
    }

    bool added = false;
    if (label != 0) {
        if (label == GetSpecialKeyCode(kBackspaceEntry)) {
            // A result of 0 or 1 is final. With -1 letters remain, and the shorter word goes
            // through the same dictionary and ranking stages as a longer one.
            const int taken = TakeBackspace(list);
            if (taken >= 0) {
                return taken;
            }
            // A backspace has no letter to carry over, and kNoKey stops the end of this method
            // from starting a new word with it.
            key = kNoKey;
        } else if (label == GetSpecialKeyCode(kClearWordEntry)) {
            if (tapTypedLength == 0) {
                return 0;
            }
            tapTypedLength = 0;
            ResetTapSearch();
            host->RecycleWords(&list);
            return 1;
        } else {
            return 0;
        }
    } else {
        // AddTypedLetter writes at index tapTypedLength without checking it, so a full buffer has
        // to be turned away here.
        if (tapTypedLength >= DEFAULT_WORD_SIZE) {
            RefuseLongWord(stems);
            return 1;
        }
        AddTypedLetter(key, c, wordEnd, stems);
        added = true;
    }
    tapKeyAdded = added;
    // This must come before the list is recycled, because the first candidate to be held is taken
    // from that list.
    FollowHeldCandidate(list, c, wordEnd, added);
    host->RecycleWords(&list);

    // The dictionary part of the step, under the dictionary's lock.
    ZVWord* work = TakeTapWord(kWorkWordReason);
    if (work != nullptr) {
        ZVMutexLocker hold(dbm->GetMutex());
        dbm->SetSvsTrackVisited(1, 0);
        dbm->SetSvsLimit(0, 0);
        // Words of one or two letters, and replayed ones, start from an empty store. From three
        // letters on, the store is kept and just the chains affected by the change of length are
        // filed again.
        const bool restart = tapTypedLength < kShortWord || tapReplay != 0;
        if (restart) {
            ResetTapCandidates(false);
        } else {
            PendDueChains(added);
        }
        // Every live record is filed again below, and enters the best list anew.
        ClearTapList(tapBestList);
        int found = RefileTapCandidates();
        if (restart) {
            BuildKeyPairRecords();
        } else if (tapTypedLength == kShortWord) {
            AddFirstAndThirdKeyPair();
        }
        EnumerateTapPasses(found, stems);
        if (stems) {
            CompleteStems();
        }
    }
    tapTyped[std::clamp<int>(tapTypedLength, 0, kTapPositions)] = 0;
    ReleaseWord(work, 0, kReleaseWorkWord);

    const bool backspace = label == GetSpecialKeyCode(kBackspaceEntry);
    // A ranking result of 0 means the word goes on and the list stands. Any other result closes
    // the word, and the code below decides whether this character opens the next one.
    if (RankTapCandidates(list, !backspace, wordEnd || !wordChar) == 0) {
        return 1;
    }
    // The word is done: the character starts the next one.
    const bool firstShifted = tapShiftedFlags[0] != 0;
    tapLetters.Clear();
    tapTypedLetters.Clear();
    tapTypedLength = 0;
    // The same key is searched again, now as the first letter of an empty buffer. It passes c, not
    // character, so a letter derived from the key label is kept.
    if ((wordEnd || wordChar) && key != kNoKey) {
        return SearchTap(list, key, c, keyCode, passThrough, tapReplay);
    }
    // The closed word began with a shifted letter and no key is searched again, so Shift is
    // pressed once more for what follows.
    if (firstShifted) {
        ZVStickyKeys::Press(kStickyShift, true);
    }
    return 0;
}

// --- the word buffer ---

void ZVCSearchDB::RefuseLongWord(bool stems) {
    ZVOS* services = GetOS();
    if (services == nullptr) {
        return;
    }
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (!stems && settings != nullptr && settings->GetBool(kConfigQuietRefusal, false)) {
        services->RequestDeferredCommitQuiet(kRefusedLetterReason);
    } else {
        services->RequestDeferredCommit(kRefusedLetterReason);
    }
}

// Writes the letter's entries at one index across the parallel per-position arrays and then raises
// the length. The caller guarantees tapTypedLength < DEFAULT_WORD_SIZE. The key data and the text
// are rebuilt afterwards, once the new letter counts.
void ZVCSearchDB::AddTypedLetter(int key, uint8_t character, bool wordEnd, bool stems) {
    ZVEngineHost* host = GetEngineHost();
    const int p = tapTypedLength;
    const bool shifted = ZVStickyKeys::IsShiftActive();
    // Shift has been read into a local above, since it is released here and the flag is stored
    // later. A replay leaves the sticky keys alone because SearchExistingWord sets and restores
    // them itself.
    if (shifted && tapReplay == 0) {
        ZVStickyKeys::Release(kStickyShift, true);
        if (!stems) {
            if (host != nullptr) {
                host->ResetKeyState();
            }
        } else if (host != nullptr && host->IsAutoCapsPending()) {
            ZVStickyKeys::Release(kStickyCapsLock, false);
        }
    }
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    tapShiftedFlags[p] = shifted ? 1 : 0;
    tapWordEndFlags[p] = wordEnd || character == kCarriageReturn ? 1 : 0;
    tapKeyClasses[p] =
        keyboard != nullptr ? uint16_t(keyboard->GetKeyCharClass(key, character)) : uint16_t(0);
    tapTyped[p] = character;
    tapTypedLength = int16_t(p + 1);
    PrepareTypedKeys(true);
    tapText = ByteStringToWord(tapTypedLetters, false, CurrentCharset);
    if (stems) {
        BuildLengthSlots();
    }
}

// Takes the last letter out of the buffer. It returns 0 when there was none, 1 when the word is
// now empty and everything has been reset, and -1 when the caller should search the shorter word.
int ZVCSearchDB::TakeBackspace(WordArray& list) {
    if (tapTypedLength <= 0) {
        return 0;
    }
    ZVEngineHost* host = GetEngineHost();
    const int length = tapTypedLength - 1;
    tapTypedLength = int16_t(length);
    tapTapped = 0;
    // The literal loses one typed key along with the buffer. A count of 2 becomes 1 and the word
    // stays; a count of 1 or 0 releases it, as no typed key is left to follow.
    if (tapLiteralWord != nullptr) {
        const int had = tapLiteralWord->literalLength;
        if (had > 0) {
            tapLiteralWord->literalLength = uint8_t(had - 1);
        }
        if (had < 2) {
            ReleaseWord(tapLiteralWord, 0, kReleaseTapLiteral);
            tapLiteralWord = nullptr;
        }
    }
    tapTyped[length] = 0;
    tapTypedKeys[length] = kNoKey;
    tapShiftedFlags[length] = 0;
    tapWordEndFlags[length] = 0;
    tapKeyClasses[length] = 0;
    tapUpperFlags[length] = 0;
    tapLetterFlags[length] = 0;
    tapListedFlags[length] = 0;
    tapSeparatorFlags[length] = 0;
    tapNeighbourFlags[length] = 0;
    PrepareTypedKeys(true);
    tapText = ByteStringToWord(tapTypedLetters, false, CurrentCharset);
    // Stored candidates are dropped for short words and below the floor, which then moves down.
    // After a seven-letter word was re-searched the floor is 7: going back to 6 clears the store
    // and sets it to 6. Typing to 7 and going back to 6 again keeps the store, since 6 is not
    // below 6.
    if (length <= 2 || length < tapRescanFloor) {
        ZVMutexLocker hold(dbm->GetMutex());
        ResetTapCandidates(false);
        ClearTapList(tapBestList);
        tapRescanFloor = length;
    }
    if (length == 0) {
        ResetTapSearch();
        if (host != nullptr) {
            host->RecycleWords(&list);
        }
        return 1;
    }
    if (secondSection) {
        BuildLengthSlots();
    }
    return -1;
}

// Keeps two private copies of the held candidate: a literal that collects the keys typed after it,
// and a continuation that collects the symbols after it. They are copies because the list's words
// are recycled right after this call.
void ZVCSearchDB::FollowHeldCandidate(WordArray& list, uint8_t character, bool wordEnd,
                                      bool keyHit) {
    const int length = tapTypedLength;
    if (!keyHit) {
        // A backspace: the snapshot keeps only what is still typed after its position.
        if (!tapContinuationOpen || tapContinuationWord == nullptr) {
            return;
        }
        const int appended = tapContinuationWord->letters.GetLength() - tapContinuationLetters;
        const int remaining = length - tapContinuationPosition;
        // Take a five-letter snapshot opened at position 5 and followed by two symbols: it has 7
        // letters, 2 of them appended. A backspace leaves length 6, so 1 may remain, and the
        // snapshot is cut to 6 letters.
        if (tapContinuationPosition < length && appended > remaining) {
            tapContinuationWord->letters.SetLength(tapContinuationLetters + remaining);
        } else {
            tapContinuationOpen = false;
        }
        return;
    }
    if (length > 1) {
        HoldFirstCandidate(&list);
    }
    const ZVWord* held = heldCandidate;
    // A literal starts at an apostrophe split, or when a candidate marked completed is followed by
    // exactly one more key. Its key count starts at 0, and the append further down adds the
    // current key, making it 1.
    if (held != nullptr && (tapApostropheSplit ||
                            (held->tapCompleted != 0 && length == held->letters.GetLength() + 1))) {
        ZVWord* literal = TakeTapWord(kWorkWordReason);
        if (literal != nullptr) {
            const int32_t id = literal->poolId;
            literal->CopyFrom(*held);
            // CopyFrom brings the source's fields along, so the copy's own pool id is put back.
            // Two words must not claim the same pool entry.
            literal->poolId = id;
            literal->literalLength = 0;
            ReleaseWord(tapLiteralWord, 0, kReleaseTapLiteral);
            tapLiteralWord = literal;
        }
    } else if (wordEnd && held != nullptr && held->kind != kKindTypedLiteral &&
               !tapContinuationOpen) {
        ZVWord* snapshot = TakeTapWord(kWorkWordReason);
        if (snapshot != nullptr) {
            const int32_t id = snapshot->poolId;
            snapshot->CopyFrom(*held);
            snapshot->poolId = id;
            ReleaseWord(tapContinuationWord, 0, kReleaseTapContinuation);
            tapContinuationWord = snapshot;
            tapContinuationLetters = held->letters.GetLength();
            tapContinuationScore = held->tapScore;
            // One-letter words get a boosted score, capped at 65535 to fit 16 bits. A score of 100
            // becomes 300 here, and the symbol appended below in the same call adds a third,
            // giving 400.
            if (tapContinuationLetters == 1) {
                tapContinuationScore = uint16_t(std::min(3 * int(held->tapScore), 0xFFFF));
            }
            // This is the index of the symbol that opened the continuation. A backspace compares
            // the length with it to see how much typed text still follows.
            tapContinuationPosition = length - 1;
            tapContinuationOpen = true;
        }
    }
    if (tapLiteralWord != nullptr && tapTapped != 0 &&
        tapLiteralWord->literalLength < DEFAULT_WORD_SIZE) {
        tapLiteralWord->keyPath[tapLiteralWord->literalLength++] = character;
    }
    if (tapContinuationOpen && tapContinuationWord != nullptr && wordEnd &&
        tapContinuationWord->letters.GetLength() < DEFAULT_WORD_SIZE) {
        tapContinuationWord->letters.AppendChar(character);
        if (tapContinuationLetters == 1) {
            tapContinuationScore =
                uint16_t(std::min(tapContinuationScore + tapContinuationScore / 3, 0xFFFF));
        }
    }
}

// --- the chains a key makes due ---

void ZVCSearchDB::PendDueChains(bool added) {
    const int length = tapTypedLength;
    auto at = [](int position) { return std::clamp(position, 0, kTapPositions - 1); };
    if (added) {
        const int before = at(length - 1);
        PendTapChain(tapCompleteLists[before], before, 'C');
        PendTapChain(tapPrefixLists[before], before, 'P');
        PendTapChain(tapWaitingLists[before], before, 'K');
        PendTapChain(tapRejectedLists[before], before, 'F');
        // Going from 3 to 4 letters queues the four chains of position 3 and, unless the word is
        // letters only, the waiting chains from 4 upwards as well.
        if (!tapLettersOnly) {
            for (int p = length; p < kTapPositions; ++p) {
                PendTapChain(tapWaitingLists[p], p, 'K');
            }
        }
    } else {
        // Going back from 5 to 4 letters queues all four chains of position 5, the one the word
        // has just left, and the rejected chain of position 3. Position 4 follows below for both
        // directions.
        const int after = at(length + 1);
        PendTapChain(tapCompleteLists[after], after, 'C');
        PendTapChain(tapPrefixLists[after], after, 'P');
        PendTapChain(tapWaitingLists[after], after, 'K');
        PendTapChain(tapRejectedLists[after], after, 'F');
        const int before = at(length - 1);
        PendTapChain(tapRejectedLists[before], before, 'F');
    }
    const int here = at(length);
    PendTapChain(tapCompleteLists[here], here, 'C');
    PendTapChain(tapPrefixLists[here], here, 'P');
    PendTapChain(tapRejectedLists[here], here, 'F');
}

// --- the dictionary passes ---

int ZVCSearchDB::TapPassWindow(int typed, int pass) {
    int window = typed + typed / 2;
    if (typed <= 2) {
        window = 4;
    } else if (typed <= 5) {
        window = typed + 2;
    } else if (typed <= 7) {
        window = typed + 3;
    } else if (typed <= 9) {
        window = typed + 4;
    }
    if (pass >= kMaxPasses - 1) {
        return DEFAULT_WORD_SIZE;
    }
    return std::min(window + kPassWidening * std::max(pass, 0), int(DEFAULT_WORD_SIZE));
}

// Walks the dictionary once per key pair and widens the permitted word length from pass to pass
// until enough candidates are found. The caller holds the dictionary's lock. The count passed in
// covers the refiled candidates, so a well-filled store may need one pass only.
int ZVCSearchDB::EnumerateTapPasses(int found, bool stems) {
    const int typed = tapTypedLength;
    if (typed <= 0 || dbm == nullptr) {
        return found;
    }
    const ZVEngineHost* host = GetEngineHost();
    const int layer = host != nullptr ? host->GetKeyboardLayer() : 0;
    // Corrections may make the wanted word shorter than what was typed. With six letters and an
    // allowance of 1, words from five letters are fetched, and the bound never drops below 1.
    const int minimum = std::max(1, typed - CorrectionAllowance(0, typed));
    const bool fresh = tapReplay == 0 && tapRescanFloor == 0;
    const bool longWord = typed > kLongTypedWord;
    ZVDbm::TapCandidate delivered;
    bool stopped = false;
    for (int pass = 0; pass < kMaxPasses && !stopped; ++pass) {
        const int window = TapPassWindow(typed, pass);
        if (window >= minimum) {
            dbm->ResetBitSet();
        }
        const uint16_t passStart = tapCandidates.count;
        for (int r = 0; r < tapKeyPairs.GetCount() && !stopped; ++r) {
            const TapKeyPair& pair = *tapKeyPairs[r];
            // Newly made alternative pairs wait until more than three letters are typed; plain
            // pairs are walked at any length.
            if (pair.kind != zorvo::search::kPlainPair && pair.newRecord != 0 &&
                typed <= kAlternativeFromLetter) {
                continue;
            }
            if (dbm->StartWordEnumeration(pair.firstKey, pair.secondKey, layer, true, typed == 1,
                                          pair.firstLetter, pair.secondLetter) == 0) {
                continue;
            }
            const bool apostrophe =
                tapApostropheKey != kNoKey &&
                (pair.firstKey == tapApostropheKey || pair.secondKey == tapApostropheKey);
            // A pair that involves the apostrophe key may run one letter longer, for example 8
            // where the window is 7, but not past the word size.
            const int longest = std::min(window + (apostrophe ? 1 : 0), int(DEFAULT_WORD_SIZE));
            // This is a copy for the current pair, so bits added for a split or joined pair do not
            // carry over to the next one.
            uint32_t fourth = tapFourthMask;
            if (pair.kind == zorvo::search::kSplitLetterPair) {
                fourth = tapUnmaskable[2] != 0 ? 0 : fourth | tapKeyMasks[2];
            } else if (pair.kind == zorvo::search::kJoinedLettersPair) {
                fourth = tapUnmaskable[6] != 0 ? 0 : fourth | tapKeyMasks[6];
            }
            while (!stopped) {
                // The dictionary writes its letters straight into the spare record's text, which
                // saves a copy. The record is looked up again in each round because filing the
                // last delivery may have changed which one is spare.
                TapCandidate* spare = tapCandidates.At(tapSpareIndex);
                delivered = ZVDbm::TapCandidate();
                delivered.letters = spare->text;
                const int more = stems ? dbm->EnumerateTapCandidates(&delivered, layer, minimum,
                                                                     longest, tapThirdMask, fourth,
                                                                     false, longWord, nullptr)
                                       : dbm->EnumerateTapWords(&delivered, layer, minimum, longest,
                                                                tapThirdMask, fourth, false,
                                                                longWord, fresh, nullptr);
                if (more == 0) {
                    break;
                }
                const bool userWord = (delivered.flags & TapCandidate::kFlagUserWord) != 0;
                // The length is capped before it serves as the index of the terminator, so text
                // needs room for DEFAULT_WORD_SIZE letters and one more.
                spare->length = std::min<uint8_t>(delivered.length, DEFAULT_WORD_SIZE);
                spare->text[spare->length] = 0;
                spare->wordRef = delivered.id | (userWord ? TapCandidate::kWholeWordBit : 0);
                spare->suffixRef = delivered.continuation;
                spare->freqInfo = uint8_t(delivered.freqClass & TapCandidate::kClassMask);
                spare->flags = uint8_t(delivered.flags &
                                       (TapCandidate::kFlagUserWord |
                                        TapCandidate::kFlagApostrophe | TapCandidate::kFlagMarked));
                // Filing may set stopped, which ends this walk, the remaining pairs and the later
                // passes together. The records filed so far still get their length ranges below.
                found += FileDeliveredRecord(pair, &stopped);
            }
            tapEnumeratedLength = int16_t(typed);
        }
        // A pass that stored nothing has no range to note; count - 1 would then point before its
        // start.
        if (tapCandidates.count > passStart) {
            FillLengthRecords(minimum, window, passStart, uint16_t(tapCandidates.count - 1));
        }
        if (found >= kEnoughCandidates || window >= DEFAULT_WORD_SIZE) {
            break;
        }
    }
    return found;
}

// Notes for each word length the first and last record index that may hold it. If a pass with
// window 4 stores records 10 to 14 and the next, with window 8, stores 15 to 20, lengths up to 4
// span 10 to 20 and lengths 5 to 8 span 15 to 20. An entry of 0 counts as not set.
void ZVCSearchDB::FillLengthRecords(int minimum, int window, uint16_t first, uint16_t last) {
    for (int length = std::max(minimum, 0); length <= window && length < kTapPositions; ++length) {
        if (tapLengthRecords[length][0] == 0) {
            tapLengthRecords[length][0] = first;
        }
        tapLengthRecords[length][1] = last;
    }
}

// --- re-searching a word of the editor ---

void ZVCSearchDB::LoadTypedLetters(const ByteString& letters, int count) {
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    const int n = std::clamp(std::min(count, letters.GetLength()), 0, int(DEFAULT_WORD_SIZE));
    for (int i = 0; i < n; ++i) {
        const uint8_t c = letters.GetAt(i);
        const wchar_t u = CodePageByteToUnicode(c, CurrentCharset);
        const uint8_t key = dbm != nullptr ? dbm->GetKeyKind(c) : kNoKey;
        tapShiftedFlags[i] = IsUpperChar(u) ? 1 : 0;
        tapWordEndFlags[i] = IsSymbolChar(u) || c == kCarriageReturn ? 1 : 0;
        tapKeyClasses[i] =
            keyboard != nullptr ? uint16_t(keyboard->GetKeyCharClass(key, c)) : uint16_t(0);
    }
    SetTypedKeys(letters, n);
    tapText = ByteStringToWord(tapTypedLetters, false, CurrentCharset);
    if (secondSection) {
        BuildLengthSlots();
    }
}

// Rebuilds the search state for a word already in the text: all letters but the last are loaded
// directly, and the last goes through SearchTap as a replayed key, so one search yields the
// candidates. Keyboard, layer and sticky keys are changed for this and put back at the end.
void ZVCSearchDB::SearchExistingWord(WordArray& list, const ByteString& word,
                                     const ByteString& second) {
    ZVEngineHost* host = GetEngineHost();
    ResetTapSearch();
    if (word.GetLength() == 0 || dbm == nullptr || host == nullptr) {
        if (host != nullptr) {
            host->RecycleWords(&list);
        }
        return;
    }
    const int length = std::min(word.GetLength(), int(DEFAULT_WORD_SIZE));
    int load = length - 1;
    // For one letter and a space, the letter itself is replayed and the space is left out.
    // Otherwise the space would be the searched key, and it would end the call as a special key.
    if (length == 2 && word.GetAt(1) == kSpace) {
        load = 0;
    }
    const int keyboard = dbm->GetCurrentKeyboardIndex();
    const int layer = host->GetKeyboardLayer();
    uint8_t sticky[ZVStickyKeys::kKeyCount] = {};
    ZVStickyKeys::GetStates(sticky, ZVStickyKeys::kKeyCount);
    // SearchTap refuses any keyboard but the main one, so the switch has to come before the
    // letters are loaded and their keys looked up.
    if (keyboard != ZVDbm::kMainKeyboard) {
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        host->SetKeyboardLayer(0);
    }
    LoadTypedLetters(word, load);
    const uint8_t next = word.GetAt(load);
    const uint8_t key = dbm->GetKeyKind(next);
    const bool upper = IsUpperChar(CodePageByteToUnicode(next, CurrentCharset));
    // AddTypedLetter takes the case of a letter from the sticky keys, not from the character. They
    // are therefore set to match: Shift and Caps Lock off for a small letter, Shift on for a
    // capital.
    if (!upper) {
        if (ZVStickyKeys::IsActive(kStickyShift)) {
            ZVStickyKeys::Release(kStickyShift, true);
        }
        if (ZVStickyKeys::IsActive(kStickyCapsLock)) {
            ZVStickyKeys::Release(kStickyCapsLock, true);
        }
    } else if (!ZVStickyKeys::IsShiftActive()) {
        ZVStickyKeys::Press(kStickyShift, true);
    }
    const int result = SearchTap(list, key, next, 0, 0, 1);
    // A second word is offered whatever the search returned. Without one, a search result of 0
    // means the buffer is loaded afresh with the complete word, and that word itself becomes the
    // candidate.
    if (second.GetLength() > 0) {
        AddTypedWordCandidate(list, second);
    } else if (result == 0) {
        ResetTapSearch();
        LoadTypedLetters(word, length);
        AddTypedWordCandidate(list, word);
    }
    if (keyboard != ZVDbm::kMainKeyboard) {
        dbm->SetCurrentKeyboard(keyboard);
        host->SetKeyboardLayer(layer);
    }
    ZVStickyKeys::SetStates(sticky, ZVStickyKeys::kKeyCount);
    // The store was built by a replay, so the floor is set to the present length. The first
    // backspace then goes below it and makes TakeBackspace rebuild the candidates.
    tapRescanFloor = tapTypedLength;
}

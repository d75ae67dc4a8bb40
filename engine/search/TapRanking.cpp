// The tap search's ranking: list words built from the best stored candidates, the typed word
// marked and placed where the choice list's first page shows it, the context rescoring, the
// word without any candidate, the continuation entry, and the finishing of a word.

#include <algorithm>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "search/SearchDB.h"
#include "search/SearchServices.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;

constexpr int kTapRescoring = 1;
constexpr int kDictionaryWords = 19;  // with the typed word among them one more
// Words up to this many times the best entry's cost fill the list beyond its first page.
constexpr uint32_t kThresholdFactor = 2;
constexpr uint16_t kInexact = TapCandidate::kInexactBit;
constexpr uint16_t kScoreBits = 0x7FFF;
constexpr uint16_t kNoThreshold = 0xFFFF;
constexpr int kRankWordReason = 6;
constexpr int kReleaseRanked = 76;
// Caller tags of the commits.
constexpr int kTagNoCandidate = 3;
constexpr int kTagSplit = 4;
constexpr int kTagContinuation = 5;
constexpr int32_t kKindLiteralSources[] = {ZVCSearchDB::kKindTypedLiteral,
                                           ZVCSearchDB::kKindLiteralCopy};

// A best score of 300 gives 600, while 20000 would give 40000 and is held at 0x7FFC. The product
// is formed in 32 bits, and the inexact bit of the best entry is carried over unscaled.
uint16_t ThresholdOf(uint16_t best) {
    const uint32_t score = std::min<uint32_t>((best & kScoreBits) * kThresholdFactor, 0x7FFC);
    return uint16_t(score | (best & kInexact));
}

// Compares pointers, not letters, so it finds this very record; a null word gives -1.
int IndexOf(const WordArray& list, const ZVWord* word) {
    for (int i = 0; word != nullptr && i < list.GetCount(); ++i) {
        if (list[i] == word) {
            return i;
        }
    }
    return -1;
}

// The target counts positions after the word has been taken out, and it is clamped to the list. A
// negative from is ignored, so a failed IndexOf can be passed straight in.
void MoveTo(WordArray& list, int from, int to) {
    if (from < 0 || from == to || from >= list.GetCount()) {
        return;
    }
    ZVWord* word = list.TakeAt(from);
    list.InsertAt(std::clamp(to, 0, list.GetCount()), word);
}

bool FromLiteral(int32_t kind) {
    return std::find(std::begin(kKindLiteralSources), std::end(kKindLiteralSources), kind) !=
           std::end(kKindLiteralSources);
}

}  // namespace

// Sorts the store, turns its best entries into list words, rescores them and then places the typed
// word. When the empty-list or continuation step settles the word, its result is returned and the
// typed word is not placed. A result of 1 means that the typed word was ended there without a
// further search; otherwise the result is 0.
int ZVCSearchDB::RankTapCandidates(WordArray& list, bool /*notBackspace*/, bool wordEnds) {
    const int typed = tapTypedLength;
    const bool option = TapWordContinues();

    // 1. The best entries of the store.
    int entries = 0;
    uint16_t threshold = 0;
    // Which store is filled depends on the database: stem and suffix pairs with a second section,
    // single candidates without. Sorting comes first, because entry 0 supplies the threshold for
    // the words that follow.
    if (secondSection) {
        zorvo::search::SortStemSuffixList(stemSuffixList);
        entries = stemSuffixList.count;
        threshold = entries > 0 ? ThresholdOf(stemSuffixList.entries[0].score) : 0;
    } else {
        SortTapBestList();
        entries = tapBestList.count;
        threshold = entries > 0 ? ThresholdOf(tapBestList.entries[0].score) : 0;
    }

    // 2. and 3. Words from them, and the typed word among them.
    ZVWord* typedWord = nullptr;
    int32_t typedId = 0;
    ZVWord* caseVariant = nullptr;
    // typedWord and caseVariant point at records the list holds. A record the list hands back is
    // about to be released, so it has to pass through here first.
    auto forget = [&](const ZVWord* gone) {
        if (gone == typedWord) {
            typedWord = nullptr;
        }
        if (gone == caseVariant) {
            caseVariant = nullptr;
        }
    };
    for (int i = 0; i < entries; ++i) {
        const TapCandidate* record = nullptr;
        const TapCandidate* stem = nullptr;
        uint16_t index = 0;
        if (secondSection) {
            const zorvo::search::StemSuffixEntry& entry = stemSuffixList.entries[i];
            // One scratch record serves all pairs and is rebuilt in each round, so the list word
            // has to be made from it before the next entry. A recheck of zero drops the pair.
            TapCandidate* target = tapCandidates.At(kTapRankingRecord);
            stem = tapCandidates.At(entry.stemIndex);
            BuildStemSuffixRecord(entry, target, stem);
            tapClassSum = entry.classSum;
            if (RecheckTapCandidate(target) == 0) {
                continue;
            }
            record = target;
        } else {
            index = tapBestList.entries[i].index;
            TapCandidate* stored = tapCandidates.At(index);
            RecheckTapCandidate(stored);
            record = stored;
        }
        ZVWord* word = TakeTapWord(kRankWordReason);
        if (word == nullptr) {
            continue;
        }
        if (secondSection) {
            MakeStemSuffixWord(*word, record, stem, stemSuffixList.entries[i]);
        } else {
            MakeTapWord(*word, record, index);
        }
        ZVWord* back =
            InsertTapWord(list, word, tapFirstPageSize, i, option, threshold, record, false, false);
        // Typing paris makes a listed Paris the caseVariant, while a listed paris becomes
        // typedWord and is marked. The first case variant found is kept, and the search for one
        // ends once the exact word is there.
        if (back != word && typedWord == nullptr && word->text.GetLength() == tapText.GetLength() &&
            word->text.CompareNoCase(tapText) == 0) {
            if (word->text == tapText) {
                typedWord = word;
                typedId = word->wordId;
                MarkTypedWord(*word);
            } else if (caseVariant == nullptr) {
                caseVariant = word;
            }
        }
        // The entries come best first, so the first word handed back, refused or displaced, ends
        // the filling.
        if (back != nullptr) {
            forget(back);
            ReleaseWord(back, 0, kReleaseRanked);
            break;
        }
        if (list.GetCount() >= kDictionaryWords + (typedWord != nullptr ? 1 : 0)) {
            break;
        }
    }

    // 4. The word collected since an apostrophe split or a completed match, after the first.
    if (list.GetCount() > 0 && tapLiteralWord != nullptr) {
        // A copy is listed because the collected word itself stays in tapLiteralWord. CopyFrom
        // would carry over the pool id of the source, so the record's own id is saved and put
        // back. The score is one more than the first entry's, capped at 65535.
        ZVWord* copy = TakeTapWord(kRankWordReason);
        if (copy != nullptr) {
            const int32_t id = copy->poolId;
            copy->CopyFrom(*tapLiteralWord);
            copy->poolId = id;
            copy->kind = kKindLiteralCopy;
            copy->tapScore = uint16_t(std::min(list[0]->tapScore + 1, 0xFFFF));
            ZVWord* back = InsertTapWord(list, copy, kTapListLimit, 1, option, kNoThreshold,
                                         nullptr, true, false);
            forget(back);
            ReleaseWord(back, 0, kReleaseRanked);
        }
    }

    // 5. The context rescoring.
    ZVCandidateRescoring* rescoring = GetCandidateRescoring();
    if (rescoring != nullptr && list.GetCount() > 0 && rescoring->IsAvailable(kTapRescoring)) {
        std::vector<uint16_t> weights(size_t(list.GetCount()));
        const uint32_t length = uint32_t(std::max(typed, 0));
        for (int i = 0; i < list.GetCount(); ++i) {
            const ZVWord* word = list[i];
            // The frequency class shifts the score, and less so the more is typed. A score of 600
            // with four typed letters becomes 550 for class 0, stays 600 for class 1 and becomes
            // 900 for class 7; with ten letters class 7 gives 750. tapScore itself is left alone.
            weights[size_t(i)] = uint16_t(uint32_t(word->tapScore) *
                                          (word->storedClass + 2 * length + 3) / (2 * length + 4));
        }
        rescoring->RescoreCandidates(list, kTapRescoring, weights.data());
    }

    // 6. One typed letter: the one-letter words first.
    if (typed == 1) {
        // Runs after the rescoring so that its order is final, and keeps the ranking within both
        // groups.
        std::stable_partition(list.GetData(), list.GetData() + list.GetCount(),
                              [](const ZVWord* word) { return word->text.GetLength() == 1; });
    }

    // 7. and 8. No candidate at all; the continuation entry.
    int result = -1;
    if (list.GetCount() == 0 && tapReplay == 0 && tapTapped != 0 && typed > 0) {
        result = RankEmptyList(list, wordEnds, option);
    }
    if (result < 0) {
        result = AddContinuationEntry(list, option);
    }
    // The word has been settled and the typed state may have changed, so the pointers and lengths
    // gathered above are not used to place a typed word.
    if (result >= 0) {
        ClearCandidateLists(false, 0);
        return result;
    }

    // 9. to 12. The typed word where the first page shows it.
    PlaceTypedWord(list, typedWord, typedId, caseVariant, option);
    ClearCandidateLists(false, 0);
    return 0;
}

// Decides what to commit when nothing was found. Returns -1 to let the ranking go on, 0 when the
// step is done, and 1 when the search was reset or its last character now starts the next word.
// The caller ensures that typed is above zero, which the read of the last letter flag needs.
int ZVCSearchDB::RankEmptyList(WordArray& list, bool wordEnds, bool option) {
    const int typed = tapTypedLength;
    const bool digits = tapDigitRun > 0;
    const bool onlyDigits = digits && tapDigitRun >= typed;
    const bool lastIsLetter = tapLetterFlags[typed - 1] != 0;
    const bool full = typed >= DEFAULT_WORD_SIZE;
    if ((wordEnds && !digits) || (digits && !lastIsLetter) || full) {
        if (tapLiteralWord != nullptr) {
            tapLiteralWord->kind = kKindLiteralCopy;
            tapDigitRun = int16_t(std::max(typed - int(tapLiteralWord->literalLength), 0));
        } else if (!digits || onlyDigits) {
            // A run of digits alone, not yet at the size limit, commits nothing and goes on being
            // collected.
            if (!((wordEnds && !digits) || full)) {
                return 0;
            }
            // The last character starts the next word; what came before it is committed.
            const int kept = typed - 1;
            ZVWord* held = heldCandidate;
            // Without a held word, or with nothing before the last character, there is nothing to
            // commit, so the search starts afresh.
            if (held == nullptr || kept < 1) {
                ResetTapSearch();
                return 1;
            }
            heldCandidate = nullptr;
            if (held->kind != kKindContinuation && held->kind != kKindLiteralCopy &&
                dbm != nullptr) {
                dbm->ResolveTypedWord(held);
            }
            list.Append(held);
            FinishTapWord(kTagNoCandidate, list, kept, false);
            // The last character becomes slot 0 of the next word: with five typed characters, slot
            // 4 is copied down after the first four have been finished.
            tapShiftedFlags[0] = tapShiftedFlags[kept];
            tapWordEndFlags[0] = tapWordEndFlags[kept];
            tapKeyClasses[0] = tapKeyClasses[kept];
            return 1;
        } else {
            // Digits followed by other characters: the digits are a word of their own.
            ZVWord* number = TakeTapWord(kRankWordReason);
            if (number == nullptr) {
                return 0;
            }
            // For 12a, with a comma as the last key, the digit run is 2, so 12 becomes the
            // literal. Stored in tapLiteralWord, it goes through the same commit as a collected
            // word below.
            number->kind = kKindTypedLiteral;
            number->wordId = ZVWordBase::kWordIdKnownTyped;
            number->source = 0;
            number->letters.Assign(tapTypedLetters.GetData(), tapDigitRun);
            number->letterCount = tapDigitRun;
            number->tapScore = uint16_t(tapDigitRun);
            ReleaseWord(tapLiteralWord, 0, kReleaseTapLiteral);
            tapLiteralWord = number;
        }
    } else if (tapLiteralWord != nullptr) {
        tapLiteralWord->kind = kKindLiteralCopy;
        tapDigitRun = int16_t(std::max(typed - int(tapLiteralWord->literalLength), 0));
    } else {
        return -1;
    }

    // The literal is committed; what was typed after it is searched again.
    ZVWord* literal = tapLiteralWord;
    tapLiteralWord = nullptr;
    ZVWord* back = InsertTapWord(list, literal, kTapListLimit, 1, option, kNoThreshold, nullptr,
                                 literal->kind == kKindLiteralCopy, false);
    ReleaseWord(back, 0, kReleaseRanked);
    // tapDigitRun serves as the split point here, whether it counts digits or was set from the
    // literal's length above. The clamp keeps the remainder from going negative.
    const int split = std::clamp<int>(tapDigitRun, 0, typed);
    FinishTapWord(kTagSplit, list, split, false);
    const int following = typed - split;
    // If the only character left is a word end, there is nothing more to search. For 12 and a
    // comma the split is 2 and one character follows, so the search resets; for 12ab and a comma
    // the last three characters are searched again.
    const bool endsThere = split < typed && tapWordEndFlags[split] != 0;
    if (!endsThere || following > 1) {
        ByteString rest;
        // The remainder is copied out first, because the new search works on the typed state it
        // comes from.
        rest.Assign(tapTypedLetters.GetData() + split, following);
        tapDigitRun = 0;
        SearchExistingWord(list, rest, ByteString());
        return 0;
    }
    ResetTapSearch();
    return 1;
}

// Lists the word remembered in tapContinuationWord, and finishes it if it ends up as the only
// entry. Returns -1 when ranking should go on, which includes the case of an entry listed beside
// other words.
int ZVCSearchDB::AddContinuationEntry(WordArray& list, bool option) {
    const int typed = tapTypedLength;
    ZVWord* snapshot = tapContinuationWord;
    if (!tapContinuationOpen || snapshot == nullptr || typed < 2) {
        return -1;
    }
    const int position = tapContinuationPosition;
    const ByteString& letters = snapshot->letters;
    // The remembered word has to be one letter longer than the position, or it does not belong to
    // this point of the typing.
    if (letters.GetLength() != position + 1) {
        return -1;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        const ByteString& other = list[i]->letters;
        // A listed word that starts with the remembered letters already covers the continuation,
        // so it is closed. The length test keeps the comparison from reading past a shorter word.
        if (other.GetLength() >= letters.GetLength() &&
            std::equal(letters.GetData(), letters.GetData() + letters.GetLength(),
                       other.GetData())) {
            tapContinuationOpen = false;
            return -1;
        }
    }
    ZVWord* entry = TakeTapWord(kRankWordReason);
    if (entry == nullptr) {
        return -1;
    }
    const bool literal = FromLiteral(snapshot->kind);
    entry->letters = letters;
    entry->letterCount = letters.GetLength();
    entry->wordId = snapshot->wordId;
    entry->source = snapshot->source;
    entry->tapScore = tapContinuationScore;
    entry->kind = literal ? kKindTypedLiteral : kKindContinuation;
    for (int i = 0; i < position && i < DEFAULT_WORD_SIZE; ++i) {
        entry->keyPath[i] = tapLetters.GetAt(i);
    }
    entry->literalLength = uint8_t(std::clamp(position, 0, int(DEFAULT_WORD_SIZE)));
    ZVWord* back =
        InsertTapWord(list, entry, kTapListLimit, 1, option, kNoThreshold, nullptr, false, false);
    // The letters are shortened only after the entry has displaced another one, so the insertion
    // itself sees them in full. The text is then rebuilt to match.
    if (back != nullptr && back != entry && !literal) {
        entry->letters.SetLength(std::min(tapContinuationLetters, entry->letters.GetLength()));
        entry->letterCount = entry->letters.GetLength();
        if (dbm != nullptr) {
            dbm->BuildCandidateText(*entry, false, false, option);
        }
    }
    const bool listed = back != entry;
    ReleaseWord(back, 0, kReleaseRanked);
    if (!listed || list.GetCount() != 1) {
        return -1;
    }
    // A count of 0 makes FinishTapWord mark the entry itself as typed; otherwise the letters
    // before the position are added as a literal.
    FinishTapWord(kTagContinuation, list, literal ? 0 : position, false);
    const bool endsThere = position < typed && tapWordEndFlags[position] != 0;
    // The character at the position is not searched again. With six typed and position 3, index 3
    // is left out and the two characters from index 4 on form the rest.
    const int following = typed - position - 1;
    if (endsThere && following <= 1) {
        ResetTapSearch();
        return 1;
    }
    ByteString rest;
    if (following > 0) {
        rest.Assign(tapTypedLetters.GetData() + position + 1, following);
    }
    SearchExistingWord(list, rest, ByteString());
    return 0;
}

// Puts the typed word where the first page shows it, adding a literal if the dictionary words lack
// it. If it leads the list, its lower-case form may be added as a further entry.
void ZVCSearchDB::PlaceTypedWord(WordArray& list, ZVWord* typedWord, int32_t typedId,
                                 ZVWord* caseVariant, bool option) {
    const ZVEngineHost* host = GetEngineHost();
    const int typed = tapTypedLength;
    if (typed <= 0) {
        return;
    }
    const int c = list.GetCount();
    const bool allDigits = tapDigitRun >= typed;
    const int typedIndex = IndexOf(list, typedWord);
    const bool found = typedIndex >= 0;
    const bool restricted = host != nullptr && host->IsRestrictedField();
    const bool listActive = host != nullptr && host->IsChoiceListActive(1);
    const bool conditionA = (typed == 1 && (c == 0 || list[0]->text.GetLength() != 1)) ||
                            restricted || typedIndex == 0 || allDigits;
    const bool conditionB = !listActive && !(c == 0 && allDigits);
    // x is the list length to expect: one more when a literal has to be added, or when the
    // conditions call for a lower-case entry beside a typed word already found.
    const int x = !found || (conditionA && conditionB) ? c + 1 : c;
    const int page = host != nullptr ? host->GetChoiceListFirstPageCount(x) : 4;
    // n is the last place on the first page. With ten words, the typed one among them, and a page
    // of 4, n is 3; in a short list the length sets the bound instead.
    const int n = found ? std::min(page - 1, x - 1) : std::min(page - 1, c + 1);
    // A typed word that is first, already at n or last in the list stays put; from index 6 of ten
    // it moves up to 3.
    if (found && typedIndex != 0 && typedIndex != n && typedIndex != c - 1 && n < c) {
        MoveTo(list, typedIndex, n);
    }
    ZVWord* entry = typedWord;
    if (!found) {
        ZVWord* literal = TakeTapWord(kRankWordReason);
        if (literal != nullptr) {
            literal->kind = kKindTypedLiteral;
            literal->source = 0;
            literal->wordId = ZVWordBase::kWordIdKnownTyped;
            literal->tapScore = kTypedLiteralScore;
            literal->letters = tapTypedLetters;
            literal->letterCount = tapTypedLetters.GetLength();
            ZVWord* back = InsertTapWord(list, literal, kTapListLimit, n, option, kNoThreshold,
                                         nullptr, false, true);
            // entry refers to the literal only if the list took it, since a refused one is
            // released below.
            if (back != literal) {
                MarkTypedWord(*literal);
                entry = literal;
            }
            if (back == caseVariant) {
                caseVariant = nullptr;
            }
            ReleaseWord(back, 0, kReleaseRanked);
        }
    }
    // The typed word leads, so its letters from tapLetters are offered too: after Paris, paris
    // goes in at n. It takes over the score and source of the entry it accompanies.
    if (conditionB && entry != nullptr && IndexOf(list, entry) == 0) {
        ZVWord* lower = TakeTapWord(kRankWordReason);
        if (lower != nullptr) {
            lower->kind = kKindTypedLiteral;
            lower->letters = tapLetters;
            lower->letterCount = entry->letterCount;
            lower->source = entry->source;
            lower->tapScore = entry->tapScore;
            lower->wordId = found ? typedId : entry->wordId;
            ZVWord* back = InsertTapWord(list, lower, kTapListLimit, n, option, kNoThreshold,
                                         nullptr, false, true);
            if (back != lower) {
                MarkTypedWord(*lower);
            }
            if (back == caseVariant) {
                caseVariant = nullptr;
            }
            ReleaseWord(back, 0, kReleaseRanked);
        }
    }
    // Only a word the dictionary has in another case goes first: the word as typed wins.
    const int variant = IndexOf(list, caseVariant);
    if (variant > 0 && !found) {
        MoveTo(list, variant, 0);
    }
}

// Ends the current word with list[0] as its result. A positive count also lists that many typed
// letters as a literal behind it; with 0 the first word itself is marked as the typed one.
int ZVCSearchDB::FinishTapWord(int tag, WordArray& list, int count, [[maybe_unused]] bool passOn) {
    // Taken before the literal goes in, so that the completed mark goes to the word that led the
    // list.
    ZVWord* first = list.GetCount() > 0 ? list[0] : nullptr;
    if (count > 0) {
        ZVWord* literal =
            TakeTypedLiteral(kRankWordReason, std::min(count, tapTypedLetters.GetLength()));
        if (literal != nullptr) {
            ZVWord* back = InsertTapWord(list, literal, kTapListLimit, 1, TapWordContinues(),
                                         kNoThreshold, nullptr, false, false);
            if (back != literal) {
                MarkTypedWord(*literal);
            }
            ReleaseWord(back, 0, kReleaseRanked);
        }
    } else if (first != nullptr) {
        MarkTypedWord(*first);
    }
    if (first != nullptr) {
        first->tapCompleted = 1;
    }
    ZVEngineHost* host = GetEngineHost();
    // Without a host the list has been marked but nothing is committed, which the 0 reports.
    if (host == nullptr) {
        return 0;
    }
    // The word ends here, typed by the user: it is learned (and offered when unknown) whether
    // or not the key goes on to the editor.
    host->CommitTentativeWord(1, tag, 1, 1, 0);
    return 1;
}

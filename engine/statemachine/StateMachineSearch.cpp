// The trace back end's life on the state machine's side, the thresholds and settings it hands
// the analysis and the search, and what a committed or picked candidate teaches them.

#include <algorithm>
#include <cstdint>

#include "dbm/Dbm.h"
#include "dbm/EditHistory.h"
#include "runtime/Bridge.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/Logger.h"
#include "runtime/Mutex.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StateMachineParameters.h"
#include "statemachine/StatsReporter.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

constexpr int kAnalyzerPriority = 0;

constexpr int kEntryTrace = 1;
constexpr int kEntryTap = 2;
constexpr int kEntryText = 3;

// The share of tapped words before any word was committed.
constexpr float kInitialTapShare = 0.25f;
// RecordEditHistory aside, the tap and trace counters are 16-bit, so reaching this value (32768)
// still leaves 32767 further increments before either would wrap to 0.
constexpr uint16_t kCounterHalvingLimit = 0x8000;

// The per-slot marks in RecordEditHistory are single bytes with one bit per candidate, so this
// count must not exceed 8, or the higher slots would lose their bits.
constexpr int kRecordedCandidates = zorvo::eh::kSlots;
// Committed letters that no candidate gave, and those of a literal or only candidate.
constexpr int kNoCommittedCandidate = -1;
constexpr int kRawLettersMarker = -2;
constexpr int kExactMatchKind = 2;

constexpr uint8_t kTipLearned = 1;
constexpr uint8_t kTipFirstShow = 66;
constexpr uint8_t kTipPendingAfterLearning = 3;
constexpr int kCommittedTraceKind = 1;

// Flag bytes of a word that the edit history keeps per slot.
constexpr int kHistoryFlagA = 2;
constexpr int kHistoryFlagB = 3;

// The typed letters of a literal word.
ByteString RawLetters(const ZVWord& word) {
    ByteString raw;
    // Two limits apply, the size of a word's key path and the capacity of ByteString; letters
    // beyond the smaller one are dropped silently.
    const int count = std::min<int>(word.literalLength, DEFAULT_WORD_SIZE);
    raw.Assign(word.keyPath, std::min(count, ByteString::kMaxLength));
    return raw;
}

}  // namespace

// --- the back end's life ---

void ZVStateMachine::RestartSearch(int onlyPost) {
    if (onlyPost == 1) {
        PostEvent(kEventRestartSearch, 0, nullptr);
        return;
    }
    if (GetOS() == nullptr || !IsStarted()) {
        return;
    }
    // A complete back end is left alone: candidates stay, and the analyzer is not started a second
    // time.
    if (links.searchDB != nullptr && links.table != nullptr && links.analyzer != nullptr) {
        return;
    }
    // Each reaches the ones before it through the links.
    if (links.searchDB == nullptr) {
        links.searchDB = new ZVCSearchDB(&links);
    }
    if (links.table == nullptr) {
        links.table = new ZVCIPTable(&links);
    }
    if (links.analyzer == nullptr) {
        links.analyzer = new ZVCIPAnalyzer(&links);
    }
    DropCandidates();
    links.analyzer->Start(kAnalyzerPriority);
    // Needs the search object from above, since the delay and speed settings are skipped when
    // there is none.
    ApplySearchSettings();
    idleTicks = 0;
    if (ZVDbm* dbm = GetDbm()) {
        // The analyzer thread runs now: user words are written under the dictionary mutex.
        ZVMutexLocker lock(dbm->GetMutex());
        dbm->AddConfiguredUserWords();
    }
    if (auto* search = dynamic_cast<ZVCSearchDB*>(links.searchDB)) {
        search->RefreshParameters();
    }
    // Comes after the analyzer exists, because the thresholds are handed straight to it.
    UpdateTraceThresholds();
}

// Does nothing unless the analyzer is running, so a repeated stop neither commits nor releases
// again.
void ZVStateMachine::StopTraceAnalysis(int onlyPost) {
    if (onlyPost == 1) {
        PostEvent(kEventStopTraceAnalysis, 0, nullptr);
        return;
    }
    ZVOS* os = GetOS();
    if (os == nullptr || !IsAnalyzerRunning()) {
        return;
    }
    // The pending word is committed first, while the search, table and analyzer still exist;
    // ReleaseBackEnd deletes all three.
    CommitTentativeWord(0, 0, 0, 0, 0);
    // Stop joins the analyzer's thread: nothing is left to wait for.
    links.analyzer->Stop();
    ReleaseBackEnd();
    tapsInBurst = 0;
}

// The analyzer's thread is joined before anything goes: it reaches the others through the links.
void ZVStateMachine::ReleaseBackEnd() {
    // StopTraceAnalysis has already stopped the analyzer when it gets here; this covers a release
    // that did not go through it.
    if (links.analyzer != nullptr && links.analyzer->IsRunning()) {
        links.analyzer->Stop();
    }
    delete links.table;
    // Each pointer is cleared after its delete because RestartSearch takes null as the sign that
    // the part must be created again.
    links.table = nullptr;
    delete links.analyzer;
    links.analyzer = nullptr;
    delete links.searchDB;
    links.searchDB = nullptr;
}

// --- thresholds and settings ---

void ZVStateMachine::UpdateTraceThresholds() {
    if (GetDbm() == nullptr) {
        return;
    }
    commitsSinceThresholds = 0;
    const int committed = committedTapWords + committedTraceWords;
    // With nothing committed the fixed share avoids a division by zero. 30 tapped and 10 traced
    // words give 0.75.
    counterRatio = committed == 0 ? kInitialTapShare
                                  : static_cast<float>(committedTapWords) / committed;
    // Both counters are halved together so that their ratio survives: 32768 and 8192 become 16384
    // and 4096, still 0.8. The ratio for this pass was taken before the halving.
    if (committedTapWords >= kCounterHalvingLimit || committedTraceWords >= kCounterHalvingLimit) {
        committedTapWords = static_cast<uint16_t>(committedTapWords / 2);
        committedTraceWords = static_cast<uint16_t>(committedTraceWords / 2);
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int w = bounds.keyWidth;
    const int h = bounds.keyHeight;
    // The row number is the threshold index given to the analyzer, so the order of rows matters.
    // Divisions are whole-number: a key 60 wide and 90 high gives 30 to 60 for the first row and
    // 45 to 60 for the second.
    const struct {
        int base;
        int top;
    } kRanges[ZVCIPAnalyzer::kTraceThresholdCount] = {
        {w / 2, w},         {h / 2, 2 * h / 3}, {h / 3, 2 * h / 3},
        {w / 2, 4 * w / 3}, {2 * h / 3, h},     {h / 2, h},
    };
    const ZVDbm* dbm = GetDbm();
    for (int i = 0; i < ZVCIPAnalyzer::kTraceThresholdCount; ++i) {
        // The cast cuts the fraction: a range of 30 to 60 at a ratio of 0.25 gives 30 + 7 = 37.
        const int value =
            kRanges[i].base + static_cast<int>(counterRatio * (kRanges[i].top - kRanges[i].base));
        // The analyzer gets the unscaled value, while traceThresholds keeps the one passed through
        // ScaleX and is filled even when there is no analyzer.
        if (links.analyzer != nullptr) {
            links.analyzer->SetTraceThreshold(i, static_cast<int16_t>(value));
        }
        traceThresholds[i] = dbm->ScaleX(value);
    }
}

void ZVStateMachine::ApplySearchSettings() {
    SettingsStore* store = GetSettingsStore();
    if (store == nullptr) {
        return;
    }
    auto* search = dynamic_cast<ZVCSearchDB*>(links.searchDB);
    if (search != nullptr) {
        ZVCSearchDB::SetWordChoiceDelay(store->Get(kSettingShowWCW));
        const int32_t speedAccuracy = store->Get(kSettingQ7Operation);
        // The search is told only of a changed value, so applying unchanged settings again costs
        // it nothing.
        if (speedAccuracy != ZVCSearchDB::speedAccuracyValue.load()) {
            search->SetSpeedAccuracy(speedAccuracy);
        }
    }
    // Any nonzero setting becomes 1, which keeps the comparison with the stored flag exact.
    const uint8_t tracking = store->Get(kSettingTrackInputSpeed) != 0 ? 1 : 0;
    if (tracking != ZVCSearchDB::statsTracking.load()) {
        ZVCSearchDB::statsTracking.store(tracking);
        if (search != nullptr) {
            search->SetTracking(tracking != 0);
        }
    }
}

// --- what a commit and a pick teach ---

void ZVStateMachine::LearnPickedCandidate(uint8_t& learnedFlag, uint8_t& tipPending,
                                          int& /*tipCounter*/) {
    const int count = GetCandidateCount();
    ZVDbm* dbm = GetDbm();
    ZVCSearchDB* search = GetSearchDB();
    if (selectedIndex >= count || dbm == nullptr || GetOS() == nullptr || search == nullptr) {
        return;
    }
    // A negative selectedIndex reads the first candidate here, while LearnFromChoice below still
    // receives the raw index.
    ZVWord* word = (*candidateList)[std::max<int>(selectedIndex, 0)];
    if (word == nullptr) {
        return;
    }
    if (ZVStatsReporter* reporter = GetStatsReporter()) {
        reporter->CountCommittedWord(kCommittedTraceKind, word->text, word->kind, word->source);
    }
    search->LearnFromChoice(*candidateList, word, selectedIndex, 0, 0, 0);
    // Cleared only once the choice has been learned; the early returns above leave the caller's
    // flag as it was.
    learnedFlag = 0;
    ZVMutexLocker lock(dbm->GetMutex());
    // The tip is armed once: while it is already pending, tipPending keeps the caller's value. The
    // dictionary mutex covers these flags and the use count below.
    if (!dbm->IsCshPending(kTipLearned)) {
        dbm->SetCshPending(kTipLearned, true);
        dbm->SetCshPending(kTipFirstShow, false);
        tipPending = kTipPendingAfterLearning;
    }
    if (word->kind == ZVWordBase::kKindUser) {
        dbm->IncrementWordUseCount(word);
    }
    // The tip after a pick further down the list waits for the candidates' tip mark.
}

// Condenses the first n candidates into ids and one-byte masks indexed by slot, works out the
// committed letters with a marker telling where they came from, and stores it all as one history
// entry. It may reorder candidateList and change selectedIndex.
void ZVStateMachine::RecordEditHistory(int entryType) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || GetOS() == nullptr) {
        return;
    }
    int total = GetCandidateCount();
    if (total < 0) {
        ReportAssertion(__FILE__, __LINE__, "count >= 0");
        total = 0;
    }
    const int n = std::min(total, kRecordedCandidates);
    // The pick moves into the recorded range, as the last of it.
    if (n > 0 && selectedIndex >= n && selectedIndex < total) {
        // With n = 4 and a pick at 6, the word goes to index 3, the one that was there moves to 4,
        // and selectedIndex becomes 3. All indexes used below refer to this new order.
        ZVWord* picked = candidateList->TakeAt(selectedIndex);
        candidateList->InsertAt(n - 1, picked);
        selectedIndex = static_cast<int16_t>(n - 1);
    }
    // A null candidate leaves its slot at 0, so the positions of the others do not shift.
    uint32_t ids[kRecordedCandidates] = {};
    uint16_t secondIds[kRecordedCandidates] = {};
    uint8_t userWords = 0;
    uint8_t flagsA = 0;
    uint8_t flagsB = 0;
    uint16_t extraId = 0;
    int longest = 0;
    ByteString selected;
    ByteString committed;
    int marker = kNoCommittedCandidate;
    int collected = 0;
    for (int i = 0; i < n; ++i) {
        const ZVWord* word = (*candidateList)[i];
        if (word == nullptr) {
            continue;
        }
        ++collected;
        ids[i] = static_cast<uint32_t>(word->wordId);
        if (word->kind == ZVWordBase::kKindUser || word->source != 0) {
            // Bit i stands for slot i: matches at slots 0 and 2 give 1 + 4 = 5. The two flag masks
            // below are built the same way.
            userWords |= static_cast<uint8_t>(1u << i);
        }
        if (word->choiceFlags[kHistoryFlagA] != 0) {
            flagsA |= static_cast<uint8_t>(1u << i);
        }
        if (word->choiceFlags[kHistoryFlagB] != 0) {
            flagsB |= static_cast<uint8_t>(1u << i);
        }
        if (i == 0 && entryType == kEntryTrace) {
            extraId = static_cast<uint16_t>(word->enumerationValues[0]);
        }
        longest = std::max(longest, static_cast<int>(word->letterCount));
        if (i == selectedIndex) {
            selected = word->letters;
            // A provisional answer: an exact match found further down replaces both the letters
            // and the marker.
            if (word->kind == ZVWordBase::kKindLiteral) {
                committed = RawLetters(*word);
                marker = kRawLettersMarker;
            }
        }
    }
    if (entryType == kEntryTrace || entryType == kEntryTap || entryType == kEntryText) {
        const bool korean = dbm->GetQdbLanguageCode() == Str(L"ko");
        int found = kNoCommittedCandidate;
        // Scans the whole list, not just the recorded slots, so the marker can be n or higher. The
        // first acceptable match wins.
        for (int i = 0; i < total && found == kNoCommittedCandidate; ++i) {
            const ZVWord* word = (*candidateList)[i];
            if (word == nullptr || word->matchClass != kExactMatchKind) {
                continue;
            }
            // A single byte that is neither letter nor digit, such as a lone punctuation mark,
            // does not count as the committed word, except when the dictionary's language is
            // Korean.
            const bool lone = word->letters.GetLength() == 1 &&
                              !IsLetterOrDigitChar(CodePageByteToUnicode(
                                  word->letters.GetAt(0), CurrentCharset));
            if (!lone || korean) {
                found = i;
            }
        }
        if (found != kNoCommittedCandidate) {
            committed = (*candidateList)[found]->letters;
            marker = found;
        } else if (entryType == kEntryTap && total == 1 && (*candidateList)[0] != nullptr) {
            committed = RawLetters(*(*candidateList)[0]);
            marker = kRawLettersMarker;
        }
    }
    // An empty list, or one with only null words in the recorded range, leaves no history entry.
    if (collected == 0) {
        return;
    }
    // Only the committed letters are lowered, whichever source they came from; the selected ones
    // keep their case.
    for (int i = 0; i < committed.GetLength(); ++i) {
        committed.SetAt(i, ToLowerByte(committed.GetAt(i), CurrentCharset));
    }
    // Held over both calls, so nobody else taking this mutex can get between the new entry and the
    // update of its selected word.
    ZVMutexLocker lock(dbm->GetMutex());
    dbm->AddEditHistoryEntry(n, ids, secondIds, userWords, flagsA, flagsB, extraId, selected,
                             committed, marker, longest);
    if (selectedIndex >= 0 && selectedIndex < n && (*candidateList)[selectedIndex] != nullptr) {
        dbm->UpdateWordRecord(selectedIndex, *(*candidateList)[selectedIndex]);
    }
}

// Rewrites the text of the candidates in place, from position from onward, to follow the case of
// the typed letters; earlier characters stay as they are.
void ZVStateMachine::ApplyTypedCase(const ByteString& typedLetters, int from) {
    const int typed = typedLetters.GetLength();
    // Requiring from < typed also rules out empty input, so typed - 1 below is a valid index.
    if (from < 0 || from >= typed || candidateList == nullptr) {
        return;
    }
    auto isUpper = [](unsigned char byte) {
        return IsUpperChar(CodePageByteToUnicode(byte, CurrentCharset));
    };
    const int count = GetCandidateCount();
    for (int c = 0; c < count; ++c) {
        ZVWord* word = (*candidateList)[c];
        if (word == nullptr) {
            continue;
        }
        Str& text = word->text;
        for (int p = from; p < text.GetLength(); ++p) {
            // Past the typed letters the case of the last one carries on: typed "heLL" with from =
            // 2 turns "hello" into "heLLO", the final letter following index 3.
            const bool upper = isUpper(typedLetters.GetAt(p < typed ? p : typed - 1));
            const wchar_t ch = text.GetAt(p);
            text.SetAt(p, upper ? ToUpperChar(ch, CurrentCharset) : ToLowerChar(ch, CurrentCharset));
        }
    }
}

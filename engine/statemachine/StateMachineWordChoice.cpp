// The word choice window: filling it for the open entry, the picks made in it and the next-word
// predictions shown after a pick.

#include <iterator>

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/CaseMap.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/CandidateFields.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

using namespace zorvo;

namespace {

// The fill and the pick share one index into this table: the list shows either text or image for
// an entry, and a pick writes text in both cases.
struct Emoticon {
    const wchar_t* text;
    const wchar_t* image;
};
// The last one has no image: the image list shows one fewer.
constexpr Emoticon kEmoticons[] = {
    {L":-)", L"emo_im_happy"},       {L":-(", L"emo_im_sad"},
    {L";-)", L"emo_im_winking"},     {L":-P", L"emo_im_tongue_sticking_out"},
    {L"=-O", L"emo_im_surprised"},   {L":-*", L"emo_im_kissing"},
    {L":O", L"emo_im_yelling"},      {L"B-)", L"emo_im_cool"},
    {L":-$", L"emo_im_money_mouth"}, {L":-!", L"emo_im_foot_in_mouth"},
    {L":-[", L"emo_im_embarrassed"}, {L"O:-)", L"emo_im_angel"},
    {L":-\\", L"emo_im_undecided"},  {L":'(", L"emo_im_crying"},
    {L":-D", L"emo_im_laughing"},    {L":-X", L""},
};
constexpr int kEmoticonCount = static_cast<int>(std::size(kEmoticons));
// With 16 entries this gives 15. The image list simply stops one short, so an entry without an
// image has to stay last; anywhere else it would be listed with an empty image name.
constexpr int kEmoticonImageCount = kEmoticonCount - 1;
// The position in this array is the choice index a pick brings back, so the list and
// OnChoicePicked must go on using the same order.
constexpr const wchar_t* kWebSuffixes[] = {L".org", L".net", L".edu", L".info"};
constexpr int kWebSuffixCount = static_cast<int>(std::size(kWebSuffixes));

// Choice-list kinds.
constexpr int kListNothing = 0;
constexpr int kListEntry = 1;
constexpr int kListKeyAlternatives = 2;
constexpr int kListOffer = 4;
// Special keys.
constexpr int kSpecialEmoticon = 41;
constexpr int kSpecialEmoticonOther = 40;
constexpr int kSpecialWebSuffix = 65;
constexpr int kSpecialWebSuffixList = 66;
constexpr int kNoKeyIndex = 255;
// "config.dat" booleans of the emoticon list.
constexpr int kConfigEmoticonColumns = 11;
constexpr int kConfigEmoticonImages = 40;
constexpr int kWarningKind = 2;
constexpr int kCommitTimer = 0;
constexpr int kDatabaseTimer = 2;
constexpr int kDatabaseTimerMs = 30000;
constexpr int kFirstChoiceTipMs = 14999;
constexpr int kFirstChoiceTip = 'G';
constexpr int kRestrictedTip = 'O';
// A restricted field commits a first candidate this good at once.
constexpr int kRestrictedDistanceLimit = 350;
// These entry types are filled from the dictionary's records and committed on a pick just as
// ET_REEDIT is.
constexpr int kReservedTypes[] = {6, 7, 12};
constexpr int kPreeditSpaceFormat = 4;
constexpr int kPreeditWordFormat = 2;
// A tap candidate whose ChoiceTypeOf has this value is preferred for the preedit over the first
// candidate.
constexpr int kPreeditChoiceType = 2;
constexpr int kStickyShift = 0;
constexpr int kStickyCapsLatch = 9;
constexpr uint8_t kAutoCapsEngaged = 0x02;
// Fields without next-word predictions.
constexpr int kNoPredictionAttributes[] = {4, 3, 14, 0, 1};
// Unlike the attributes above, this one blocks predictions only while GetOrientation returns 0.
constexpr int kPortraitOnlyPredictionAttribute = 9;
constexpr int kPredictionUse = 2;
constexpr int kPasswordAttribute = 0;

bool IsReservedType(int type) {
    for (int reserved : kReservedTypes) {
        if (type == reserved) {
            return true;
        }
    }
    return false;
}

ChoiceManager::ChoiceType AsChoiceType(int type) {
    return static_cast<ChoiceManager::ChoiceType>(type);
}

}  // namespace

// Rebuilds the choices from tentativeEntryType: trace and tap words come from candidateList,
// emoticons and suffixes from the tables above, and case forms and re-edit words from the
// dictionary's records. Choices are gathered first and announced by one NotifyListeners call at
// the end. For trace and tap entries the method also decides whether the first word is written to
// the field, committed or left open, so a call can end the entry.
void ZVStateMachine::FillWordChoiceWindow() {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (dbm == nullptr || integration == nullptr || GetOS() == nullptr || settings == nullptr ||
        choiceManager == nullptr || choiceListController == nullptr) {
        return;
    }
    choiceManager->Clear();
    selectedIndex = 0;
    const int type = tentativeEntryType;
    ZVChoiceListController& list = *choiceListController;
    // Finds the key that carries a special code on the current keyboard. The result can be
    // kNoKeyIndex, which the emoticon branch tests for.
    const auto key = [dbm](int special) {
        return dbm->FindKeyForChar(GetSpecialKeyCode(special), false);
    };

    if (type == ET_TRACE || type == ET_TAP) {
        int count = GetCandidateCount();
        if (count < 0) {
            ReportAssertion(__FILE__, __LINE__, "count >= 0");
            count = 0;
        }
        // Everything below runs on the clamped count, so candidates past WCW_MAX_WORDS are neither
        // listed nor considered for the preedit.
        if (count > WCW_MAX_WORDS) {
            ReportAssertion(__FILE__, __LINE__, "count<= WCW_MAX_WORDS");
            count = WCW_MAX_WORDS;
        }
        if (count == 0) {
            list.HideList();
            return;
        }
        const ZVWord& first = *(*candidateList)[0];
        const bool restricted = integration->QueryFieldAttribute(kPasswordAttribute) != 0;
        restrictedMark = restricted ? 1 : 0;
        if (restricted) {
            // Such a field never gets a list. A distance of 349 with a positive second quality is
            // committed as the word; at 350, or without that quality, the entry is ended with a
            // first argument of 0 and the user gets a warning, plus a tip unless one is already
            // pending.
            if (MatchDistanceOf(first) < kRestrictedDistanceLimit && SecondQualityOf(first) > 0) {
                CommitTentativeWord(1, __LINE__, 1, 1, 0);
                return;
            }
            CommitTentativeWord(0, __LINE__, 1, 1, 0);
            ShowWarningFlash(kWarningKind);
            if (!dbm->IsCshPending(kRestrictedTip)) {
                ShowTip(1, kRestrictedTip);
            }
            return;
        }
        const bool active = IsChoiceListActive();
        const int threshold = ZVCSearchDB::wordChoiceDelayComplement.load();
        const bool offerable = IsCandidateOfferable(first, count);
        // At or above the threshold counts as far off. With a threshold of 300, a traced word at
        // 299 met by an inactive list is not listed and goes on to the commit below, while one at
        // 300 is listed and left open for the user.
        const bool farOff = MatchDistanceOf(first) >= threshold;
        const bool listed =
            !offerable && first.kind != kKindSpaced && (active || farOff || type == ET_TAP);
        // For taps the flag depends on whether the first page holds everything: a first page of 4
        // gives 1 for six candidates and 0 for four. Traced words always pass 1.
        const uint8_t paging =
            type == ET_TAP ? (GetChoiceListFirstPageCount(count) < count ? 1 : 0) : 1;
        list.Configure(ZVChoiceListController::kModePredictions, 4, paging, 1,
                       ZVChoiceListController::kNoHighlight, 0, 0);
        PlaceChoiceListAtKeyboard();
        if (listed) {
            int preedit = 0;
            // Index 0 stands unless the display flag is 0 and no word is being re-edited in the
            // preedit; only then is the first candidate of the preedit type looked for.
            if (settings->GetFlags().display == 0 && reEditKind != kReEditInPreedit) {
                for (int i = 0; i < count; ++i) {
                    if (ChoiceTypeOf(*(*candidateList)[i]) == kPreeditChoiceType) {
                        preedit = i;
                        break;
                    }
                }
            }
            const bool spaceBefore =
                tapAutoSpace != 0 && SpaceBeforeRule(first.text, SpacingFlagsOf(first)) != 0;
            // Only the text put in the list is capitalised. The candidate itself stays as it is,
            // so the OutputText call further down still receives first.text unchanged.
            bool capitalise = false;
            if (type != ET_TAP && autoCapsSetting != 0) {
                Str before;
                Str selection;
                ReadContext(before, selection, nullptr, nullptr);
                // The space that would go before the word is added to the context, so that the
                // test sees the text as it will stand in front of the word.
                capitalise = ShouldCapitalize(spaceBefore ? before + L" " : before, selection);
            }
            for (int i = 0; i < count; ++i) {
                const ZVWord& word = *(*candidateList)[i];
                if (type == ET_TAP && active && i == preedit) {
                    const Str texts[] = {Str(), word.text};
                    const int formats[] = {kPreeditSpaceFormat, kPreeditWordFormat};
                    // Selects how many pieces are sent: with a space before, from is 0 and both
                    // pieces go; without, from is 1 and only the word goes. Texts, formats and
                    // count must shift together.
                    const int from = spaceBefore ? 0 : 1;
                    // A word the editor already holds as preedit has the cursor at its start;
                    // a move would commit it there first.
                    if (reEditKind == kReEditInPreedit && reEditRangeSet && preeditReEdit == 0) {
                        integration->MoveCursorInEditor(cursorPosition + reEditStart - 1, 0);
                    }
                    // A result of 0 turns the preedit into a commit of the same candidate.
                    // selectedIndex is set first because the commit call carries no index, and the
                    // return skips NotifyListeners, so the partly filled choices are not
                    // announced.
                    if (integration->SetPreEditText(texts + from, formats + from, 2 - from) == 0) {
                        selectedIndex = static_cast<int16_t>(i);
                        CommitTentativeWord(1, __LINE__, 1, 0, 0);
                        list.Close();
                        return;
                    }
                    reEditKind = kReEditTyped;
                    reEditText = word.text;
                    // The field's cursor stands where the preedit starts.
                    reEditStart = 1;
                    // The range is one-based and inclusive, counted from the cursor: "cat" gives 1
                    // to 3.
                    reEditEnd = word.text.GetLength();
                    reEditRangeSet = true;
                    wordIsPreedit = true;
                    cursorPosition = integration->GetCursorPosition();
                    // Gives -2 when a space piece was sent ahead of the word and -1 when it was
                    // not.
                    reEditAnchor = -1 - (spaceBefore ? 1 : 0);
                }
                Str text = word.text;
                if (capitalise && !text.IsEmpty()) {
                    Str head = text.Left(1);
                    head.MakeUpper();
                    text = head + text.Mid(1, text.GetLength() - 1);
                }
                // Each candidate is added, including the one in the preedit, so a choice's index
                // equals its index in candidateList. OnChoicePicked relies on this when it looks
                // up the picked word.
                choiceManager->AddChoice(text, AsChoiceType(ChoiceTypeOf(word)), true);
            }
            choiceListKind = kListEntry;
            choiceManager->NotifyListeners();
            // A newly raised list for a traced word is given a time limit: a setting of 5 starts
            // the timer with 5000 ms. A pen-down on the list stops it in OnChoicePicked.
            if (type == ET_TRACE && !active) {
                const SettingsStore* store = GetSettingsStore();
                const int seconds = store != nullptr ? store->Get(kSettingDefaultWordTimeout) : 0;
                StartEngineTimer(kCommitTimer, seconds * 1000);
            }
        }
        const bool special = IsSpecialCandidateKind(first);
        const bool spaced = first.kind == kKindSpaced;
        // Leaves the entry open without writing anything. The user must choose when the first word
        // is of a special kind that may not be offered, or when it is far off and no list was
        // active.
        if ((!offerable && special) || (!active && farOff)) {
            return;
        }
        // With an active list an ordinary word is written to the field but kept open, marked
        // kReEditShown, so that a later pick can replace it. In the remaining cases the word is
        // committed outright.
        if (!special && !restricted && active && !spaced && reEditKind != kReEditSecondTap) {
            OutputText(first.text, 0, SpacingFlagsOf(first), true);
            reEditKind = kReEditShown;
            reEditText = first.text;
            // The shown word ends at the cursor: a pick in the host's list replaces it.
            cursorPosition = integration->GetCursorPosition();
            // Here the offsets run backwards from the cursor: "hello" gives -4 to 0, five
            // positions. The preedit case above counts forwards instead.
            reEditStart = 1 - first.text.GetLength();
            reEditEnd = 0;
            // A negative cursor position leaves the range marked as not set, since the offsets
            // would have nothing to count from.
            reEditRangeSet = cursorPosition >= 0;
            RecordEditHistory(type);
        } else {
            CommitTentativeWord(1, __LINE__, 1, 1, 0);
        }
        // A spaced word always took the commit path above. The flag was copied earlier because
        // ShowPredictions refills candidateList, which first refers into.
        if (spaced) {
            ShowPredictions();
        }
        return;
    }

    if (type == ET_SMILEY) {
        const bool fourColumns = settings->GetBool(kConfigEmoticonColumns, true);
        list.Close();
        list.Configure(ZVChoiceListController::kModeAlternatives, fourColumns ? 4 : 8, 1, 1,
                       ZVChoiceListController::kNoHighlight, 2, 0);
        const int emoticonKey = key(kSpecialEmoticon);
        // A layout without the first emoticon key falls back to the second code for the list's
        // position.
        PlaceChoiceListAtKey(emoticonKey != kNoKeyIndex ? emoticonKey : key(kSpecialEmoticonOther));
        choiceListKind = kListEntry;
        // Images need the four-column layout; with eight columns the plain texts are listed
        // whatever the image setting says.
        const bool images = fourColumns && settings->GetBool(kConfigEmoticonImages, false);
        for (int i = 0; i < (images ? kEmoticonImageCount : kEmoticonCount); ++i) {
            choiceManager->AddChoice(
                Str(images ? kEmoticons[i].image : kEmoticons[i].text),
                images ? ChoiceManager::kChoiceEmoticonImage : ChoiceManager::kChoiceAlternative,
                false);
        }
        RequestKeyUiAction(kNoKeyIndex, false);
        choiceManager->NotifyListeners();
        return;
    }
    if (type == ET_WEB) {
        list.Configure(ZVChoiceListController::kModeAlternatives, 8, 1, 1,
                       ZVChoiceListController::kNoHighlight, 2, 0);
        PlaceChoiceListAtKey(key(kSpecialWebSuffixList));
        choiceListKind = kListEntry;
        for (const wchar_t* suffix : kWebSuffixes) {
            choiceManager->AddChoice(Str(suffix), ChoiceManager::kChoiceAlternative, false);
        }
        RequestKeyUiAction(kNoKeyIndex, false);
        choiceManager->NotifyListeners();
        return;
    }
    // From here on the words come from the dictionary's records, not from candidateList, and an
    // empty record set leaves the method before the list is configured.
    const int records = dbm->GetCandidateCount();
    if (type == ET_CASE) {
        if (records == 0) {
            return;
        }
        list.Configure(ZVChoiceListController::kModeWordChoice, 3, 1, 1,
                       ZVChoiceListController::kNoHighlight, 0, 0);
        PlaceChoiceListAtKeyboard();
        choiceListKind = kListEntry;
        Str word = dbm->GetCandidateWord(0).text;
        Str before;
        Str selection;
        // The selected text replaces record 0 as the word to re-case, but only in a restricted
        // field, which IsRestrictedField reports only while the choice list is active.
        if (IsRestrictedField() && ReadContext(before, selection, nullptr, nullptr) &&
            !selection.IsEmpty()) {
            word = selection;
        }
        for (int mode = 0; mode < GetCaseModeCount(); ++mode) {
            choiceManager->AddChoice(ApplyCaseMode(word, mode), ChoiceManager::kChoiceCandidate,
                                     true);
        }
        choiceManager->NotifyListeners();
        return;
    }
    if (type == ET_REEDIT || IsReservedType(type)) {
        if (records == 0) {
            return;
        }
        list.Configure(ZVChoiceListController::kModeWordChoice, 4, 1, 1,
                       ZVChoiceListController::kNoHighlight, 0, 0);
        PlaceChoiceListAtKeyboard();
        choiceListKind = kListEntry;
        // Record 0 is left out while the list is inactive: three records then give records 1 and 2
        // as choices 0 and 1.
        for (int i = IsChoiceListActive() ? 0 : 1; i < records; ++i) {
            choiceManager->AddChoice(dbm->GetCandidateWord(i).text, ChoiceManager::kChoiceCandidate,
                                     true);
        }
        choiceManager->NotifyListeners();
        return;
    }
    // Types without a branch, ET_PREDICT among them, end with no choices and a hidden list.
    // Predictions are therefore filled by ShowPredictions itself and not through this method.
    list.HideList();
}

// Routes an action by choiceListKind, which whoever filled the list must have set; with
// kListNothing or an unknown kind the user only gets a warning flash. Leaving the list is handled
// first and changes neither the entry nor the list kind.
void ZVStateMachine::OnChoiceSelected(const ChoiceAction& action) {
    Report("OnChoiceSelected", ZVPoint(action.action, action.index));
    if (action.action == ChoiceAction::kLeft) {
        RequestKeyUiAction(kNoKeyIndex, false);
        return;
    }
    switch (choiceListKind) {
        case kListKeyAlternatives:
            PickKeyAlternative(action);
            return;
        case kListOffer:
            if (choiceListController != nullptr) {
                // The mode is read while the list is still up, and offeredWords is emptied only
                // after the words have been applied and the user database committed.
                ApplyOfferedWords(choiceListController->GetMode());
                choiceListController->HideList();
            }
            if (ZVDbm* dbm = GetDbm()) {
                dbm->CommitUserDatabase();
            }
            choiceListKind = kListNothing;
            offeredWords.DeleteAll();
            return;
        case kListEntry:
            // A traced word the field shows while its list is up makes way for the pick, as
            // it does for a pick in the host's list.
            if (reEditKind == kReEditShown) {
                MakeRoomForHostPick();
            }
            OnChoicePicked(action);
            return;
        default:
            ShowWarningFlash(kWarningKind);
            return;
    }
}

// Turns an action on the entry list into the end of the entry. A pick commits according to the
// entry type, a close ends the entry without a pick, and a pen-down merely stops the automatic
// commit. The committed flag makes sure the closing commit runs only when no branch has already
// done one.
void ZVStateMachine::OnChoicePicked(const ChoiceAction& action) {
    Report("OnChoicePicked");
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || GetOS() == nullptr) {
        return;
    }
    // Armed before the action is examined, so a pen-down or an index beyond the list starts it
    // too.
    StartEngineTimer(kDatabaseTimer, kDatabaseTimerMs);
    // Copied because the commits below can change tentativeEntryType, while the first-choice test
    // near the end still needs the type the user picked from.
    const int type = tentativeEntryType;
    bool committed = false;
    bool predictions = false;
    if (action.action == ChoiceAction::kPick) {
        typedOutput = 0;
        // CommitTentativeWord takes no index, so the pick has to be stored here before any commit.
        selectedIndex = action.index;
        if (choiceManager == nullptr || action.index >= choiceManager->GetCount()) {
            return;
        }
        const int index = action.index;
        if (type == ET_TRACE || type == ET_TAP) {
            if (GetCandidateCount() > 0) {
                // Reported ahead of the commit, while candidateList still holds the picked word.
                // The first choice counts as a word choice; a later one counts only if it carries
                // the suggestion mark.
                if (index == 0) {
                    cshManager.OnWordChoice(candidateReport != 0);
                } else if (index < GetCandidateCount() &&
                           HasSuggestionMark(*(*candidateList)[index])) {
                    cshManager.OnSuggestionPick(candidateReport != 0);
                }
                CommitTentativeWord(1, __LINE__, 1, 1, 1);
                committed = true;
                predictions = true;
            }
        } else if (type == ET_REEDIT || type == ET_CASE || type == ET_PREDICT ||
                   IsReservedType(type)) {
            CommitTentativeWord(1, __LINE__, 1, 1, 1);
            committed = true;
            predictions = true;
        } else if (type == ET_SMILEY && index < kEmoticonCount) {
            // The open entry is ended first, so the emoticon is written as output of its own, with
            // a space in front: picking the first one writes " :-)".
            CommitTentativeWord(0, __LINE__, 1, 1, 0);
            OutputText(Str(L" ") + kEmoticons[index].text, kSpecialEmoticon, 0,
                       !ZVStickyKeys::IsAltActive());
            committed = true;
        } else if (type == ET_WEB && index < kWebSuffixCount) {
            CommitTentativeWord(0, __LINE__, 1, 1, 0);
            Str suffix(kWebSuffixes[index]);
            // Capitals apply only to a latch that automatic capitals did not engage: then ".org"
            // becomes ".ORG", but with the 0x02 flag set it stays ".org".
            if (ZVStickyKeys::IsActive(kStickyCapsLatch) &&
                (keyStateFlags & kAutoCapsEngaged) == 0) {
                suffix.MakeUpper();
            }
            OutputText(suffix, kSpecialWebSuffix, 0, true);
            committed = true;
        }
    } else if (action.action == ChoiceAction::kPenDown) {
        // Touching the list means the user is choosing, so the timed commit must not take the
        // entry away. The entry stays open.
        KillEngineTimer(kCommitTimer);
        return;
    } else if (action.action != ChoiceAction::kClose) {
        return;
    }
    returnMark = 0;
    if (selectedIndex == 0 && (type == ET_TRACE || type == ET_REEDIT)) {
        const int now = GetEngineTimeOfDayMs();
        // Two first choices close together bring up the tip. After one at 1000 ms, another at
        // 15999 ms is 14999 ms later and shows it, and clearing the flag makes the next one start
        // a new pair. At 16000 ms there is no tip and that time becomes the new start.
        if (firstChoiceTimeSet != 0 &&
            ElapsedSinceTimeOfDay(lastFirstChoiceTime, now) <= kFirstChoiceTipMs) {
            ShowTip(0, kFirstChoiceTip);
            firstChoiceTimeSet = 0;
        } else {
            lastFirstChoiceTime = now;
            firstChoiceTimeSet = 1;
        }
    }
    // Reached by a close, and by a pick that no branch above could commit, such as a trace entry
    // without candidates.
    if (!committed) {
        CommitTentativeWord(0, __LINE__, 1, 1, 0);
    }
    // Has to follow the commit: ShowPredictions clears the tentative state and opens an ET_PREDICT
    // entry in its place.
    if (predictions && GetCpManager() != nullptr) {
        ShowPredictions();
    }
}

// Interim until the key input lands: the chosen character is written as a key's output.
void ZVStateMachine::PickKeyAlternative(const ChoiceAction& action) {
    if (GetDbm() == nullptr || GetOS() == nullptr) {
        return;
    }
    if (action.action == ChoiceAction::kPick && choiceManager != nullptr &&
        action.index < choiceManager->GetCount()) {
        // Tested before SetEntryType, which replaces the type this condition reads.
        if (tentativeEntryType != ET_SMILEY && tentativeEntryType != ET_WEB &&
            IsChoiceListActive()) {
            reEditKind = 0;
        }
        SetEntryType(ET_KEY);
        OutputText(*choiceManager->GetChoice(action.index), 0, 0, true);
    } else if (action.action != ChoiceAction::kClose) {
        // Passes a pen-down on, so that the commit timer is stopped, and also a pick beyond the
        // list, which OnChoicePicked drops without committing.
        OnChoicePicked(action);
    }
    pendingAlternateKey = kNoKey;
    if (choiceListController != nullptr) {
        choiceListController->HideList();
    }
}

// Returns 1 only when a prediction list was put up. The checks come first, so a refusal there
// leaves the open entry and its candidates alone. If PredictNextWords returns false the entry
// state is still untouched, but candidateList has already been recycled.
int ZVStateMachine::ShowPredictions() {
    ICpManager* cp = GetCpManager();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    if (cp == nullptr || integration == nullptr || os == nullptr || choiceManager == nullptr ||
        choiceListController == nullptr) {
        return 0;
    }
    // A list in one of the word-editing modes is not replaced. The range test depends on these
    // modes staying adjacent in the enumeration.
    const int mode = choiceListController->GetMode();
    if (mode >= ZVChoiceListController::kModeAddWord &&
        mode <= ZVChoiceListController::kModeDeleteWord) {
        return 0;
    }
    if (!cp->IsAvailable(kPredictionUse)) {
        return 0;
    }
    for (int attribute : kNoPredictionAttributes) {
        if (integration->QueryFieldAttribute(attribute) != 0) {
            return 0;
        }
    }
    if (integration->QueryFieldAttribute(kPortraitOnlyPredictionAttribute) != 0 &&
        os->GetOrientation() == 0) {
        return 0;
    }
    if (candidateList == nullptr) {
        candidateList = new WordArray();
    }
    RecycleWords(candidateList);
    const bool latch = ZVStickyKeys::IsActive(kStickyCapsLatch);
    const bool capitalise = latch || ZVStickyKeys::IsActive(kStickyShift);
    // A latch engaged by automatic capitals gives capitalise without allCapitals, the same as
    // Shift alone; a latch engaged otherwise gives both.
    const bool allCapitals = latch && (keyStateFlags & kAutoCapsEngaged) == 0;
    if (!cp->PredictNextWords(*candidateList, capitalise, allCapitals)) {
        return 0;
    }
    // Clearing comes before the new type is set, so that it cannot wipe it. The predictions are
    // already in candidateList and are read below, so ClearTentativeState must leave that list
    // alone.
    ClearTentativeState();
    tentativeEntryType = ET_PREDICT;
    choiceManager->Clear();
    PlaceChoiceListAtKeyboard();
    choiceListController->Configure(ZVChoiceListController::kModePredictions, 4, 1, 1,
                                    ZVChoiceListController::kNoHighlight, 0, 0);
    for (int i = 0; i < candidateList->GetCount(); ++i) {
        choiceManager->AddChoice((*candidateList)[i]->text, ChoiceManager::kChoicePrediction, true);
    }
    // Marked as an entry list, so a pick reaches OnChoicePicked, which commits the ET_PREDICT word
    // and asks for predictions again; the user can go on word by word.
    choiceListKind = kListEntry;
    choiceManager->NotifyListeners();
    return 1;
}

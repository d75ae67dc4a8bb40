// The usage reports: the counters of committed words and user words, and the report texts.

#include "statemachine/StatsReporter.h"

#include "dbm/Dbm.h"
#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Word.h"

namespace {

constexpr uint32_t kMinuteMs = 60000;

// Cut to 32 bits, which still gives right gaps across the wrap: unsigned subtraction of two such
// times holds for anything shorter than about 49 days.
uint32_t Now() {
    return uint32_t(GetEngineTimeOfDayMs());
}

// Words per minute from the mean gap between words; 0 without a gap.
uint32_t Pace(const ZVStatsReporter::Inputs& input) {
    if (input.gapCount == 0) {
        return 0;
    }
    // Both divisions drop the remainder: a gapSum of 4500 over 3 gaps gives a mean of 1500 ms and
    // a pace of 40. The mean is 0 when the words came within the same millisecond or nearly so,
    // hence the second guard against dividing by zero.
    const uint32_t mean = input.gapSum / input.gapCount;
    return mean == 0 ? 0 : kMinuteMs / mean;
}

void AppendInput(Str& report, const wchar_t* format, const ZVStatsReporter::Inputs& input) {
    // Leaves out the whole group when it has no words, which also guards the division below. The
    // format has to take three ints in this order: words, whole characters per word, pace.
    if (input.words > 0) {
        report.AppendFormat(format, int(input.words), int(input.characters / input.words),
                            int(Pace(input)));
    }
}

// Gesture words count apart from contacts, and both apart from the plain ones.
int UserWordSlot(bool gesture, bool contact) {
    // The gesture flag wins when both are set. The slot numbers are the order of userWordsAdded
    // and userWordsRemoved, and the table in ReportSession relies on them.
    return gesture ? 1 : contact ? 2 : 0;
}

}  // namespace

ZVStatsReporter::ZVStatsReporter() {
    ClearCounters();
    if (ZVCPropertiesController* controller = GetPropertiesController()) {
        controller->AddSettingsChangeListener(this);
    }
}

ZVStatsReporter::~ZVStatsReporter() {
    if (ZVCPropertiesController* controller = GetPropertiesController()) {
        // The controller was given a bare pointer to this object, so it has to be taken back
        // before the object goes away.
        controller->RemoveSettingsChangeListener(this);
    }
}

void ZVStatsReporter::ClearCounters() {
    for (int i = 0; i < 3; ++i) {
        userWordsAdded[i] = userWordsRemoved[i] = 0;
    }
    words = languageWords = userWords = 0;
    // Zero means no earlier time here, so the first word after a reset adds no gap to the pace.
    lastWordTime = lastPenDownTime = longestPenDownGap = 0;
    trace = Inputs();
    tap = Inputs();
}

void ZVStatsReporter::CountUserWordAdded(const Str& /*word*/, bool gesture, bool contact) {
    ++userWordsAdded[UserWordSlot(gesture, contact)];
}

void ZVStatsReporter::CountUserWordRemoved(const Str& /*word*/, bool gesture, bool contact) {
    ++userWordsRemoved[UserWordSlot(gesture, contact)];
}

void ZVStatsReporter::MarkPenDown() {
    const uint32_t now = Now();
    // Without an earlier pen-down there is nothing to measure from. The maximum is kept until the
    // next commit, where CountCommittedWord tests it against kPaceBreakMs.
    if (lastPenDownTime != 0 && now - lastPenDownTime > longestPenDownGap) {
        longestPenDownGap = now - lastPenDownTime;
    }
    lastPenDownTime = now;
}

void ZVStatsReporter::CountCommittedWord(int kind, const Str& text, int wordKind, int userFlag) {
    const uint32_t now = Now();
    // A commit of another kind leaves the word counts alone but clears lastWordTime, so the next
    // counted word adds no gap. Its time still stands in as the last pen-down, from which the next
    // pause is measured.
    if (kind != kTraceWord && kind != kPickedTapWord && kind != kTypedTapWord) {
        lastPenDownTime = now;
        lastWordTime = 0;
        longestPenDownGap = 0;
        return;
    }
    Inputs& input = kind == kTraceWord ? trace : tap;
    ++input.words;
    input.characters += uint32_t(text.GetLength());
    ++words;
    // The user flag is tested first, whatever the word kind. A word without the flag but of kind
    // kKindUser or 3 is in neither count, so languageWords and userWords together can be less than
    // words.
    if (userFlag != 0) {
        ++userWords;
    } else if (wordKind != ZVWordBase::kKindUser && wordKind != 3) {
        ++languageWords;
    }
    // The gap goes to the group of the present word, even if the word before it was of the other
    // group: a traced word at 1000 and a tapped one at 2500 add 1500 to tap. A pause between
    // pen-downs of 3000 ms or more since the last word leaves the gap out, so that idle time
    // doesn't lower the pace.
    if (lastWordTime != 0 && longestPenDownGap < kPaceBreakMs) {
        ++input.gapCount;
        input.gapSum += now - lastWordTime;
    }
    lastWordTime = now;
    // The commit counts as a pen-down, so a pause right after a word is seen too: a commit at
    // 10000 and the next pen-down at 13000 make a gap of 3000, which breaks the pace.
    lastPenDownTime = now;
    longestPenDownGap = 0;
}

void ZVStatsReporter::ReportSession() {
    // Returns before the counters are cleared, so user words added or removed so far are kept and
    // go out with the next session that has a counted word.
    if (words == 0) {
        return;
    }
    Str report;
    report.Format(L"Session%%Words:%d*WordsLDB:%d*WordsUDB:%d", int(words), int(languageWords),
                  int(userWords));
    // With 4 traced words, 18 characters and a mean gap of 1500 ms this adds
    // *WordsQ:4*CPWQ:4*WPMQ:40.
    AppendInput(report, L"*WordsQ:%d*CPWQ:%d*WPMQ:%d", trace);
    AppendInput(report, L"*WordsT:%d*CPWT:%d*WPMT:%d", tap);
    const struct {
        const wchar_t* format;
        uint32_t count;
    } counts[] = {
        {L"*UDBAddWords:%d", userWordsAdded[0]},
        {L"*UDBAddGestures:%d", userWordsAdded[1]},
        {L"*UDBAddContacts:%d", userWordsAdded[2]},
        {L"*UDBRemoveWords:%d", userWordsRemoved[0]},
        {L"*UDBRemoveGestures:%d", userWordsRemoved[1]},
        {L"*UDBRemoveContacts:%d", userWordsRemoved[2]},
    };
    // Zero counts are left out, so a missing key in the report stands for none.
    for (const auto& count : counts) {
        if (count.count > 0) {
            report.AppendFormat(count.format, int(count.count));
        }
    }
    Send(report, 1);
    ClearCounters();
}

void ZVStatsReporter::OnSettingsChanged(const EngineProperties& p) {
    // The record comes with the speed mapped back to Q7Operation; the report gives the slider.
    const int slider = ZVCPropertiesController::SpeedFromQ7Operation(p.speed, p.Q7OperationDefault);
    Str report;
    // The arguments are matched to the keys by position alone, so a setting added to the text
    // needs its argument at the same place. The flags are cast to int to fit %d.
    report.Format(
        L"SettingsChanged%%defaultWordTimeout:%d*q7OperationDefault:%d*q7Operation:%d*showWCW:%d"
        L"*displayTrace:%d*autoSpaceCheck:%d*enableWordSuggestion:%d*autoCorrection:%d"
        L"*wordCompletion:%d*quiet:%d*enableRubbing:%d*enableTipIndicator:%d*showBlueChars:%d"
        L"*trackStats:%d*enableAutoCaps:%d*enableHapticFeedback:%d*currentActiveDisplay:%d"
        L"*showSuggestedWordNonMGD:%d*showSuggestedWordMGD:%d*showToastTips:%d",
        p.DefaultWordTimeout, p.Q7OperationDefault, slider, p.ShowWCW, p.DisplayTrace,
        int(p.AutoSpaceFlag), int(p.EnableWordSuggestion), int(p.AutoCorrection),
        int(p.WordCompletion), int(p.QuietMode), int(p.EnableRubbing), int(p.EnableTipIndicator),
        int(p.ShowBlueChars), int(p.TrackInputSpeed), int(p.EnableAutoCaps),
        int(p.EnableHapticFeedback), p.CurrentActiveDisplay, int(p.ShowSuggestedWordNonMGD),
        int(p.ShowSuggestedWordMGD), int(p.ShowToastTips));
    Send(report, 0);
}

void ZVStatsReporter::ReportHelpViewed(const Str& helpTag) {
    Str report;
    report.Format(L"HelpViewed%%helpTag:%s", static_cast<const wchar_t*>(helpTag));
    Send(report, 0);
}

void ZVStatsReporter::ReportLanguageChanged(const Str& message) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return;
    }
    const Str help = ConvertLanguageName(dbm->GetHelpLanguageName(), kLanguageColumnCode,
                                         kLanguageColumnEnglish);
    Str report;
    report.Format(L"LanguageChanged%%Message:%s*Help:%s", static_cast<const wchar_t*>(message),
                  static_cast<const wchar_t*>(help));
    if (GetUtility() != nullptr) {
        Array<Str*> names;
        ListInstalledLanguageNames(&names, nullptr);
        for (int i = 0; i < names.GetCount(); ++i) {
            const Str english = EnglishNameFromNativeName(*names[i]);
            // The first name brings the key and later ones a comma; with no installed language the
            // key is left out.
            report.AppendFormat(i == 0 ? L"*Active:%s" : L",%s",
                                static_cast<const wchar_t*>(english));
        }
        // The array holds pointers to strings that belong to this function, so they are freed here
        // once the text has been built.
        names.DeleteAll();
    }
    Send(report, 0);
}

void ZVStatsReporter::Send(const Str& report, int flag) {
    // Without the OS object the report is dropped, not kept for later; ReportSession clears its
    // counters all the same.
    if (ZVOS* os = GetOS()) {
        os->ReportStatistics(report, Str(flag != 0 ? L"1" : L"0"));
    }
}

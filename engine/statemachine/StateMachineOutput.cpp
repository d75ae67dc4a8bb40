// Text output: the one way text reaches the editor, with the automatic space before a word, the
// changed tail of a repeated output and the automatic capital at the start of a sentence.

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/CandidateFields.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

using namespace zorvo;

namespace {

constexpr int kStickyCapsLatch = 9;
constexpr int kBackspaceKeyCode = 8;
// Positions in the special key table. OutputText and SendOutputChar take their code argument in
// this form, and it is translated to a key code at the moment of sending.
constexpr int kSpecialBackspace = 1;
constexpr int kSpecialSend = 44;
constexpr int kSpecialEmoticon = 41;
constexpr int kSpecialWebSuffix = 65;
constexpr int kWarningKind = 2;
// Field attributes.
constexpr int kAttributePassword = 0;
constexpr int kAttributeNumber = 1;
constexpr int kAttributeUrl = 2;
constexpr int kAttributeEmail = 3;
constexpr int kAttributeEveryWord = 4;
constexpr int kAttributeNoSend = 8;
constexpr int kAttributeCapitals = 12;
// Capitalisation modes of the field.
constexpr int kCapitalsAll = 0x1;
// Capitalisation modes are bits and are tested with &, whereas the field attributes above are
// indexes passed to QueryFieldAttribute.
constexpr int kCapitalsEveryWord = 0x4;
// Bits of keyStateFlags. Engaged means ApplyAutoCaps pressed the caps latch itself and may release
// it; suppressed keeps automatic capitals off until SuppressAutoCaps clears it.
constexpr uint8_t kAutoCapsEngaged = 0x02;
constexpr uint8_t kAutoCapsSuppressed = 0x04;

// Traces and re-edits do not count, so OutputText leaves typedOutput at 0 after them.
bool IsWordEntry(int type) {
    return type == ZVStateMachine::ET_TAP || type == ZVStateMachine::ET_TEXT ||
           type == ZVStateMachine::ET_KEY;
}

// A full stop also joins ("3.5", "a.b"), but after a sentence the next word wants its space.
bool BlocksSpaceAfter(wchar_t c) {
    return IsNoSpaceAfterChar(c) && !IsSentenceEndChar(c);
}

bool StartsWith(const Str& text, const Str& prefix) {
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()) == prefix;
}

}  // namespace

// Splits the text around the cursor. With offset 100, line "go home now", cursor 3 and a selection
// up to 7, before is "go ", selection is "home", after is " now" and cursorOut is 103. On failure
// before and selection are empty, while after and cursorOut keep what the caller put there.
bool ZVStateMachine::ReadContext(Str& before, Str& selection, Str* after, int* cursorOut) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    before = Str();
    selection = Str();
    if (integration == nullptr) {
        return false;
    }
    Str line;
    int offset = -1;
    int cursor = -1;
    int selectionEnd = -1;
    const bool selected = integration->GetTextAroundCursor(line, offset, cursor, selectionEnd, 0);
    if (offset < 0 || cursor < 0 || cursor > line.GetLength()) {
        return false;
    }
    before = line.Left(cursor);
    if (selected && selectionEnd > cursor && selectionEnd <= line.GetLength()) {
        selection = line.Mid(cursor, selectionEnd - cursor);
    }
    if (after != nullptr) {
        // The text after starts behind the selection. An end beyond the line leaves both selection
        // and after empty.
        const int from = selected && selectionEnd >= cursor ? selectionEnd : cursor;
        *after = from < line.GetLength() ? line.Mid(from, line.GetLength() - from) : Str();
    }
    if (cursorOut != nullptr) {
        *cursorOut = offset + cursor;
    }
    return true;
}

// The caller must have checked the integration, as OutputText does. A refused send key flashes a
// warning and leaves lastOutputChar alone.
void ZVStateMachine::SendOutputChar(wchar_t c, int code) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (code == kSpecialSend && integration->QueryFieldAttribute(kAttributeNoSend) != 0) {
        ShowWarningFlash(kWarningKind);
        return;
    }
    integration->SendKeyOrChar(c, code != 0 ? GetSpecialKeyCode(code) : 0);
    if (c == L' ') {
        // This passes the character in front of the space, so it has to run before lastOutputChar
        // is overwritten.
        cshManager.OnPunctuation(lastOutputChar);
    }
    lastOutputChar = c;
}

// Sends an entry in three stages: work out composition, space and capital for a first output, set
// the mode flags that the next word will be judged by, then send the smallest change from
// lastOutputText. Only text entries keep lastOutputText, so other kinds start fresh each time.
void ZVStateMachine::OutputText(const Str& textIn, int code, int spacingFlags,
                                bool releaseLatched) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || GetDbm() == nullptr || GetOS() == nullptr) {
        return;
    }
    Str text = textIn;
    int flags = spacingFlags;
    if (integration->QueryFieldAttribute(kAttributeNumber) == 0) {
        text = ComposeLetters(text, false, CurrentCharset);
    }
    // An empty text only takes back what the entry wrote before.
    if (!IsAnalyzerRunning() || (text.IsEmpty() && lastOutputText.IsEmpty())) {
        return;
    }
    bool wordEntry = IsWordEntry(tentativeEntryType);
    Str before;
    Str selection;
    bool context = false;
    // The editor is read only when a first output needs its neighbour or automatic capitals are
    // on. In other cases before is empty because it was not read, and context says so.
    if ((wordEntry && lastOutputText.IsEmpty()) || autoCapsSetting != 0) {
        context = ReadContext(before, selection, nullptr, nullptr);
    }
    const bool fresh = lastOutputText.IsEmpty();
    bool spaceBefore = false;
    if (fresh) {
        if (wordEntry && text.GetLength() == 1) {
            const wchar_t c = text.GetAt(0);
            Str pair;
            if (!before.IsEmpty()) {
                pair += before.GetLastChar();
                pair += c;
            }
            const Str composed = pair.IsEmpty() ? pair : ComposeLetters(pair, true, CurrentCharset);
            // A composition counts only if the result ends in neither of the two characters. If
            // "e" stands before the cursor and a typed accent turns it into "é", the "e" is
            // removed by the backspace below and "é" is sent in its place.
            if (!pair.IsEmpty() && composed != pair && composed.GetLastChar() != pair.GetAt(0) &&
                composed.GetLastChar() != c) {
                tentativeEntryType = ET_KEY;
                text = composed;
                flags = kComposedWithBefore;
            } else if (IsMarkChar(c)) {
                tentativeEntryType = ET_KEY;
                ShowWarningFlash(kWarningKind);
                wordEntry = false;
            }
        }
        // Taps follow their own setting and the word's spacing flags alone. Other entries go
        // through NeedsSpaceBefore, which also looks at the editor and may change modeFlags.
        if (tentativeEntryType == ET_TAP) {
            spaceBefore = tapAutoSpace != 0 && SpaceBeforeRule(text, flags) != 0;
        } else if ((flags & kComposedWithBefore) == 0) {
            spaceBefore = NeedsSpaceBefore(text, flags);
        }
        if ((flags & kComposedWithBefore) != 0) {
            integration->SendKey(kBackspaceKeyCode, ZVApplicationIntegration::kKeyPressAndRelease);
            // From here on before is kept in step with the editor by hand, since ShouldCapitalize
            // and ApplyAutoCaps judge by it.
            before.DropRight(1);
        }
        if (spaceBefore) {
            integration->CommitCharacter(L' ', 1, 0);
            before += L' ';
        }
        if (context && (flags & kComposedWithBefore) == 0 && ShouldCapitalize(before, selection)) {
            Str first = text.Left(1);
            first.MakeUpper();
            text = first + text.Mid(1, text.GetLength() - 1);
        }
    }

    // The flags left by the previous output have served NeedsSpaceBefore and are dropped. Those
    // set below describe this output, and nearly any of them holds back the next automatic space,
    // so this reset must stay between the two.
    SetModeFlags(modeFlags & (kModeCursorMoved | kModeRestrictedField));

    // Read again because the composition step may have turned the entry into ET_KEY.
    const int type = tentativeEntryType;
    const wchar_t last = text.GetLastChar();
    bool wordEnd = false;
    if (type == ET_KEY) {
        wordEnd = true;
    } else if ((type == ET_TAP || type == ET_TEXT) && !IsLetterChar(last)) {
        // Text ending in a non-letter closes the word unless the dictionary knows it in that form,
        // as it may with an abbreviation and its full stop. A single character needs no lookup.
        wordEnd = text.GetLength() == 1 || !IsKnownWord(text);
    }
    if (!ZVDbm::SpaceRuleAfter(static_cast<unsigned>(flags))) {
        SetModeFlags(modeFlags | kModeNoSpaceAfter);
    }
    if (wordEnd) {
        if (BlocksSpaceAfter(last)) {
            SetModeFlags(modeFlags | kModeNoSpaceBefore);
        }
        if (IsControlChar(last)) {
            OnEditorRefreshed();
        }
    }
    if (last == L'\b') {
        SetModeFlags(modeFlags | kModeJustDeleted);
    }

    // Special keys go out as key presses. Emoticons and web suffixes stand for text, so they take
    // the text routes below.
    const bool special = code != 0 && code != kSpecialEmoticon && code != kSpecialWebSuffix;
    bool replaced = false;
    Str sent = text;
    // One character more or less than last time is sent as a single key: "hel" to "hell" sends
    // "l", and "hell" to "hel" sends a backspace. Anything else replaces the part that differs.
    if ((fresh && text.GetLength() == 1) || special) {
        SendOutputChar(last, code);
    } else if (!fresh && text.GetLength() == lastOutputText.GetLength() + 1 &&
               StartsWith(text, lastOutputText)) {
        SendOutputChar(last, code);
    } else if (!fresh && text.GetLength() + 1 == lastOutputText.GetLength() &&
               StartsWith(lastOutputText, text)) {
        integration->SendKey(kBackspaceKeyCode, ZVApplicationIntegration::kKeyPressAndRelease);
        SetModeFlags(modeFlags | kModeJustDeleted);
    } else if (text != lastOutputText) {
        int common = 0;
        while (common < text.GetLength() && common < lastOutputText.GetLength() &&
               text.GetAt(common) == lastOutputText.GetAt(common)) {
            ++common;
        }
        // From "hallo" to "hello" one character is common, so four are deleted and "ello" is
        // written.
        int deleted = lastOutputText.GetLength() - common;
        // spaceBefore is true only for a first output, so deleted goes from 0 to 1 here. The space
        // just committed is taken back when the rule, asked with previousNumberMark, would not
        // have given it.
        if (common == 0 && spaceBefore &&
            ZVDbm::SpaceRuleBefore(static_cast<unsigned>(flags), previousNumberMark) == 0) {
            ++deleted;
        }
        const Str tail = text.Mid(common, text.GetLength() - common);
        if (integration->ReplaceNearCursor(-deleted, tail) != 0) {
            replaced = true;
        } else {
            // The editor refused the replacement. The tentative state is dropped, the automatic
            // space is removed again, and sent is emptied so that ApplyAutoCaps does not count
            // text that was not written.
            ClearTentativeState();
            if (spaceBefore) {
                integration->SendKey(kBackspaceKeyCode,
                                     ZVApplicationIntegration::kKeyPressAndRelease);
            }
            sent = Str();
        }
        if (!fresh && context) {
            // before was read while the old output was still in the editor, so its length comes
            // off before the new text is added.
            before.DropRight(lastOutputText.GetLength());
        }
    }

    lastOutputText = tentativeEntryType == ET_TEXT ? text : Str();
    const uint8_t oldMark = numberMark;
    // SpaceBeforeRule uses this mark for the next word. The mark it replaces is kept only when
    // text was replaced.
    numberMark = IsNumberToken(text, 0, false) ? 1 : 0;
    if (replaced) {
        previousNumberMark = oldMark;
    }
    typedOutput = wordEntry ? 1 : 0;
    if (releaseLatched) {
        ZVStickyKeys::ReleaseLatched();
    }

    if (code == kSpecialBackspace && !context) {
        ResetKeyState();
    } else {
        // ShouldCapitalize refuses while the reset bit is set, so the bit is cleared before
        // ApplyAutoCaps runs.
        keyStateFlags &= static_cast<uint8_t>(~kKeyStateReset);
    }
    if (context) {
        ApplyAutoCaps(before + sent, Str());
    }

    int start = -1;
    int end = -1;
    integration->QueryCursor(start, end, false);
    // The cached text predates this output, so it is discarded before the context handler is
    // called.
    integration->InvalidateTextCache();
    if (ICpManager* cp = GetCpManager()) {
        cp->ContextChangeHandler();
    }
}

// Not a plain query. It first brings modeFlags up to date from the text around the cursor,
// clearing the cursor-moved flag, and then decides. The old value stays in moved, because the
// final answer still depends on it.
bool ZVStateMachine::IsAutoSpaceContext(const Str& word) {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (!IsAnalyzerRunning() || dbm == nullptr || GetOS() == nullptr || integration == nullptr) {
        return false;
    }
    const ZVCSettingsManager* settings = GetSettingsManager();
    const int type = tentativeEntryType;
    const bool hostListTap =
        IsChoiceListActive() && settings != nullptr && settings->GetFlags().suggestion != 0;
    const bool wordType = IsWordEntry(type);
    const bool restricted = (modeFlags & kModeRestrictedField) != 0;
    const bool moved = (modeFlags & kModeCursorMoved) != 0;
    if ((moved && !restricted) || (hostListTap && (type == ET_TAP || type == ET_KEY))) {
        SetModeFlags(modeFlags & ~kModeCursorMoved);
        Str before;
        Str selection;
        Str after;
        int cursor = -1;
        if (ReadContext(before, selection, &after, &cursor)) {
            // Blanks stand in for a missing neighbour, a zero character or a selection, so none of
            // these holds back the space.
            wchar_t previous = L' ';
            wchar_t next = L' ';
            if (selection.IsEmpty()) {
                previous =
                    before.IsEmpty() || before.GetLastChar() == 0 ? L' ' : before.GetLastChar();
                next = after.IsEmpty() || after.GetAt(0) == 0 ? L' ' : after.GetAt(0);
            }
            // Typing "5" directly after "3" should give "35", so a number that continues a number
            // gets no space.
            if ((IsDigitChar(previous) || IsNumberPartChar(previous)) && IsNumber(word)) {
                SetModeFlags(modeFlags | kModeNoSpaceBefore);
            }
            // If the cursor still stands behind the last character this engine typed, the flags
            // set by that output already describe the place, and its neighbours are not examined
            // again.
            const bool ownOutput = typedOutput != 0 && wordType && cursor == cursorPosition &&
                                   previous == lastOutputChar && cursor != 0;
            if (!ownOutput) {
                if (BlocksSpaceAfter(previous)) {
                    SetModeFlags(modeFlags | kModeNoSpaceBefore);
                }
                // A cursor moved to a spot with word characters on both sides is inside a word,
                // where an automatic space would split it.
                if (moved && IsWordChar(previous) && IsWordChar(next) &&
                    !(hostListTap && type == ET_TAP)) {
                    SetModeFlags(modeFlags | kModeBetweenNumberParts);
                }
            }
        }
    }
    const bool reEditAllows = reEditKind == kReEditNone || reEditKind == kReEditTyped ||
                              (reEditKind == kReEditInPreedit && preeditReEdit == 0);
    // Any mode flag except cursor-moved vetoes the space. Tapped, typed and key entries also need
    // the last output not to have been one of their own kind and the cursor not to have moved;
    // traces are free of both conditions.
    return autoSpaceSetting != 0 && dbm->IsSpaceDelimitedLanguage() &&
           (modeFlags & ~kModeCursorMoved) == 0 && ((typedOutput == 0 && !moved) || !wordType) &&
           !restricted && reEditAllows;
}

// Judges by the word and the previous number mark, without looking at the editor. A word that does
// not begin with a word-start character gets no space unless its flags demand one.
int ZVStateMachine::SpaceBeforeRule(const Str& word, int flags) const {
    if (word.IsEmpty()) {
        return 0;
    }
    if (IsWordStartChar(word.GetAt(0)) || (flags & kSpaceRuleAlways) != 0) {
        return ZVDbm::SpaceRuleBefore(static_cast<unsigned>(flags), numberMark);
    }
    return 0;
}

bool ZVStateMachine::NeedsSpaceBefore(const Str& word, int flags) {
    // IsAutoSpaceContext stands first so that its update of modeFlags happens even when the
    // spacing rule then says no.
    return IsAutoSpaceContext(word) && SpaceBeforeRule(word, flags) != 0;
}

// Fits the blanks around a replaced word to the spacing flags of the new one. A missing blank is
// added to the returned text; an unwanted one is swallowed by moving start or end, which are
// editor positions. With offset 100, line "go home" and range 103 to 107, a new word that refuses
// a space before it moves start to 102.
Str ZVStateMachine::AdjustReplacementSpacing(const Str& textIn, int newFlags, int& start,
                                             int& end) {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    Str text = textIn;
    if (dbm == nullptr || integration == nullptr) {
        return text;
    }
    // The word being replaced; a word without a record has no spacing flags.
    const int oldFlags =
        dbm->GetCandidateCount() > 0 ? SpacingFlagsOf(dbm->GetCandidateWord(0)) : 0;
    if (oldFlags == newFlags) {
        return text;
    }
    Str line;
    int offset = -1;
    int cursor = -1;
    int selectionEnd = -1;
    integration->GetTextAroundCursor(line, offset, cursor, selectionEnd, 0);
    const int from = start - offset;
    const int to = end - offset;
    // The result of the read is not checked separately: a failed one leaves offset at -1, and a
    // range outside the line is left as it is.
    if (offset < 0 || from < 0 || to > line.GetLength() || from > to) {
        return text;
    }
    const bool spaceBefore = from > 0 && IsWhiteSpaceChar(line.GetAt(from - 1));
    const bool spaceAfter = to < line.GetLength() && IsWhiteSpaceChar(line.GetAt(to));
    const int changed = oldFlags ^ newFlags;
    bool prepend = false;
    bool widenBefore = false;
    if ((changed & kNoSpaceBefore) != 0) {
        if ((oldFlags & kNoSpaceBefore) != 0) {
            prepend = !spaceBefore;
        } else {
            widenBefore = spaceBefore;
        }
    }
    if ((changed & kSpaceUnlessAfterNumber) != 0) {
        if ((oldFlags & kSpaceUnlessAfterNumber) != 0) {
            // The old word may have stood directly after a number. The new one lacks that
            // exception, so it gets its blank.
            prepend = prepend || !spaceBefore;
        } else if (spaceBefore && from >= 2 && IsNumberToken(line, from - 2, true)) {
            widenBefore = true;
        }
    }
    // The two cannot both be set: prepend needs the blank to be absent, widenBefore needs it
    // present.
    if (prepend) {
        text = Str(L" ") + text;
    } else if (widenBefore) {
        --start;
    }
    if ((changed & kNoSpaceAfter) != 0) {
        if ((oldFlags & kNoSpaceAfter) != 0) {
            if (!spaceAfter) {
                text += L' ';
            }
        } else if (spaceAfter) {
            ++end;
        }
    }
    return text;
}

// Accepts digits with single dots or commas between them and an optional leading dot: "12",
// "1,000", "1.2.3" and ".5" pass, while "5.", ",5" and "1..2" fail. With aroundPosition the
// blank-delimited token at position is tested; otherwise position is ignored and the whole text
// must be a number.
bool ZVStateMachine::IsNumberToken(const Str& text, int position, bool aroundPosition) const {
    int first = 0;
    int last = text.GetLength() - 1;
    if (aroundPosition) {
        if (position < 0 || position >= text.GetLength() ||
            IsWhiteSpaceChar(text.GetAt(position))) {
            return false;
        }
        first = position;
        last = position;
        while (first > 0 && !IsWhiteSpaceChar(text.GetAt(first - 1))) {
            --first;
        }
        while (last + 1 < text.GetLength() && !IsWhiteSpaceChar(text.GetAt(last + 1))) {
            ++last;
        }
    }
    // Reached with an empty text, where last is -1; the character reads below rely on this exit.
    if (last < first) {
        return false;
    }
    const auto separator = [](wchar_t c) { return c == L'.' || c == L','; };
    if (!IsDigitChar(text.GetAt(first)) && text.GetAt(first) != L'.') {
        return false;
    }
    if (separator(text.GetAt(last))) {
        return false;
    }
    for (int i = first; i <= last; ++i) {
        const wchar_t c = text.GetAt(i);
        if (IsDigitChar(c)) {
            continue;
        }
        // A leading '.' stands before a digit; any other only between digits.
        const bool betweenDigits = separator(c) && i + 1 <= last &&
                                   IsDigitChar(text.GetAt(i + 1)) &&
                                   (i == first || IsDigitChar(text.GetAt(i - 1)));
        if (!betweenDigits) {
            return false;
        }
    }
    return true;
}

// Answers whether the next letter starts a sentence, but also looks after the field's caps latch.
// An all-capitals field presses the latch and gets false, since the latch does the work; any other
// mode first releases a latch such a field left behind.
bool ZVStateMachine::ShouldCapitalize(const Str& before, const Str& selection) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVDbm* dbm = GetDbm();
    if (integration == nullptr || dbm == nullptr) {
        return false;
    }
    const int mode = integration->GetCapitalizationMode(0);
    if ((mode & kCapitalsAll) != 0) {
        if (dbm->GetKeyboardCaseFlag() && CurrentCharsetHasCase()) {
            ZVStickyKeys::Press(kStickyCapsLatch, false);
            fieldCapsLatch = true;
        }
        return false;
    }
    ReleaseFieldCapsLatch();
    const auto attribute = [integration](int a) {
        return integration->QueryFieldAttribute(a) != 0;
    };
    if (autoCapsSetting == 0 || (keyStateFlags & (kKeyStateReset | kAutoCapsSuppressed)) != 0 ||
        !CurrentCharsetHasCase() || attribute(kAttributePassword) || attribute(kAttributeEmail) ||
        attribute(kAttributeUrl) || !dbm->IsSpaceDelimitedLanguage() ||
        (mode == 0 && !attribute(kAttributeCapitals)) ||
        (!before.IsEmpty() && !selection.IsEmpty())) {
        return false;
    }
    if (before.IsEmpty()) {
        return true;
    }
    const bool endsInSpace = IsWhiteSpaceChar(before.GetLastChar());
    if (endsInSpace && (attribute(kAttributeEveryWord) || (mode & kCapitalsEveryWord) != 0)) {
        return true;
    }
    int end = before.GetLength();
    while (end > 0 && IsWhiteSpaceChar(before.GetAt(end - 1))) {
        const wchar_t c = before.GetAt(end - 1);
        // A line break among the trailing blanks starts a new sentence, whatever the line before
        // it ended with.
        if (c == L'\r' || c == L'\n') {
            return true;
        }
        --end;
    }
    int start = end;
    while (start > 0 && !IsWhiteSpaceChar(before.GetAt(start - 1))) {
        --start;
    }
    // Nothing but blanks stands before the cursor, which counts as the start of the text.
    if (start == end) {
        return true;
    }
    const Str token = before.Mid(start, end - start);
    // A dictionary hit means the dot belongs to the word, as in an abbreviation, and no sentence
    // has ended. A lone symbol skips the lookup, so a single "." is judged as punctuation even if
    // the dictionary holds it.
    const bool loneSymbol = token.GetLength() == 1 && !IsLetterOrDigitChar(token.GetAt(0));
    if (!loneSymbol && dbm->FindWordText(token, nullptr) != ZVDbm::kWordNotFound) {
        return false;
    }
    const wchar_t c = token.GetLastChar();
    // Tested before the check for a blank, because an inverted mark such as "¿" opens a sentence
    // and the letter follows it directly.
    if (IsInvertedPunctuationChar(c)) {
        return true;
    }
    if (!endsInSpace) {
        return false;
    }
    if (IsSentenceEndChar(c)) {
        return true;
    }
    // Looks through a closing quote, so a token ending in a full stop and a quote still ends the
    // sentence.
    return IsClosingQuoteChar(c) && token.GetLength() >= 2 &&
           IsSentenceEndChar(token.GetAt(token.GetLength() - 2));
}

void ZVStateMachine::ApplyAutoCaps(const Str& before, const Str& selection) {
    if (ShouldCapitalize(before, selection)) {
        // The engaged bit is set only when this call pressed the latch. A latch that was already
        // on is left unmarked, so the release below does not take it from the user.
        if (!ZVStickyKeys::IsActive(kStickyCapsLatch)) {
            keyStateFlags |= kAutoCapsEngaged;
            ZVStickyKeys::Press(kStickyCapsLatch, false);
            SetAutoCapsState(1);
        }
        return;
    }
    if ((keyStateFlags & kAutoCapsEngaged) != 0) {
        ZVStickyKeys::Release(kStickyCapsLatch, false);
        SetAutoCapsState(0);
    }
    keyStateFlags &= static_cast<uint8_t>(~kAutoCapsEngaged);
}

// The latch that an all-capitals field engaged is the field's: it ends with that mode, where a
// latch of the user's own stays.
void ZVStateMachine::ReleaseFieldCapsLatch() {
    if (!fieldCapsLatch) {
        return;
    }
    fieldCapsLatch = false;
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration != nullptr && (integration->GetCapitalizationMode(0) & kCapitalsAll) != 0) {
        // The field still asks for all capitals, so it keeps its claim and the latch stays on.
        fieldCapsLatch = true;
        return;
    }
    ZVStickyKeys::Release(kStickyCapsLatch, false);
}

// Starts over: releases what the engine had latched, clears the state bits and judges the text at
// the cursor anew. Suppression is the one bit that survives, and it ends the work early.
void ZVStateMachine::UpdateAutoCaps() {
    ReleaseFieldCapsLatch();
    if ((keyStateFlags & kAutoCapsEngaged) != 0) {
        ZVStickyKeys::Release(kStickyCapsLatch, false);
        SetAutoCapsState(0);
    }
    if ((keyStateFlags & kAutoCapsSuppressed) != 0) {
        keyStateFlags = kAutoCapsSuppressed;
        return;
    }
    keyStateFlags = 0;
    if (autoCapsSetting == 0 || GetApplicationIntegration() == nullptr) {
        return;
    }
    Str before;
    Str selection;
    if (ReadContext(before, selection, nullptr, nullptr)) {
        ApplyAutoCaps(before, selection);
    }
}

// Presses the latch again if automatic capitals or an all-capitals field call for it. Otherwise it
// gives up a latch the field had engaged, and leaves one the user set alone.
void ZVStateMachine::ReassertCapsLatch() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    const ZVDbm* dbm = GetDbm();
    const bool allCapitals = integration != nullptr && dbm != nullptr &&
                             (integration->GetCapitalizationMode(0) & kCapitalsAll) != 0 &&
                             dbm->GetKeyboardCaseFlag();
    if ((keyStateFlags & kAutoCapsEngaged) != 0 || allCapitals) {
        ZVStickyKeys::Press(kStickyCapsLatch, false);
        fieldCapsLatch = fieldCapsLatch || allCapitals;
    } else {
        ReleaseFieldCapsLatch();
    }
}

void ZVStateMachine::SetKeyStateFlags(uint8_t flags) {
    keyStateFlags = flags;
    ReassertCapsLatch();
}

// Only a real change causes an update. With flags 0x02, switching on gives 0x06; UpdateAutoCaps
// then releases the latch and leaves 0x04. Switching off clears that bit first, so the same call
// judges the text afresh.
void ZVStateMachine::SuppressAutoCaps(bool on) {
    const uint8_t before = keyStateFlags;
    keyStateFlags = on ? static_cast<uint8_t>(keyStateFlags | kAutoCapsSuppressed)
                       : static_cast<uint8_t>(keyStateFlags & ~kAutoCapsSuppressed);
    if (before != keyStateFlags) {
        UpdateAutoCaps();
    }
}

// OutputText also calls this when an entry that ends a word finishes in a control character.
void ZVStateMachine::OnEditorRefreshed() {
    Report("OnEditorRefreshed");
    SetModeBit0();
    editorRefresh = 0;
    UpdateAutoCaps();
    noResume = 0;
}

bool ZVStateMachine::IsKnownWord(const Str& text) const {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return false;
    }
    // Narrower than the test in ShouldCapitalize, which takes any answer other than kWordNotFound
    // as a hit.
    const int answer = dbm->FindWordText(text, nullptr);
    return answer == ZVDbm::kWordInLanguageDb || answer == ZVDbm::kWordInUserDb;
}

void ZVStateMachine::ShowWarningFlash(int kind) {
    if (ZVOS* os = GetOS()) {
        os->ShowWarningFlash(kind);
    }
}

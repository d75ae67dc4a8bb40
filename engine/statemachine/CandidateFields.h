#pragma once

#include <cstdint>

#include "runtime/Word.h"

// Where a word record keeps what the input handling reads of a candidate: the spacing flags,
// the letters a completion added, the suggestion and tip marks in the flags kept for the choice
// list, and the choice type in the second display hint (the tap search marks its typed word 2).
namespace zorvo {

constexpr int kSpacingFlagSlot = 0;
constexpr int kCompletionLetterSlot = 1;
constexpr int kSuggestionMarkSlot = 2;
constexpr int kTipFlagSlot = 3;

// Word kinds the input handling tells apart.
constexpr int32_t kKindTypedLetters = 3;
constexpr int32_t kKindSpaced = 4;
constexpr int32_t kKindCompletion = 9;

// Spacing flag bits.
constexpr int kNoSpaceBefore = 0x01;
constexpr int kNoSpaceAfter = 0x02;
constexpr int kSpaceUnlessAfterNumber = 0x04;
constexpr int kSpaceRuleAlways = 0x40;
constexpr int kComposedWithBefore = 0x80;

inline int SpacingFlagsOf(const ZVWordBase& word) {
    return word.choiceFlags[kSpacingFlagSlot];
}
inline void SetSpacingFlags(ZVWordBase& word, int flags) {
    word.choiceFlags[kSpacingFlagSlot] = static_cast<uint8_t>(flags);
}
inline int CompletionLettersOf(const ZVWordBase& word) {
    return word.choiceFlags[kCompletionLetterSlot];
}
inline bool HasSuggestionMark(const ZVWordBase& word) {
    return word.choiceFlags[kSuggestionMarkSlot] != 0;
}
inline bool HasTipFlag(const ZVWordBase& word) {
    return word.choiceFlags[kTipFlagSlot] != 0;
}
// Candidates without a type of their own are plain candidates (1).
inline int ChoiceTypeOf(const ZVWord& word) {
    return word.displayHint > 0 && word.displayHint <= 9 ? word.displayHint : 1;
}
inline bool HasDictionaryId(const ZVWordBase& word) {
    return word.wordId > 0;
}
// The trace's match distance (lower is better) and the second quality value.
inline int MatchDistanceOf(const ZVWordBase& word) {
    return word.keyDistance;
}
inline int SecondQualityOf(const ZVWordBase& word) {
    return word.secondDistance;
}

}  // namespace zorvo

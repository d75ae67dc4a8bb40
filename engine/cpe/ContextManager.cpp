/*
 * Turns paragraph text into the word ids that precede a position, and decides whether an edit is
 * big enough to report. GetContext walks backwards over blank-delimited tokens and AddToken looks
 * each one up; the whole-text and current-cursor variants are the same walk with other bounds.
 * UpdateContext compares the new paragraph with the kept one before replacing it, and
 * GetCurrentContext then reads what was kept, so its answer is only as fresh as the last update.
 * Nothing here locks, so callers that share an instance between threads must serialise their
 * calls.
 */
#include "cpe/ContextManager.h"

#include <climits>

#include "cpe/DictLookup.h"
#include "cpe/LM.h"
#include "cpe/Log.h"

namespace CPE {

namespace {

// The 125 word characters, in their order of lookup.
constexpr wchar_t kWordChars[] =
    L"&'+-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    L"\u00AA\u00B0\u00BA\u00C0\u00C1\u00C2\u00C3\u00C4\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD"
    L"\u00CE\u00CF\u00D1\u00D2\u00D3\u00D4\u00D6\u00D9\u00DA\u00DB\u00DC\u00DF\u00E0\u00E1\u00E2"
    L"\u00E3\u00E4\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F1\u00F2\u00F3\u00F4"
    L"\u00F6\u00F9\u00FA\u00FB\u00FC\u00FF\u0152\u0153\u0160\u0161\u0178";
static_assert(sizeof kWordChars / sizeof kWordChars[0] == 125 + 1, "125 word characters");

constexpr int kMaxIdsPerToken = 10;
constexpr int kTokenBufferChars = 100;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Runs of word characters in text[start, end).
int WordCount(const std::wstring& text, int start, int end) {
    // A range whose start is at or past its end counts 0, which IsSignificantChange relies on when
    // its two scans overlap. A range that begins inside a word counts the rest of that word as
    // one.
    int count = 0;
    bool inWord = false;
    for (int i = start; i < end; ++i) {
        const bool word = ContextManager::IsWordChar(text[size_t(i)]);
        if (word && !inWord) {
            ++count;
        }
        inWord = word;
    }
    return count;
}

// Gives the text's length when it holds no word character, which IsSignificantChange takes as a
// paragraph without words.
int FirstWordChar(const std::wstring& text) {
    const int n = int(text.size());
    int i = 0;
    while (i < n && !ContextManager::IsWordChar(text[size_t(i)])) {
        ++i;
    }
    return i;
}

// One more than the number of separators that end the text (at most its length).
int TrailingSeparators(const std::wstring& text) {
    const int n = int(text.size());
    int t = 1;
    while (t < n && !ContextManager::IsWordChar(text[size_t(n - t)])) {
        ++t;
    }
    return t;
}

}  // namespace

// Storage is nearest first but k counts from the farthest, so the index is mirrored: with 3 ids, k
// = 2 reads ids[0] and k = 0 reads ids[2].
uint32_t ContextItem::GetWordId(int k) const {
    const int n = GetCount();
    return k >= 0 && k < n ? ids[size_t(n - 1 - k)] : kNoWordId;
}

bool ContextManager::IsWordChar(wchar_t c) {
    if (c == 0) {
        return false;
    }
    for (const wchar_t* w = kWordChars; *w != 0; ++w) {
        if (*w == c) {
            return true;
        }
    }
    return false;
}

void ContextManager::AddToken(ContextItem& item, const std::wstring& text, int start, int end) {
    const int length = end - start;
    uint32_t ids[kMaxIdsPerToken] = {};
    int n = 0;
    // At most 99 characters fit the stack buffer, because the terminator needs the last place;
    // longer tokens go through a heap string.
    if (length < kTokenBufferChars) {
        wchar_t token[kTokenBufferChars];
        text.copy(token, size_t(length), size_t(start));
        token[length] = 0;
        n = lookup != nullptr ? lookup->LookupWord(token, ids, kMaxIdsPerToken) : 0;
    } else {
        const std::wstring token = text.substr(size_t(start), size_t(length));
        n = lookup != nullptr ? lookup->LookupWord(token.c_str(), ids, kMaxIdsPerToken) : 0;
    }
    // One token may give several ids or none, so maxWords in GetContext limits tokens, not ids.
    for (int i = 0; i < n && i < kMaxIdsPerToken; ++i) {
        item.Append(ids[i]);
    }
}

std::unique_ptr<IContextManager::IContext> ContextManager::GetContext(const std::wstring& text,
                                                                      int position, int otherEnd,
                                                                      int maxWords) {
    auto item = std::make_unique<ContextItem>();
    const int length = int(text.size());
    // Tested before the position, so an empty text gives the sentence start even when the position
    // lies beyond it.
    if (length == 0) {
        item->Append(kSentenceStartId);
        return item;
    }
    if (position > length) {
        if (log != nullptr) {
            log->Log(0, "AppParagraph error: highlightTextBegPos = %d, len = %d [%d]\n", position,
                     length, otherEnd);
        }
        return item;
    }
    int tokens = 0;
    bool inToken = false;
    int tokenEnd = 0;
    // With "to the cat" and position 6, the scan adds "the" from [3, 6) and then "to" from [0, 2).
    // A limit of 3 leaves room for the sentence start after them; a limit of 2 does not.
    for (int i = position - 1; i >= 0 && tokens < maxWords; --i) {
        const bool blank = IsBlank(text[size_t(i)]);
        if (!inToken) {
            if (blank) {
                continue;
            }
            tokenEnd = i + 1;
            // A one-character token at the very start has to be added here, since no further step
            // would close it.
            if (i == 0) {
                AddToken(*item, text, 0, 1);
                ++tokens;
                break;
            }
            inToken = true;
        } else if (blank) {
            AddToken(*item, text, i + 1, tokenEnd);
            ++tokens;
            inToken = false;
        } else if (i == 0) {
            AddToken(*item, text, 0, tokenEnd);
            ++tokens;
        }
    }
    if (tokens < maxWords) {
        item->Append(kSentenceStartId);
    }
    return item;
}

std::unique_ptr<IContextManager::IContext> ContextManager::GetTextContext(
    const std::wstring& text) {
    const int length = int(text.size());
    return GetContext(text, length, length, INT_MAX);
}

std::unique_ptr<IContextManager::IContext> ContextManager::GetCurrentContext(int maxWords) {
    return GetContext(text, cursor, otherEnd, maxWords);
}

void ContextManager::UpdateContext(const std::wstring& newText, int newCursor, int newOtherEnd,
                                   bool* changed, std::wstring* oldText) {
    // The first update only stores its text: there is no earlier paragraph to hand over.
    if (IsSignificantChange(text, newText) && hasText) {
        if (changed != nullptr) {
            *changed = true;
        }
        if (oldText != nullptr) {
            *oldText = std::move(text);
        }
    }
    text = newText;
    hasText = true;
    cursor = newCursor;
    otherEnd = newOtherEnd;
}

bool ContextManager::IsSignificantChange(const std::wstring& oldText, const std::wstring& newText) {
    const int lo = int(oldText.size());
    const int ln = int(newText.size());
    int a = FirstWordChar(oldText);
    int b = FirstWordChar(newText);
    if (b == ln && a < lo) {
        return true;  // the paragraph was cleared
    }
    while (a < lo && b < ln && oldText[size_t(a)] == newText[size_t(b)]) {
        ++a;
        ++b;
    }
    // The old text is a prefix of the new one: "the" to "the cat" adds one word and is not
    // significant, "the" to "the cat sat" adds two and is.
    if (a == lo) {
        return WordCount(newText, b, ln) > 1;
    }
    if (b == ln) {
        return WordCount(oldText, a, lo) > 1;
    }
    int ta = TrailingSeparators(oldText);
    int tb = TrailingSeparators(newText);
    // Matches from the last word character backwards, leaving the changed middle. From "a big cat
    // sat" to "a dog sat" the middles are "big cat" and "dog", and the two old words make it
    // significant.
    while (tb < ln && ta < lo && oldText[size_t(lo - ta)] == newText[size_t(ln - tb)]) {
        ++ta;
        ++tb;
    }
    return WordCount(oldText, a, lo - ta + 1) > 1 || WordCount(newText, b, ln - tb + 1) > 1;
}

}  // namespace CPE

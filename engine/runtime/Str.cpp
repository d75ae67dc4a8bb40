/*
 * Implements a reference-counted, copy-on-write wide string whose data pointer addresses text
 * stored behind a header with the count, length, capacity and flags. Copies share a block, and a
 * method that edits in place first calls PrepareWrite, which gives the string a block of its own
 * when the present one is shared or too small. The replaced block is handed back to the caller,
 * who releases it once nothing needs its text. Strings without a block of their own point to one
 * static empty block that is neither counted nor freed. The length is stored and the text is also
 * zero-terminated, so edits must keep the two in step.
 */
#include "runtime/Str.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/WStr.h"

// Reference count 2 so that no release can ever bring it to 0; it is never written anyway.
constexpr StrEmptyBlock EmptyStrData = {{2, 0, 63, 0}, {0}};

// Returned by value where a result has no text; the copy points to the static block and allocates
// nothing.
const Str EmptyStr;

namespace {

const wchar_t kDefaultTrimSet[] = L" \t\r\n";

bool InSet(const wchar_t* set, wchar_t c) {
    for (; *set != 0; ++set) {
        if (*set == c) {
            return true;
        }
    }
    return false;
}

// Sets the low bits of the count, so a capacity that is already rounded stays the same. Small
// appends then often fit without a new block.
int RoundCapacity(int count) {
    return count | Str::kCapacityRound;
}

}  // namespace

// Does not return, and callers rely on that: SetAt, for one, goes on to write at the index it has
// just rejected. The flush comes first because abort need not write out buffered output.
void StrFatalError(int code) {
    std::fprintf(stderr, "Str fatal %d\n", code);
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------- blocks

StrHeader* Str::AllocData(int capacity) {
    // Counted in 4-byte units: the header's integers, the characters and one more for the
    // terminator, which the capacity leaves out.
    void* block = std::malloc((static_cast<size_t>(capacity) + kHeaderInts + 1) * 4);
    if (block == nullptr) {
        // Nothing sensible can continue without memory for text.
        std::fputs("Str: out of memory\n", stderr);
        std::abort();
    }
    auto* header = new (block) StrHeader{1, 0, capacity, 0};
    TextOf(header)[0] = 0;
    return header;
}

wchar_t* Str::AllocData(int count, bool marked) {
    StrHeader* header = AllocData(RoundCapacity(count));
    header->flags = marked ? 1 : 0;
    return TextOf(header);
}

// Accepts null and the static block, so callers can pass on whatever PrepareWrite returned or
// whatever block they replaced.
void Str::ReleaseData(StrHeader* header) {
    if (header == nullptr || header == &EmptyStrData.header) {
        return;
    }
    if (--header->refs <= 0) {
        std::free(header);
    }
}

// Moves the string to a new block and returns the old one unreleased, or null if it was the static
// block. Without copy the new text is empty with length 0, and the caller must fill it and set the
// length.
StrHeader* Str::Realloc(int count, bool copy) {
    StrHeader* old = GetHeader();
    const int length = old->length;
    // Room for the present text is kept even when the count asked for is smaller, so the copy
    // below fits.
    StrHeader* header = AllocData(RoundCapacity(std::max(count, length)));
    // The mark given at allocation follows the string into its new block.
    header->flags = old->flags & 1;
    wchar_t* text = TextOf(header);
    if (copy) {
        std::memcpy(text, data, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
        header->length = length;
    }
    data = text;
    return IsEmptyBlock(old) ? nullptr : old;
}

// Makes the block writable for count characters. Null means it was already unshared and large
// enough; otherwise the result is the old block, to be released after any source text inside it
// has been read.
StrHeader* Str::PrepareWrite(int count, bool copy) {
    if (!IsShared() && RoundCapacity(count) <= GetCapacity()) {
        return nullptr;
    }
    return Realloc(count, copy);
}

// Writes into the block, so it must be unshared and have a capacity of at least length.
void Str::SetLength(int length) {
    GetHeader()->length = length;
    data[length] = 0;
}

// ---------------------------------------------------------------- construction

Str::Str(const wchar_t* text) : data(EmptyText()) {
    // Null and empty text stay on the static block without allocating.
    if (text != nullptr && *text != 0) {
        *this = Str(text, WStrLen(text));
    }
}

Str::Str(const wchar_t* text, int count, int minCapacity, bool flag) : data(EmptyText()) {
    // A negative count is taken as 0. With no minimum capacity either, nothing is allocated and
    // the text is not read, so it may then be null.
    count = std::max(count, 0);
    const int capacity = std::max(count, minCapacity);
    if (capacity == 0) {
        return;
    }
    data = AllocData(capacity, flag);
    if (count > 0) {
        std::memcpy(data, text, static_cast<size_t>(count) * sizeof(wchar_t));
    }
    SetLength(count);
}

Str::Str(const char* text) : data(EmptyText()) {
    *this = text;
}

Str::Str(const Str& other) noexcept : data(other.data) {
    // The static block is constant, so its count must not be touched.
    if (!IsEmptyData()) {
        ++GetHeader()->refs;
    }
}

Str::Str(Str&& other) noexcept : data(other.data) {
    other.data = EmptyText();
}

Str& Str::operator=(Str&& other) noexcept {
    // Without this check a move to itself would replace its own text with the empty block.
    if (this != &other) {
        StrHeader* old = IsEmptyData() ? nullptr : GetHeader();
        data = other.data;
        other.data = EmptyText();
        ReleaseData(old);
    }
    return *this;
}

Str& Str::Assign(const Str& other) {
    // The new block is counted before the old one is released. If both are the same block with one
    // owner, the count goes from 1 to 2 and back to 1 instead of reaching 0 and freeing the text.
    if (!other.IsEmptyData()) {
        ++other.GetHeader()->refs;
    }
    StrHeader* old = IsEmptyData() ? nullptr : GetHeader();
    data = other.data;
    ReleaseData(old);
    return *this;
}

Str& Str::operator=(const wchar_t* text) {
    if (text == nullptr || *text == 0) {
        Release();
        return *this;
    }
    const int length = WStrLen(text);
    // The old block is released at the end, since the text may lie in it. Its characters are not
    // carried over, but its mark is.
    StrHeader* old = nullptr;
    if (IsShared() || RoundCapacity(length) > GetCapacity()) {
        old = GetHeader();
        data = AllocData(length, (old->flags & 1) != 0);
    }
    // memmove: the text may be a part of this string's own block.
    std::memmove(data, text, static_cast<size_t>(length) * sizeof(wchar_t));
    SetLength(length);
    ReleaseData(old);
    return *this;
}

Str& Str::operator=(const char* text) {
    if (text == nullptr || *text == 0) {
        Release();
        return *this;
    }
    const int bytes = static_cast<int>(std::strlen(text));
    StrHeader* old = nullptr;
    // The byte count serves as the capacity, which holds as long as the conversion gives no more
    // characters than bytes.
    if (IsShared() || RoundCapacity(bytes) > GetCapacity()) {
        old = GetHeader();
        data = AllocData(bytes, (old->flags & 1) != 0);
    }
    SetLength(NarrowToWide(text, bytes, data));
    ReleaseData(old);
    return *this;
}

// Gives up the block and its capacity, unlike Empty, which keeps room for new text.
void Str::Release() {
    if (!IsEmptyData()) {
        StrHeader* old = GetHeader();
        data = EmptyText();
        ReleaseData(old);
    }
}

// For raw memory: constructs in place without releasing what was there. On live strings it would
// lose their blocks.
void Str::InitArray(Str* strings, int count) {
    for (int i = 0; i < count; ++i) {
        new (&strings[i]) Str();
    }
}

// Drops the blocks but leaves valid empty strings behind, so a second call does no harm.
void Str::ReleaseArray(Str* strings, int count) {
    for (int i = 0; i < count; ++i) {
        strings[i].Release();
    }
}

// ---------------------------------------------------------------- buffer control

void Str::SetAt(int index, wchar_t c) {
    if (index < 0 || index >= GetLength()) {
        StrFatalError(kStrFatalIndex);
    }
    // Asking for the present capacity means that, for an allocated block, sharing alone can force
    // a copy. The other in-place edits use the same call.
    ReleaseData(PrepareWrite(GetCapacity(), true));
    data[index] = c;
}

// The pointer holds until the next change that replaces the block. After writing a text of another
// length through it, call ReleaseBuffer so that the stored length matches.
wchar_t* Str::GetBuffer() {
    ReleaseData(PrepareWrite(GetCapacity(), true));
    return data;
}

void Str::Reserve(int count) {
    ReleaseData(PrepareWrite(std::max(count, GetLength()), true));
}

// Characters beyond the former length are uninitialised until the caller writes them; a shorter
// length cuts the text.
wchar_t* Str::GetBufferSetLength(int length) {
    length = std::max(length, 0);
    Reserve(length);
    GetBuffer();
    SetLength(length);
    return data;
}

// Ends direct writing. A negative length means up to the first zero, and a larger one is cut to
// the capacity so that the terminator stays inside the block. It does not unshare the block, so
// the writing must have gone through GetBuffer or GetBufferSetLength.
void Str::ReleaseBuffer(int length) {
    if (IsEmptyData()) {
        return;
    }
    if (length < 0) {
        length = WStrLen(data);
    }
    SetLength(std::min(length, GetCapacity()));
}

void Str::FreeExtra(int slack) {
    // A shared block is left alone: a smaller copy would add a block while the other owners keep
    // the large one.
    if (IsEmptyData() || GetHeader()->refs > 1) {
        return;
    }
    const int length = GetLength();
    if (length == 0) {
        FreeData();
        return;
    }
    if (GetCapacity() - length > slack && RoundCapacity(length) - length > slack) {
        StrHeader* old = GetHeader();
        wchar_t* text = AllocData(length, (old->flags & 1) != 0);
        std::memcpy(text, data, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
        data = text;
        GetHeader()->length = length;
        ReleaseData(old);
    }
}

void Str::Empty() {
    if (IsEmptyData()) {
        return;
    }
    // Nothing is copied, as the text is about to go. A shared string gets a fresh block of the
    // same capacity, and the other owners keep their text.
    ReleaseData(PrepareWrite(GetCapacity(), false));
    SetLength(0);
}

// The copy comes from malloc and belongs to the caller, who must free it with std::free; null when
// memory runs out.
wchar_t* Str::DupBuffer() const {
    const size_t bytes = (static_cast<size_t>(GetLength()) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(std::malloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, data, bytes);
    }
    return copy;
}

// ---------------------------------------------------------------- appending

void Str::AppendChars(const wchar_t* text, int count) {
    // Also lets callers pass a null text with count 0, as the operator+ overloads do.
    if (count < 1) {
        return;
    }
    const int length = GetLength();
    // The old block stays alive until the copy is done: the text may be our own.
    StrHeader* old = PrepareWrite(length + count, true);
    std::memcpy(data + length, text, static_cast<size_t>(count) * sizeof(wchar_t));
    SetLength(length + count);
    ReleaseData(old);
}

void Str::AppendChar(wchar_t c) {
    AppendChars(&c, 1);
}

// A negative count means the whole text. Any other is used as given, so the text must hold that
// many characters.
void Str::Append(const wchar_t* text, int count) {
    if (text == nullptr) {
        return;
    }
    AppendChars(text, count < 0 ? WStrLen(text) : count);
}

Str& Str::operator+=(const wchar_t* text) {
    Append(text, -1);
    return *this;
}

Str& Str::operator+=(const Str& other) {
    AppendChars(other.data, other.GetLength());
    return *this;
}

Str& Str::operator+=(const char* text) {
    *this += Str(text);
    return *this;
}

// Goes through the narrow conversion as a one-character text; a zero character therefore adds
// nothing.
Str& Str::operator+=(char c) {
    const char text[2] = {c, 0};
    return *this += text;
}

Str& Str::operator+=(wchar_t c) {
    AppendChar(c);
    return *this;
}

void Str::AddTrailingSlash() {
    if (!IsEmpty() && GetLastChar() != L'/') {
        AppendChar(L'/');
    }
}

Str operator+(const Str& a, const Str& b) {
    Str result;
    // Reserves the full length once, so that neither append has to allocate again: 40 and 50
    // characters ask for 90 at the start. The other overloads do the same.
    result.Reserve(a.GetLength() + b.GetLength());
    result += a;
    result += b;
    return result;
}

Str operator+(const Str& a, const wchar_t* b) {
    const int count = b != nullptr ? WStrLen(b) : 0;
    Str result;
    result.Reserve(a.GetLength() + count);
    result += a;
    result.AppendChars(b, count);
    return result;
}

Str operator+(const wchar_t* a, const Str& b) {
    const int count = a != nullptr ? WStrLen(a) : 0;
    Str result;
    result.Reserve(count + b.GetLength());
    result.AppendChars(a, count);
    result += b;
    return result;
}

Str operator+(const Str& a, wchar_t b) {
    Str result;
    result.Reserve(a.GetLength() + 1);
    result += a;
    result.AppendChar(b);
    return result;
}

Str operator+(wchar_t a, const Str& b) {
    Str result;
    result.Reserve(b.GetLength() + 1);
    result.AppendChar(a);
    result += b;
    return result;
}

// ---------------------------------------------------------------- editing

bool Str::PointsInto(const wchar_t* text) const {
    // The upper bound is included, so a pointer to the terminator of a full block counts as
    // inside.
    return !IsEmptyData() && text >= data && text <= data + GetCapacity();
}

// Returns the length after the insertion. A count that is negative or longer than the text means
// all of it, and an index equal to the length appends.
int Str::Insert(int index, const wchar_t* text, int count) {
    const int length = GetLength();
    if (index < 0 || index > length) {
        StrFatalError(kStrFatalIndex);
    }
    if (text == nullptr || count == 0) {
        return length;
    }
    const int textLength = WStrLen(text);
    if (count < 0 || count > textLength) {
        count = textLength;
    }
    if (count == 0) {
        return length;
    }
    // The tail moves before the text is copied in, so a text of our own is copied first.
    Str own;
    if (PointsInto(text)) {
        own = Str(text, count);
        text = own.data;
    }
    StrHeader* old = PrepareWrite(length + count, true);
    // The terminator moves with the tail. Inserting two characters at 1 into "abcd" moves 4 - 1 +
    // 1 = 4 characters from position 1 to 3, leaving 1 and 2 free.
    std::memmove(data + index + count, data + index,
                 (static_cast<size_t>(length - index) + 1) * sizeof(wchar_t));
    std::memcpy(data + index, text, static_cast<size_t>(count) * sizeof(wchar_t));
    GetHeader()->length = length + count;
    ReleaseData(old);
    return length + count;
}

// A zero character has length 0 as a text and inserts nothing.
int Str::Insert(int index, wchar_t c) {
    const wchar_t text[2] = {c, 0};
    return Insert(index, text, 1);
}

int Str::Prepend(const wchar_t* text, int count) {
    return Insert(0, text, count);
}

int Str::Delete(int index, int count) {
    const int length = GetLength();
    if (index >= length) {
        Empty();
        return 0;
    }
    index = std::max(index, 0);
    count = std::max(count, 0);
    ReleaseData(PrepareWrite(GetCapacity(), true));
    // Compared without adding, so that the largest counts cannot overflow.
    if (count >= length - index) {
        SetLength(index);
    } else {
        std::memmove(data + index, data + index + count,
                     (static_cast<size_t>(length - index - count) + 1) * sizeof(wchar_t));
        GetHeader()->length = length - count;
    }
    return GetLength();
}

void Str::Replace(int index, int count, const wchar_t* text) {
    // Subtracting instead of adding index and count avoids overflow, and an index past the end
    // gives a negative right side, which any positive count exceeds.
    if (count <= 0 || index < 0 || count > GetLength() - index) {
        StrFatalError(kStrFatalIndex);
    }
    Str own;
    if (PointsInto(text)) {
        own = text;
        text = own.data;
    }
    const int textLength = text != nullptr ? WStrLen(text) : 0;
    // A different length goes through Delete and Insert; a null text has length 0 and so just
    // deletes. Equal lengths are overwritten in place below.
    if (textLength != count) {
        Delete(index, count);
        Insert(index, text, -1);
        return;
    }
    ReleaseData(PrepareWrite(GetCapacity(), true));
    std::memcpy(data + index, text, static_cast<size_t>(count) * sizeof(wchar_t));
}

int Str::ReplaceAll(const wchar_t* search, const wchar_t* replacement, bool ignoreCase) {
    if (search == nullptr || *search == 0) {
        StrFatalError(kStrFatalEmptySet);
    }
    // Arguments that live in this string would change under the edits.
    const Str ownSearch(search);
    const Str ownReplacement(replacement);
    const int searchLength = ownSearch.GetLength();
    const int replacementLength = ownReplacement.GetLength();
    int replaced = 0;
    int position = 0;
    while (position <= GetLength() - searchLength) {
        const int found =
            ignoreCase ? FindNoCase(ownSearch.data, position) : Find(ownSearch.data, position);
        if (found < 0) {
            break;
        }
        Replace(found, searchLength, ownReplacement.data);
        // The search resumes after the inserted text, so a replacement containing the search text
        // cannot loop forever. Replacing "a" by "aa" in "aaa" continues at 2, 4 and 6, and ends
        // with six characters and a result of 3.
        position = found + replacementLength;
        ++replaced;
    }
    return replaced;
}

int Str::Remove(wchar_t c) {
    if (c == 0) {
        StrFatalError(kStrFatalRemoveZero);
    }
    // Looking first spares a shared string the copy when there is nothing to remove.
    if (Find(c, 0) < 0) {
        return 0;
    }
    ReleaseData(PrepareWrite(GetCapacity(), true));
    const int length = GetLength();
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] != c) {
            // Compacts in place: kept is at most i, so no character is overwritten before it has
            // been read. Removing 'b' from "abcb" leaves "ac" and returns 2.
            data[kept++] = data[i];
        }
    }
    SetLength(kept);
    return length - kept;
}

void Str::Truncate(int length) {
    length = std::max(length, 0);
    // Can only shorten; a length at or beyond the present one changes nothing and copies nothing.
    if (length >= GetLength()) {
        return;
    }
    ReleaseData(PrepareWrite(GetCapacity(), true));
    SetLength(length);
}

void Str::DropRight(int count) {
    if (count >= GetLength()) {
        Empty();
    } else if (count > 0) {
        Truncate(GetLength() - count);
    }
}

void Str::DropLeft(int count) {
    if (count >= GetLength()) {
        Empty();
    } else if (count > 0) {
        Delete(0, count);
    }
}

Str& Str::TrimLeft(const wchar_t* set) {
    if (set == nullptr) {
        set = kDefaultTrimSet;
    }
    int count = 0;
    // Stops at the terminator, so a text made up entirely of trimmed characters is counted once
    // and no further.
    while (data[count] != 0 && InSet(set, data[count])) {
        ++count;
    }
    if (count > 0) {
        Delete(0, count);
    }
    return *this;
}

Str& Str::TrimRight(const wchar_t* set) {
    if (set == nullptr) {
        set = kDefaultTrimSet;
    }
    int length = GetLength();
    while (length > 0 && InSet(set, data[length - 1])) {
        --length;
    }
    Truncate(length);
    return *this;
}

Str& Str::Trim(const wchar_t* set) {
    // The right end goes first, so the shift made by the left trim has fewer characters to move. A
    // text of spaces alone is already empty by then.
    TrimRight(set);
    return TrimLeft(set);
}

// Builds the result in a separate buffer, on the stack for short texts, so a shared block is
// replaced only when some character really changes. False means either no change or no memory for
// the buffer.
bool Str::ChangeCase(bool upper) {
    const int length = GetLength();
    wchar_t stackCopy[kChangeCaseStackChars];
    wchar_t* copy = stackCopy;
    if (length + 1 > kChangeCaseStackChars) {
        copy = static_cast<wchar_t*>(std::malloc((static_cast<size_t>(length) + 1) * 4));
        if (copy == nullptr) {
            return false;
        }
    }
    bool changed = false;
    for (int i = 0; i <= length; ++i) {
        wchar_t c = data[i];
        if (c != 0 && WIsAlpha(c)) {
            c = upper ? WToUpper(c) : WToLower(c);
            changed = changed || c != data[i];
        }
        copy[i] = c;
    }
    if (changed) {
        // The copy need not carry the old text, since all of it, with the terminator, is written
        // from the buffer next.
        ReleaseData(PrepareWrite(GetCapacity(), false));
        std::memcpy(data, copy, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
        GetHeader()->length = length;
    }
    if (copy != stackCopy) {
        std::free(copy);
    }
    return changed;
}

// ---------------------------------------------------------------- searching and comparing

int Str::Find(const wchar_t* text, int start) const {
    // An empty search text is not found anywhere, not even at the start.
    if (text == nullptr || *text == 0) {
        return -1;
    }
    start = std::max(start, 0);
    const int textLength = WStrLen(text);
    const int last = GetLength() - textLength;
    // When the text is longer than the string, last is negative and the loop does not run. A start
    // beyond the end gives -1 here, unlike in the single-character search.
    for (int i = start; i <= last; ++i) {
        if (data[i] == text[0] &&
            std::memcmp(data + i, text, static_cast<size_t>(textLength) * sizeof(wchar_t)) == 0) {
            return i;
        }
    }
    return -1;
}

int Str::Find(wchar_t c, int start) const {
    const int length = GetLength();
    // A start equal to the length is allowed and finds nothing, so a caller may resume at found +
    // 1 after a match on the last character.
    if (start > length) {
        StrFatalError(kStrFatalIndex);
    }
    if (c == 0) {
        return -1;
    }
    for (int i = std::max(start, 0); i < length; ++i) {
        if (data[i] == c) {
            return i;
        }
    }
    return -1;
}

int Str::ReverseFind(wchar_t c, int start) const {
    const int length = GetLength();
    // Here -1 stands for the last character. On an empty string it gives -1 as the result, while
    // any other start is fatal.
    if (start == -1) {
        start = length - 1;
    } else if (start >= length || start < -1) {
        StrFatalError(kStrFatalIndex);
    }
    for (int i = start; i >= 0; --i) {
        if (data[i] == c) {
            return i;
        }
    }
    return -1;
}

int Str::FindNoCase(const wchar_t* text, int start) const {
    // Searches lower-cased copies and leaves this string as it is. The index is valid here because
    // ChangeCase maps each character to one character. Each call works through the whole text
    // again, which adds up in a loop.
    Str self(*this);
    Str other(text);
    self.MakeLower();
    other.MakeLower();
    return self.Find(other.data, start);
}

int Str::FindNoCase(wchar_t c, int start) const {
    Str self(*this);
    self.MakeLower();
    return self.Find(WIsAlpha(c) ? WToLower(c) : c, start);
}

int Str::ReverseFindNoCase(wchar_t c, int start) const {
    Str self(*this);
    self.MakeLower();
    return self.ReverseFind(WIsAlpha(c) ? WToLower(c) : c, start);
}

int Str::FindOneOf(const wchar_t* set, int start) const {
    if (set == nullptr || *set == 0) {
        StrFatalError(kStrFatalEmptySet);
    }
    const int length = GetLength();
    // Stricter than the single-character Find: with three characters a start of 3 is fatal here. A
    // start of 0 on an empty string is allowed and gives -1.
    if (start > 0 && start >= length) {
        StrFatalError(kStrFatalIndex);
    }
    for (int i = std::max(start, 0); i < length; ++i) {
        if (InSet(set, data[i])) {
            return i;
        }
    }
    return -1;
}

int Str::Compare(const wchar_t* text) const {
    if (text == nullptr) {
        text = EmptyStrData.text;
    }
    for (int i = 0;; ++i) {
        // Compared as unsigned code values, without regard to any locale. The loop ends at the
        // first difference or at a common terminator, so a shorter text sorts before its
        // extensions.
        const auto a = static_cast<uint32_t>(data[i]);
        const auto b = static_cast<uint32_t>(text[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == 0) {
            return 0;
        }
    }
}

int Str::CompareNoCase(const wchar_t* text) const {
    if (text == nullptr) {
        text = EmptyStrData.text;
    }
    for (int i = 0;; ++i) {
        // Folding to upper case also affects the order against signs between the two cases: "a"
        // sorts before "_" here (65 against 95), but after it in Compare (97 against 95).
        const auto a = static_cast<uint32_t>(WToUpper(data[i]));
        const auto b = static_cast<uint32_t>(WToUpper(text[i]));
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == 0) {
            return 0;
        }
    }
}

bool Str::operator==(const Str& other) const {
    const int length = GetLength();
    // Strings that share a block are equal without reading the text. Otherwise the stored lengths
    // decide how much is compared, so a zero inside the text does not end the comparison.
    return data == other.data ||
           (length == other.GetLength() &&
            std::memcmp(data, other.data, static_cast<size_t>(length) * sizeof(wchar_t)) == 0);
}

bool Str::operator==(const wchar_t* text) const {
    return Compare(text) == 0;
}

bool Str::StartsWith(const Str& prefix) const {
    const int count = prefix.GetLength();
    return count <= GetLength() &&
           std::memcmp(data, prefix.data, static_cast<size_t>(count) * sizeof(wchar_t)) == 0;
}

// ---------------------------------------------------------------- substrings

Str Str::Mid(int start, int count) const {
    const int length = GetLength();
    // start + count in 64 bits: the largest counts are valid and clamped.
    if (length == 0 || int64_t{start} + count == 0 || start >= length) {
        return EmptyStr;
    }
    start = std::max(start, 0);
    // Cuts the count to what is left: Mid(2, 100) of five characters gives the last three.
    count = std::min(count, length - start);
    if (start == 0 && count == length) {
        // The whole text is returned as a shared block instead of a copy.
        return *this;
    }
    return Str(data + start, count);
}

Str Str::Mid(int start) const {
    // A negative start makes the count larger than the text, and the other overload clamps both:
    // Mid(-1) of three characters asks for 4 and returns all three.
    return Mid(start, GetLength() - start);
}

Str Str::Right(int count) const {
    const int length = GetLength();
    if (count >= length) {
        return *this;
    }
    if (count <= 0) {
        return EmptyStr;
    }
    return Str(data + length - count, count);
}

// Call it repeatedly with the same position, starting at 0; -1 marks the end. Runs of delimiters
// count as one: on "a,,b" the first call returns "a" and sets 1, the second skips to 3, returns
// "b" and sets -1.
Str Str::Tokenize(const wchar_t* delimiters, int& position) const {
    if (position < 0) {
        return EmptyStr;
    }
    const int length = GetLength();
    if (delimiters == nullptr) {
        delimiters = EmptyStrData.text;
    }
    int start = position;
    while (start < length && InSet(delimiters, data[start])) {
        ++start;
    }
    if (start >= length) {
        // Only delimiters were left, so the last call on "a," returns an empty string. Callers
        // must expect it after a position that was not yet -1.
        position = -1;
        return EmptyStr;
    }
    int end = start;
    while (end < length && !InSet(delimiters, data[end])) {
        ++end;
    }
    position = end < length ? end : -1;
    return Mid(start, end - start);
}

Str Str::SpanExcluding(const wchar_t* set) const {
    if (set == nullptr) {
        return EmptyStr;
    }
    const int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (InSet(set, data[i])) {
            return Left(i);
        }
    }
    return EmptyStr;
}

Str Str::SpanIncluding(const wchar_t* set) const {
    if (set == nullptr) {
        return EmptyStr;
    }
    int count = 0;
    // The terminator ends the scan when the whole text belongs to the set.
    while (data[count] != 0 && InSet(set, data[count])) {
        ++count;
    }
    return Left(count);
}

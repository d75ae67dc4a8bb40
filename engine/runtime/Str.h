#pragma once

#include <cstdarg>
#include <cstdint>

// The engine's text: 32-bit characters behind a reference-counted header, shared on copy and
// copied only when a sharer changes it. All empty strings point at one static block.
//
// A block is one malloc'd allocation: the header, then capacity + 1 character cells. The cell
// after the last character is always 0. Every heap capacity has the form 32k - 1.
//
// Reference counts are plain integers: strings on two threads must not share a block unless
// the threads exclude each other around every copy, change and release.

struct StrHeader {
    int32_t refs;      // strings pointing at this block
    int32_t flags;     // bit 0: a marker carried through every reallocation
    int32_t capacity;  // characters the block holds, not counting the terminator
    int32_t length;
};

// The one empty text. Recognised by its address; never written, counted or freed.
struct StrEmptyBlock {
    StrHeader header;
    wchar_t text[1];
};
extern const StrEmptyBlock EmptyStrData;

// Codes of StrFatalError, which ends the process.
enum StrFatalCode {
    kStrFatalIndex = 2,       // index out of range
    kStrFatalEmptySet = 3,    // empty character set or search text
    kStrFatalLength = 4,      // a length that does not fit
    kStrFatalFloatStars = 5,  // more than two '*' in a conversion
    kStrFatalPercentN = 6,    // the conversion "%n"
    kStrFatalRemoveZero = 7,  // Remove of character 0
    kStrFatalUtf8 = 11,       // UTF-8 conversion errors
    kStrFatalUrlEncode = 13,  // UrlEncode without a UTF-8 form
};

// Writes "Str fatal <code>" to standard error and aborts.
[[noreturn]] void StrFatalError(int code);

class Str {
public:
    static constexpr int kCapacityRound = 31;  // capacities are n | 31
    static constexpr int kHeaderInts = 4;
    static constexpr int kChangeCaseStackChars = 32;  // 128 bytes: text and terminator

    // --- construction, assignment, release ---
    Str() noexcept : data(EmptyText()) {}
    Str(const wchar_t* text);  // NOLINT: implicit like the engine's other text types
    // count characters of text; capacity max(count, minCapacity) | 31; flag sets marker bit 0.
    Str(const wchar_t* text, int count, int minCapacity = 0, bool flag = false);
    Str(const char* text);  // NOLINT: UTF-8
    Str(const Str& other) noexcept;
    Str(Str&& other) noexcept;
    ~Str() { Release(); }

    Str& operator=(const Str& other) { return Assign(other); }
    Str& operator=(Str&& other) noexcept;
    Str& Assign(const Str& other);
    Str& operator=(const wchar_t* text);
    Str& operator=(const char* text);  // UTF-8

    // Drops this string's reference (frees the block with the last one) and leaves the string
    // empty.
    void Release();
    void FreeData() { Release(); }
    static void InitArray(Str* strings, int count);
    static void ReleaseArray(Str* strings, int count);

    // --- access and buffer control ---
    int GetLength() const { return GetHeader()->length; }
    StrHeader* GetHeader() const { return reinterpret_cast<StrHeader*>(data) - 1; }
    const wchar_t* GetBufferPointer() const { return data; }
    operator const wchar_t*() const { return data; }  // NOLINT
    wchar_t GetAt(int index) const { return data[index]; }
    wchar_t operator[](int index) const { return data[index]; }
    wchar_t GetFirstChar() const { return data[0]; }
    wchar_t GetLastChar() const { return IsEmpty() ? 0 : data[GetLength() - 1]; }
    bool IsEmpty() const { return data[0] == 0; }
    bool IsShared() const { return IsEmptyData() || GetHeader()->refs != 1; }
    int GetCapacity() const { return GetHeader()->capacity; }
    int GetFlags() const { return GetHeader()->flags; }

    void SetAt(int index, wchar_t c);
    wchar_t* GetBuffer();
    void Reserve(int count);
    wchar_t* GetBufferSetLength(int length);
    // After direct writes into the buffer: -1 counts up to the first 0 character.
    void ReleaseBuffer(int length = -1);
    void FreeExtra(int slack = 0);
    void Empty();
    // Moves the text into a new block of capacity max(count, length) | 31, copying it when asked,
    // and returns the old block for the caller to release once it is done reading from it.
    StrHeader* Realloc(int count, bool copy);
    static StrHeader* AllocData(int capacity);
    // A block of capacity n | 31 with marker bit 0; returns the characters of its empty text.
    static wchar_t* AllocData(int count, bool marked);
    static void ReleaseData(StrHeader* header);
    // A malloc'd copy of the characters and the terminator; the caller frees it.
    wchar_t* DupBuffer() const;

    // --- appending ---
    void AppendChars(const wchar_t* text, int count);
    void AppendChar(wchar_t c);
    void Append(const wchar_t* text, int count = -1);
    Str& operator+=(const wchar_t* text);
    Str& operator+=(const Str& other);
    Str& operator+=(const char* text);
    Str& operator+=(char c);
    Str& operator+=(wchar_t c);
    void AddTrailingSlash();
    void AppendInt(int value);
    void AppendDouble(double value, int decimals);
    void AppendFloat(float value, int decimals);

    // --- editing ---
    // count -1 (or more than the text has) inserts all of it; returns the new length.
    int Insert(int index, const wchar_t* text, int count = -1);
    int Insert(int index, wchar_t c);
    int Prepend(const wchar_t* text, int count = -1);
    int Delete(int index, int count = 1);
    void Replace(int index, int count, const wchar_t* text);
    int ReplaceAll(const wchar_t* search, const wchar_t* replacement, bool ignoreCase = false);
    int Remove(wchar_t c);
    void Truncate(int length);
    void DropRight(int count);
    void DropLeft(int count);
    // A null set means space, tab, carriage return and line feed.
    Str& TrimLeft(const wchar_t* set = nullptr);
    Str& TrimRight(const wchar_t* set = nullptr);
    Str& Trim(const wchar_t* set = nullptr);
    bool ChangeCase(bool upper);
    bool MakeUpper() { return ChangeCase(true); }
    bool MakeLower() { return ChangeCase(false); }

    // --- searching and comparing ---
    int Find(const wchar_t* text, int start = 0) const;
    int Find(wchar_t c, int start = 0) const;
    int ReverseFind(wchar_t c, int start = -1) const;
    int FindNoCase(const wchar_t* text, int start = 0) const;
    int FindNoCase(wchar_t c, int start = 0) const;
    int ReverseFindNoCase(wchar_t c, int start = -1) const;
    int FindOneOf(const wchar_t* set, int start = 0) const;
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const Str& other) const;
    bool operator==(const wchar_t* text) const;
    bool operator!=(const Str& other) const { return !(*this == other); }
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    bool operator<(const Str& other) const { return Compare(other) < 0; }
    bool StartsWith(const Str& prefix) const;

    // --- substrings ---
    Str Mid(int start, int count) const;
    Str Mid(int start) const;
    Str Left(int count) const { return Mid(0, count); }
    Str Right(int count) const;
    // Next token after skipping delimiters; position -1 once the text is used up.
    Str Tokenize(const wchar_t* delimiters, int& position) const;
    Str SpanExcluding(const wchar_t* set) const;
    Str SpanIncluding(const wchar_t* set) const;

    // --- formatting (the engine's printf) ---
    // Conversions: s S ! c C d i o u x X p e E f g G %; "%!" takes a const Str*.
    void Format(const wchar_t* format, ...);
    void Format(const char* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void FormatV(const char* format, va_list args);
    // narrowDefault: "%s" takes a narrow (UTF-8) text, "%S" a wide one.
    void FormatV(const wchar_t* format, va_list args, bool narrowDefault);
    void AppendFormat(const wchar_t* format, ...);
    void AppendFormatV(const wchar_t* format, va_list args, bool narrowDefault = false);
    // One conversion, the cursor standing behind the '%'; moves the cursor behind the
    // conversion character. Returns 0 when the format ended inside the directive.
    int AppendFormatItem(const wchar_t*& cursor, va_list* args, bool narrowDefault);
    void PrepareFormat(const wchar_t* format);

    // --- numbers ---
    // The failure flag is set when characters remain after the number (result 0).
    int ToInt(bool* failed = nullptr) const;
    int ToIntAnyBase(bool* failed = nullptr) const;
    double ToDouble(bool* failed = nullptr) const;
    float ToFloat(bool* failed = nullptr) const;
    // Stores the decimal value into value only when this text parses; returns 1 when it does not.
    int ParseInt(int& value) const;

    // --- encodings ---
    // count -1 reads up to the first 0 byte. Invalid sequences become U+FFFD.
    void SetUtf8(const char* bytes, int count = -1);
    // Into a buffer of size bytes, or a new malloc'd buffer when size is negative. Returns the
    // buffer, or kUtf8TooSmall when the caller's buffer cannot hold the text and a terminator.
    char* ToUtf8(char* buffer, int size) const;
    static char* const kUtf8TooSmall;
    // The process's narrow encoding (UTF-8) in a new malloc'd buffer.
    char* ToMultiByte() const;
    void UrlEncode(Str& target, bool spaceAsPlus) const;
    Str Soundex() const;

    // --- comma-separated lists (with the language lists, runtime/LanguageList.cpp) ---
    // Whether item is a whole item of this list: it starts the list or follows a comma, and it
    // ends the list or precedes one.
    bool ContainsListItem(const Str& item) const;
    // Removes the item with the comma before it (with the one after it when it is the first) and
    // saves the list with SaveInactiveLanguages; 1 when it was found.
    int RemoveListItem(const Str& item);
    // Writes this list to "inactivelang.txt" in the user folder; an empty list as one space.
    void SaveInactiveLanguages() const;

private:
    static wchar_t* EmptyText() { return const_cast<wchar_t*>(EmptyStrData.text); }
    bool IsEmptyData() const { return data == EmptyStrData.text; }
    static bool IsEmptyBlock(const StrHeader* header) { return header == &EmptyStrData.header; }
    // Whether a text argument lies in this string's own block.
    bool PointsInto(const wchar_t* text) const;
    static StrHeader* HeaderOf(wchar_t* text) { return reinterpret_cast<StrHeader*>(text) - 1; }
    static wchar_t* TextOf(StrHeader* header) { return reinterpret_cast<wchar_t*>(header + 1); }
    // The format loop on this string's own block: for a target nothing else can point into.
    void AppendFormatInPlace(const wchar_t* format, va_list args, bool narrowDefault);
    // Makes the block unshared with room for count characters; returns the block left behind
    // (null when none), to be released after the operation has finished reading from it.
    StrHeader* PrepareWrite(int count, bool copy);
    void SetLength(int length);

    wchar_t* data;
};

Str operator+(const Str& a, const Str& b);
Str operator+(const Str& a, const wchar_t* b);
Str operator+(const wchar_t* a, const Str& b);
Str operator+(const Str& a, wchar_t b);
Str operator+(wchar_t a, const Str& b);

// The shared empty string; operations without a result return a copy of it.
extern const Str EmptyStr;

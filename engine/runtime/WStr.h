#pragma once

#include <cstdarg>
#include <cstddef>

// Wide-character helpers under Str: NUL-terminated texts of 32-bit characters.
//
// Narrow text is UTF-8 throughout the engine. The engine never calls setlocale (it lives in a
// shared server process); the classification, case and number functions below use fixed
// locales of their own, so the host's locale cannot change their results.

int WStrLen(const wchar_t* text);
wchar_t* WStrCpy(wchar_t* destination, const wchar_t* source);
wchar_t* WStrCat(wchar_t* destination, const wchar_t* source);
wchar_t* WStrNCat(wchar_t* destination, const wchar_t* source, int count);
int WStrCmp(const wchar_t* a, const wchar_t* b);
int WStrNCmp(const wchar_t* a, const wchar_t* b, int count);
int WStrNICmp(const wchar_t* a, const wchar_t* b, int count);
const wchar_t* WStrRChr(const wchar_t* text, wchar_t c);
const wchar_t* WMemChr(const wchar_t* cells, wchar_t value, int count);
const char* StrChrNarrow(const char* text, int value);
int WStrFindOneOf(const wchar_t* text, const wchar_t* set);
int WStrSpan(const wchar_t* text, const wchar_t* set);
// Up to count characters or the terminator; a negative count means the whole text.
void WStrUpper(wchar_t* text, int count);
void WStrLower(wchar_t* text, int count);

// Formats into buffer (size characters, terminator included), truncating what does not fit.
// Returns the number of characters written. The C formatter runs in the "C" locale on UTF-8 (the
// format is encoded, the output decoded as NarrowToWide does); one call produces at most
// kPrintfScratchBytes - 1 bytes of output.
constexpr int kPrintfScratchBytes = 104;
int WStrPrintf(wchar_t* buffer, int size, const wchar_t* format, ...);
int WStrVPrintf(wchar_t* buffer, int size, const wchar_t* format, va_list args);

// strtol for wide text: bases 0 and 2 to 36; the end is the text itself when no digit was read.
long WStrToLong(const wchar_t* text, const wchar_t** end, int base);
// strtod in the "C" locale on the first kDoubleTextChars characters.
constexpr int kDoubleTextChars = 79;
double WStrToDouble(const wchar_t* text, const wchar_t** end);

// Narrow (UTF-8) text to wide: out has room for byteCount characters. A byte outside a valid
// UTF-8 sequence reads as its Windows-1252 character; a 0 byte ends the text. Returns the
// number of characters written (no terminator).
int NarrowToWide(const char* bytes, int byteCount, wchar_t* out);
// The inverse: count characters (negative: up to the terminator) as UTF-8 into out, whole
// characters only while they and a terminator fit in size bytes; returns the bytes written
// (without the terminator). With a null out, returns the bytes the UTF-8 form needs.
size_t WideToNarrow(const wchar_t* text, int count, char* out, size_t size);

// One character of UTF-8. Standard is RFC 3629. Rfc2279 also has the 5- and 6-byte forms and
// accepts overlong forms, but rejects U+FFFE, U+FFFF and a character 0 in a longer form.
// Both reject the surrogates.
enum class Utf8Form { Standard, Rfc2279 };
constexpr int kUtf8MaxBytes = 6;
constexpr wchar_t kReplacementChar = 0xFFFD;
constexpr wchar_t kNotUtf8 = -1;
// Reads the sequence at bytes (available > 0 bytes there) and returns the number of bytes it
// spans. *c is the character, or kNotUtf8 when the bytes do not form one; the count is then the
// invalid part: the lead byte and the continuation bytes that followed it.
int DecodeUtf8(const char* bytes, int available, Utf8Form form, wchar_t* c);
// Writes c into out (room for kUtf8MaxBytes) and returns the byte count; a character that the
// form cannot encode is written as U+FFFD.
int EncodeUtf8(wchar_t c, Utf8Form form, char* out);

// One narrow byte as NarrowToWide reads it alone: ASCII, else its Windows-1252 character.
wchar_t CharToWChar(char c);
// ASCII as itself, a Windows-1252 character as its byte, anything else '?'.
char WCharToChar(wchar_t c);

// The C library's wide character classes and case mapping, in the C.UTF-8 locale.
bool WIsAlpha(wchar_t c);
bool WIsSpace(wchar_t c);
bool WIsDigit(wchar_t c);
wchar_t WToUpper(wchar_t c);
wchar_t WToLower(wchar_t c);

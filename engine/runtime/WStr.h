#pragma once

#include <cstdarg>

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
// Returns the number of characters written.
int WStrPrintf(wchar_t* buffer, int size, const wchar_t* format, ...);
int WStrVPrintf(wchar_t* buffer, int size, const wchar_t* format, va_list args);

long WStrToLong(const wchar_t* text, const wchar_t** end, int base);
double WStrToDouble(const wchar_t* text, const wchar_t** end);

// Narrow (UTF-8) text to wide: out has room for byteCount characters. A byte outside a valid
// UTF-8 sequence reads as its Windows-1252 character; a 0 byte ends the text. Returns the
// number of characters written (no terminator).
int NarrowToWide(const char* bytes, int byteCount, wchar_t* out);

wchar_t CharToWChar(char c);
char WCharToChar(wchar_t c);

// The C library's wide character classes and case mapping, in the C.UTF-8 locale.
bool WIsAlpha(wchar_t c);
bool WIsSpace(wchar_t c);
bool WIsDigit(wchar_t c);
wchar_t WToUpper(wchar_t c);
wchar_t WToLower(wchar_t c);

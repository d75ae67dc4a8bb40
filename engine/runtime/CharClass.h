#pragma once

#include <cstdint>

#include "runtime/Str.h"

class ByteString;

// The engine's own character classes (Unicode 5.1 and fixed punctuation lists), so that word
// boundaries, spacing and sentence ends do not depend on the C library.

// Binary search of a sorted table of code points (unsigned comparison).
bool FindInSortedTable(const uint32_t* table, int count, uint32_t value);

bool IsInvertedPunctuationChar(wchar_t c);
bool IsClosingQuoteChar(wchar_t c);
// Armenian (set 17) ends sentences with ':' and not with '.'; Greek (set 7) also with ';'.
bool IsSentenceEndChar(wchar_t c);
// A separator inside a number, or a currency sign.
bool IsNumberPartChar(wchar_t c);
// A letter with a diacritic or other modification, or a ligature or compatibility letter.
bool IsCodePageLetterChar(wchar_t c);
// The same for a byte of CurrentCharset.
bool IsCodePageLetterByte(unsigned char byte);
bool IsWhiteSpaceChar(wchar_t c);
// Below 32 and not white space, or U+007F.
bool IsControlChar(wchar_t c);
bool IsGraphicChar(wchar_t c);
bool IsDigitChar(wchar_t c);
bool IsMarkChar(wchar_t c);
// Inside a letter range or a mark; every code point from U+FF66 upwards is a letter.
bool IsLetterChar(wchar_t c);
bool IsLetterOrDigitChar(wchar_t c);
bool IsSymbolChar(wchar_t c);
// A letter, a digit or the apostrophe.
bool IsWordChar(wchar_t c);
// No automatic space follows: control, white space, marks, joining punctuation, openers.
bool IsNoSpaceAfterChar(wchar_t c);
bool IsWordStartChar(wchar_t c);

// Digits only, with number parts (',', '.', ':', '^', degree) anywhere but first and last; the
// empty text is a number.
bool IsNumber(const Str& text);
bool ContainsLetter(const Str& text);
bool ContainsLetterOrDigit(const Str& text);
bool ContainsWhiteSpace(const Str& text);
// For the word choice list: spaces become "_", control characters their key labels or names.
void MakeControlCharsVisible(Str& text);

// Printable ASCII or one of the control codes that keys send.
bool IsPlainAsciiByte(unsigned char byte);
// Every byte plain (IsPlainAsciiByte); the empty string is plain.
bool IsPlainAscii(const ByteString& bytes);
// More than half of the bytes are ASCII letters; false for no bytes.
bool IsMostlyAsciiLetters(const unsigned char* bytes, int count);

#pragma once

#include <cstdint>

#include "runtime/Str.h"

// The engine's languages: English name (the key, e.g. "PortugueseBR"), the language's own name,
// a short code ("pt-BR") and the character set and Windows language id of each.

constexpr int kLanguageCount = 187;

// Columns of ConvertLanguageName.
enum LanguageColumn {
    kLanguageColumnEnglish = 0,
    kLanguageColumnNative = 1,
    kLanguageColumnCode = 2,
};

// Packed id: character set in the high 16 bits, Windows language id in the low 16 bits.
constexpr uint32_t kNoLcid = 0xFFFF;
constexpr uint32_t kLcidPrimaryLimit = 1024;  // ids below: primary language ids
constexpr uint32_t kLcidPrimaryMask = 0x3FF;

struct LanguageRow {
    const char* englishName;
    const char* nativeName;  // UTF-8; empty where no source names it
    const char* code;
    uint32_t packedId;
};

extern const LanguageRow LanguageTable[kLanguageCount];

// The name in the target column of the first row whose source column equals the name exactly;
// the name itself when no row matches or a column is not 0 .. 2.
Str ConvertLanguageName(const Str& name, int fromColumn, int toColumn);
Str LanguageCodeFromEnglishName(const Str& name);
Str EnglishNameFromLanguageCode(const Str& code);
Str LanguageCodeFromNativeName(const Str& name);
Str NativeNameFromLanguageCode(const Str& code);
Str EnglishNameFromNativeName(const Str& name);
Str NativeNameFromEnglishName(const Str& name);

// Native name of the first row whose id matches (a primary row id matches by its low 10 bits);
// the default language's native name for 0, 1024, 0xFFFF and ids that match no row.
Str NativeNameFromLcid(int lcid);
// 255 (kCharsetNone) for unknown codes.
int CharsetIdFromLanguageCode(const Str& code);
// 0 for unknown codes and names.
int LcidFromLanguageCode(const Str& code);
int LcidFromEnglishName(const Str& name);
// -1 for unknown names.
int LanguageIndexFromEnglishName(const Str& name);
// Empty outside 0 .. kLanguageCount - 1.
Str EnglishNameFromLanguageIndex(int index);
bool IsCjkLanguage(const Str& englishName);
bool IsHighlyInflectedLanguage(const Str& englishName);

// The engine's default language (an English name): empty until the dictionary manager is built,
// which then stores the first language it lists here.
Str& GetDefaultLanguageName();

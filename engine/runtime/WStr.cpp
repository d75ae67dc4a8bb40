// Interim: the few helpers Str needs, until the full wide-character module lands.
#include "runtime/WStr.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

locale_t Utf8Locale() {
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l != static_cast<locale_t>(0) ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

}  // namespace

int WStrLen(const wchar_t* text) {
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

bool WIsAlpha(wchar_t c) { return iswalpha_l(static_cast<wint_t>(c), Utf8Locale()) != 0; }
bool WIsSpace(wchar_t c) { return iswspace_l(static_cast<wint_t>(c), Utf8Locale()) != 0; }
bool WIsDigit(wchar_t c) { return iswdigit_l(static_cast<wint_t>(c), Utf8Locale()) != 0; }
wchar_t WToUpper(wchar_t c) { return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), Utf8Locale())); }
wchar_t WToLower(wchar_t c) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale())); }

int NarrowToWide(const char* bytes, int byteCount, wchar_t* out) {
    int n = 0;
    for (int i = 0; i < byteCount && bytes[i] != 0; ++i) {
        out[n++] = static_cast<unsigned char>(bytes[i]);
    }
    return n;
}

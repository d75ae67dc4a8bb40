/*
 * Translates between the language codes the user database holds and names in a chosen column of
 * the language table. Reads share one helper, which takes the database getter to call as a member
 * pointer. Writes turn the name into a code first and store nothing when no database object is
 * available; a switch also needs the field queries.
 */
#include "dbm/UdbLanguageCodes.h"

#include "dbm/Dbm.h"
#include "dbm/DbmServices.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"

namespace {

Str FallBackLanguageName(int column) {
    const Str& name = GetDefaultLanguageName();
    return column == kLanguageColumnEnglish ? name : NativeNameFromEnglishName(name);
}

Str UdbLanguageInColumn(Str (ZVDbm::*stored)() const, int column, bool fallBack) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return fallBack ? FallBackLanguageName(column) : Str();
    }
    const Str code = (dbm->*stored)();
    Str name =
        IsSafeLanguageName(code) ? ConvertLanguageName(code, kLanguageColumnCode, column) : Str();
    // Catches both a code refused as unsafe and one whose conversion gave no name.
    if (name.IsEmpty() && fallBack) {
        name = FallBackLanguageName(column);
    }
    return name;
}

}  // namespace

Str GetUdbHelpLanguageName(int column, bool fallBack) {
    return UdbLanguageInColumn(&ZVDbm::GetHelpLanguageName, column, fallBack);
}

Str GetUdbCurrentLanguageName(int column, bool fallBack) {
    return UdbLanguageInColumn(&ZVDbm::GetCurrentLanguageName, column, fallBack);
}

void StoreUdbHelpLanguage(const Str& name, int column) {
    const Str code = ConvertLanguageName(name, column, kLanguageColumnCode);
    ZVDbm* dbm = GetDbm();
    if (dbm != nullptr) {
        dbm->SetHelpLanguageName(code);
    }
}

void SwitchUdbLanguage(const Str& name, int column) {
    const Str code = ConvertLanguageName(name, column, kLanguageColumnCode);
    ZVDbm* dbm = GetDbm();
    ZVFieldQueries* integration = GetFieldQueries();
    if (dbm == nullptr || integration == nullptr) {
        return;
    }
    const Str current = dbm->GetCurrentLanguageName();
    if (integration->GetFieldSetting() != 0 && integration->IsRestrictedField()) {
        // A restricted field always records the initial language; only a switch from Latin to
        // Latin goes on to change the current one too.
        dbm->SetInitialLanguageName(code);
        if (!IsLatinCharset(CharsetIdFromLanguageCode(code)) ||
            !IsLatinCharset(CharsetIdFromLanguageCode(current))) {
            return;
        }
    }
    // Choosing the current language again must not overwrite the previous one with it, or the
    // language to go back to would be lost.
    if (code != current) {
        dbm->SetPreviousLanguageName(current);
    }
    dbm->SetCurrentLanguageName(code);
}

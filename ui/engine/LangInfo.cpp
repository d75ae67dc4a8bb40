/*
 * Keeps a working copy of the installed and enabled languages between the engine and its user.
 * Load fills the parallel lists of names and codes plus the help locales and derives the enabled
 * set; edits then change the set and the current index in memory, and Commit sends both back.
 * RebuildOrder runs after the edits of the set and keeps the sorted order and the current index
 * consistent with it. Name lookups go through language codes, so native and English names meet in
 * one search. Load has to run first, as before it the lists are empty and the current index is -1.
 */
#include "ui/engine/LangInfo.h"

#include <QRegularExpression>
#include <algorithm>

#include "dbm/UdbLanguageCodes.h"
#include "runtime/Array.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/EngineLanguages.h"
#include "ui/engine/Engine.h"
#include "ui/util/Strings.h"

namespace {

constexpr int kListCapacity = 10;
const QString kNoCountry = QStringLiteral("*");

// Deletes the strings but leaves their pointers in the array, so this comes after the last read of
// the items.
void FreeAll(Array<Str*>& items) {
    for (int i = 0; i < items.GetCount(); ++i) {
        delete items[i];
    }
}

}  // namespace

ZvLangInfo::ZvLangInfo(const RefPtr<IZvEngine, PointeeTraits<IRefCounted>>& engine)
    : engine(engine) {}

ZvLangInfo::~ZvLangInfo() = default;

void ZvLangInfo::Load() {
    names.clear();
    enabledSet.clear();
    enabledOrder.clear();
    codes.clear();
    locales.clear();
    current = -1;

    Array<Str*> helpItems(kListCapacity);
    ReadHelpLanguageList(helpItems);
    for (int i = 0; i < helpItems.GetCount(); ++i) {
        locales.append(zorvo::FromStr(LanguageCodeFromEnglishName(*helpItems[i])));
    }
    FreeAll(helpItems);

    Array<Str*> nativeNames(kListCapacity);
    Array<uint8_t> active(kListCapacity);
    ListInstalledLanguageNames(&nativeNames, &active);
    const QString currentName =
        zorvo::FromStr(GetUdbCurrentLanguageName(kLanguageColumnNative, true));
    for (int i = 0; i < nativeNames.GetCount(); ++i) {
        const QString name = zorvo::FromStr(*nativeNames[i]);
        // Ignores case, and with two equal names the later index wins.
        if (name.compare(currentName, Qt::CaseInsensitive) == 0) {
            current = i;
        }
        // The flags may be fewer than the names; a language without a flag counts as not enabled.
        if (i < active.GetCount() && active[i] != 0) {
            enabledSet.insert(i);
        }
        names.append(name);
        codes.append(zorvo::FromStr(LanguageCodeFromNativeName(*nativeNames[i])));
    }
    FreeAll(nativeNames);
    // 0 is stored even for an empty list, which is why Commit tests the index against the count.
    if (current < 0) {
        current = 0;
    }
    enabledOrder = enabledSet.values();
    std::sort(enabledOrder.begin(), enabledOrder.end());
}

// With English, French and German installed and only index 1 enabled, the result is
// "English,German,", with the trailing comma kept.
QString ZvLangInfo::InactiveListText() {
    QString text;
    for (int i = 0; i < GetCount(); ++i) {
        if (!enabledSet.contains(i)) {
            text += GetEnglishNameAt(i) + ',';
        }
    }
    return text;
}

// The engine keeps the languages that are not enabled: it takes the inactive list.
void ZvLangInfo::Commit() {
    // SetCurrentIndex stores unchecked values, so an index outside the list skips the switch here,
    // while the inactive list is still sent.
    if (current >= 0 && current < GetCount()) {
        SwitchLanguage(EnglishNameFromNativeName(zorvo::ToStr(names[current])));
    }
    SetActiveLanguages(zorvo::ToStr(InactiveListText()));
    if (ZVOS* os = GetOS()) {
        os->PostRedraw();
    }
}

QString ZvLangInfo::GetEnglishNameAt(int index) {
    const QString code = GetCodeAt(index);
    return code.isEmpty() ? QString()
                          : zorvo::FromStr(EnglishNameFromLanguageCode(zorvo::ToStr(code)));
}

int ZvLangInfo::GetDefaultIndex() {
    const QString name = engine ? engine->GetDefaultLanguageName() : QString();
    return std::max(IndexOfEnglishName(name), 0);
}

int ZvLangInfo::IndexOfCode(const QString& code) {
    for (int i = 0; i < codes.size(); ++i) {
        if (codes[i].compare(code, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int ZvLangInfo::IndexOfNativeName(const QString& name) {
    return IndexOfCode(zorvo::FromStr(LanguageCodeFromNativeName(zorvo::ToStr(name))));
}

int ZvLangInfo::IndexOfEnglishName(const QString& name) {
    return IndexOfCode(zorvo::FromStr(LanguageCodeFromEnglishName(zorvo::ToStr(name))));
}

QStringList ZvLangInfo::GetNames() {
    QStringList normalised;
    // Normalises copies only: the stored names stay as the engine gave them, because Commit
    // converts them back to English names.
    for (const QString& name : names) {
        normalised.append(name.normalized(QString::NormalizationForm_C));
    }
    return normalised;
}

// The locales hold codes such as "zh-HK" (converted from the help list's English names) as well
// as names such as "zh_HK": both separators split.
QStringList ZvLangInfo::GetCountries(const QString& language) {
    static const QRegularExpression separators(QStringLiteral("-|_"));
    QStringList countries;
    for (const QString& locale : locales) {
        // Keeping empty parts guarantees that parts[0] exists, even for an empty locale. For "zh",
        // "zh-HK" adds "HK" and a bare "zh" adds "*"; a locale of three parts adds nothing.
        const QStringList parts = locale.split(separators, Qt::KeepEmptyParts);
        if (parts[0].compare(language, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (parts.size() == 1) {
            countries.append(kNoCountry);
        } else if (parts.size() == 2) {
            countries.append(parts[1]);
        }
    }
    return countries;
}

void ZvLangInfo::RebuildOrder() {
    // An empty set falls back to the default language, so disabling the last enabled language
    // turns the default on, which may be the same one.
    if (enabledSet.isEmpty() && GetCount() > 0) {
        current = GetDefaultIndex();
        enabledSet.insert(current);
    }
    enabledOrder = enabledSet.values();
    std::sort(enabledOrder.begin(), enabledOrder.end());
    // With {1, 3} enabled and 2 current, the current language moves to 1, the lowest enabled
    // index.
    if (!enabledOrder.isEmpty() && !enabledSet.contains(current)) {
        current = enabledOrder.first();
    }
}

// Takes the indices as they are, without the range check of SetEnabled, so the caller must pass
// indices of installed languages.
void ZvLangInfo::SetEnabledSet(const QSet<int>& set) {
    enabledSet = set;
    RebuildOrder();
}

void ZvLangInfo::SetEnabled(int index, bool on) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    if (on) {
        enabledSet.insert(index);
    } else {
        enabledSet.remove(index);
    }
    RebuildOrder();
}

QStringList ZvLangInfo::GetEnabledNames() {
    QStringList enabledNames;
    for (int index : enabledOrder) {
        enabledNames.append(GetNameAt(index).normalized(QString::NormalizationForm_C));
    }
    return enabledNames;
}

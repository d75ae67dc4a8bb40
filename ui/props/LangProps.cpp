/*
 * Ties the engine's language list to the settings screen, for choosing the current language and
 * the set of enabled ones. The first choice runs from its model through an integer property to the
 * list; the second goes from its model straight to the list. Both end in the list's Commit, but
 * only the first is announced to the registry. Option texts are a copy taken by InitTexts, so it
 * has to run again after the list changes.
 */
#include "ui/props/LangProps.h"

#include <QSet>
#include <QStringList>

namespace {

// The engine's resource texts of the two language models' labels.
constexpr int kEnabledLanguagesLabel = 26;
constexpr int kLanguageLabel = 27;

}  // namespace

// --- the current language ---

ZvPropLang::ZvPropLang(const ZvPropRef<IZvProps>& registry, const ZvLangRef& languages,
                       const QString& name)
    : IZvProp(registry, kInt, name),
      languages(languages),
      range{0, languages ? languages->GetCount() - 1 : -1} {}

int ZvPropLang::Get() const {
    return languages ? languages->PositionInOrder(languages->GetCurrentIndex()) : -1;
}

void ZvPropLang::Set(int position) {
    if (!languages) {
        return;
    }
    // A position outside the order would make "no language" current and commit it.
    const int index = languages->EnabledAt(position);
    // The second test also ends a model's Commit here, since that writes Get's own answer back: no
    // engine commit, no announcement.
    if (index < 0 || index == languages->GetCurrentIndex()) {
        return;
    }
    languages->SetCurrentIndex(index);
    languages->Commit();
    // Announced last, so that watchers asking for the value find the new language already current.
    NotifyChanged();
}

// --- the enabled languages ---

ZvPropEnabledLangs::ZvPropEnabledLangs(const ZvPropRef<IZvProps>& registry,
                                       const ZvLangRef& languages, const QString& name)
    : IZvProp(registry, kText, name), languages(languages) {}

// --- their models ---

ZvPropModelLangCombo::ZvPropModelLangCombo(const ZvLangRef& languages,
                                           const ZvPropRef<IZvProp>& prop)
    : ZvPropModelSelectableInt(prop), languages(languages) {}

void ZvPropModelLangCombo::InitTexts() {
    label = ZvPropModel::GetEngineText(*this, kLanguageLabel);
    description.clear();
    // The options follow the enabled order, so an option's index is the position that Get and Set
    // of the property work with.
    SetOptions(languages ? languages->GetEnabledNames() : QStringList());
}

ZvPropModelEnabledLangCombo::ZvPropModelEnabledLangCombo(const ZvLangRef& languages,
                                                         const ZvPropRef<IZvProp>& prop)
    : ZvPropModelMultiSelectable(prop), languages(languages) {}

void ZvPropModelEnabledLangCombo::InitTexts() {
    label = ZvPropModel::GetEngineText(*this, kEnabledLanguagesLabel);
    if (!languages) {
        description.clear();
        SetOptions({});
        return;
    }
    description = languages->GetEnabledNames().join(QStringLiteral(", "));
    // Here an option's index is the installed language's own index, as SetSelection and
    // GetSelection use it.
    SetOptions(languages->GetNames());
}

void ZvPropModelEnabledLangCombo::SetSelection(const QList<int>& indexes) {
    if (!languages) {
        return;
    }
    QSet<int> set;
    const int count = languages->GetCount();
    for (int index : indexes) {
        if (index >= 0 && index < count) {
            set.insert(index);
        }
    }
    // With 4 installed languages, {1, 1, 7} becomes {1}, while {7} leaves nothing and stops here.
    if (set.isEmpty() && !indexes.isEmpty()) {
        return;
    }
    languages->SetEnabledSet(set);
    languages->Commit();
}

QList<int> ZvPropModelEnabledLangCombo::GetSelection() const {
    return languages ? languages->GetEnabledOrder() : QList<int>();
}

#pragma once

#include <QList>
#include <QString>

#include "ui/engine/LangInfo.h"
#include "ui/props/PropInterfaces.h"
#include "ui/props/PropModels.h"
#include "ui/runtime/RefCounted.h"

// The current language and the enabled languages as settings. Both live in the engine's language
// list, not in the configuration: a change goes to the engine at once (the list's Commit), and
// the registry's save has nothing of them to write. UI thread only.

// The current language as a position in the enabled order (0 is the first enabled language).
class ZvPropLang : public RefCounted, public IZvProp, public IZvPropSetterInt {
public:
    // The range is {0, installed languages - 1} as the list counts them now; it is not applied.
    ZvPropLang(const ZvPropRef<IZvProps>& registry, const ZvLangRef& languages,
               const QString& name);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterInt> QueryInt() override { return this; }
    ZvPropRef<IZvPropSetterInt> QueryInt() const override { return const_cast<ZvPropLang*>(this); }

    // -1 when the current language is not enabled (or there is no list).
    int Get() const override;
    // Switches the engine to the language at the position and announces it; the current
    // language's position, and a position outside the enabled order, change nothing.
    void Set(int position) override;
    ZvPropRange GetRange() const override { return range; }
    void SetRange(const ZvPropRange& bounds) override { range = bounds; }

private:
    ZvLangRef languages;
    ZvPropRange range;
};

// The enabled languages. It has no value access: its model works on the language list itself.
class ZvPropEnabledLangs : public RefCounted, public IZvProp {
public:
    ZvPropEnabledLangs(const ZvPropRef<IZvProps>& registry, const ZvLangRef& languages,
                       const QString& name);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    const ZvLangRef& GetLanguages() const { return languages; }

private:
    ZvLangRef languages;
};

// The choice of the current language among the enabled ones.
class ZvPropModelLangCombo : public ZvPropModelSelectableInt {
public:
    ZvPropModelLangCombo(const ZvLangRef& languages, const ZvPropRef<IZvProp>& prop);

    // The engine's text 27 and the enabled languages' names in the enabled order.
    void InitTexts() override;

private:
    ZvLangRef languages;
};

// The set of enabled languages among the installed ones.
class ZvPropModelEnabledLangCombo : public ZvPropModelMultiSelectable {
public:
    ZvPropModelEnabledLangCombo(const ZvLangRef& languages, const ZvPropRef<IZvProp>& prop);

    // The engine's text 26, the enabled names joined by ", ", every installed name as options.
    void InitTexts() override;
    // Hands the set of the indexes to the list and commits it at once; announces nothing (no
    // save waits for it). Indexes outside the installed languages are dropped, and a list of
    // nothing but such indexes changes nothing; an empty list goes to the list as it is.
    void SetSelection(const QList<int>& indexes) override;
    // The enabled indexes, ascending.
    QList<int> GetSelection() const override;
    // The list holds the selection: nothing to write back.
    void Commit() override {}

private:
    ZvLangRef languages;
};

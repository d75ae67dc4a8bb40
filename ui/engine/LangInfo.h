#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "ui/runtime/RefCounted.h"

class IZvEngine;

// The installed and enabled languages as the engine reports them. A language index is an index
// into the installed languages in the engine's order. Changes stay in the object until Commit.
// UI thread.
class IZvLang : public IRefCounted {
public:
    virtual void Load() = 0;
    virtual void Commit() = 0;
    virtual int GetCount() = 0;
    virtual bool IsEnabled(int index) = 0;
    // The index getters answer an empty text outside the list.
    virtual QString GetTitleAt(int index) = 0;
    virtual QString GetNameAt(int index) = 0;
    virtual QString GetCodeAt(int index) = 0;
    virtual QString GetEnglishNameAt(int index) = 0;
    // The engine's default language, 0 when it is not installed.
    virtual int GetDefaultIndex() = 0;
    // -1 when not installed; codes compare ignoring case.
    virtual int IndexOfCode(const QString& code) = 0;
    virtual int IndexOfNativeName(const QString& name) = 0;
    virtual int IndexOfEnglishName(const QString& name) = 0;
    // Native names in normalization form C.
    virtual QStringList GetNames() = 0;
    // The help-language list, English names as codes ("en-US", "zh-HK").
    virtual QStringList GetLocales() = 0;
    // The countries of the locales of a language: "*" for a locale without one.
    virtual QStringList GetCountries(const QString& language) = 0;
    virtual QSet<int> GetEnabledSet() = 0;
    virtual QList<int> GetEnabledOrder() = 0;
    virtual void SetEnabledSet(const QSet<int>& set) = 0;
    // An index outside the list is ignored.
    virtual void SetEnabled(int index, bool on) = 0;
    virtual QStringList GetEnabledNames() = 0;
    // -1 before the first Load.
    virtual int GetCurrentIndex() = 0;
    // Stored unchecked; Commit makes it the engine's.
    virtual void SetCurrentIndex(int index) = 0;
    // -1 when the index is not enabled.
    virtual int PositionInOrder(int index) = 0;
    // -1 outside the order.
    virtual int EnabledAt(int position) = 0;
};

using ZvLangRef = RefPtr<IZvLang, PointeeTraits<IRefCounted>>;

class ZvLangInfo : public IZvLang, public RefCounted {
public:
    explicit ZvLangInfo(const RefPtr<IZvEngine, PointeeTraits<IRefCounted>>& engine);
    ~ZvLangInfo() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override;
    void Commit() override;
    int GetCount() override { return names.size(); }
    bool IsEnabled(int index) override { return enabledSet.contains(index); }
    QString GetTitleAt(int index) override { return GetNameAt(index); }
    QString GetNameAt(int index) override { return names.value(index); }
    QString GetCodeAt(int index) override { return codes.value(index); }
    QString GetEnglishNameAt(int index) override;
    int GetDefaultIndex() override;
    int IndexOfCode(const QString& code) override;
    int IndexOfNativeName(const QString& name) override;
    int IndexOfEnglishName(const QString& name) override;
    QStringList GetNames() override;
    QStringList GetLocales() override { return locales; }
    QStringList GetCountries(const QString& language) override;
    QSet<int> GetEnabledSet() override { return enabledSet; }
    QList<int> GetEnabledOrder() override { return enabledOrder; }
    void SetEnabledSet(const QSet<int>& set) override;
    void SetEnabled(int index, bool on) override;
    QStringList GetEnabledNames() override;
    int GetCurrentIndex() override { return current; }
    void SetCurrentIndex(int index) override { current = index; }
    int PositionInOrder(int index) override { return enabledOrder.indexOf(index); }
    int EnabledAt(int position) override { return enabledOrder.value(position, -1); }

    // The text Commit hands the engine: the English name of every installed language that is not
    // enabled, each followed by ",".
    QString InactiveListText();

private:
    void RebuildOrder();

    RefPtr<IZvEngine, PointeeTraits<IRefCounted>> engine;
    QStringList names;
    QStringList codes;
    QStringList locales;
    QSet<int> enabledSet;
    QList<int> enabledOrder;
    int current = -1;
};

/*
 * Keeps a small language list in memory as parallel lists, where one index picks the name, English
 * name and code of a language. The order list holds the indexes of the enabled languages and
 * serves as both the set and its sequence, so every enabled query reads from it. Load, Commit and
 * SetCurrentIndex write to the log, while changes to the enabled languages do not.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "ui/engine/LangInfo.h"

namespace zorvo::test::platform {

// A language list of three installed languages, all enabled in installed order, the second
// current, that logs what changes it: "load", "set 2", "commit". The enabled set and the
// current index can be set by the test.
class FakeLang : public IZvLang, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override { log << "load"; }
    void Commit() override { log << "commit"; }
    int GetCount() override { return names.size(); }
    bool IsEnabled(int index) override { return order.contains(index); }
    // value() gives an empty string for an index out of range, where at() would assert.
    QString GetTitleAt(int index) override { return names.value(index); }
    QString GetNameAt(int index) override { return names.value(index); }
    QString GetCodeAt(int index) override { return codes.value(index); }
    QString GetEnglishNameAt(int index) override { return english.value(index); }
    int GetDefaultIndex() override { return 0; }
    int IndexOfCode(const QString& code) override {
        for (int i = 0; i < codes.size(); ++i) {
            // Case does not matter here, so "DE-de" finds index 1; the two name lookups below are
            // exact.
            if (codes.at(i).compare(code, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    int IndexOfNativeName(const QString& name) override { return names.indexOf(name); }
    int IndexOfEnglishName(const QString& name) override { return english.indexOf(name); }
    QStringList GetNames() override { return names; }
    QStringList GetLocales() override { return codes; }
    QStringList GetCountries(const QString&) override { return {}; }
    QSet<int> GetEnabledSet() override { return QSet<int>(order.begin(), order.end()); }
    QList<int> GetEnabledOrder() override { return order; }
    void SetEnabledSet(const QSet<int>& set) override {
        order = QList<int>(set.begin(), set.end());
        // A QSet has no defined order, so sorting restores the installed one: {2, 0} becomes 0, 2.
        std::sort(order.begin(), order.end());
    }
    void SetEnabled(int index, bool on) override {
        // Removing first prevents duplicates and moves a language enabled again to the end: with
        // 0, 1, 2, enabling 0 gives 1, 2, 0. An index out of range is not added.
        order.removeAll(index);
        if (on && index >= 0 && index < names.size()) {
            order.append(index);
        }
    }
    QStringList GetEnabledNames() override {
        QStringList enabled;
        for (int index : order) {
            enabled << names.value(index);
        }
        return enabled;
    }
    int GetCurrentIndex() override { return current; }
    void SetCurrentIndex(int index) override {
        log << QString("set %1").arg(index);
        // Stored without a check of range or enabled state, and logged even when the index stays
        // the same.
        current = index;
    }
    int PositionInOrder(int index) override { return order.indexOf(index); }
    // The inverse of PositionInOrder: with the order 2, 0, index 0 is at position 1 and position 1
    // gives 0. Both answer -1 when there is no match.
    int EnabledAt(int position) override { return order.value(position, -1); }

    QStringList names{"English", "Deutsch", QString::fromUtf8("Français")};
    QStringList english{"EnglishUS", "German", "French"};
    QStringList codes{"en-US", "de-DE", "fr-FR"};
    QList<int> order{0, 1, 2};
    int current = 1;
    QStringList log;
};

}  // namespace zorvo::test::platform

#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <functional>

#include "platform/sdk/touch/MWidget.h"
#include "platform/settings/SettingsElements.h"
#include "ui/context/SettingsBase.h"

class MButton;
class MContainer;
class MLayout;
class MLinearLayoutPolicy;
class ZvDialogStateOrila;

// The stored settings at one moment: every property of the registry, by name, and the set of
// enabled languages.
struct ZvSettingsSnapshot {
    QHash<QString, QVariant> values;
    QSet<int> enabledLanguages;
    bool taken = false;
};

// Makes the page's styled panels and its button row; the caller's layout takes them over.
class SettingsWidgetItemFactory : public RefCounted {
public:
    MContainer* CreateGroup(const QString& title);
    // A centred button between two equal stretches.
    MLayout* CreateButtonRow(const QString& text, MButton** button);
};

// The keyboard's settings page: a column of titled panels of settings elements over the value
// models, and a row with the about button. Which panels show is read from the configuration once;
// the page adds the rules between elements (the switches the current language can use, the
// per-style trace rows following the chosen style). UI thread only.
class SettingsWidgetOrila : public MWidget, public ZvSettingsBase {
    Q_OBJECT
public:
    SettingsWidgetOrila(const RefPtr<ZvAppContext>& context, QGraphicsItem* parent = nullptr);
    ~SettingsWidgetOrila() override;

    bool BuildPage() override;
    void SetItemText(IZvSwitchableKey& switchable, const QString& text) override;
    void retranslateUi() override;
    void UpdateEnabledStates();
    // The about dialog and the languages' selection dialog, when open.
    void CloseDialogs();
    // Empty (not taken) before the page is initialised.
    ZvSettingsSnapshot TakeSnapshot() const;
    // Writes back every property whose value differs from the snapshot (each announced as a
    // change) and the enabled languages, then saves.
    void RestoreSnapshot(const ZvSettingsSnapshot& snapshot);

    // What the page shows, for its owner and its tests.
    const QList<MContainer*>& Groups() const { return groups; }
    MButton* AboutButton() const { return aboutButton; }
    CheckBoxElement* AutoSpace() const { return autoSpace.Get(); }
    CheckBoxElement* AutoCaps() const { return autoCaps.Get(); }
    CheckBoxElement* Prediction() const { return prediction.Get(); }
    CheckBoxElement* ShowSuggestion() const { return showSuggestion.Get(); }
    CheckBoxElement* AutoCorrection() const { return autoCorrection.Get(); }
    ComboBoxElement* Language() const { return language.Get(); }
    MultiSelectionDialogElement* EnabledLanguages() const { return enabledLanguages.Get(); }
    ComboBoxElement* TraceStyle() const { return traceStyle.Get(); }
    ComboBoxElement* TraceColor() const { return traceColor.Get(); }
    SliderElement* TraceAlpha() const { return traceAlpha.Get(); }
    SliderElement* TraceThickness() const { return traceThickness.Get(); }
    CheckBoxElement* TraceFadeOut() const { return traceFadeOut.Get(); }
    CheckBoxElement* TraceExpiry() const { return traceExpiry.Get(); }
    // The keys of a key group's rows, in order.
    QStringList GroupKeys(const QString& title) const { return groupKeys.value(title); }

public slots:
    void OnSelectTraceStyle(int idxTracer);
    void OnSelectLang(int idxLang);
    void OnEnabledLangsChanged();
    void OnShowAbout();
    void OnToggleShowPredictedWord(bool isEnabled);
    void OnToggleEnablePrediction(bool isEnabled);
    void OnToggleEnableAutoCorrection(bool isEnabled);
    void OnToggleAutoCorrection(bool isEnabled);

private:
    void AddGroup(const QString& title, const std::function<void(MLinearLayoutPolicy&)>& fill);
    void AddKeyGroup(const QString& title, const QStringList& keys);
    void FillFromKeys(MLinearLayoutPolicy& policy, const QStringList& keys,
                      QStringList& placed);
    template <class Element, class Model>
    void Add(MLinearLayoutPolicy& policy, RefPtr<Element>& field, Model* model);

    RefPtr<ComboBoxElement> language;
    RefPtr<MultiSelectionDialogElement> enabledLanguages;
    RefPtr<CheckBoxElement> autoSpace;
    RefPtr<CheckBoxElement> prediction;
    RefPtr<CheckBoxElement> showSuggestion;
    RefPtr<CheckBoxElement> autoCorrection;
    RefPtr<CheckBoxElement> autoCaps;
    RefPtr<SliderElement> operation;
    RefPtr<SliderElement> traceLength;
    RefPtr<ComboBoxElement> traceStyle;
    RefPtr<ComboBoxElement> traceColor;
    RefPtr<CheckBoxElement> traceFadeOut;
    RefPtr<CheckBoxElement> traceExpiry;
    RefPtr<SliderElement> traceThickness;
    RefPtr<SliderElement> traceAlpha;
    QHash<QString, RefPtr<ComboBoxElement>> keyCombos;
    QHash<QString, RefPtr<MultiSelectionDialogElement>> keyMultis;
    QHash<QString, RefPtr<SliderElement>> keySliders;
    QHash<QString, RefPtr<CheckBoxElement>> keySwitches;
    RefPtr<ZvDialogStateOrila> dialogState;
    RefPtr<SettingsWidgetItemFactory> factory;
    RefPtr<ZvAppContext> appContext;

    MLayout* pageLayout = nullptr;
    MLinearLayoutPolicy* pagePolicy = nullptr;
    QList<MContainer*> groups;
    QHash<QString, QStringList> groupKeys;
    MButton* aboutButton = nullptr;
    bool built = false;
};

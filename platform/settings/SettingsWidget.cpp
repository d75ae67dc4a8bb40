/*
 * Builds the settings page and keeps its rows consistent with the models. BuildPage creates titled
 * groups and fills them with elements, each bound to one model; a setting without a model gets no
 * row and its field stays null, so later code tests the fields before use. Signals from some
 * controls lead to handlers that update the models, enable or disable dependent rows, or refresh
 * them. TakeSnapshot and RestoreSnapshot save and put back the property values and the enabled
 * languages.
 */
#include "platform/settings/SettingsWidget.h"

#include <QGraphicsWidget>

#include "platform/dialogs/DialogState.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MComboBox.h"
#include "platform/sdk/touch/MContainer.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MLayout.h"
#include "ui/context/AppContext.h"
#include "ui/props/Props.h"

namespace {

// Capability bits of the current language.
constexpr int kCapabilityUncased = 2;
constexpr int kCapabilitySpacing = 4;
// The values are single bits and can be combined: 12 means spacing and prediction are present and
// the uncased bit is clear.
constexpr int kCapabilityPrediction = 8;

// Prefers the dialog context that the platform's own context type hands out. Any other context is
// cast to the dialog interface itself, which gives a null pointer if it does not implement it.
ZvDialogContextRef DialogContextOf(const RefPtr<ZvAppContext>& context) {
    if (auto* platform = dynamic_cast<ZvAppContextOrila*>(context.Get())) {
        return platform->GetDialogContext();
    }
    return ZvDialogContextRef(dynamic_cast<IZvDialogContext*>(context.Get()));
}

// Title and switch change together so that the row looks and behaves as one. A null element is a
// row that was never built and is skipped. The setting's value is not touched.
void SetSwitchEnabled(CheckBoxElement* element, bool on) {
    if (element) {
        element->TitleItem()->setEnabled(on);
        element->Switch()->setEnabled(on);
    }
}

// A missing model counts as off, which keeps the rows depending on it disabled.
bool IsChecked(const ZvPropRef<IZvPropModelBinary>& model) {
    return model && model->IsChecked();
}

}  // namespace

// --- the factory ---

MContainer* SettingsWidgetItemFactory::CreateGroup(const QString& title) {
    // Made without a parent; AddGroup hands the group over to the page's layout.
    auto* group = new MContainer();
    group->setStyleName(QStringLiteral("CommonLargePanelInverted"));
    group->setHeaderVisible(true);
    group->setTitle(title);
    return group;
}

// The button stands between two equal stretches, so the order of the three additions matters. The
// caller owns the returned row until it places it; the button argument may be null if the button
// itself is not needed.
MLayout* SettingsWidgetItemFactory::CreateButtonRow(const QString& text, MButton** button) {
    auto* row = new MLayout();
    auto* policy = new MLinearLayoutPolicy(row, Qt::Horizontal);
    row->addStretch(3);
    auto* made = new MButton(text);
    made->setStyleName(QStringLiteral("CommonSingleButtonInverted"));
    policy->addItem(made, Qt::AlignHCenter);
    row->addStretch(3);
    if (button) {
        *button = made;
    }
    return row;
}

// --- the page ---

SettingsWidgetOrila::SettingsWidgetOrila(const RefPtr<ZvAppContext>& context,
                                         QGraphicsItem* parent)
    : MWidget(parent),
      ZvSettingsBase(context),
      dialogState(new ZvDialogStateOrila(DialogContextOf(context))),
      factory(new SettingsWidgetItemFactory()),
      appContext(context) {
    setObjectName(QStringLiteral("ZorvoSettingsWidget"));
}

SettingsWidgetOrila::~SettingsWidgetOrila() {
    // Must come first: CloseDialogs works through dialogState and enabledLanguages, which are
    // released further down.
    CloseDialogs();
    appContext.Release();
    factory.Release();
    dialogState.Release();
    keySwitches.clear();
    keySliders.clear();
    keyMultis.clear();
    keyCombos.clear();
    traceAlpha.Release();
    traceThickness.Release();
    traceExpiry.Release();
    traceFadeOut.Release();
    traceColor.Release();
    traceStyle.Release();
    traceLength.Release();
    operation.Release();
    autoCaps.Release();
    autoCorrection.Release();
    showSuggestion.Release();
    prediction.Release();
    autoSpace.Release();
    enabledLanguages.Release();
    language.Release();
}

void SettingsWidgetOrila::CloseDialogs() {
    if (dialogState) {
        dialogState->CloseDialog();
    }
    // The element can outlive its dialog, as Dialog() gives null once the toolkit has destroyed
    // it. Both are therefore tested.
    if (enabledLanguages && enabledLanguages->Dialog()) {
        enabledLanguages->Dialog()->close();
    }
}

// Copies the text, integer and boolean properties by name, and the set of enabled languages.
// Properties of another type are left out, so a restore does not touch them either.
ZvSettingsSnapshot SettingsWidgetOrila::TakeSnapshot() const {
    ZvSettingsSnapshot snapshot;
    // Only the concrete registry can list its property names. The cast also gives null when props
    // is null, so this one test covers both cases.
    const auto* registry = dynamic_cast<const ZvProps*>(props.Get());
    if (!registry) {
        return snapshot;
    }
    for (const QString& name : registry->GetPropNames()) {
        switch (props->GetPropType(name)) {
            case IZvProp::kText: snapshot.values.insert(name, props->GetString(name)); break;
            case IZvProp::kInt: snapshot.values.insert(name, props->GetInt(name)); break;
            case IZvProp::kBool: snapshot.values.insert(name, props->GetBool(name)); break;
            default: break;
        }
    }
    if (languages) {
        snapshot.enabledLanguages = languages->GetEnabledSet();
    }
    // RestoreSnapshot ignores a snapshot without this mark, so it is set only after the values
    // have been collected.
    snapshot.taken = true;
    return snapshot;
}

// Writes back only the values that differ, so an unchanged property is not set again. Properties
// that appeared after the snapshot keep their value, because the loop runs over the snapshot's
// names and not the registry's.
void SettingsWidgetOrila::RestoreSnapshot(const ZvSettingsSnapshot& snapshot) {
    if (!snapshot.taken || !props) {
        return;
    }
    for (auto it = snapshot.values.cbegin(); it != snapshot.values.cend(); ++it) {
        const QString& name = it.key();
        // The type is asked again at restore time and decides how the stored variant is converted.
        // A name whose type is none of these three is skipped.
        switch (props->GetPropType(name)) {
            case IZvProp::kText:
                if (props->GetString(name) != it.value().toString()) {
                    props->SetString(name, it.value().toString());
                }
                break;
            case IZvProp::kInt:
                if (props->GetInt(name) != it.value().toInt()) {
                    props->SetInt(name, it.value().toInt());
                }
                break;
            case IZvProp::kBool:
                if (props->GetBool(name) != it.value().toBool()) {
                    props->SetBool(name, it.value().toBool());
                }
                break;
            default:
                break;
        }
    }
    // The enabled languages are kept apart from the property values and have their own Commit,
    // which is needed only when the set really changed.
    if (languages && languages->GetEnabledSet() != snapshot.enabledLanguages) {
        languages->SetEnabledSet(snapshot.enabledLanguages);
        languages->Commit();
    }
    Save();
}

void SettingsWidgetOrila::SetItemText(IZvSwitchableKey& /*switchable*/, const QString& /*text*/) {}

// The models are updated before the base class does its part. The base call is made even without
// props. UpdateEnabledStates ends here too, so a language change also passes through this method.
void SettingsWidgetOrila::retranslateUi() {
    if (props) {
        props->UpdateModels();
    }
    MWidget::retranslateUi();
}

// Creates the element for a model and places it. The field keeps the counted reference while the
// layout receives only the root item. With a null model the field is left as it was, which is why
// callers test it before connecting signals.
template <class Element, class Model>
void SettingsWidgetOrila::Add(MLinearLayoutPolicy& policy, RefPtr<Element>& field, Model* model) {
    if (!model) {
        return;
    }
    field = new Element(ZvPropRef<Model>(model));
    policy.addItem(field->RootItem());
}

bool SettingsWidgetOrila::BuildPage() {
    if (built) {
        return true;
    }
    // Set before any row is made, so a further call returns at once and cannot add the groups
    // twice.
    built = true;
    pageLayout = new MLayout(this);
    pagePolicy = new MLinearLayoutPolicy(pageLayout, Qt::Vertical);
    pageLayout->setContentsMargins(8, 4, 8, 4);
    pagePolicy->setSpacing(8);

    AddGroup(GetResourceText(32), [this](MLinearLayoutPolicy& policy) {
        Add(policy, language, langModel.Get());
        if (language) {
            connect(language->ComboBox(), &MComboBox::currentIndexChanged, this,
                    &SettingsWidgetOrila::OnSelectLang);
        }
        if (enabledLangsModel) {
            enabledLanguages = new MultiSelectionDialogElement(enabledLangsModel, appContext);
            policy.addItem(enabledLanguages->RootItem());
            // Accepting the dialog may change which languages can be chosen, so the handler
            // refreshes the language box as well as this row.
            if (MDialog* dialog = enabledLanguages->Dialog()) {
                connect(dialog, &MDialog::accepted, this,
                        &SettingsWidgetOrila::OnEnabledLangsChanged);
            }
        }
    });
    AddGroup(GetResourceText(40), [this](MLinearLayoutPolicy& policy) {
        Add(policy, prediction, predictionModel.Get());
        Add(policy, autoCorrection, autoCorrectionModel.Get());
        Add(policy, showSuggestion, showSuggestionModel.Get());
        if (prediction) {
            connect(prediction->Switch(), &MButton::toggled, this,
                    &SettingsWidgetOrila::OnToggleEnablePrediction);
        }
        if (autoCorrection) {
            connect(autoCorrection->Switch(), &MButton::toggled, this,
                    &SettingsWidgetOrila::OnToggleEnableAutoCorrection);
        }
        Add(policy, autoSpace, autoSpaceModel.Get());
        Add(policy, autoCaps, autoCapsModel.Get());
        Add(policy, operation, operationModel.Get());
    });
    if (showTracePath) {
        AddGroup(tr("Finger Trace"), [this](MLinearLayoutPolicy& policy) {
            Add(policy, traceLength, traceLengthModel.Get());
            Add(policy, traceStyle, traceStyleModel.Get());
            if (traceStyle) {
                connect(traceStyle->ComboBox(), &MComboBox::currentIndexChanged, this,
                        &SettingsWidgetOrila::OnSelectTraceStyle);
            }
            // The five rows below bind to the switchable models, so these must be set to the
            // current style before the rows are created.
            SelectTraceStyleModels();
            // The casts make the template deduce the interface type that the element's constructor
            // expects, not the switch's own class. A null pointer stays null through the cast, and
            // Add then skips the row.
            Add(policy, traceColor, static_cast<IZvPropModelSelectable*>(colorSwitch.Get()));
            Add(policy, traceAlpha, static_cast<IZvPropModelInt*>(opacitySwitch.Get()));
            Add(policy, traceThickness, static_cast<IZvPropModelInt*>(thicknessSwitch.Get()));
            Add(policy, traceFadeOut, static_cast<IZvPropModelBinary*>(fadeOutSwitch.Get()));
            Add(policy, traceExpiry, static_cast<IZvPropModelBinary*>(expirySwitch.Get()));
        });
    }
    if (showDebug) {
        QStringList keys{"test.locale", "kb.debug.gridlines", "kb.debug.draw.regions",
                         "panel.show.frame"};
        // The gesture switch needs both showDebug and showGesture. The Swipe Gesture group further
        // down depends on showGesture alone, so with showDebug off only that group appears.
        if (showGesture) {
            keys << QStringLiteral("switch.gesture");
        }
        AddKeyGroup(tr("Debug"), keys);
    }
    if (showExtra) {
        AddKeyGroup(tr("Choice widget"),
                    {"choice.show.auto", "choice.overshoot.enable", "choice.switch.in.enable",
                     "choice.switch.out.enable", "choice.switch.between.enable"});
        AddKeyGroup(tr("Key bubble"), {"bubble.key.moveglow.enable",
                                       "bubble.key.effect.rotation.enable", "bubble.key.ms.show",
                                       "bubble.key.ms.hide"});
        AddKeyGroup(tr("Misc"), {"kb.idle.enable"});
    }
    if (showGesture) {
        AddKeyGroup(tr("Swipe Gesture"),
                    {"switch.gesture.swipe.thresh.init", "switch.gesture.swipe.thresh.start",
                     "switch.gesture.swipe.thresh.angle", "switch.gesture.swipe.timeout",
                     "switch.gesture.thresh.finish"});
    }
    // Runs after the groups are filled, because it can only enable or disable rows that already
    // exist.
    UpdateEnabledStates();
    // The factory writes the new button into aboutButton, which the connect on the next line
    // relies on.
    pagePolicy->addItem(factory->CreateButtonRow(GetResourceText(0), &aboutButton));
    connect(aboutButton, &MButton::clicked, this, &SettingsWidgetOrila::OnShowAbout);
    setLayout(pageLayout);
    return true;
}

// Calls fill before returning, so a lambda may safely capture the caller's locals by reference.
// The group is added to the page even if fill places no row in it.
void SettingsWidgetOrila::AddGroup(const QString& title,
                                   const std::function<void(MLinearLayoutPolicy&)>& fill) {
    MContainer* group = factory->CreateGroup(title);
    auto* inner = new MLayout();
    auto* policy = new MLinearLayoutPolicy(inner, Qt::Vertical);
    fill(*policy);
    group->centralWidget()->setLayout(inner);
    pagePolicy->addItem(group);
    groups << group;
}

// Records under the title only the names that really got a row, in page order; keys without a
// usable model are missing from the record.
void SettingsWidgetOrila::AddKeyGroup(const QString& title, const QStringList& keys) {
    QStringList placed;
    AddGroup(title, [this, &keys, &placed](MLinearLayoutPolicy& policy) {
        FillFromKeys(policy, keys, placed);
    });
    groupKeys.insert(title, placed);
}

// Looks up what kind of model stands behind each key and makes the matching element: a combo box,
// a multi-selection row, a slider or a switch. A key of another kind, or one whose model is not
// found, is passed over without a gap.
void SettingsWidgetOrila::FillFromKeys(MLinearLayoutPolicy& policy, const QStringList& keys,
                                       QStringList& placed) {
    if (!props) {
        return;
    }
    for (const QString& key : keys) {
        // The lower-case form is used throughout: for the lookup, as the key of the element maps
        // and in the list of placed names.
        const QString name = key.toLower();
        SettingsElement* made = nullptr;
        switch (props->GetModelKind(name)) {
            case IZvPropModel::kSelectable:
                if (const auto model = props->FindSelectableModel(name)) {
                    // The map holds the reference that keeps the element alive; the raw pointer
                    // serves only to place it in the layout below.
                    made = keyCombos.insert(name, new ComboBoxElement(model)).value().Get();
                }
                break;
            case IZvPropModel::kMultiSelectable:
                if (const auto model = props->FindMultiSelectableModel(name)) {
                    made = keyMultis.insert(name, new MultiSelectionDialogElement(model, appContext))
                               .value()
                               .Get();
                }
                break;
            case IZvPropModel::kInt:
                if (const auto model = props->FindIntModel(name)) {
                    made = keySliders.insert(name, new SliderElement(model)).value().Get();
                }
                break;
            case IZvPropModel::kBinary:
                if (const auto model = props->FindBinaryModel(name)) {
                    made = keySwitches.insert(name, new CheckBoxElement(model)).value().Get();
                }
                break;
            default:
                break;
        }
        if (made) {
            policy.addItem(made->RootItem());
            placed << name;
        }
    }
}

// Works out which switches can be used from the current language and the models. For a language
// with bits 4 and 8 set and bit 2 clear, spacing, capitals and prediction are all enabled.
void SettingsWidgetOrila::UpdateEnabledStates() {
    SetSwitchEnabled(autoSpace.Get(), HasLanguageCapability(kCapabilitySpacing));
    // Bit 2 marks a language without letter case (Chinese, Japanese): capitals need it clear.
    SetSwitchEnabled(autoCaps.Get(), !HasLanguageCapability(kCapabilityUncased));
    const bool predicts = HasLanguageCapability(kCapabilityPrediction);
    SetSwitchEnabled(prediction.Get(), predicts);
    // The three settings form a chain: auto-correction needs prediction switched on, and showing
    // the suggestion also needs auto-correction on. With prediction on and auto-correction off,
    // the auto-correction row is enabled and the suggestion row disabled. If the language cannot
    // predict, both are disabled whatever their models say.
    if (predicts && IsChecked(predictionModel)) {
        SetSwitchEnabled(autoCorrection.Get(), true);
        SetSwitchEnabled(showSuggestion.Get(), IsChecked(autoCorrectionModel));
    } else {
        SetSwitchEnabled(autoCorrection.Get(), false);
        SetSwitchEnabled(showSuggestion.Get(), false);
    }
    retranslateUi();
}

void SettingsWidgetOrila::OnSelectLang(int idxLang) {
    if (idxLang < 0) {
        return;
    }
    // The language has to be selected first, because the capabilities tested next are those of the
    // current language.
    SelectLanguage(idxLang);
    UpdateEnabledStates();
}

void SettingsWidgetOrila::OnEnabledLangsChanged() {
    if (language) {
        language->Refresh();
    }
    if (enabledLanguages) {
        enabledLanguages->Refresh();
    }
}

// The order matters: the style is stored, the per-style models are switched to it, and only then
// do the rows read them. Refreshing earlier would show the previous style's values. A negative
// index stores nothing, but the rows are still refreshed.
void SettingsWidgetOrila::OnSelectTraceStyle(int idxTracer) {
    if (traceStyleModel && idxTracer >= 0) {
        traceStyleModel->SetSelected(idxTracer);
    }
    SelectTraceStyleModels();
    // The casts give the list one common element type, which the range loop needs to deduce it.
    // Rows that were never built are null and skipped.
    for (SettingsElement* element :
         {static_cast<SettingsElement*>(traceColor.Get()),
          static_cast<SettingsElement*>(traceAlpha.Get()),
          static_cast<SettingsElement*>(traceThickness.Get()),
          static_cast<SettingsElement*>(traceFadeOut.Get()),
          static_cast<SettingsElement*>(traceExpiry.Get())}) {
        if (element) {
            element->Refresh();
        }
    }
}

void SettingsWidgetOrila::OnShowAbout() {
    if (dialogState) {
        dialogState->ShowAbout(false);
    }
}

void SettingsWidgetOrila::OnToggleShowPredictedWord(bool /*isEnabled*/) {}

void SettingsWidgetOrila::OnToggleEnablePrediction(bool isEnabled) {
    if (predictionModel) {
        // Stored before the update, because UpdateEnabledStates reads the model and not the
        // signal's argument.
        predictionModel->SetChecked(isEnabled);
    }
    UpdateEnabledStates();
}

// Only the suggestion row depends on auto-correction, so a full update is not needed. The state
// comes from the model, as it does in UpdateEnabledStates.
void SettingsWidgetOrila::OnToggleEnableAutoCorrection(bool /*isEnabled*/) {
    SetSwitchEnabled(showSuggestion.Get(), IsChecked(autoCorrectionModel));
}

void SettingsWidgetOrila::OnToggleAutoCorrection(bool /*isEnabled*/) {}

/*
 * Binds settings models to touch controls, one element per kind of setting. Each element keeps a
 * reference to its model and builds its widgets; Refresh copies the model into them, and signal
 * handlers write the user's changes back. The combo box, switch and slider fill their widgets
 * before connecting the change signal, then call the handler once by hand with the model's own
 * value. The multi-selection instead works on a dialog and writes to the model only when that
 * dialog is accepted. RootItem gives the piece that goes into the page's layout.
 */
#include "platform/settings/SettingsElements.h"

#include <QGraphicsLinearLayout>
#include <QItemSelectionModel>

#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MComboBox.h"
#include "platform/sdk/touch/MContentItem.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MImageWidget.h"
#include "platform/sdk/touch/MLayout.h"
#include "platform/sdk/touch/MList.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSlider.h"
#include "platform/settings/SettingsList.h"
#include "ui/context/AppContext.h"
#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

namespace {

// A title that only shows: the finger reaches the control beside it.
MBasicListItem* NewTitleItem() {
    auto* item = new MBasicListItem(MBasicListItem::SingleTitle);
    item->setStyleName(QStringLiteral("CommonBasicListItemInverted"));
    item->setAcceptTouchEvents(false);
    // Touch and mouse input arrive separately, so both have to be refused.
    item->setAcceptedMouseButtons(Qt::NoButton);
    return item;
}

}  // namespace

// --- the base ---

SettingsElement::SettingsElement() = default;

SettingsElement::~SettingsElement() = default;

// Ignores the change by default; of the elements here only the switch overrides it.
void SettingsElement::OnPropChanged(const ZvPropRef<IZvProp>& /*prop*/) {}

// --- the combo box ---

ComboBoxElement::ComboBoxElement(const ZvPropRef<IZvPropModelSelectable>& model)
    : comboBox(new MComboBox()), model(model) {
    comboBox->setStyleName(QStringLiteral("CommonComboBoxInverted"));
    // Filled before the connection exists, so the first fill does not come back through OnSelect.
    Refresh();
    selectConnection =
        connect(comboBox, &MComboBox::currentIndexChanged, this, &ComboBoxElement::OnSelect);
    connect(comboBox, &MComboBox::dismissed, this, &ComboBoxElement::OnDismissed);
    OnSelect(model->GetSelected());
}

ComboBoxElement::~ComboBoxElement() {
    // The page may have deleted the box already; the connection knows.
    disconnect(selectConnection);
    model.Release();
}

void ComboBoxElement::Refresh() {
    model->Commit();
    // The index is read before the texts and options are rebuilt and put back afterwards. With
    // index 2 selected, clearing the box reports -1, which OnSelect drops, and then 2 is restored
    // in the model and shown.
    const int selected = model->GetSelected();
    model->InitTexts();
    // Clearing tells -1, which the element never passes on.
    comboBox->clear();
    comboBox->addItems(model->GetOptions());
    model->SetSelected(selected);
    comboBox->setTitle(model->GetLabel());
    // Asks the model again instead of using the saved index, so the box shows what the model
    // actually holds.
    comboBox->setCurrentIndex(model->GetSelected());
}

QGraphicsLayoutItem* ComboBoxElement::RootItem() const {
    return comboBox;
}

void ComboBoxElement::OnSelect(int idx) {
    // A negative index means that no row is current and is not a choice to store.
    if (idx >= 0) {
        model->SetSelected(idx);
    }
}

void ComboBoxElement::OnDismissed() {}

// --- the switch ---

CheckBoxElement::CheckBoxElement(const ZvPropRef<IZvPropModelBinary>& model)
    : row(new QGraphicsLinearLayout(Qt::Horizontal)),
      titleItem(NewTitleItem()),
      switchButton(new MButton()),
      model(model) {
    switchButton->setViewType(QLatin1String(MButton::switchType));
    switchButton->setCheckable(true);
    switchButton->setStyleName(QStringLiteral("CommonRightSwitchInverted"));
    row->addItem(titleItem);
    row->setAlignment(titleItem, Qt::AlignCenter);
    row->addItem(switchButton);
    row->setAlignment(switchButton, Qt::AlignCenter);
    Refresh();
    connect(switchButton, &MButton::toggled, this, &CheckBoxElement::OnToggled);
    // Passes the model's own state through the write path once, as the other simple elements do.
    OnClicked(model->IsChecked());
}

CheckBoxElement::~CheckBoxElement() {
    // Lets go of the model only; the row and its two widgets are not deleted here.
    model.Release();
}

void CheckBoxElement::Refresh() {
    titleItem->setTitle(model->GetLabel());
    switchButton->setChecked(model->IsChecked());
}

void CheckBoxElement::OnPropChanged(const ZvPropRef<IZvProp>& /*prop*/) {
    // Setting the switch may come back through OnToggled, but with the value the model has just
    // reported.
    Refresh();
}

QGraphicsLayoutItem* CheckBoxElement::RootItem() const {
    return row;
}

void CheckBoxElement::OnClicked(bool val) {
    model->SetChecked(val);
}

void CheckBoxElement::OnToggled(bool isSet) {
    model->SetChecked(isSet);
}

// --- the slider ---

SliderElement::SliderElement(const ZvPropRef<IZvPropModelInt>& model)
    : layout(new MLayout()), titleItem(NewTitleItem()), slider(new MSlider()), model(model) {
    auto* policy = new MLinearLayoutPolicy(layout, Qt::Vertical);
    slider->setTitle(QString());
    slider->setStyleName(QStringLiteral("CommonSliderInverted"));
    slider->setAutoFillBackground(false);
    policy->addItem(titleItem, Qt::AlignLeft | Qt::AlignVCenter);
    policy->addItem(slider);
    Refresh();
    connect(slider, &MSlider::valueChanged, this, &SliderElement::OnSliderNewValue);
    // Needed for the first handle label: Refresh makes the label visible, but its text is set only
    // in the handler.
    OnSliderNewValue(model->GetValue());
}

SliderElement::~SliderElement() {
    model.Release();
}

void SliderElement::Refresh() {
    titleItem->setTitle(model->GetLabel());
    ZvPropIntValue range;
    model->GetRange(range);
    // The range goes in before the value, so that the value is set against the new ends and not
    // those of the previous range.
    slider->setRange(range.minimum, range.maximum);
    slider->setValue(range.value);
    slider->setHandleLabelVisible(true);
    // The ends are plain numbers; only the handle follows the locale.
    slider->setMinLabel(QString::number(range.minimum));
    slider->setMaxLabel(QString::number(range.maximum));
    slider->setMinLabelVisible(true);
    slider->setMaxLabelVisible(true);
}

QGraphicsLayoutItem* SliderElement::RootItem() const {
    return layout;
}

void SliderElement::OnSliderNewValue(int val) {
    const MLocale locale;
    // The model's format supplies the text around the number. With the format "%1 px" and a value
    // of 40 that the locale writes as "40", the label reads "40 px"; width 0 means no padding.
    slider->setHandleLabel(
        model->GetValueFormat().arg(locale.formatNumber(qlonglong(val)), 0, QLatin1Char(' ')));
    model->SetValue(val);
}

// --- the multi-selection ---

MultiSelectionDialogElement::MultiSelectionDialogElement(
    const ZvPropRef<IZvPropModelMultiSelectable>& model, const RefPtr<ZvAppContext>& context)
    : listItem(new ZvSettingslistItem(MBasicListItem::IconWithTitleAndSubtitle)),
      context(context),
      model(model) {
    auto* image = new MImageWidget();
    image->setStyleName(QStringLiteral("CommonComboBoxIconInverted"));
    listItem->setImageWidget(image);
    listItem->setTitle(model->GetLabel());
    listItem->setSubtitle(model->GetDescription());
    listItem->setStyleName(QStringLiteral("CommonBasicListItemInverted"));
    connect(listItem, &MBasicListItem::clicked, this,
            &MultiSelectionDialogElement::showSelectedKeyboardsDialog);

    dialog = new MDialog();
    // The list is made as the dialog's child, so deleting the dialog takes the list with it.
    list = new MList(dialog);
    auto* creator = new MSubViewCellCreator();
    {
        // This item exists only to be measured: its preferred size becomes the cell size, and it
        // is gone at the end of the block.
        MContentItem sample(MContentItem::IconAndTwoTextLabels);
        creator->setCellSize(sample.effectiveSizeHint(Qt::PreferredSize));
    }
    list->setCellCreator(creator);
    list->setSelectionMode(MList::MultiSelection);
    dialog->setCentralWidget(list);
    dialog->addButton(M::DoneButton);
    // updateSelectedKeyboards has two overloads, so the one that takes the index must be named.
    connect(list.data(), &MList::itemClicked, this,
            qOverload<const QModelIndex&>(&MultiSelectionDialogElement::updateSelectedKeyboards));
    // The only route from the list to the model. Clicking rows changes nothing but the list's
    // selection until the dialog is accepted.
    connect(dialog.data(), &MDialog::accepted, this, &MultiSelectionDialogElement::selectKeyboards);
}

MultiSelectionDialogElement::~MultiSelectionDialogElement() {
    // Nothing else owns the dialog (and the list in it).
    delete dialog.data();
    list.clear();
    dialog.clear();
    model.Release();
    context.Release();
}

MDialog* MultiSelectionDialogElement::Dialog() const {
    return dialog;
}

MList* MultiSelectionDialogElement::List() const {
    return list;
}

void MultiSelectionDialogElement::Refresh() {
    // The texts are rebuilt before they are read. The rows are not touched here, since they are
    // made anew at each opening.
    model->InitTexts();
    listItem->setTitle(model->GetLabel());
    listItem->setSubtitle(model->GetDescription());
}

QGraphicsLayoutItem* MultiSelectionDialogElement::RootItem() const {
    return listItem;
}

void MultiSelectionDialogElement::showSelectedKeyboardsDialog() {
    if (list) {
        // Each opening starts from the model's current options and selection, so picks left
        // unaccepted last time are dropped.
        auto* rows = new ZvViewModel(model->GetOptions(), list);
        list->setItemModel(rows);
        // Fetched after the new rows are set, because a selection model works only with indexes of
        // its own item model.
        if (QItemSelectionModel* selection = list->selectionModel()) {
            selection->clear();
            for (int row : model->GetSelection()) {
                // Select adds to what is already selected, so a stored selection of 0 and 2 ends
                // with both rows marked.
                selection->select(rows->index(row, 0), QItemSelectionModel::Select);
            }
        }
    }
    updateSelectedKeyboards(QModelIndex());
    if (dialog) {
        // The dialog must outlive its closing, as the next click shows the same one again and the
        // destructor deletes it.
        dialog->appear(MSceneWindow::KeepWhenDone);
    }
}

// The clicked index plays no part; only the dialog's title is set again.
void MultiSelectionDialogElement::updateSelectedKeyboards(const QModelIndex& /*index*/) {
    if (!list || !dialog) {
        return;
    }
    // Context, engine and resource may each be missing, and any gap in the chain leads to an empty
    // title instead of a call on null.
    const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
    const ZvFaceRef<IZvResource> resource =
        engine ? engine->GetResource() : ZvFaceRef<IZvResource>();
    dialog->setTitle(resource ? zorvo::FromStr(resource->GetString(26)) : QString());
}

void MultiSelectionDialogElement::updateSelectedKeyboards() {
    updateSelectedKeyboards(QModelIndex());
}

void MultiSelectionDialogElement::selectKeyboards() {
    // Without the list there is no selection to read, so the model keeps the one it has.
    if (!list) {
        return;
    }
    QList<int> rows;
    if (QItemSelectionModel* selection = list->selectionModel()) {
        // Qt does not sort the selected indexes, so the rows may reach the model out of order.
        // With nothing selected the loop adds none and the model gets an empty list.
        for (const QModelIndex& index : selection->selectedIndexes()) {
            rows << index.row();
        }
    }
    model->SetSelection(rows);
}

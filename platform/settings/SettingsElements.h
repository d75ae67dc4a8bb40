#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

class MBasicListItem;
class MButton;
class MComboBox;
class MDialog;
class MLayout;
class MList;
class MSlider;
class QGraphicsLayoutItem;
class QGraphicsLinearLayout;
class ZvAppContext;
class ZvSettingslistItem;

// One row of the settings page: a toolkit control bound to one value model. Every change the user
// makes goes into the model at once; Refresh reads the model again. The controls are made without
// parent: the page that lays out the root item owns them. UI thread only.
class SettingsElement : public QObject, public IZvPropWatcher, public RefCounted {
    Q_OBJECT
public:
    SettingsElement();
    ~SettingsElement() override;

    virtual void Refresh() = 0;
    // Nothing here; the switch re-reads its model.
    virtual void OnPropChanged(const ZvPropRef<IZvProp>& prop) override;
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // What the page adds to its layout.
    virtual QGraphicsLayoutItem* RootItem() const = 0;
};

class ComboBoxElement : public SettingsElement {
    Q_OBJECT
public:
    explicit ComboBoxElement(const ZvPropRef<IZvPropModelSelectable>& model);
    ~ComboBoxElement() override;

    // The options again, the model's selection kept.
    void Refresh() override;
    QGraphicsLayoutItem* RootItem() const override;
    MComboBox* ComboBox() const { return comboBox; }

public slots:
    // A negative index (an emptied box) never reaches the model.
    void OnSelect(int idx);
    void OnDismissed();

private:
    MComboBox* comboBox;
    QMetaObject::Connection selectConnection;
    ZvPropRef<IZvPropModelSelectable> model;
};

class CheckBoxElement : public SettingsElement {
    Q_OBJECT
public:
    explicit CheckBoxElement(const ZvPropRef<IZvPropModelBinary>& model);
    ~CheckBoxElement() override;

    void Refresh() override;
    void OnPropChanged(const ZvPropRef<IZvProp>& prop) override;
    QGraphicsLayoutItem* RootItem() const override;
    MBasicListItem* TitleItem() const { return titleItem; }
    MButton* Switch() const { return switchButton; }

public slots:
    void OnClicked(bool val);
    void OnToggled(bool isSet);

private:
    QGraphicsLinearLayout* row;
    MBasicListItem* titleItem;
    MButton* switchButton;
    ZvPropRef<IZvPropModelBinary> model;
};

class SliderElement : public SettingsElement {
    Q_OBJECT
public:
    explicit SliderElement(const ZvPropRef<IZvPropModelInt>& model);
    ~SliderElement() override;

    void Refresh() override;
    QGraphicsLayoutItem* RootItem() const override;
    MBasicListItem* TitleItem() const { return titleItem; }
    MSlider* Slider() const { return slider; }

public slots:
    // The handle shows the value in the model's format, in the locale's digits, and the model
    // takes it; also while the handle is dragged.
    void OnSliderNewValue(int val);

private:
    MLayout* layout;
    MBasicListItem* titleItem;
    MSlider* slider;
    ZvPropRef<IZvPropModelInt> model;
};

class MultiSelectionDialogElement : public SettingsElement {
    Q_OBJECT
public:
    MultiSelectionDialogElement(const ZvPropRef<IZvPropModelMultiSelectable>& model,
                                const RefPtr<ZvAppContext>& context);
    ~MultiSelectionDialogElement() override;

    void Refresh() override;
    QGraphicsLayoutItem* RootItem() const override;
    ZvSettingslistItem* ListItem() const { return listItem; }
    // Null once the toolkit destroyed them.
    MDialog* Dialog() const;
    // The element deletes its dialog.
    MList* List() const;

public slots:
    // Fills the list from the model, selects the model's rows and shows the dialog.
    void showSelectedKeyboardsDialog();
    void updateSelectedKeyboards(const QModelIndex& index);
    void updateSelectedKeyboards();
    // The rows selected in the list become the model's selection.
    void selectKeyboards();

private:
    ZvSettingslistItem* listItem;
    QPointer<MDialog> dialog;
    RefPtr<ZvAppContext> context;
    ZvPropRef<IZvPropModelMultiSelectable> model;
    QPointer<MList> list;
};

using SettingsElementRef = RefPtr<SettingsElement>;

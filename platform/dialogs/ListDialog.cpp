/*
 * Shows a popup list and turns a pick into a call on the subclass. LoadItems pulls texts and the
 * current row through GetItems; the finished signal reaches HandleResult, which passes the row to
 * SelectItem. In the language list, rows are positions among the enabled languages and have to be
 * translated to and from language indexes.
 */
#include "platform/dialogs/ListDialog.h"

#include <QStringListModel>

#include "platform/windows/RegionTracker.h"
#include "ui/context/AppContext.h"
#include "ui/engine/Engine.h"

ListDialogBaseOrila::ListDialogBaseOrila(const RefPtr<ZvAppContext>& context)
    : ZvAppObjectOrila(context) {
    setCloseButtonVisible(true);
    setVisible(false);
    connect(this, &MDialog::finished, this, &ListDialogBaseOrila::HandleResult);
    RegionTracker::instance().addRegion(this);
    setModal(true);
}

ListDialogBaseOrila::~ListDialogBaseOrila() {
    QAbstractItemModel* model = itemModel();
    // Detached before the delete, so the list does not hold a deleted model.
    setItemModel(nullptr);
    delete model;
}

void ListDialogBaseOrila::LoadItems() {
    delete itemModel();
    auto* model = new QStringListModel;
    setItemModel(model);
    QStringList items;
    // GetItems is pure virtual in this class, so LoadItems must not be called from this
    // constructor.
    const int current = GetItems(items);
    model->setStringList(items);
    setCurrentIndex(model->index(current, 0));
}

void ListDialogBaseOrila::HandleResult(int result) {
    if (result != M::OkButton) {
        return;
    }
    const int row = currentIndex().row();
    // The row is -1 when no entry is current.
    if (row >= 0) {
        SelectItem(row);
    }
}

LangListDialogOrila::LangListDialogOrila(const RefPtr<ZvAppContext>& context)
    : ListDialogBaseOrila(context), context(context) {
    if (context) {
        if (const ZvFaceRef<IZvEngine> engine = context->GetEngine()) {
            languages = engine->GetLanguages();
        }
    }
    setTitle(LoadResourceString(kTitleText));
}

LangListDialogOrila::~LangListDialogOrila() = default;

int LangListDialogOrila::GetItems(QStringList& items) {
    if (!languages) {
        return -1;
    }
    languages->Load();
    items = languages->GetEnabledNames();
    // If languages 0, 2 and 5 are enabled in that order and 5 is current, the marked row is 2.
    return languages->PositionInOrder(languages->GetCurrentIndex());
}

void LangListDialogOrila::SelectItem(int row) {
    if (!languages || row == languages->PositionInOrder(languages->GetCurrentIndex())) {
        return;
    }
    // The list can have changed since the rows were loaded; a row it no longer has picks
    // nothing rather than no language.
    const int language = languages->EnabledAt(row);
    if (language < 0) {
        return;
    }
    languages->SetCurrentIndex(language);
    languages->Commit();
    // A context without this interface still gets the engine's change; only the platform is not
    // told.
    if (auto* publisher = dynamic_cast<IZvInputLanguagePublisher*>(context.Get())) {
        publisher->PublishInputLanguage(language);
    }
}

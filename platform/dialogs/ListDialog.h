#pragma once

#include <QStringList>

#include "platform/dialogs/BaseDialog.h"
#include "platform/sdk/touch/MPopupList.h"
#include "ui/engine/LangInfo.h"

class ZvAppContext;

// What the language switcher asks of the platform context besides the framework's: the
// platform's input language follows the keyboard's. The platform context implements it.
class IZvInputLanguagePublisher {
public:
    // The installed language of that index becomes the platform's input language.
    virtual void PublishInputLanguage(int index) = 0;

protected:
    ~IZvInputLanguagePublisher() = default;
};

// A modal popup list of texts the subclass gives, its current entry marked, in the keyboard's
// screen region. A pick (a finish with OK) hands the picked row to the subclass; any other
// finish changes nothing. The popup owns the item model that LoadItems makes.
class ListDialogBaseOrila : public MPopupList, public ZvAppObjectOrila {
    Q_OBJECT
public:
    explicit ListDialogBaseOrila(const RefPtr<ZvAppContext>& context);
    ~ListDialogBaseOrila() override;

    // Replaces the item model (the one before is deleted) by a new one of the texts GetItems
    // gives, and marks the row it answers; a row outside the texts marks none.
    void LoadItems();

    // Fills the texts; answers the current row, negative for none.
    virtual int GetItems(QStringList& items) = 0;
    // The user picked this row.
    virtual void SelectItem(int row) = 0;

public slots:
    void HandleResult(int result);
};

// The keyboard's language switcher: the enabled languages in enabled order, the current one
// marked; a pick of another one makes it the current language of the engine and of the
// platform.
class LangListDialogOrila : public ListDialogBaseOrila {
    Q_OBJECT
public:
    // The title's resource text.
    static constexpr int kTitleText = 53;

    explicit LangListDialogOrila(const RefPtr<ZvAppContext>& context);
    ~LangListDialogOrila() override;

    // Reloads the list from the engine first.
    int GetItems(QStringList& items) override;
    // The marked row, or a row past the enabled languages, changes nothing.
    void SelectItem(int row) override;

private:
    ZvLangRef languages;
    RefPtr<ZvAppContext> context;
};

// The application context's input-method face: the engine's composing text goes to the editor,
// its candidates to the keyboard panel's choice bar.
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/keyboard/KeyboardPanelWidget.h"

bool ZvAppContext::IsChoiceWidgetWanted() {
    if (!config || !config->GetBool(QStringLiteral("choice.widget.enable"), false)) {
        return false;
    }
    // A field that hides its text (a password) shows no choices.
    return editor && !editor->IsTextHidden();
}

void ZvAppContext::SetInputMode(int mode) {
    inputMode = mode;
    // A bar that is not shown automatically stays up.
    if (keyboardPanel && config && !config->GetBool(QStringLiteral("choice.show.auto"), false) &&
        IsChoiceWidgetWanted()) {
        keyboardPanel->ShowChoiceBar(true, false);
        keyboardPanel->CancelChoiceBarAutoHide();
    }
}

void ZvAppContext::SetPreEdit(const ZvPreEditItems& items) {
    if (editor) {
        ZvEditRange attributes;
        attributes.state = -1;
        attributes.start = 0;
        attributes.length = 0;
        editor->SetPreEdit(items, attributes);
    }
}

void ZvAppContext::SetCandidateList(const ZvCandidateItems& items, int flag) {
    KeyboardPanelWidget* const panel = keyboardPanel.data();
    if (!panel) {
        return;
    }
    if (!IsChoiceWidgetWanted()) {
        panel->ShowChoiceBar(false, false);
        return;
    }
    if (choiceShowAuto && items.isEmpty()) {
        panel->RestartChoiceBarAutoHide();
    } else {
        panel->ShowChoiceBar(true, false);
        panel->CancelChoiceBarAutoHide();
    }

    ZvChoiceWidget* widget = panel->GetChoiceWidget();
    int animate = flag;
    bool fresh = false;
    if (!widget) {
        fresh = true;
        if (flag == 0) {
            animate = choiceSwitchIn ? 1 : 0;
        }
    } else if (flag == 0) {
        // An empty widget keeps one inert item for its height: the candidates it shows count.
        const bool wasEmpty = widget->GetShownCount() == 0;
        if (wasEmpty && !items.isEmpty()) {
            fresh = choiceSwitchIn;
        } else if (!wasEmpty && items.isEmpty()) {
            // A finger on an item of the old list must not see it emptied under it.
            fresh = choiceSwitchOut || widget->IsPressAnimating();
        } else {
            fresh = choiceSwitchBetween;
        }
    }
    if (fresh) {
        widget = panel->CreateChoiceWidget();
        if (!widget) {
            return;
        }
    }
    if (maxChoiceItems > 0 && items.size() > maxChoiceItems) {
        widget->SetItems(items.mid(0, maxChoiceItems));
    } else {
        widget->SetItems(items);
    }
    widget->ScrollToItem(0, ZvChoiceWidget::kDefaultTime, 0);
    if (fresh) {
        panel->ShowInChoiceBar(widget, animate == 0);
    }
}

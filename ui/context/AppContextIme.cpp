// The application context's input-method face: the engine's composing text goes to the editor,
// its candidates to the keyboard panel's choice bar.
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"

bool ZvAppContext::IsChoiceWidgetWanted() {
    if (!config || !config->GetBool(QStringLiteral("choice.widget.enable"), false)) {
        return false;
    }
    // A field that hides its text (a password) shows no choices.
    return editor && !editor->IsTextHidden();
}

void ZvAppContext::SetInputMode(int mode) {
    inputMode = mode;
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

void ZvAppContext::SetCandidateList(const ZvCandidateItems& /*items*/, int /*flag*/) {
    // The choice bar is the keyboard panel's; without a panel the list is dropped.
}

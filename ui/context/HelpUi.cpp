#include "ui/context/HelpUi.h"

#include "statemachine/EngineInterface.h"
#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

ZvHelpUi::ZvHelpUi(const ZvFaceRef<IZvEngine>& engine) {
    if (engine) {
        resource = engine->GetResource();
    }
}

ZvHelpUi::~ZvHelpUi() = default;

// The engine's help dialog has no show-pending of its own: the pending tip is popped and shown.
void ZvHelpUi::ShowNextTip() {
    ShowPendingHelpTip();
}

void ZvHelpUi::ShowPendingTip() {
    ShowPendingHelpTip();
}

void ZvHelpUi::ShowMore() {
    if (HasPendingHelpTip()) {
        ShowPendingTip();
    } else {
        ShowNextTip();
    }
}

void ZvHelpUi::MarkTipShown() {
    MarkHelpTipShown();
}

QString ZvHelpUi::GetText(int id) {
    return resource ? zorvo::FromStr(resource->GetString(id)) : QString();
}

QString ZvHelpUi::GetMoreTitle() {
    return GetText(HasPendingHelpTip() ? kMoreTipsTitle : kMoreHelpTitle);
}

/*
 * Passes the editor bridge's calls on to the application context it holds; with an empty reference
 * the getters answer with an empty reference or 0 and the other calls do nothing, so the bridge
 * need not test for a missing context.
 */
#include "platform/im/EditorAppContext.h"

#include "ui/config/Config.h"
#include "ui/context/AppContext.h"

ZvEditorAppContextOf::ZvEditorAppContextOf(const RefPtr<ZvAppContext>& context)
    : context(context) {}

ZvEditorAppContextOf::~ZvEditorAppContextOf() = default;

ZvFaceRef<IZvEngine> ZvEditorAppContextOf::GetEngine() {
    return context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
}

RefPtr<ZvConfig> ZvEditorAppContextOf::GetConfig() {
    return context ? context->GetConfig() : RefPtr<ZvConfig>();
}

int ZvEditorAppContextOf::GetInputMode() {
    return context ? context->GetInputMode() : 0;
}

void ZvEditorAppContextOf::SetCandidateList(const ZvCandidateItems& items, int flag) {
    if (context) {
        context->SetCandidateList(items, flag);
    }
}

int ZvEditorAppContextOf::ShowWarnEffect() {
    if (context) {
        context->ShowWarnEffect();
    }
    // The same answer with or without a context, as the interface promises 1.
    return 1;
}

void ZvEditorAppContextOf::DestroyChoiceListControl() {
    if (context) {
        context->DestroyChoiceListControl();
    }
}

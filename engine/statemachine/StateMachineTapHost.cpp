// What the tap search asks of the state machine: the choice list's first page, the editor
// field's kind and whether the typed word continues the text before the cursor.

#include "runtime/CharClass.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/StateMachine.h"

namespace {

constexpr int kDefaultFirstPage = 4;
// Field attributes that make a field restricted while the choice list is up.
constexpr int kRestrictingAttributes[] = {2, 3, 4, 9, 10};

}  // namespace

int ZVStateMachine::GetChoiceListFirstPageCount(int entries) const {
    return choiceListController != nullptr ? choiceListController->GetLayoutKind(entries)
                                           : kDefaultFirstPage;
}

bool ZVStateMachine::IsRestrictedField() const {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || !IsChoiceListActive()) {
        return false;
    }
    for (int attribute : kRestrictingAttributes) {
        if (integration->QueryFieldAttribute(attribute) != 0) {
            return true;
        }
    }
    const ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr && settings->GetFlags().correction == 0;
}

bool ZVStateMachine::IsWordContinuation() const {
    if (autoSpaceSetting != 0 && (modeFlags & kModeAutoSpaceOffOnce) == 0) {
        // The integration keeps no word-continuation flag of its own.
        return false;
    }
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr) {
        return false;
    }
    Str text;
    int offset = 0;
    int cursor = 0;
    int selectionEnd = 0;
    integration->GetTextAroundCursor(text, offset, cursor, selectionEnd, 0);
    return cursor > 0 && cursor <= text.GetLength() && IsLetterChar(text.GetAt(cursor - 1));
}

int ZVStateMachine::QueryFieldAttribute(int attribute) const {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    return integration != nullptr ? integration->QueryFieldAttribute(attribute) : 0;
}

// The flat interface's languages and help pages.

#include "statemachine/EngineLanguages.h"

#include "dbm/Dbm.h"
#include "dbm/UdbLanguageCodes.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/StateMachine.h"

namespace {

constexpr int kMessageLanguageFailed = 'R';

}  // namespace

int SwitchLanguage(const Str& englishName) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    const int result = dbm->SetLanguage(englishName, true);
    if (result == ZVDbm::kLanguageUnchanged) {
        return 1;
    }
    if (result == ZVDbm::kLanguageSwitched) {
        SwitchUdbLanguage(englishName, kLanguageColumnEnglish);
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->OnLanguageChanged();
        }
        return 1;
    }
    // The switch has told the user which file failed; the message key shows nothing more.
    if (ZVOS* os = GetOS()) {
        os->HandleCommandKey(1, kMessageLanguageFailed, Str());
    }
    return 0;
}

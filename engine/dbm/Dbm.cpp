#include "dbm/Dbm.h"

#include "dbm/Keyboard.h"

namespace {

constexpr uint32_t kSuffixClassBlockBytes = 4;

}  // namespace

ZVDbm::SearchVariables::SearchVariables() {
    suffixClassBits.Allocate(kSuffixClassBlockBytes, kSuffixClasses);
}

ZVDbm::ZVDbm() {
    static const int kinds[kKeyboardCount] = {Keyboard::kScaleLetters, Keyboard::kScaleNumber,
                                              Keyboard::kScaleEdit};
    for (int i = 0; i < kKeyboardCount; ++i) {
        keyboards[i].reset(new Keyboard());
        keyboards[i]->SetScalingKind(kinds[i]);
    }
    ReadScreenIni(-1);
}

ZVDbm::~ZVDbm() {
    SetCurrentKeyboard(kNoKeyboard);
}

void ZVDbm::SetCurrentKeyboard(int index) {
    ZVMutexLocker lock(dbmMutex);
    currentKeyboard = index;
}

void ZVDbm::AllocateUserWordSets() {
    sharedUserWords.Resize(kSharedUserWordBits);
    listedKeys.Resize(kListedKeyBits);
}

void ZVDbm::FreeUserWordSets() {
    sharedUserWords.Free();
    listedKeys.Free();
}

#include "dbm/Dbm.h"

namespace {

constexpr uint32_t kSuffixClassBlockBytes = 4;

}  // namespace

ZVDbm::SearchVariables::SearchVariables() {
    suffixClassBits.Allocate(kSuffixClassBlockBytes, kSuffixClasses);
}

ZVDbm::ZVDbm() = default;

ZVDbm::~ZVDbm() = default;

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

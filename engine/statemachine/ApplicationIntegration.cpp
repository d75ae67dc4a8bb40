#include "statemachine/ApplicationIntegration.h"

#include "statemachine/StickyKeys.h"

namespace {

// Sticky keys that travel with a key.
constexpr int kShiftKey = 0;
constexpr int kControlKey = 1;
constexpr int kSelectionModeKey = 11;
constexpr int kWordModeKey = 12;

int OffFlag(int stickyKey) {
    return ZVStickyKeys::IsActive(stickyKey) ? 0 : 1;
}

}  // namespace

bool ZVApplicationIntegration::SendKey(int code, int kind) {
    if (code == 0) {
        return false;
    }
    InvalidateTextCache();
    SendKeyEvent(code, OffFlag(kShiftKey), OffFlag(kControlKey),
                 ZVStickyKeys::IsActive(kSelectionModeKey) ? 1 : 0,
                 ZVStickyKeys::IsActive(kWordModeKey) ? 1 : 0, kind);
    return true;
}

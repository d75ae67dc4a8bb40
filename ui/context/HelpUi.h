#pragma once

#include "ui/runtime/RefCounted.h"

// The help pages' service of the application context: their dialogs and texts. Only the handle
// for now; the context answers none.
class ZvHelpUi : public RefCounted {
public:
    ZvHelpUi() = default;
    ZvHelpUi(const ZvHelpUi&) = delete;
    ZvHelpUi& operator=(const ZvHelpUi&) = delete;
};

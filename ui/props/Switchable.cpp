/*
 * Forwards the range query to the current model, or resets the result without one.
 */
#include "ui/props/Switchable.h"

void ZvPropModelSwitchableInt::GetRange(ZvPropIntValue& out) const {
    const ZvPropRef<IZvPropModelInt> model = GetCurrentModel();
    if (!model) {
        out = ZvPropIntValue();
        return;
    }
    model->GetRange(out);
}

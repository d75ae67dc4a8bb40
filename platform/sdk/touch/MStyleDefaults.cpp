/*
 * Builds the one defaults record on first call and shares it.
 */
#include "platform/sdk/touch/MStyleDefaults.h"

const MStyleDefaults& DefaultStyle() {
    static const MStyleDefaults defaults;
    return defaults;
}

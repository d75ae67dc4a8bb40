#pragma once

// The rectangle lives with the runtime, whose bridge and handler interfaces pass it.
#include "runtime/Rect.h"

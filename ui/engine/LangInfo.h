#pragma once

#include "ui/runtime/RefCounted.h"

// The installed and enabled languages as the engine reports them.
class IZvLang : public IRefCounted {};

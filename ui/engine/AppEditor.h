#pragma once

#include "ui/runtime/RefCounted.h"

// The engine's view of the application's text field, implemented by the platform's editor
// bridge.
class IZvAppEditor : public IRefCounted {};

using ZvAppEditorRef = RefPtr<IZvAppEditor, PointeeTraits<IRefCounted>>;

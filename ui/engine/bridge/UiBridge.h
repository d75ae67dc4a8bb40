#pragma once

// The UI bridge's own calls beside runtime/Bridge.h's.

// Whether the engine lists at least one installed language. UI thread.
bool HasInstalledLanguages();

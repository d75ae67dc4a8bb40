#pragma once

// The engine's version and the configuration it was built with, for diagnostics.
const char* GetEngineVersion();
const char* GetEngineBuildType();
const char* GetEngineCompiler();
// Comma-separated sanitizer list, empty for a plain build.
const char* GetEngineSanitizers();

#pragma once

#include "runtime/Str.h"
#include "ui/runtime/RefCounted.h"

// Texts that the UI shows in the language of the engine's help files (the settings page's title,
// the labels and descriptions of the engine's settings), by a small integer id.
class IZvResource : public IRefCounted {
public:
    // The help text of the id's code; the code itself when the help texts have none, and an empty
    // text for an unknown id.
    virtual Str GetString(int id) = 0;
};

// The table of ids 0 to 79 and their help-text codes. It keeps nothing: the texts follow the
// engine's help language. UI thread.
class ZvResource : public IZvResource, public RefCounted {
public:
    static constexpr int kResourceCount = 80;
    // The title of the settings page.
    static constexpr int kSettingsTitle = 58;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    Str GetString(int id) override;

    // The code of the id; empty for an unknown id.
    static const wchar_t* GetCode(int id);
};

#pragma once

#include <map>
#include <string>
#include <utility>

#include "runtime/Str.h"

// Stand-in for the help-text store until it lands: the object factory's creator makes none yet;
// one made by a derived factory answers the texts set on it, by section code.
class HelpTextStore {
public:
    ~HelpTextStore() = default;

    // The text of a one-character code with an argument: the text set for the character.
    Str GetTextForChar(wchar_t code, const Str& /*argument*/) const { return Find(Str(&code, 1)); }
    // The text of a two-character code.
    Str GetTextForCode(const Str& code) const { return Find(code); }

    void SetText(const Str& code, const Str& text) { texts[Key(code)] = text; }

private:
    static std::wstring Key(const Str& code) {
        return std::wstring(code.GetBufferPointer(), static_cast<size_t>(code.GetLength()));
    }
    Str Find(const Str& code) const {
        const auto found = texts.find(Key(code));
        return found != texts.end() ? found->second : Str();
    }

    std::map<std::wstring, Str> texts;
};

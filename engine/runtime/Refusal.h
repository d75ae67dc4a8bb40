#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvo {

// Why a reader refused an outside file. `what` is a static text; `offset` is where the fault
// lies: the field that holds a bad value or locates a table that does not fit, or the file's
// size when it ends too early.
struct Refusal {
    const char* what = nullptr;  // null: the file is sound
    uint32_t offset = 0;
    explicit operator bool() const { return what != nullptr; }
};

// Writes "<file> refused: <what> at offset <n>" through the engine's log (a warning).
void LogRefusal(const wchar_t* tag, const wchar_t* file, const Refusal& refusal);

// The refusal as "<what> at offset <n>" into out (size bytes, NUL-terminated, cut to fit); an
// empty text for a sound file.
void FormatRefusal(const Refusal& refusal, char* out, size_t size);

}  // namespace zorvo

#include "runtime/Refusal.h"

#include <cstdio>

#include "runtime/Bridge.h"

namespace zorvo {

void LogRefusal(const wchar_t* tag, const wchar_t* file, const Refusal& refusal) {
    if (!refusal) {
        return;
    }
    WriteEngineLog(kEngineLogWarning, tag, L"%s refused: %S at offset %u\n",
                   file != nullptr ? file : L"(no file)", refusal.what, refusal.offset);
}

void FormatRefusal(const Refusal& refusal, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return;
    }
    if (!refusal) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, size, "%s at offset %u", refusal.what, unsigned(refusal.offset));
}

}  // namespace zorvo

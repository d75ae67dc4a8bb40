/*
 * Sets a file aside under a fresh time-stamped name. The two public functions differ in the
 * function they pass on, a move or a copy; one shared loop builds the names and stops at the first
 * that works.
 */
#include "dbm/FileAside.h"

#include <ctime>

#include "runtime/Bridge.h"

namespace zorvo {

namespace {

// Further files of the same second get "-1", "-2", ...
constexpr int kAsideNameTries = 100;

// Local time as "YYYYMMDD-HHMMSS".
Str TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return Str(text);
}

bool KeepAsideStamped(const Str& name, const wchar_t* mark, Str* aside,
                      bool (*keep)(const Str& name, const Str& asideName)) {
    // Taken once, so that all tries share one stamp and differ by their suffix alone.
    const Str stamp = TimeStamp();
    for (int n = 0; n < kAsideNameTries; ++n) {
        Str candidate = name + mark + stamp;
        if (n > 0) {
            candidate += L'-';
            candidate.AppendInt(n);
        }
        if (EngineFileExists(candidate)) {
            continue;
        }
        // A failed move or copy goes on to the next suffix; aside is written on success alone.
        if (keep(name, candidate)) {
            if (aside != nullptr) {
                *aside = candidate;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

bool MoveFileAsideStamped(const Str& name, const wchar_t* mark, Str* aside) {
    return KeepAsideStamped(name, mark, aside, MoveEngineFileAside);
}

bool CopyFileAsideStamped(const Str& name, const wchar_t* mark, Str* aside) {
    return KeepAsideStamped(name, mark, aside, CopyEngineFileAside);
}

}  // namespace zorvo

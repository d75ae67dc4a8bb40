#pragma once

namespace CPE {

// Log levels: 0 failure, 1 progress and dumps, 2 detail.
class ILog {
public:
    virtual ~ILog() = default;
    virtual void Log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        = 0;
};

}  // namespace CPE

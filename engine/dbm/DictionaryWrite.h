#pragma once

#include "runtime/EngineServices.h"
#include "runtime/Mutex.h"

namespace zorvo {

// Around a write into the dictionaries that the trace search may read: the caller must hold the
// dictionary mutex already (reported when it does not); it is taken again, so that even then the
// write does not run beside a search.
class DictionaryWrite {
public:
    DictionaryWrite(ZVMutex& mutex, const char* file, int line) : mutex(mutex) {
        if (!mutex.IsHeldByCurrentThread()) {
            ReportAssertion(file, line, "dictionary mutex held by the caller");
        }
        mutex.Lock();
    }
    ~DictionaryWrite() { mutex.Unlock(); }
    DictionaryWrite(const DictionaryWrite&) = delete;
    DictionaryWrite& operator=(const DictionaryWrite&) = delete;

private:
    ZVMutex& mutex;
};

}  // namespace zorvo

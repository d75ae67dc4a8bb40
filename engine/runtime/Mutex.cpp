/*
 * Defines the mutex's defaulted constructor and destructor out of line.
 */
#include "runtime/Mutex.h"

ZVMutex::ZVMutex() = default;
ZVMutex::~ZVMutex() = default;

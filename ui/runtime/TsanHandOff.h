#pragma once

// Marks for ThreadSanitizer where work changes hands through Qt's event queue. Qt's queue is
// guarded by a bare futex that the sanitizer does not see, so without the marks every task that
// travels would be reported as a race between its maker and the thread that runs it. Outside
// sanitizer builds the marks are empty.

#if defined(__SANITIZE_THREAD__)
#define ZORVO_TSAN_HAND_OFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORVO_TSAN_HAND_OFF 1
#endif
#endif

#if defined(ZORVO_TSAN_HAND_OFF)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace zorvo {

// The giving thread, after its last write to what it hands over.
inline void MarkHandedOver(const void* token) {
#if defined(ZORVO_TSAN_HAND_OFF)
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

// The receiving thread, before its first read of it.
inline void MarkTakenOver(const void* token) {
#if defined(ZORVO_TSAN_HAND_OFF)
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

}  // namespace zorvo

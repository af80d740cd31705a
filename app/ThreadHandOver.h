// Qt's event queue hands a posted update from one thread to the window's thread through locks
// that the thread sanitizer cannot see (Qt itself is not built with it), so the hand-over is
// told to it: what the posting thread wrote before it posted is seen by the call. Nothing in
// other builds.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace windrel {

// The channel of the updates posted to the window.
inline char POSTED_UPDATES = 0;

inline void HandOverFrom(void* channel) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(channel);
#else
  (void)channel;
#endif
}

inline void HandOverTo(void* channel) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(channel);
#else
  (void)channel;
#endif
}

}  // namespace windrel

// GLib's locks shown to ThreadSanitizer, in the programs that run Pango under it: the test
// programs (tests/support/TestMain.cpp) and the page renderer. Compiled to nothing without
// ThreadSanitizer.
//
// Pango matches each new font pattern on a thread of its own and hands the result (strings
// that fontconfig copied there) to the thread laying out text through a GLib mutex and
// condition. GLib builds those on futexes, which the checker cannot see, so every first use
// of a font looked like a race. These stand in for GLib's functions (a program exports them,
// see cmake/Kqx.cmake, so that the libraries' calls reach them), tell the checker what they
// order and call GLib's own: the hand-over is seen as the lock it is, and no race needs to be
// suppressed.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KQX_GLIB_LOCKS_SEEN 1
#endif
#endif

#ifdef KQX_GLIB_LOCKS_SEEN
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdint>

namespace {

template <typename Function>
Function glibFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void g_mutex_lock(void* mutex) {
    static const auto lock = glibFunction<void (*)(void*)>("g_mutex_lock");
    lock(mutex);
    __tsan_acquire(mutex);
}

int g_mutex_trylock(void* mutex) {
    static const auto tryLock = glibFunction<int (*)(void*)>("g_mutex_trylock");
    const int locked = tryLock(mutex);
    if (locked) __tsan_acquire(mutex);
    return locked;
}

void g_mutex_unlock(void* mutex) {
    static const auto unlock = glibFunction<void (*)(void*)>("g_mutex_unlock");
    __tsan_release(mutex);
    unlock(mutex);
}

void g_cond_wait(void* cond, void* mutex) {
    static const auto wait = glibFunction<void (*)(void*, void*)>("g_cond_wait");
    __tsan_release(mutex);
    wait(cond, mutex);
    __tsan_acquire(mutex);
}

int g_cond_wait_until(void* cond, void* mutex, int64_t endTime) {
    static const auto waitUntil = glibFunction<int (*)(void*, void*, int64_t)>("g_cond_wait_until");
    __tsan_release(mutex);
    const int signalled = waitUntil(cond, mutex, endTime);
    __tsan_acquire(mutex);
    return signalled;
}

}  // extern "C"
#endif

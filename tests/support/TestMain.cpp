// The main of every test executable: each test gets a fresh sandbox folder, the manual
// clock and singletons in their first state.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/LeakSuppressions.h"
#include "tests/support/TestEnvironment.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KQX_TEST_MAIN_SEES_GLIB_LOCKS 1
#endif
#endif

#ifdef KQX_TEST_MAIN_SEES_GLIB_LOCKS
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>
#endif

// The sanitizer settings every test program runs with, also when it is started by hand
// outside ctest. An ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS or TSAN_OPTIONS in the
// environment still overrides them. The runtimes look these functions up by name; in a build without
// sanitizers nothing calls them.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Every report of a run, each deadlock with both stacks; the program then exits with 66.
const char* __tsan_default_options() { return "halt_on_error=0:second_deadlock_stack=1"; }
const char* __lsan_default_suppressions() { return base::kProcessLifetimeLeaks; }
}

#ifdef KQX_TEST_MAIN_SEES_GLIB_LOCKS
// Pango matches each new font pattern on a thread of its own and hands the result (strings
// that fontconfig copied there) to the thread laying out text through a GLib mutex and
// condition. GLib builds those on futexes, which the checker cannot see, so every first use
// of a font looked like a race. These stand in for GLib's functions (the program exports them,
// see cmake/Kqx.cmake, so that the libraries' calls reach them), tell the checker what they
// order and call GLib's own: the hand-over is seen as the lock it is, and no race needs to be
// suppressed.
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

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new kqx::testing::GlobalEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new kqx::testing::PerTestReset);
    return RUN_ALL_TESTS();
}

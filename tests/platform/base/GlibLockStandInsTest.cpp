// The ThreadSanitizer build's test programs stand in for GLib's lock functions
// (tests/support/TestMain.cpp), so that the checker sees Pango's font hand-over as the lock it
// is. The stand-ins help only while the libraries' calls reach them: the program must export
// them ahead of GLib's own (cmake/Kqx.cmake).
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KQX_GLIB_LOCK_STAND_INS 1
#endif
#endif

#ifdef KQX_GLIB_LOCK_STAND_INS
#include <dlfcn.h>

extern "C" {
void g_mutex_lock(void* mutex);
void g_mutex_unlock(void* mutex);
void g_cond_wait(void* cond, void* mutex);
}
#endif

namespace {

TEST(GlibLockStandIns, TheLibrariesFindTheProgramsOwn) {
#ifdef KQX_GLIB_LOCK_STAND_INS
    // What a library's call resolves to: the first definition in the process's global scope.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "g_mutex_lock"), reinterpret_cast<void*>(&g_mutex_lock));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "g_mutex_unlock"), reinterpret_cast<void*>(&g_mutex_unlock));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "g_cond_wait"), reinterpret_cast<void*>(&g_cond_wait));
#else
    GTEST_SKIP() << "only the ThreadSanitizer build stands in for GLib's locks";
#endif
}

}  // namespace

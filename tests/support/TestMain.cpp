// The main of every test executable: each test gets a fresh sandbox folder, the manual
// clock and singletons in their first state.
#include <gtest/gtest.h>

#include "platform/base/LeakSuppressions.h"
#include "tests/support/TestEnvironment.h"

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
// Built with ThreadSanitizer, each test program also shows GLib's locks to the checker
// (platform/base/glib-locks, linked in with this library).

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!kqx::testing::applyClockStartSetting()) return 2;
    testing::AddGlobalTestEnvironment(new kqx::testing::GlobalEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new kqx::testing::PerTestReset);
    return RUN_ALL_TESTS();
}

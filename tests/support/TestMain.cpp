// The main of every test executable: each test gets a fresh sandbox folder, the manual
// clock and singletons in their first state.
#include <gtest/gtest.h>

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
// Fontconfig's patterns are made on Pango's font-loading thread and read by the thread laying
// out text, handed over through GLib's locks, which the checker cannot see: races whose
// accesses lie in those two font libraries are not reported. Project code keeps reporting.
const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so.1\n"
           "race:libpangoft2-1.0.so.0\n";
}
// Caches that the font and text libraries, and SDL's audio, keep for the life of the process.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libharfbuzz\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libSDL2\n";
}
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new kqx::testing::GlobalEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new kqx::testing::PerTestReset);
    return RUN_ALL_TESTS();
}

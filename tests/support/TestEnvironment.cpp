/*
 * Gives a test its own folder and a clock that it controls. gHome carries the folder's path from
 * OnTestStart, which creates it and exports it as KQX_HOME, through sandboxHome to OnTestEnd,
 * which deletes it. State is reset at both ends, at the end while the folder still exists.
 */
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"

namespace kqx::testing {
namespace {
std::string gHome;
}

void GlobalEnvironment::SetUp() { base::RunLoop::main(); }

void PerTestReset::OnTestStart(const ::testing::TestInfo&) {
    base::resetForTests();
    base::Clock::useManual();
    std::string pattern = (std::filesystem::temp_directory_path() / "kqx-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    if (char* made = mkdtemp(pattern.data())) gHome = made;
    setenv("KQX_HOME", gHome.c_str(), 1);
}

void PerTestReset::OnTestEnd(const ::testing::TestInfo&) {
    base::resetForTests();
    std::error_code ec;
    if (!gHome.empty()) std::filesystem::remove_all(gHome, ec);
    gHome.clear();
}

bool applyClockStartSetting() {
    const char* setting = std::getenv("KQX_TEST_CLOCK_START");
    if (!setting || !*setting) return true;
    char* end = nullptr;
    const double start = std::strtod(setting, &end);
    // strtod reads "inf" and "nan" as numbers and stops at the first foreign character: "12s"
    // leaves end at the s. All three are refused.
    if (*end != '\0' || !std::isfinite(start) || start < 0 || start > 1e9) {
        std::fprintf(stderr, "KQX_TEST_CLOCK_START: \"%s\" is not an uptime in seconds (0 to 1e9)\n", setting);
        return false;
    }
    base::Clock::useManualAt(start);
    return true;
}

const std::string& sandboxHome() {
    // A death test's child runs its test without the listeners, so none made it a folder: it
    // works in its parent's, which the parent removes when the test ends.
    if (gHome.empty()) {
        if (const char* parents = std::getenv("KQX_HOME"); parents && *parents) gHome = parents;
    }
    return gHome;
}

bool waitFor(const std::function<bool()>& predicate, double timeoutSeconds) {
    return base::RunLoop::main().runUntil(predicate, timeoutSeconds);
}

}  // namespace kqx::testing

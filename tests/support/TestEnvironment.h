#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/WaitLimits.h"

namespace kqx::testing {

// Makes the test's main thread the main thread of the run loop.
class GlobalEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

// Before each test: a new empty sandbox folder under the system's temporary folder as
// KQX_HOME, the manual clock, and base::resetForTests(). After it: the folder is removed.
class PerTestReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override;
    void OnTestEnd(const ::testing::TestInfo& info) override;
};

// The manual clock's first uptime, from KQX_TEST_CLOCK_START (seconds, e.g. 1021.003) when it is
// set: the suite can be run at a chosen start, since a schedule may hold at most starts and
// fail at a few. Unset, the clock starts at the machine's uptime. Returns false, having said
// why, when the setting is not a number of seconds.
bool applyClockStartSetting();

// The sandbox folder of the running test.
const std::string& sandboxHome();

// The checkout's demo data (sandbox/data): the one world of scripts/run, read by the tests
// that check it or serve it.
std::string demoDataFolder();

// Runs the main loop until predicate holds or timeoutSeconds of real time pass. The default
// limit holds on a slow, loaded machine; a wait that expects nothing to happen names its own.
bool waitFor(const std::function<bool()>& predicate, double timeoutSeconds = kCrossThreadLimit);

}  // namespace kqx::testing

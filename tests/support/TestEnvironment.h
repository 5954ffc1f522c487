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

// The sandbox folder of the running test.
const std::string& sandboxHome();

// The checkout's demo data (sandbox/data): the one world of scripts/run, read by the tests
// that check it or serve it.
std::string demoDataFolder();

// Runs the main loop until predicate holds or timeoutSeconds of real time pass. The default
// limit holds on a slow, loaded machine; a wait that expects nothing to happen names its own.
bool waitFor(const std::function<bool()>& predicate, double timeoutSeconds = kCrossThreadLimit);

}  // namespace kqx::testing

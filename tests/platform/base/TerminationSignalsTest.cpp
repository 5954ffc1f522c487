// A signal from outside is told on standard error with its sender, and the run ends through its
// normal quit, then by that signal, as the parent sees it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/base/TerminationSignals.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WaitLimits.h"

namespace {

constexpr const char* kChildVariable = "KQX_TERMINATION_CHILD";

std::string lineFor(int signal, long sender, const char* name, std::size_t capacity = 192,
                    const char* program = "kqx") {
    std::string out(capacity, '\0');
    out.resize(base::TerminationSignals::formatLine(out.data(), capacity, program, signal, sender, name));
    return out;
}

TEST(TerminationSignalsTest, TheLineNamesTheSignalAndItsSender) {
    const struct {
        const char* name;
        int signal;
        long sender;
        const char* senderName;
        const char* line;
    } cases[] = {
        {"a kill", SIGTERM, 4242, "kill", "kqx: ends on SIGTERM sent by process 4242 (kill)\n"},
        {"a sender gone before its name was read", SIGHUP, 17, "", "kqx: ends on SIGHUP sent by process 17\n"},
        {"a terminal's Ctrl-C", SIGINT, 0, "", "kqx: ends on SIGINT sent by the kernel (a terminal's key or hang-up)\n"},
        {"another signal", 10, 99, "x", "kqx: ends on signal 10 sent by process 99 (x)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineFor(c.signal, c.sender, c.senderName), c.line);
    }
    // Cut to its room, it is still one line.
    const std::string cut = lineFor(SIGTERM, 4242, "kill", 16);
    EXPECT_EQ(cut, std::string("kqx: ends on S\n"));
}

// The child's side: installs the handlers, says it is ready, runs its loop until the quit comes,
// says so, then ends as the signal asked. Skipped unless the test below started it.
TEST(TerminationSignalsChild, RunsUntilItsQuitThenEndsByTheSignal) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "the signal test below runs it in a child process";
    std::atomic<int> quitOn{0};
    {
        base::TerminationSignals signals("child", [&](int signal) { quitOn = signal; });
        std::printf("ready\n");
        std::fflush(stdout);
        base::RunLoop::main().runUntil([&] { return quitOn != 0; }, kqx::testing::kCrossThreadLimit);
        std::printf("quit on %d\n", quitOn.load());
        std::fflush(stdout);
    }
    base::TerminationSignals::endAsReceived();
    std::printf("still running\n");
}

std::string processName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(TerminationSignalsTest, ASignalFromOutsideIsToldThenTheRunQuitsAndEndsByIt) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        kqx::testing::ChildProcess child(
            kqx::testing::testInChildCommand("TerminationSignalsChild.*", {std::string(kChildVariable) + "=1"}),
            true);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForOutput(std::regex("ready\n"), kqx::testing::kCrossThreadLimit)) << child.output();
        EXPECT_EQ(child.stopWith(signal, kqx::testing::kCrossThreadLimit), 128 + signal) << child.output();
        const std::string told = lineFor(signal, getpid(), processName(getpid()).c_str(), 192, "child");
        const std::string& output = child.output();
        const auto line = output.find(told), quit = output.find("quit on " + std::to_string(signal) + "\n");
        ASSERT_NE(line, std::string::npos) << output;
        ASSERT_NE(quit, std::string::npos) << output;
        EXPECT_LT(line, quit) << "the line comes before the quit";
        EXPECT_EQ(output.find("still running"), std::string::npos) << output;
    }
}

}  // namespace

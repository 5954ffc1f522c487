/*
 * Runs a program with its output on a pipe, and reruns a test of the current program that way. The
 * constructor spawns; waitForOutput, readOutput and stopWith drain the same pipe into output_,
 * which only grows. stopWith reaps the child and clears pid_, so the destructor kills only a child
 * not yet reaped. runTestInChild chains the steps: build the command, spawn, wait for a verdict,
 * collect the exit status.
 */
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>

extern char** environ;

namespace kqx::testing {

ChildProcess::ChildProcess(std::vector<std::string> arguments, bool withStandardError) {
    // The pointers lead into arguments, held by value and so alive through the spawn; the null
    // ends the list, as exec requires.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStandardError) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Were the parent to keep its write end open, read() would never report the end of the output
    // after the child exits.
    close(fds[1]);
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

std::optional<std::string> ChildProcess::waitForOutput(const std::regex& pattern, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        // Searches all the output so far before reading more, so text that an earlier call took in
        // can match at once.
        if (std::regex_search(output_, match, pattern))
            return match.size() > 1 ? match[1].str() : match[0].str();
        pollfd fd{out_, POLLIN, 0};
        // Waits at most 100 ms at a time, so a silent child cannot hold the loop much past the
        // deadline.
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        output_.append(buffer, static_cast<size_t>(n));
    }
    return std::nullopt;
}

bool ChildProcess::readOutput(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{out_, POLLIN, 0};
        // A negative timeout would make poll wait forever; clamped to 0, it takes just what is
        // already there.
        if (poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return true;
        char buffer[65536];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        if (left.count() <= 0) return true;
    }
}

int ChildProcess::stopWith(int signal, double seconds) {
    // Never kill(-1, ...): that would reach every process of the user.
    if (pid_ <= 0) return -1;
    if (signal != 0) kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            readOutput(0.2);  // what is left in the pipe
            // A child ended by SIGKILL, signal 9, gives 137, as a shell would report it.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Keeps reading meanwhile, so that a chatty process never blocks on a full pipe.
        readOutput(0.05);
    }
    return -1;
}

std::vector<std::string> testInChildCommand(const std::string& test,
                                            const std::vector<std::string>& environment) {
    char self[4096] = {};
    // readlink writes no terminating null, so the length it returns bounds the path below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return {};
    // What ctest hands this program (its shard, its filter, its report file) would make the
    // child run another test, or none.
    std::vector<std::string> command = {"/usr/bin/env", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX",
                                        "-u", "GTEST_FILTER", "-u", "GTEST_OUTPUT", "-u",
                                        "GTEST_SHARD_STATUS_FILE"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(std::string(self, static_cast<size_t>(length)));
    command.push_back("--gtest_filter=" + test);
    return command;
}

bool runTestInChild(const std::string& test, const std::vector<std::string>& environment, std::string* output,
                    double seconds) {
    const auto command = testInChildCommand(test, environment);
    if (command.empty()) return false;
    ChildProcess child(command);
    if (!child.started()) return false;
    const bool ended = child.waitForOutput(std::regex("\\[  (PASSED|FAILED)  \\]"), seconds).has_value();
    // Signal 0 sends nothing: the child gets up to the same time again to exit by itself, while
    // its remaining output is read.
    const int status = child.stopWith(0, seconds);
    if (output) *output = child.output();
    // A filter that matches no test also exits with 0 but reports 0 tests, so the count is checked
    // too.
    return ended && status == 0 && child.output().find("[  PASSED  ] 1 test") != std::string::npos;
}

}  // namespace kqx::testing

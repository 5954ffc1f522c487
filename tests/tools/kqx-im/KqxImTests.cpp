#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {

// A child process with its standard output on a pipe.
class Process {
  public:
    explicit Process(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Process() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // Reads output until the pattern matches; the first group (or the match).
    std::optional<std::string> waitForOutput(const std::regex& pattern, double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch match;
            if (std::regex_search(output_, match, pattern))
                return match.size() > 1 ? match[1].str() : match[0].str();
            pollfd fd{out_, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            output_.append(buffer, static_cast<size_t>(n));
        }
        return std::nullopt;
    }

    // The exit status after the signal (0 sends none), or -1 when it does not end in time.
    int stopWith(int signal) {
        if (signal != 0) kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                waitForOutput(std::regex("$^"), 0.2);  // what is left in the pipe
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            waitForOutput(std::regex("$^"), 0.05);
        }
        return -1;
    }

    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(KqxIm, ConnectsToTheSandboxWithADemoTokenAndStopsOnSignals) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation = sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"));
    ASSERT_TRUE(navigation) << sandbox.output();

    Process im({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation});
    EXPECT_TRUE(im.waitForOutput(std::regex("status connected user 238514\n"))) << im.output();
    EXPECT_EQ(im.stopWith(SIGTERM), 0);
    EXPECT_NE(im.output().find("status disconnected"), std::string::npos) << im.output();
    EXPECT_EQ(im.output().find("demo-im-token"), std::string::npos);  // the token is never printed

    Process refused({KQX_IM_EXECUTABLE, "--token", "not-a-demo-token", "--navi", *navigation});
    EXPECT_TRUE(refused.waitForOutput(std::regex("status connect-failed 31004 token incorrect\\.\n")))
        << refused.output();
    EXPECT_EQ(refused.stopWith(SIGINT), 0);
}

TEST(KqxIm, PrintsExceptionsAsTheyHappen) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation = sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"));
    ASSERT_TRUE(navigation) << sandbox.output();
    Process im({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation});
    ASSERT_TRUE(im.waitForOutput(std::regex("status connected user 238514\n"))) << im.output();
    EXPECT_EQ(sandbox.stopWith(SIGTERM), 0);
    EXPECT_TRUE(im.waitForOutput(std::regex("exception 30011 socket disconnect\\.\n"))) << im.output();
    EXPECT_EQ(im.stopWith(SIGTERM), 0);
}

TEST(KqxIm, RefusesAMissingToken) {
    unsetenv("KQX_IM_TOKEN");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{KQX_IM_EXECUTABLE},
                                                      {KQX_IM_EXECUTABLE, "--token"},
                                                      {KQX_IM_EXECUTABLE, "--bad", "x"}}) {
        Process im(arguments);
        EXPECT_EQ(im.stopWith(0), 2) << arguments.size();
    }
}

}  // namespace

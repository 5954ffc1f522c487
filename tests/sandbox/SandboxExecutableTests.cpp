#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "sandbox/SandboxOptions.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace sandbox {
namespace {

// Points KQX_SETTINGS at a file of the test's sandbox for the lifetime of the object.
class SettingsFile {
  public:
    explicit SettingsFile(const std::string& text)
        : path_((std::filesystem::path(kqx::testing::sandboxHome()) / "settings.json").string()) {
        std::ofstream(path_) << text;
        setenv("KQX_SETTINGS", path_.c_str(), 1);
    }
    ~SettingsFile() { unsetenv("KQX_SETTINGS"); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(SandboxOptions, ParsesTheCommandLine) {
    SettingsFile settings(R"({"backend.cipherKey": "fromfile"})");
    struct Case {
        std::vector<std::string> arguments;
        std::string data;
        int port;
        std::string key;
    };
    const Case cases[] = {
        {{}, KQX_SANDBOX_DATA_DIR, 18080, "fromfile"},
        {{"--port", "0"}, KQX_SANDBOX_DATA_DIR, 0, "fromfile"},
        {{"--data", "/tmp/demo", "--port", "65535", "--key", "otherkey"}, "/tmp/demo", 65535, "otherkey"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto options = SandboxOptions::parse(c.arguments, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->dataFolder, c.data);
        EXPECT_EQ(options->port, c.port);
        EXPECT_EQ(options->cipherKey, c.key);
        EXPECT_FALSE(options->help);
    }
    std::string error;
    EXPECT_TRUE(SandboxOptions::parse({"--help"}, error)->help);
}

TEST(SandboxOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},     {"--port", "-1"},   {"--port", "65536"}, {"--port", "80x"}, {"--port", ""},
        {"--data", ""}, {"--key", "short"}, {"--verbose"},       {"extra"},
    };
    for (const auto& arguments : cases) {
        std::string error;
        EXPECT_FALSE(SandboxOptions::parse(arguments, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("short"), std::string::npos);  // a key is never echoed
    }
}

TEST(SandboxOptions, ReadsTheCipherKeyFromSettings) {
    struct Case {
        const char* text;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {R"({"backend.cipherKey": "flatkey1"})", "flatkey1"},
        {R"({"backend": {"cipherKey": "nestedk1", "centerRoot": "http://127.0.0.1:18080/center"}})",
         "nestedk1"},
        {R"({"backend": {"cipherKey": 12345678}})", std::nullopt},
        {R"({"other": 1})", std::nullopt},
        {"not json", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) {
        SettingsFile settings(c.text);
        EXPECT_EQ(SandboxOptions::settingsPath(), settings.path());
        EXPECT_EQ(SandboxOptions::cipherKeyFromSettings(settings.path()), c.key) << c.text;
        std::string error;
        EXPECT_EQ(SandboxOptions::parse({}, error)->cipherKey, c.key.value_or("quorvale")) << c.text;
    }
    EXPECT_EQ(SandboxOptions::cipherKeyFromSettings("/nonexistent/settings.json"), std::nullopt);
}

// kqx-sandbox as a child process with its standard output on a pipe.
class SandboxProcess {
  public:
    explicit SandboxProcess(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KQX_SANDBOX_EXECUTABLE);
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
    ~SandboxProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    bool started() const { return pid_ > 0; }

    // Reads output until `pattern` matches it or the output ends; returns the first group.
    std::optional<std::string> waitForOutput(const std::regex& pattern) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch match;
            if (std::regex_search(output_, match, pattern))
                return match.size() > 1 ? match[1].str() : match[0].str();
            pollfd fd{out_, POLLIN, 0};
            if (poll(&fd, 1, 200) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

    // The exit status after the signal, or -1 if it does not end in time.
    int stopWith(int signal) {
        kill(pid_, signal);
        waitForOutput(std::regex("stopped"));
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pollfd fd{out_, POLLIN, 0};
            poll(&fd, 1, 50);  // the pipe closes when the process ends
        }
        return -1;
    }

    int exitCode() { return stopWith(0); }

    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(SandboxExecutable, ServesTheDemoDataAndStopsOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        SandboxProcess sandbox({"--port", "0", "--key", "quorvale"});
        ASSERT_TRUE(sandbox.started());
        const auto port = sandbox.waitForOutput(std::regex(R"(http://127\.0\.0\.1:(\d+)/contacts)"));
        ASSERT_TRUE(port) << sandbox.output();
        for (const char* service : {"/center", "/community", "/home", "/contacts"}) {
            EXPECT_NE(sandbox.output().find("http://127.0.0.1:" + *port + service), std::string::npos);
        }
        EXPECT_EQ(sandbox.output().find("quorvale"), std::string::npos);  // the key is never printed

        httplib::Client client("127.0.0.1", std::stoi(*port));
        auto result = client.Post("/center/api/LoginContacts/Login",
                                  {{"userId", testing::requestForm("69135588|" + std::string(32, 'F'))},
                                   {"userPwd", testing::requestForm("908172k")}},
                                  "", "text/plain");
        ASSERT_TRUE(result);
        auto answer = testing::dealWithData(result->body);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["status"], "11");

        EXPECT_EQ(sandbox.stopWith(signal), 0) << signal;
        EXPECT_NE(sandbox.output().find("stopped"), std::string::npos);
    }
}

TEST(SandboxExecutable, ExitsWithAnErrorOnBadArgumentsOrData) {
    SandboxProcess badOption({"--port", "nope"});
    ASSERT_TRUE(badOption.started());
    EXPECT_EQ(badOption.exitCode(), 2);

    SandboxProcess badData({"--port", "0", "--data", kqx::testing::sandboxHome()});
    ASSERT_TRUE(badData.started());
    EXPECT_EQ(badData.exitCode(), 1);
}

}  // namespace
}  // namespace sandbox

/*
 * Checks the sandbox's start-up from two sides: by calling SandboxOptions directly, and by running
 * the built executable as a child process. The option tests put a settings file in place first,
 * since parse takes the cipher key from there when the command line gives none. The process tests
 * know the child only by its output, its HTTP answers and its exit code, so they must wait for the
 * printed port before they can send a request.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "sandbox/SandboxOptions.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

// Points KQX_SETTINGS at a file of the test's sandbox for the lifetime of the object.
class SettingsFile {
  public:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // variable points to it. Each object writes the same path and changes the environment of the
    // whole process, so only one may live at a time.
    explicit SettingsFile(const std::string& text)
        : path_((std::filesystem::path(kqx::testing::sandboxHome()) / "settings.json").string()) {
        std::ofstream(path_) << text;
        setenv("KQX_SETTINGS", path_.c_str(), 1);
    }
    // Clears the variable instead of restoring an earlier value, so a setting made outside the
    // tests is gone after the first object.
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
    // From no arguments to all of them: the defaults, then port 0 as a valid value, then the
    // highest port with a key that wins over the one in the file.
    const Case cases[] = {
        {{}, kqx::testing::demoDataFolder(), 18080, "fromfile"},
        {{"--port", "0"}, kqx::testing::demoDataFolder(), 0, "fromfile"},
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
    // Help counts as a successful parse with a flag set, not as an error.
    EXPECT_TRUE(SandboxOptions::parse({"--help"}, error)->help);
}

TEST(SandboxOptions, RefusesBadArguments) {
    // In order: a missing value, one below and one above the port range, digits with a trailing
    // letter, empty values, a key that is refused, an unknown option and a stray word.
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
    // The key may be a flat dotted name or nested under "backend". A number does not count as a
    // key even with eight digits, and text that is no JSON, or JSON that is no object, gives no
    // key instead of an exception.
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
        // Unusable settings do not make parse fail: it falls back to a built-in key. For the
        // numeric case that means the fallback is used, not "12345678".
        EXPECT_EQ(SandboxOptions::parse({}, error)->cipherKey, c.key.value_or("quorvale")) << c.text;
    }
    EXPECT_EQ(SandboxOptions::cipherKeyFromSettings("/nonexistent/settings.json"), std::nullopt);
}

// kqx-sandbox as a child process with its standard output on a pipe.
class SandboxProcess : public kqx::testing::ChildProcess {
  public:
    explicit SandboxProcess(std::vector<std::string> arguments)
        : ChildProcess(withExecutable(std::move(arguments))) {}

    // Signal 0 delivers nothing under POSIX, so the code returned is the one the process chose
    // itself.
    int exitCode() { return stopWith(0); }

  private:
    // Static because it runs while the base class is still being constructed. The program path
    // goes first, as argument 0 by convention.
    static std::vector<std::string> withExecutable(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KQX_SANDBOX_EXECUTABLE);
        return arguments;
    }
};

TEST(SandboxExecutable, ServesTheDemoDataAndStopsOnSignals) {
    // Each signal needs a process of its own, as the first one ends with its signal.
    for (int signal : {SIGTERM, SIGINT}) {
        // Port 0 lets the system pick a free port, so runs do not collide; the real number has to
        // be read from the output.
        SandboxProcess sandbox({"--port", "0", "--key", "quorvale"});
        ASSERT_TRUE(sandbox.started());
        // The loop below looks for all four addresses without waiting, so the contacts address
        // must not be printed before the other three.
        const auto port = sandbox.waitForOutput(std::regex(R"(http://127\.0\.0\.1:(\d+)/contacts)"));
        ASSERT_TRUE(port) << sandbox.output();
        for (const char* service : {"/center", "/community", "/home", "/contacts"}) {
            EXPECT_NE(sandbox.output().find("http://127.0.0.1:" + *port + service), std::string::npos);
        }
        EXPECT_EQ(sandbox.output().find("quorvale"), std::string::npos);  // the key is never printed
        // Waits again because the voice line may come after the service addresses.
        EXPECT_TRUE(sandbox.waitForOutput(
            std::regex(R"(voice +udp 127\.0\.0\.1:\d+ \(relay udp 127\.0\.0\.1:\d+\))")))
            << sandbox.output();

        auto client = sandbox::testing::loopbackClient(std::stoi(*port));
        // The values travel as request headers and the body stays empty. A decodable answer shows
        // that the child and the test's codec use the same cipher key.
        auto result = client.Post("/center/api/LoginContacts/Login",
                                  {{"userId", testing::requestForm("69135588|" + std::string(32, 'F'))},
                                   {"userPwd", testing::requestForm("908172k")}},
                                  "", "text/plain");
        // The result converts to false when no response came, and its body may be read only after
        // this check.
        ASSERT_TRUE(result);
        auto answer = testing::dealWithData(result->body);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["status"], "11");

        // A requested stop counts as a normal end, so both signals must give exit code 0.
        EXPECT_EQ(sandbox.stopWith(signal), 0) << signal;
        // Its last line names the signal and this process, which sent it.
        const std::string stopped = std::string("kqx-sandbox: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                    " from process " + std::to_string(getpid());
        EXPECT_NE(sandbox.output().find(stopped), std::string::npos) << sandbox.output();
    }
}

// The two exit codes keep the causes apart: 2 for arguments that do not parse, 1 for a data folder
// that does not load.
TEST(SandboxExecutable, ExitsWithAnErrorOnBadArgumentsOrData) {
    SandboxProcess badOption({"--port", "nope"});
    ASSERT_TRUE(badOption.started());
    EXPECT_EQ(badOption.exitCode(), 2);

    // The arguments themselves are valid here, so the process gets past parsing and fails only on
    // the folder, which is no demo world.
    SandboxProcess badData({"--port", "0", "--data", kqx::testing::sandboxHome()});
    ASSERT_TRUE(badData.started());
    EXPECT_EQ(badData.exitCode(), 1);
}

}  // namespace
}  // namespace sandbox

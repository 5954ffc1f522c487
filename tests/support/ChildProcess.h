#pragma once

#include <sys/types.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kqx::testing {

// A child process with its standard output (and, when asked, its standard error) on a pipe;
// killed and reaped on destruction when it is still running.
class ChildProcess {
  public:
    // arguments[0] is the path of the executable.
    explicit ChildProcess(std::vector<std::string> arguments, bool withStandardError = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads output until the pattern matches it or the output ends; the first group (or the
    // whole match).
    std::optional<std::string> waitForOutput(const std::regex& pattern, double seconds = 30);

    // Reads what the process writes for the given time, or until its output ends; false at
    // the end. Matches nothing, so it stays cheap when the output grows large.
    bool readOutput(double seconds);

    // The exit status after the signal (0 sends none), 128 + the signal for a process that a
    // signal ended, or -1 when it does not end in time.
    int stopWith(int signal, double seconds = 30);

    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// The command that runs one test of this test program (its full name, "Suite.Name", or a
// pattern) in a child process whose environment adds these variables ("NAME=value"), whatever
// shard or filter this process was given; empty when this program's path cannot be read.
std::vector<std::string> testInChildCommand(const std::string& test,
                                            const std::vector<std::string>& environment);

// Runs one test of this test program (its full name, "Suite.Name") in a child process whose
// environment adds these variables ("NAME=value"): for what reads its environment once, when
// it starts (SDL's drivers). Whether the child's test passed; *output gets what it printed.
bool runTestInChild(const std::string& test, const std::vector<std::string>& environment, std::string* output,
                    double seconds = 120);

}  // namespace kqx::testing

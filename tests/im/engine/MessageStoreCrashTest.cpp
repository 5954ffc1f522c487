// A process killed while it stores messages loses none whose insert returned, and leaves
// a file that passes SQLite's integrity check.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "im/engine/MessageStore.h"
#include "tests/im/engine/StoreTestSupport.h"

using Vexaro::MessageStore;

namespace {

// The child: insert until killed, reporting each number whose insert returned.
[[noreturn]] void InsertUntilKilled(const std::string& dir, int first, int reportFd) {
    MessageStore store;
    if (!store.Open(dir, "me")) _exit(2);
    for (int n = first;; ++n) {
        const std::string uid = "uid-" + std::to_string(n);
        const int64_t id = store.InsertMessage({.targetId = "peer-" + std::to_string(n % 7),
                                                .type = 1 + n % 3,
                                                .objectName = "VX:TxtMsg",
                                                .senderId = "peer",
                                                .content = "{\"n\":" + std::to_string(n) + "}",
                                                .received = true,
                                                .sentStatus = 30,
                                                .sentTime = 1'600'000'000'000 + n,
                                                .messageUId = uid});
        if (id <= 0) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

// The writer runs in a fresh image of this test program, started with the environment
// below: a forked copy of the test process would inherit locks that the test's other
// threads held at the fork and could hang on them before its first insert.
constexpr const char* kWriterDir = "KQX_CRASH_WRITER_DIR";
constexpr const char* kWriterFirst = "KQX_CRASH_WRITER_FIRST";
constexpr const char* kWriterFd = "KQX_CRASH_WRITER_FD";

// Runs before main, while the program has no other thread yet.
[[maybe_unused]] const bool kIsWriter = [] {
    const char* dir = std::getenv(kWriterDir);
    if (dir == nullptr) return false;
    InsertUntilKilled(dir, std::atoi(std::getenv(kWriterFirst)), std::atoi(std::getenv(kWriterFd)));
}();

pid_t StartWriter(const std::string& dir, int first, int reportFd) {
    // Everything is prepared before the fork: between fork and exec only async-signal-safe
    // calls are allowed.
    const std::string dirVar = std::string(kWriterDir) + "=" + dir;
    const std::string firstVar = std::string(kWriterFirst) + "=" + std::to_string(first);
    const std::string fdVar = std::string(kWriterFd) + "=" + std::to_string(reportFd);
    char* const argv[] = {const_cast<char*>("writer"), nullptr};
    char* const envp[] = {const_cast<char*>(dirVar.c_str()), const_cast<char*>(firstVar.c_str()),
                          const_cast<char*>(fdVar.c_str()), nullptr};
    const pid_t child = fork();
    if (child != 0) return child;
    execve("/proc/self/exe", argv, envp);
    _exit(5);
}

// Reads reports until at least `until` arrived; then kills the child and drains the pipe.
std::vector<int> KillAfter(pid_t child, int fd, size_t until) {
    std::vector<int> reported;
    int n = 0;
    while (reported.size() < until) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 20'000) <= 0) break;
        if (read(fd, &n, sizeof n) != sizeof n) break;
        reported.push_back(n);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fd, &n, sizeof n) == sizeof n) reported.push_back(n);
    return reported;
}

}  // namespace

TEST(MessageStoreCrash, AKilledWriterLosesNoReturnedInsertAndLeavesASoundFile) {
    const std::string dir = storetest::MakeUserDir("me");
    std::vector<int> reported;
    int next = 0;
    for (size_t round : {150u, 400u, 900u}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = StartWriter(dir, next, fds[1]);
        ASSERT_GE(child, 0);
        close(fds[1]);
        const std::vector<int> got = KillAfter(child, fds[0], round);
        close(fds[0]);
        ASSERT_GE(got.size(), round) << "the writer stopped early";
        reported.insert(reported.end(), got.begin(), got.end());
        next = got.back() + 1000;  // leave room past any insert the kill interrupted
    }

    storetest::RawDb raw(dir + "storage");
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    MessageStore store;
    ASSERT_TRUE(store.Open(dir, "me"));
    for (int n : reported) {
        Vexaro::MessageRecord record;
        ASSERT_TRUE(store.GetMessageByUId("uid-" + std::to_string(n), record)) << n;
        EXPECT_EQ(record.content.ToString(), "{\"n\":" + std::to_string(n) + "}");
    }
}

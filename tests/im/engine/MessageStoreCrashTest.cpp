// A process killed while it stores messages loses none whose insert returned, and leaves
// a file that passes SQLite's integrity check.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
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
        const int64_t id = store.InsertMessage("peer-" + std::to_string(n % 7), 1 + n % 3, "VX:TxtMsg",
                                               "peer", "{\"n\":" + std::to_string(n) + "}", "", "", true, 0,
                                               30, 0, 1'600'000'000'000 + n, 0, uid, 0);
        if (id <= 0) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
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
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            InsertUntilKilled(dir, next, fds[1]);
        }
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

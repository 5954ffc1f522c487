// The process's store outlives the process's static objects: engine threads still running
// while the process exits (detached connection attempts and transfers) find it open.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "im/engine/MessageStore.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using Vexaro::MessageStore;

namespace {

constexpr const char* kExitingDir = "KQX_STORE_EXITING_DIR";

// Registered before the store exists, so it runs after whatever the exit does to the store,
// as an engine thread storing what just arrived would.
void StoreWhileExiting() {
    _exit(MessageStore::Instance().InsertMessage(storetest::ReceivedText("late", 1'600'000'000'000)) > 0 ? 0
                                                                                                         : 3);
}

// The child is a fresh image of this program (see the crash test); it runs before main and
// exits the ordinary way.
[[maybe_unused]] const bool kIsExiting = [] {
    const char* dir = std::getenv(kExitingDir);
    if (dir == nullptr) return false;
    if (std::atexit(StoreWhileExiting) != 0) _exit(4);
    if (!MessageStore::Instance().Open(dir, "me")) _exit(2);
    std::exit(0);
}();

}  // namespace

TEST(MessageStoreInstance, StillStoresWhileTheProcessExits) {
    const std::string dir = storetest::MakeUserDir("me");
    const std::string dirVar = std::string(kExitingDir) + "=" + dir;
    char* const argv[] = {const_cast<char*>("exiting"), nullptr};
    char* const envp[] = {const_cast<char*>(dirVar.c_str()), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        execve("/proc/self/exe", argv, envp);
        _exit(5);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    if (!kqx::testing::waitFor([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the exiting process did not end";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    MessageStore store;
    ASSERT_TRUE(store.Open(dir, "me"));
    Vexaro::MessageRecord record;
    EXPECT_TRUE(store.GetMessageByUId("late", record));
}

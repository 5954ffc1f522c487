/*
 * Checks that connecting goes through whichever chat service is installed at that moment. The
 * installed service is shared by the whole process, so the fixture saves it before each test and
 * puts it back afterwards. Installing null is allowed and leaves connecting without a receiver.
 */
#include "Classes/Kit/models/KQChatService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"

namespace {

// Whatever service was installed comes back at the end, for the tests that follow.
class KQChatServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { original = KQChatService::installed(); }
    void TearDown() override { KQChatService::install(original); }
    std::shared_ptr<KQChatService> original;
};

// Keeps the user id of each connect call, so a test can see which service was reached and how
// often.
struct RecordingService : KQChatService {
    void connectWithAccount(const KQAccount& account) override { connected.push_back(account.UserId); }
    std::vector<std::string> connected;
};

TEST_F(KQChatServiceTest, TheFoundationConnectsThroughTheInstalledServiceOnly) {
    auto first = std::make_shared<RecordingService>();
    auto second = std::make_shared<RecordingService>();
    KQAccount account;
    account.UserId = "238514";

    KQChatService::install(first);
    EXPECT_EQ(KQChatService::installed(), first);
    KQChatService::connect(account);
    KQChatService::install(second);
    KQChatService::connect(account);
    KQChatService::install(nullptr);
    KQChatService::connect(account);  // none installed: a log line, nothing else

    // One entry each: the first service gets nothing after it is replaced, and neither is reached
    // once null is installed.
    EXPECT_EQ(first->connected, std::vector<std::string>{"238514"});
    EXPECT_EQ(second->connected, std::vector<std::string>{"238514"});
    EXPECT_EQ(KQChatService::installed(), nullptr);
}

}  // namespace

#include "im/client/VXIMClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/base/Reset.h"

namespace {

struct TokenCase {
    const char* given;
    const char* kept;
    friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.given << '"'; }
};

class VXIMClientTokenTest : public ::testing::TestWithParam<TokenCase> {};

// The token is kept as given: the app delegate brings it into its hexadecimal form before.
TEST_P(VXIMClientTokenTest, KeepsTheTokenAsGiven) {
    auto& client = VXIMClient::sharedVXIMClient();
    client.setDeviceToken(GetParam().given);
    EXPECT_EQ(client.deviceToken(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Tokens, VXIMClientTokenTest,
                         ::testing::Values(TokenCase{"0a1b2c3d", "0a1b2c3d"},
                                           TokenCase{"<0A1B2C3D 4E5F6071>", "<0A1B2C3D 4E5F6071>"}));

TEST(VXIMClientTest, NoTokenUntilOneIsSetAndNoneAfterReset) {
    auto& client = VXIMClient::sharedVXIMClient();
    EXPECT_FALSE(client.deviceToken().has_value());
    client.setDeviceToken("ab");
    base::resetForTests();
    EXPECT_FALSE(client.deviceToken().has_value());
}

TEST(VXIMClientTest, NothingUnreadWithoutAMessageStore) {
    auto& client = VXIMClient::sharedVXIMClient();
    EXPECT_EQ(client.getUnreadCount({1, 3}), 0);
    EXPECT_EQ(client.getUnreadCount({}), 0);
}

// Until the usage statistics are active every event is dropped: each is taken without
// complaint, the process is told so once rather than per notification, and nothing else of
// the client changes.
TEST(VXIMClientTest, LocalNotificationEventsAreAcceptedRepeatedly) {
    auto& client = VXIMClient::sharedVXIMClient();
    client.setDeviceToken("ab");
    ::testing::internal::CaptureStderr();
    client.recordLocalNotificationEvent(nlohmann::json{{"businesskey", {{"chat", 1}}}});
    client.recordLocalNotificationEvent(nlohmann::json());
    client.recordLocalNotificationEvent(nlohmann::json{{"businesskey", "chat"}});
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string notice =
        "VXIMClient: usage statistics are not active yet; notification events dropped\n";
    EXPECT_EQ(said, notice);
    EXPECT_EQ(client.deviceToken(), "ab");
}

}  // namespace

#include "im/client/VXIMClient.h"
#include "platform/kits/UsageReporter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "im/client/VXIMClientState.h"
#include "im/engine/CDataBuffer.h"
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

// Notifications that are not the messaging service's are taken without complaint, report
// nothing, and change nothing else of the client.
TEST(VXIMClientTest, LocalNotificationEventsAreAcceptedRepeatedly) {
    auto& client = VXIMClient::sharedVXIMClient();
    client.setDeviceToken("ab");
    ::testing::internal::CaptureStderr();
    client.recordLocalNotificationEvent(nlohmann::json{{"businesskey", {{"chat", 1}}}});
    client.recordLocalNotificationEvent(nlohmann::json());
    client.recordLocalNotificationEvent(nlohmann::json{{"businesskey", "chat"}});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_TRUE(kits::UsageReporter::loggedReports().empty());
    EXPECT_EQ(client.deviceToken(), "ab");
}

}  // namespace

namespace {

TEST(VXIMClientTest, ConvertsEngineBuffersWithNothingForNoData) {
    Vexaro::CDataBuffer empty;
    EXPECT_EQ(VXIMClient::convertDataBuffer(empty), std::nullopt);
    Vexaro::CDataBuffer none;
    none.SetString(std::string());
    EXPECT_EQ(VXIMClient::convertDataBuffer(none), "");
    Vexaro::CDataBuffer text;
    text.SetString(std::string("1001"));
    EXPECT_EQ(VXIMClient::convertDataBuffer(text), "1001");
    EXPECT_EQ(VXIMClient::getSDKVersion(), "2.5.2");
}

class SilentReceiver : public VXIMClientReceiveMessageDelegate {
  public:
    void onReceived(const std::shared_ptr<VXMessage>&, int, const std::any&) override {}
};

// Replacing the receive delegate directly is a mistake only when the kit (which owns it) is linked.
TEST(VXIMClientTest, ReplacingTheReceiveDelegateWarnsOnlyWithTheKit) {
    auto& client = VXIMClient::sharedVXIMClient();
    auto first = std::make_shared<SilentReceiver>();
    auto second = std::make_shared<SilentReceiver>();
    ::testing::internal::CaptureStderr();
    client.setReceiveMessageDelegate(first, std::string("object"));
    client.setReceiveMessageDelegate(second);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    VXIMClient::setVXIMKitExist(true);
    ::testing::internal::CaptureStderr();
    client.setReceiveMessageDelegate(first, 7);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("请设置VXIM的代理"), std::string::npos);
    VXIMClient::setVXIMKitExist(false);
    EXPECT_EQ(client.state().receiveDelegate(), first);
    EXPECT_EQ(std::any_cast<int>(client.state().receiveDelegateObject()), 7);
}

}  // namespace

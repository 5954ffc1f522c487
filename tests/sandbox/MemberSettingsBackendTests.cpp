// The demo backend's settings actions, against the checked-in demo data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

using testing::kNonce;

// Drives the settings actions over HTTP. The tests change accounts 238514 and 561207, and each
// counts on the demo data being as checked in: the cancellation test, for one, needs 13800138000
// still bound to 238514, which the binding test changes.
class MemberSettingsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // A call as the app makes it: every value in request form, the user id with a request id.
    nlohmann::json call(const std::string& controller, const std::string& action, const std::string& userId,
                        const std::vector<std::pair<std::string, std::string>>& values,
                        bool signedIn = true) {
        httplib::Headers headers;
        // The id and the nonce are joined with a bar and encoded as one value. An empty id leaves
        // the header out, as for the calls made before anyone is signed in.
        if (!userId.empty()) headers.emplace("userId", requestForm(userId + "|" + kNonce));
        if (signedIn) headers.emplace("userPwd", requestForm("demo123"));
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/" + controller + "/" + action, headers, "", "text/plain");
        // A failed request and a body that cannot be decoded both come back as JSON null. status()
        // then throws on it, since value() works on objects only, and the test fails there.
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }
    std::string status(const nlohmann::json& answer) const { return answer.value("status", ""); }
    // The name may be a user id or a bound phone number; the tests sign in with both. Success is
    // status "11" and refusal "00", while the settings actions answer "1" and "0".
    nlohmann::json login(const std::string& name) {
        return call("LoginContacts", "Login", name, {{"Udid", "device"}});
    }
};

TEST_F(MemberSettingsBackendTest, TheQrCodeIsAnImageOfTheUserIdOnTheHostTheAppReached) {
    auto answer = call("MemberContacts", "GetQrCodePath", "238514", {{"udid", "device"}});
    ASSERT_EQ(status(answer), "1");
    EXPECT_EQ(answer["userInfo"].back()["qrCodePath"],
              "http://127.0.0.1:" + std::to_string(port_) + "/qrcode/238514.png");
    // The same call without the password header is refused.
    EXPECT_EQ(status(call("MemberContacts", "GetQrCodePath", "238514", {}, false)), "0");
}

TEST_F(MemberSettingsBackendTest, ANumberIsBoundWithTheCodeSentToItAndThenSignsIn) {
    // Another account's number is not to be had.
    EXPECT_EQ(status(call("MemberContacts", "GetRegisPhone", "238514", {{"Phone", "13900139000"}})), "0");
    ASSERT_EQ(status(call("MemberContacts", "GetRegisPhone", "238514", {{"Phone", "13700137000"}})), "1");
    EXPECT_EQ(status(call("MemberContacts", "UpdateRegisPhone", "238514",
                          {{"Phone", "13700137000"}, {"SecutityCode", "000000"}})),
              "0");
    // The code is right, but it was asked for 13700137000, so it does not bind 13600136000. The
    // two refused tries leave the pending code usable for the call that follows.
    EXPECT_EQ(status(call("MemberContacts", "UpdateRegisPhone", "238514",
                          {{"Phone", "13600136000"}, {"SecutityCode", DemoBackend::kDemoSmsCode}})),
              "0");
    ASSERT_EQ(status(call("MemberContacts", "UpdateRegisPhone", "238514",
                          {{"Phone", "13700137000"}, {"SecutityCode", DemoBackend::kDemoSmsCode}})),
              "1");
    auto signedIn = login("13700137000");
    ASSERT_EQ(status(signedIn), "11");
    EXPECT_EQ(signedIn["userInfo"].back()["Phone"], "13700137000");
    // Binding replaces the old number, which no longer signs in.
    EXPECT_EQ(status(login("13800138000")), "00");
}

TEST_F(MemberSettingsBackendTest, TheCompanyOptionAndTheAddressComeBackWithTheNextLogin) {
    ASSERT_EQ(status(call("MemberContacts", "UpdateCompanyOptions", "561207", {{"IsAccept", "0"}})), "1");
    // The refused "yes" must leave the "0" stored just before in place; the login below reads it
    // back as "False".
    EXPECT_EQ(status(call("MemberContacts", "UpdateCompanyOptions", "561207", {{"IsAccept", "yes"}})), "0");
    EXPECT_EQ(status(call("MemberContacts", "UpdateCompanyOptions", "238514", {{"IsAccept", "1"}})), "0");
    ASSERT_EQ(
        status(call("MemberContacts", "UpdateUserEmail", "561207", {{"Email", "jobs@jinhui.example.com"}})),
        "1");
    auto record = login("561207")["userInfo"].back();
    EXPECT_EQ(record["IsAccept"], "False");
    EXPECT_EQ(record["Email"], "jobs@jinhui.example.com");
    EXPECT_EQ(record["EmailState"], "0");
}

TEST_F(MemberSettingsBackendTest, ACancelledAccountNoLongerSignsInAndItsNumberMayRegisterAgain) {
    // The code is the right one, but none has been asked for yet, so the cancellation is refused.
    // It succeeds further down once a code has been sent to the account's number.
    EXPECT_EQ(
        status(call("LoginContacts", "CancelUsers", "238514", {{"SecutityCode", DemoBackend::kDemoSmsCode}})),
        "0");
    ASSERT_EQ(
        status(call("LoginContacts", "GetForgetPwdSecurityCode", "", {{"phoneNo", "13800138000"}}, false)),
        "11");
    EXPECT_EQ(status(call("LoginContacts", "CancelUsers", "238514", {{"SecutityCode", "000000"}})), "0");
    ASSERT_EQ(
        status(call("LoginContacts", "CancelUsers", "238514", {{"SecutityCode", DemoBackend::kDemoSmsCode}})),
        "1");
    EXPECT_EQ(status(login("238514")), "00");
    EXPECT_EQ(status(login("13800138000")), "00");
    EXPECT_EQ(
        status(call("RegisterContacts", "GetPersonalSecurityCode", "", {{"phoneNo", "13800138000"}}, false)),
        "11");
}

}  // namespace
}  // namespace sandbox

#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Process = kqx::testing::ChildProcess;

// How long a sanitized child process may take to start, connect or stop on a slow, loaded
// machine; the waits end as soon as the output or the exit is there.
constexpr double kLimit = 120;

TEST(KqxIm, ConnectsToTheSandboxWithADemoTokenAndStopsOnSignals) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation =
        sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
    ASSERT_TRUE(navigation) << sandbox.output();

    Process im({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation});
    EXPECT_TRUE(im.waitForOutput(std::regex("status connected user 238514\n"), kLimit)) << im.output();
    EXPECT_EQ(im.stopWith(SIGTERM, kLimit), 0);
    EXPECT_NE(im.output().find("status disconnected"), std::string::npos) << im.output();
    EXPECT_EQ(im.output().find("demo-im-token"), std::string::npos);  // the token is never printed

    Process refused({KQX_IM_EXECUTABLE, "--token", "not-a-demo-token", "--navi", *navigation});
    EXPECT_TRUE(refused.waitForOutput(std::regex("status connect-failed 31004 token incorrect\\.\n"), kLimit))
        << refused.output();
    EXPECT_EQ(refused.stopWith(SIGINT, kLimit), 0);
}

TEST(KqxIm, PrintsExceptionsAsTheyHappen) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation =
        sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
    ASSERT_TRUE(navigation) << sandbox.output();
    Process im({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation});
    ASSERT_TRUE(im.waitForOutput(std::regex("status connected user 238514\n"), kLimit)) << im.output();
    EXPECT_EQ(sandbox.stopWith(SIGTERM, kLimit), 0);
    EXPECT_TRUE(im.waitForOutput(std::regex("exception 30011 socket disconnect\\.\n"), kLimit))
        << im.output();
    EXPECT_EQ(im.stopWith(SIGTERM, kLimit), 0);
}

// The text as a pattern that matches it literally.
std::string Literally(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

TEST(KqxIm, SendsTextsThatTheOtherDemoUserReceivesWithControlCharactersEscaped) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation =
        sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
    ASSERT_TRUE(navigation) << sandbox.output();

    Process company({KQX_IM_EXECUTABLE, "--token", "demo-im-token-561207", "--navi", *navigation});
    ASSERT_TRUE(company.waitForOutput(std::regex("status connected user 561207\n"), kLimit))
        << company.output();

    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"您好，周三下午两点面试可以吗？", "您好，周三下午两点面试可以吗？"},
        // A title change, a bell, a screen clear, a tab, line breaks, DEL and the one-byte CSI.
        {"\x1b]0;owned\x07\x1b[2J面试\t时间\n下午\r\x7f\xc2\x9b"
         "31m",
         R"(\x1b]0;owned\x07\x1b[2J面试\t时间\n下午\r\x7f\u009b31m)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Process seeker({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation, "--to",
                        "561207", "--text", c.text, "--once"});
        EXPECT_TRUE(seeker.waitForOutput(std::regex("sent \\S+ at \\d{13}\n"), kLimit)) << seeker.output();
        EXPECT_EQ(seeker.stopWith(0, kLimit), 0);
        EXPECT_TRUE(company.waitForOutput(
            std::regex("message from 238514 in 1:238514 VX:TxtMsg left \\d+: " + Literally(c.shown) + "\n"),
            kLimit))
            << company.output();
    }
    for (const char raw : {'\x1b', '\x07', '\t', '\r', '\x7f'})
        EXPECT_EQ(company.output().find(raw), std::string::npos) << static_cast<int>(raw);
    EXPECT_EQ(company.output().find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(company.stopWith(SIGTERM, kLimit), 0);
}

// The demo world holds a message of every kind; each arrives decoded as its class and fields,
// thumbnails and audio shown by their length.
TEST(KqxIm, PrintsEveryDemoContentKindDecoded) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation =
        sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
    ASSERT_TRUE(navigation) << sandbox.output();
    Process seeker({KQX_IM_EXECUTABLE, "--token", "demo-im-token-238514", "--navi", *navigation});
    ASSERT_TRUE(seeker.waitForOutput(std::regex("left 0: [^\n]*\n"), kLimit)) << seeker.output();
    const std::string output = seeker.output();
    const std::vector<std::string> lines = {
        R"(in 1:561207 VX:ImgMsg left \d+: VXImageMessage \{"content":"<\d+ bytes>","full":true,"imageUri":"https://)",
        R"(in 1:561207 VX:VcMsg left \d+: VXVoiceMessage \{[^\n]*"duration":2)",
        R"(in 1:561207 VX:LBSMsg left \d+: VXLocationMessage \{"content":"<\d+ bytes>","latitude":22\.550655,)"
        R"("longitude":114\.133697,"poi":"深圳市罗湖区水贝珠宝产业园B座"\})",
        R"(VX:ImgTextMsg left \d+: VXRichContentMessage \{"content":"[^"]+","imageUri":)",
        R"(VX:InfoNtf left \d+: VXInformationNotificationMessage \{"message":"对方已查看了你的简历"\})",
        R"(VX:ContactNtf left \d+: VXContactNotificationMessage \{[^\n]*"operation":"Request")",
        R"(VX:CmdNtf left \d+: VXCommandNotificationMessage \{[^\n]*"name":"interview")",
        R"(VX:ProfileNtf left \d+: VXProfileNotificationMessage \{[^\n]*"operation":"Update")",
        R"(in 3:800001 VX:GrpNtf left \d+: VXGroupNotificationMessage \{[^\n]*"operation":"Add")",
        R"(from kqx_news in 8:kqx_news VX:PSImgTxtMsg left \d+: VXPublicServiceRichContentMessage \{"articles":\[\{)",
        R"(from kqx_news in 8:kqx_news VX:PSMultiImgTxtMsg left \d+: VXPublicServiceMultiRichContentMessage )",
        R"(in 1:561207 VX:TxtMsg left \d+: 林小姐您好！)",
    };
    for (const auto& line : lines) EXPECT_TRUE(std::regex_search(output, std::regex(line))) << line << "\n" << output;
    EXPECT_EQ(seeker.stopWith(SIGTERM, kLimit), 0);
}

TEST(KqxIm, RefusesAMissingToken) {
    unsetenv("KQX_IM_TOKEN");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{KQX_IM_EXECUTABLE},
          {KQX_IM_EXECUTABLE, "--token"},
          {KQX_IM_EXECUTABLE, "--bad", "x"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--to", "561207"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--once"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--to", "1", "--text", "x", "--repeat", "0"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--to", "1", "--text", "x", "--type", "9"}}) {
        Process im(arguments);
        EXPECT_EQ(im.stopWith(0, kLimit), 2) << arguments.size();
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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
        // The full picture on the sandbox's own file server.
        R"(in 1:561207 VX:ImgMsg left \d+: VXImageMessage \{"content":"<\d+ bytes>","full":true,"imageUri":"http://127\.0\.0\.1:\d+/demo/)",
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
          {KQX_IM_EXECUTABLE, "--token", "t", "--to", "1", "--text", "x", "--type", "9"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--resend"},
          {KQX_IM_EXECUTABLE, "--facade", "--token", "t", "--dump"},
          {KQX_IM_EXECUTABLE, "--token", "t", "--share-location", "561207"},
          {KQX_IM_EXECUTABLE, "--facade", "--token", "t", "--share-location"}}) {
        Process im(arguments);
        EXPECT_EQ(im.stopWith(0, kLimit), 2) << arguments.size();
    }
}

// ---- Through the facade

// A command line that runs kqx-im with a home folder of its own, so that two clients keep
// their own settings and stores.
std::vector<std::string> FacadeClient(const std::string& home, const std::string& token,
                                      const std::string& navigation, std::vector<std::string> more = {}) {
    std::filesystem::create_directories(home);
    std::vector<std::string> arguments{"/usr/bin/env",   "KQX_HOME=" + home, KQX_IM_EXECUTABLE, "--facade",
                                       "--token",        token,              "--navi",          navigation};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// kqx-sandbox on a fixed set of ports (base, base + 1 navigation, base + 2 messaging), so that
// it can be started again where its clients look for it. Tries a few bases until one is free.
class FixedPortSandbox {
  public:
    bool start() {
        if (base_ == 0) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                base_ = 20000 + static_cast<int>((getpid() * 7 + attempt * 997) % 30000);
                if (launch()) return true;
            }
            base_ = 0;
            return false;
        }
        return launch();
    }
    int stop() { return process_ ? process_->stopWith(SIGTERM, kLimit) : -1; }
    const std::string& navigation() const { return navigation_; }
    std::string output() const { return process_ ? process_->output() : ""; }

  private:
    bool launch() {
        process_ = std::make_unique<Process>(
            std::vector<std::string>{KQX_SANDBOX_EXECUTABLE, "--port", std::to_string(base_)});
        const auto url = process_->waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
        if (!url) return false;
        navigation_ = *url;
        return true;
    }
    int base_ = 0;
    std::unique_ptr<Process> process_;
    std::string navigation_;
};

// How many times the pattern occurs in the text.
size_t Occurrences(const std::string& text, const std::regex& pattern) {
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// Waits until the pattern occurs count times in the process's output.
bool WaitForOccurrences(Process& process, const std::regex& pattern, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLimit);
    while (Occurrences(process.output(), pattern) < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        process.readOutput(0.2);
    }
    return true;
}

TEST(KqxImFacade, SendsATextThatTheOtherUserReceivesAndReconnectsAfterARestart) {
    FixedPortSandbox sandbox;
    ASSERT_TRUE(sandbox.start()) << sandbox.output();
    const std::string home = kqx::testing::sandboxHome();

    Process company(FacadeClient(home + "/company", "demo-im-token-561207", sandbox.navigation()));
    // Patterns stay short: the demo conversations make the outputs long, and a pattern spanning
    // them would recurse through every character.
    ASSERT_TRUE(company.waitForOutput(std::regex("connected user 561207\n"), kLimit)) << company.output();
    EXPECT_NE(company.output().find("status 10\nstatus 0\n"), std::string::npos) << company.output();

    Process seeker(FacadeClient(home + "/seeker", "demo-im-token-238514", sandbox.navigation(),
                                {"--to", "561207", "--text", "周五下午两点见"}));
    const auto uid = seeker.waitForOutput(std::regex("sent #1 id \\d+ uid (\\S+)\n"), kLimit);
    ASSERT_TRUE(uid) << seeker.output();
    EXPECT_TRUE(company.waitForOutput(
        std::regex("message from 238514 in 1:238514 VX:TxtMsg left \\d+ uid " + Literally(*uid) + ": 周五下午两点见\n"),
        kLimit))
        << company.output();
    EXPECT_EQ(seeker.output().find("demo-im-token"), std::string::npos);  // the token is never printed

    // The server goes away and comes back on the same ports: the facade reports the loss and
    // connects again by itself.
    const std::regex connected("status 0\n");
    ASSERT_EQ(Occurrences(seeker.output(), connected), 1u) << seeker.output();
    EXPECT_EQ(sandbox.stop(), 0);
    EXPECT_TRUE(seeker.waitForOutput(std::regex("status (-1|11)\n"), kLimit)) << seeker.output();
    const std::string lost = seeker.output();
    const size_t loss = std::min(lost.find("status -1\n"), lost.find("status 11\n"));
    EXPECT_GT(loss, lost.find("status 0\n")) << lost;
    ASSERT_TRUE(sandbox.start()) << sandbox.output();
    EXPECT_TRUE(WaitForOccurrences(seeker, connected, 2)) << seeker.output();
    EXPECT_TRUE(WaitForOccurrences(company, connected, 2)) << company.output();

    EXPECT_EQ(seeker.stopWith(SIGTERM, kLimit), 0);
    EXPECT_NE(seeker.output().find("stopped\n"), std::string::npos) << seeker.output();
    EXPECT_EQ(company.stopWith(SIGINT, kLimit), 0);
    EXPECT_EQ(sandbox.stop(), 0);
}

// --once leaves when every text is sent; --dump shows the conversation as stored, own texts
// sent (30) with their UIDs, and the peer's as received.
TEST(KqxImFacade, SendsRepeatedTextsAndShowsTheStoredConversation) {
    Process sandbox({KQX_SANDBOX_EXECUTABLE, "--port", "0"});
    const auto navigation =
        sandbox.waitForOutput(std::regex(R"((http://127\.0\.0\.1:\d+/navi\.xml))"), kLimit);
    ASSERT_TRUE(navigation) << sandbox.output();
    const std::string home = kqx::testing::sandboxHome();
    Process seeker(FacadeClient(home + "/seeker", "demo-im-token-238514", *navigation,
                                {"--to", "561207", "--text", "作品集", "--repeat", "3", "--once", "--dump"}));
    EXPECT_EQ(seeker.stopWith(0, kLimit), 0);
    const std::string output = seeker.output();
    for (int n = 1; n <= 3; ++n) {
        std::smatch sent;
        ASSERT_TRUE(std::regex_search(output, sent, std::regex("sent #" + std::to_string(n) + " id \\d+ uid (\\S+)\n")))
            << output;
        EXPECT_TRUE(std::regex_search(
            output, std::regex("stored 1 30 uid " + Literally(sent[1].str()) + ": 作品集 #" + std::to_string(n) + "\n")))
            << output;
    }
    // The demo conversation's messages from the company are stored as received.
    EXPECT_TRUE(std::regex_search(output, std::regex("stored 2 \\d+ uid \\S+: 林小姐您好！"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("stopped\n$"))) << output;
    EXPECT_EQ(sandbox.stopWith(SIGTERM, kLimit), 0);
}

}  // namespace

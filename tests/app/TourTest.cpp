#include "app/Tour.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Settings.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoMessagingWorld.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

bool isPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic + 1, 3) == "PNG";
}

// The tour against the demo backend and its demo data, as scripts/run runs it.
TEST(TourTest, WalksEveryStepAndWritesOnePicturePerStep) {
    kqx::testing::BackendTestServer backend;
    sandbox::DemoBackend demo(kqx::testing::demoDataFolder());
    std::string error;
    ASSERT_TRUE(demo.load(&error)) << error;
    demo.install(*backend);
    // The world's voice-call server takes the messaging app key from the settings, as the app
    // does: the seeker's call to the company must carry the key it serves.
    kqx::testing::SettingsOverride appKey(kqx::testing::SettingsOverride::mergedWith(
        nlohmann::json{{"vexaro.appKey", base::Settings::string("vexaro.appKey")}}));
    // The messaging service of the same demo world, which the seeker's login connects to.
    sandbox::DemoMessagingWorld::Options world{kqx::testing::demoDataFolder(), 0,
                                               "http://127.0.0.1:" + std::to_string(backend.port())};
    world.interviewAt = [&demo](const std::string& userId, const std::string& positionId) {
        return demo.interviewAt(userId, positionId);
    };
    sandbox::DemoMessagingWorld messaging(world);
    // The demo company answers the seeker's text as kqx-sandbox has it do.
    messaging.setReplyDelay(0);
    ASSERT_TRUE(messaging.start(&error)) << error;
    demo.setAccountAdded([&messaging](const nlohmann::json& record) { messaging.addAccount(record); });
    // The backend outlives the messaging world: it tells nobody once the world is gone.
    struct Unhook {
        sandbox::DemoBackend& demo;
        ~Unhook() { demo.setAccountAdded(nullptr); }
    } unhook{demo};
    // Over the backend's own (its demo sites among them).
    nlohmann::json settings = kqx::testing::SettingsOverride::mergedWith(nlohmann::json::object());
    for (auto service : {sandbox::Service::Center, sandbox::Service::Community, sandbox::Service::Home,
                         sandbox::Service::Contacts}) {
        settings[std::string("backend.") + sandbox::serviceName(service) + "Root"] = backend->root(service);
    }
    settings["vexaro.navigationUrl"] = messaging.navigationUrl();
    // The web pages the app opens by address (the agreement), as scripts/run points them.
    settings["web.productAddress"] = backend->root(sandbox::Service::Home);
    settings["vexaro.appKey"] = base::Settings::string("vexaro.appKey");
    kqx::testing::SettingsOverride roots(settings);

#ifdef KQX_CALL_EXECUTABLE
    // The demo company answers the seeker's call from a second client, as under scripts/run.
    const std::string companyHome = kqx::testing::sandboxHome() + "/company";
    std::filesystem::create_directories(companyHome);
    kqx::testing::ChildProcess company({"/usr/bin/env", "KQX_HOME=" + companyHome,
                                        "KQX_IM_TOKEN=demo-im-token-561207", KQX_CALL_EXECUTABLE, "--serve",
                                        "--answer-after", "2", "--navi", messaging.navigationUrl(), "--say",
                                        kqx::testing::demoDataFolder() + "/audio/company-voice.wav"});
    ASSERT_EQ(company.waitForOutput(std::regex("connected user (\\d+)")), "561207") << company.output();
#endif

    const std::string folder = kqx::testing::sandboxHome() + "/tour";
    std::ostringstream out;
    kqx::app::Tour tour(folder, out);
    // The test reads the pictures as files only: at a pixel a point they cost a quarter.
    tour.setPictureScale(1);
    const int code = tour.run();

    EXPECT_EQ(code, 0) << out.str();
#ifdef KQX_CALL_EXECUTABLE
    // It answered and took the seeker's hang-up.
    EXPECT_TRUE(company.waitForOutput(std::regex("(screen none)"))) << company.output();
    EXPECT_EQ(company.stopWith(SIGTERM), 0) << company.output();
#endif
    auto printed = lines(out.str());
    ASSERT_FALSE(printed.empty());
    std::vector<std::string> steps;
    for (const auto& line : printed) {
        if (line.rfind("step ", 0) == 0) steps.push_back(line);
    }
    // Four launches, the guide each time, two visitors and two password logins, five tabs each.
    EXPECT_GE(steps.size(), 35u);
    for (const auto& line : steps) EXPECT_NE(line.find(" ok "), std::string::npos) << line;
    EXPECT_NE(printed.back().find("0 failed"), std::string::npos) << printed.back();

    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            ++pictures;
            EXPECT_TRUE(isPng(entry.path())) << entry.path();
        }
    }
    EXPECT_EQ(pictures, steps.size());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "01-first-launch.png"));
    // The foundation reached messaging through the service installed at start-up: the kit
    // asks it for names, and the password login of the last launch (the demo company's)
    // connected through it.
    const auto& chat = ChatDataSource::sharedPointer();
    EXPECT_EQ(KQChatService::installed(), chat);
    EXPECT_EQ(VXIM::sharedVXIM().userInfoDataSource().get(),
              static_cast<VXIMUserInfoDataSource*>(chat.get()));
    ASSERT_TRUE(chat->pendingAccount());
    EXPECT_EQ(chat->pendingAccount()->UserId, "561207");
    // The app's sandboxes of the launches are gone again.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / ".homes"));
}

}  // namespace

#pragma once

// The kit's public-service screens on the client library signed in to the sandbox's messaging
// service on loopback, as the demo seeker, in a navigation controller on screen.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/TestEnvironment.h"

namespace publicservicetest {

// The ten services of the grouping: our own names with the first characters of the classic case.
struct DemoService {
    const char* id;
    const char* name;
};
constexpr DemoService kTenServices[] = {
    {"ps01", "中华珠宝"}, {"ps02", "工艺金饰"},  {"ps03", "Amber屋"},  {"ps04", "amber工坊"},
    {"ps05", "3D打印坊"}, {"ps06", "#珠宝话题"}, {"ps07", "长城金店"}, {"ps08", "重庆银楼"},
    {"ps09", "行业快讯"}, {"ps10", "乐园首饰"},
};

class PublicServiceScreensFixture : public clienttest::SignedInClientTest {
  protected:
    void InstallServices() override {
        // An app public service beside them, for the conversation list.
        accounts_.addPublicService({"ps11", "mc", "珠宝行业资讯", "", "{}", 1});
        for (const auto& service : kTenServices) {
            // The last one has no introduction.
            const bool described = std::string(service.id) != "ps10";
            accounts_.addPublicService(
                {service.id, "mp", service.name, "",
                 described ? nlohmann::json{{"introduction", std::string(service.name) + "的介绍"}}.dump()
                           : "{}",
                 1});
        }
        accounts_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        VXIM::sharedVXIM().initWithAppKey(kAppKey);
        PointEngineAtSandbox();
    }
    void TearDown() override {
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        nav_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }
    // Received messages go through the kit.
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override {
        return VXIM::sharedPointer();
    }
    // Signed in as the seeker following the given services; waits until the store keeps them.
    void signInFollowing(const std::vector<std::string>& ids) {
        for (const auto& id : ids) accounts_.follow(clienttest::kUser, id);
        signIn();
        ASSERT_TRUE(kqx::testing::waitFor([&] { return storedServices() == ids; }));
    }
    static std::vector<std::string> storedServices() {
        std::vector<std::string> ids;
        if (const auto list = client().getPublicServiceList())
            for (const auto& profile : *list) ids.push_back(profile->publicServiceId.value_or(""));
        return ids;
    }
    // The screen in a navigation controller on screen.
    void showInNavigation(const std::shared_ptr<ui::ViewController>& root) {
        window_ = std::make_shared<ui::Window>();
        nav_ = ui::NavigationController::withRootViewController(root);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        driver_.settle();
    }
    // Waits until the HUD has gone: the library answered and the screen took the answer.
    void waitForHudGone() {
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            driver_.settle(0.1);
            return driver_.hudTexts().empty();
        }));
        driver_.settle();
    }
    // Runs everything the global queue and then the main queue hold now.
    void drainQueues() {
        auto done = std::make_shared<std::atomic<bool>>(false);
        base::globalQueue().async([done] { base::mainQueue().async([done] { *done = true; }); });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return done->load(); }));
    }

    sandbox::AccountService accounts_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
    ui::testing::Driver driver_;
};

}  // namespace publicservicetest

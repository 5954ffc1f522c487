#pragma once

// What the tests of both personal centres (the seeker's and the company's) share: the centre
// shown as its tab's root, its answers scripted, the way back to it, and the screens its header
// and service rows push.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Foundation/KQPersonalCentre.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Files.h"
#include "platform/device/ImagePickerController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

// Counts what a centre hands to the messaging side.
class ChatServiceProbe : public KQChatService {
  public:
    void connectWithAccount(const KQAccount&) override {}
    void updateSelfUserModelWithAccount(const KQAccount& account) override {
        updated.push_back(account.UserId);
    }
    std::vector<std::string> updated;
};

class PersonalCentreTest : public AccountScreensTest {
  protected:
    static constexpr const char* kMemberInfo = "GetMemberInfo";
    static constexpr const char* kCounts = "GetProportion";
    static constexpr const char* kUpload = "UpdateHeadPortraitV2";

    void TearDown() override {
        backend->releaseHeld();
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        KQChatService::install(nullptr);
        AccountScreensTest::TearDown();
    }

    // The initial scene of the centre's storyboard as the root of its tab's stack, its first
    // loads landed.
    template <class Centre>
    std::shared_ptr<Centre> openCentre() {
        auto centre = show(std::dynamic_pointer_cast<Centre>(
            ui::Storyboard::storyboardWithName(Centre::kStoryboard)->instantiateInitialViewController()));
        EXPECT_NE(centre, nullptr);
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return centre;
    }
    // Shows the centre again, as coming back from a pushed page does.
    void reappear() {
        push(std::make_shared<ui::ViewController>());
        driver.navigationController()->popViewControllerAnimated(false);
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
    }
    std::shared_ptr<ui::ViewController> top() {
        driver.settle();
        auto navigation = driver.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }
    std::string topClassName() {
        auto shown = top();
        return shown ? shown->className() : "";
    }
    void backToCentre() {
        auto navigation = driver.navigationController();
        navigation->popToRootViewControllerAnimated(false);
        // The customer service here has no messaging connection: its warning goes with it.
        while (ui::AlertWindow::showing() && driver.pressAlertButtonAtIndex(0)) driver.settle();
        ASSERT_TRUE(allAnswersLanded());
        if (auto centre = std::dynamic_pointer_cast<ui::TableViewController>(navigation->topViewController()))
            centre->tableView()->setContentOffset({0, 0});
        driver.settle();
    }
    // GetMemberInfo answers this record from now on; GetProportion these counts.
    void answerMember(const nlohmann::json& record) { answerWith("MemberContacts", kMemberInfo, record); }
    void answerCounts(const nlohmann::json& record) { answerWith("HomeContacts", kCounts, record); }

    // A row or control of a centre and the screen it pushes.
    struct PushCase {
        const char* what;
        std::function<bool()> act;
        const char* pushed;
    };
    // The header's and the service rows' cases, the same in both centres.
    std::vector<PushCase> sharedPushCases(KQPersonalCentre& centre) {
        auto row = [&](int index) {
            return [&, index] {
                return driver.selectRow(centre.tableView(), KQPersonalCentre::kServiceSection, index);
            };
        };
        auto tapOutlet = [&](const char* outlet) { return [&, outlet] { return driver.tap(find(outlet)); }; };
        return {
            {"lottery", row(0), "CrazyLotteryViewController"},
            {"help", row(1), "KQHelpViewController"},
            {"feedback", row(2), "KQAdviseController"},
            {"customer service", row(3), "VXConversationViewController"},
            {"about", row(5), "KQAboutController"},
            {"settings", [&] { return driver.tap(centre.navigationItem().rightBarButtonItem()->customView); },
             "KQLoginOutController"},
            {"signature", tapOutlet("signature"), "KQSignatureController"},
            {"gold", tapOutlet("jinbi"), "WealthDetailsViewController"},
            {"experience", tapOutlet("jingyan"), "ExperienceDetailsViewController"},
            {"following", tapOutlet("guanzhu"), "KQFocusAndFansController"},
            {"fans", tapOutlet("fans"), "KQFocusAndFansController"},
            {"statuses", tapOutlet("status"), "KQPersonalHomePageController"},
        };
    }
    // What the screens those cases push are given: the lottery, feedback and about scenes of
    // the centre's own storyboard, the customer service's conversation, the own follow and fans
    // lists and the own home page.
    static void expectSharedPushGiven(const std::shared_ptr<ui::ViewController>& shown,
                                      const std::string& what, const std::string& userId,
                                      const std::string& storyboard) {
        if (what == "lottery" || what == "feedback" || what == "about")
            EXPECT_EQ(shown->storyboardName, storyboard);
        if (auto chat = std::dynamic_pointer_cast<VXConversationViewController>(shown)) {
            EXPECT_EQ(chat->title(), "联系客服");
            EXPECT_EQ(chat->userName(), "联系客服");
            EXPECT_EQ(chat->targetId(), "HRHI0732657834317");
            EXPECT_EQ(chat->conversationType(), 5u);
        }
        if (auto list = std::dynamic_pointer_cast<KQFocusAndFansController>(shown)) {
            EXPECT_EQ(list->dynamicOwnerUserId(), userId);
            const bool following = what == "following";
            EXPECT_EQ(list->titleStr(), following ? "关注" : "粉丝");
            EXPECT_EQ(list->urlStr(), KQCommunityServiceURL() + "/api/CommunityContacts/" +
                                          (following ? "GetMyAttentionUserInfo" : "GetMyFansUserInfo"));
        }
        if (auto page = std::dynamic_pointer_cast<KQPersonalHomePageController>(shown))
            EXPECT_EQ(page->homeID(), userId);
    }

    // The photo sheet opened from the centre's portrait and one of its buttons tapped: the
    // picker it shows; null when none.
    std::shared_ptr<device::ImagePickerController> openPicker(KQPersonalCentre& centre,
                                                              const char* button = "choosePhoto") {
        if (!driver.tap(centre.icon())) return nullptr;
        driver.settle(0.5);
        if (!driver.tap(driver.findByAccessibilityLabel(button, true))) return nullptr;
        driver.settle(1);
        return std::dynamic_pointer_cast<device::ImagePickerController>(centre.presentedViewController());
    }
    // A library photo picked while script makes the upload fail: the HUD says hud, and the
    // portrait shown and the stored address are the former ones again.
    void expectFailedUploadKeepsThePortrait(KQPersonalCentre& centre, const std::string& photo,
                                            const std::function<void()>& script, const std::string& hud) {
        const auto before = KQAccountTool::account()->HeadPortraitPath;
        // The former portrait arrived first: it is what must show again.
        EXPECT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
        auto portrait = centre.icon()->image();
        script();
        ASSERT_NE(openPicker(centre), nullptr);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true)));
        ASSERT_TRUE(waitForRequest(kUpload));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_TRUE(hudShows(hud));
        EXPECT_EQ(centre.icon()->image(), portrait);
        EXPECT_EQ(KQAccountTool::account()->HeadPortraitPath, before);
        answerAsDemo();
        backend->clearRequests();
        driver.settle(2);
    }
    // The completeness tapped once the member information carries each showInfo of infos
    // (show opens the centre or shows it again): an alert without title showing it with "确定",
    // or none for an empty one.
    void expectShowInfoOnTap(nlohmann::json record, const std::vector<std::string>& infos,
                             const std::function<std::shared_ptr<KQPersonalCentre>()>& show) {
        for (const std::string& info : infos) {
            SCOPED_TRACE(info);
            record["showInfo"] = info;
            answerMember(record);
            auto centre = show();
            ASSERT_NE(centre, nullptr);
            ASSERT_TRUE(driver.tap(centre->infoProportion()));
            driver.settle();
            auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
            if (info.empty()) {
                EXPECT_EQ(alert, nullptr);
                continue;
            }
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->message(), info);
            EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"确定"}));
            ASSERT_TRUE(driver.pressAlertButton("确定"));
            driver.settle();
        }
    }

    // After the visitor's login button: no account file, the kit logged out once more, and the
    // login screen over a new entrance screen as the window's root.
    void expectSignedOutToLogin(int logoutsBefore) {
        EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
        EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), logoutsBefore + 1);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        ASSERT_NE(navigation, nullptr);
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(navigation->viewControllers()[0]->className(), "KQEntranceViewController");
        EXPECT_EQ(navigation->viewControllers()[1]->className(), "KQLoginViewController");
    }

  private:
    void answerWith(const std::string& controller, const std::string& action, const nlohmann::json& record) {
        backend->handle(controller, action, [record](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({record}));
        });
    }
};

}  // namespace kqx::testing

// Pages opened from the conversation screen and the public service's script bridge: only the
// service's own pages get the user's token, whatever the user agreed for the service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "im/client/VXIMInternalClient.h"
#include "im/client/VXJSBridgePageScript.h"
#include "im/client/VXJSPublicServiceEnableHandler.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "sandbox/AccountService.h"
#include "sandbox/BackendServer.h"
#include "sandbox/PublicServicePages.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/SettingsOverride.h"

namespace conversationtest {
namespace {

// The app's side of the pages: the user's details, and consent always to be asked.
class PageUserDataSource : public VXPublicServiceDataSource, public VXPublicServiceAuthorizationDataSource {
  public:
    void getCurrentUserDetailInfoWithCompletion(
        std::function<void(const std::shared_ptr<VXDetailUserInfo>&)> completion) override {
        ++detailRequests;
        completion(std::make_shared<VXDetailUserInfo>(kUser, "Ann", std::nullopt));
    }
    void isNeedAuthorizationForPublicServiceType(unsigned long, const std::string&, const std::string&,
                                                 std::function<void(bool)> completion) override {
        ++questions;
        completion(true);
    }
    std::atomic<int> detailRequests{0};
    std::atomic<int> questions{0};
};

class ConversationPageOriginTest : public ConversationScreenFixture {
  protected:
    void InstallServices() override {
        ConversationScreenFixture::InstallServices();
        accounts_.install(server_);  // takes the pages' uploads ("upUExt")
    }
    void SetUp() override {
        ConversationScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        sandbox::installPublicServicePages(pages_);
        ASSERT_GT(pages_.start(), 0);
        root_ = "http://127.0.0.1:" + std::to_string(pages_.port());
        settings_.emplace(nlohmann::json{{"vexaro.publicServicePortraitUrl", root_ + "/mp/portrait.png"}});
        VXIMInternalClient::sharedVXIMInternalClient().setPublicServiceDataSource(source_);
    }
    void TearDown() override {
        ConversationScreenFixture::TearDown();
        settings_.reset();
        pages_.stop();
    }

    // The page the screen pushed, once loaded.
    std::shared_ptr<VXPublicServiceWebViewController> pushedPage(const std::string& title) {
        driver_.settle();
        auto page = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
        if (!page || !waitFor([&] { return page->title() == title; })) return nullptr;
        return page;
    }
    // The user agreed once, for the app's service on the pages' origin.
    void agreeOnThePagesOrigin() const {
        VXJSPublicServiceEnableHandler::storeDecision(
            VXJSPublicServiceEnableHandler::consentKey("8kqx-jobs",
                                                       *VXPublicServiceWebViewController::originOf(root_)),
            1);
    }
    // What the page heard back for a task ("no answer" when nothing came).
    nlohmann::json answerOf(const VXPublicServiceWebViewController& page, const std::string& task) {
        auto heard = std::make_shared<std::vector<nlohmann::json>>();
        VXJSBridgePageScript::Request request;
        request.addObject("task", VXJSBridgePageScript::Value::string(task));
        page.pageScript()->sendBridgeObject(request, [heard](const std::string& json) {
            heard->push_back(nlohmann::json::parse(json, nullptr, false));
        });
        if (!waitFor([&] { return !heard->empty(); })) return "no answer";
        return heard->front();
    }

    sandbox::AccountService accounts_;
    sandbox::BackendServer pages_{sandbox::BackendServer::Options{}};
    std::string root_;
    std::optional<kqx::testing::SettingsOverride> settings_;
    std::shared_ptr<PageUserDataSource> source_ = std::make_shared<PageUserDataSource>();
};

// Fault pinned: a page opened from a message counted as the public service's own (its origin
// was that of whatever address the screen opened), and the consent the user gave the service
// answered for it: a peer's page got the user's details uploaded and the service's token
// without a question. Opened from a link in a message, from an article a peer sent in a
// private conversation, or from an article another public service sent in its own
// conversation, a page's "config" and "getToken" are refused: no token, no upload, no consent
// page. The app's service's article in its own conversation still gets its token.
TEST_F(ConversationPageOriginTest, APageOpenedFromAMessageGetsATokenOnlyWhenItIsTheServicesOwn) {
    agreeOnThePagesOrigin();
    const std::string page = sandbox::publicServiceArticleUrl(root_, 2);
    const nlohmann::json error = {{"status", "error"}}, success = {{"status", "success"}};
    const struct {
        const char* what;
        unsigned conversationType;
        std::string targetId;
        bool article;  // a public-service article, else a link in a text
        bool served;
    } cases[] = {
        {"a link in a text", VXConversationTypePrivate, kStranger, false, false},
        {"an article a peer sent", VXConversationTypePrivate, kStranger, true, false},
        {"another service's article in its conversation", VXConversationTypePublicService, "kqx-news", true,
         false},
        {"the service's article in its conversation", VXConversationTypeAppPublicService, "kqx-jobs", true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.conversationType, c.targetId);
        if (c.article)
            screen->didTapUrlInPublicServiceMessageCell(page, nullptr);
        else
            screen->didTapUrlInMessageCell(page, nullptr);
        auto web = pushedPage("本周热门职位");
        ASSERT_NE(web, nullptr);
        const int detailsBefore = source_->detailRequests;
        EXPECT_EQ(answerOf(*web, "config"), c.served ? success : error);
        const nlohmann::json token = answerOf(*web, "getToken");
        driver_.settle();
        EXPECT_FALSE(driver_.hasText("确认登陆"));
        EXPECT_EQ(source_->questions, 0);
        if (!c.served) {
            EXPECT_EQ(token, error);
            EXPECT_EQ(source_->detailRequests, detailsBefore);
            EXPECT_FALSE(accounts_.uploadedDetailsOf(kUser));
            continue;
        }
        EXPECT_EQ(token.value("status", ""), "success") << token;
        EXPECT_FALSE(token["data"].value("token", "").empty());
        EXPECT_EQ(source_->detailRequests, detailsBefore + 1);
        const auto uploaded = accounts_.uploadedDetailsOf(kUser);
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(uploaded->name, "8kqx-jobs");
    }
}

// Fault pinned: the profile screen opened its service's pages as the app's service's own,
// whichever service it showed, so another service's page was served the app's token and the
// user's details. A page opened from a profile is that profile's service's: served for the
// app's service only.
TEST_F(ConversationPageOriginTest, APageOpenedFromAProfileGetsATokenOnlyForTheAppsService) {
    agreeOnThePagesOrigin();
    const std::string page = sandbox::publicServiceArticleUrl(root_, 3);
    const nlohmann::json error = {{"status", "error"}}, success = {{"status", "success"}};
    for (const auto& [service, served] : {std::pair{"kqx-news", false}, std::pair{"kqx-jobs", true}}) {
        SCOPED_TRACE(service);
        auto account = std::make_shared<VXPublicServiceProfile>();
        account->publicServiceId = service;
        account->publicServiceType = VXConversationTypePublicService;
        auto profile = std::make_shared<VXPublicServiceProfileViewController>();
        profile->setServiceProfile(account);
        window_ = std::make_shared<ui::Window>();
        nav_ = ui::NavigationController::withRootViewController(profile);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        driver_.settle();
        profile->gotoUrl(page);
        auto web = pushedPage("翡翠鉴定入门");
        ASSERT_NE(web, nullptr);
        const int detailsBefore = source_->detailRequests;
        EXPECT_EQ(answerOf(*web, "config"), served ? success : error);
        const nlohmann::json token = answerOf(*web, "getToken");
        EXPECT_EQ(token.value("status", ""), served ? "success" : "error") << token;
        EXPECT_EQ(source_->detailRequests, detailsBefore + (served ? 1 : 0));
        EXPECT_EQ(accounts_.uploadedDetailsOf(kUser).has_value(), served);
        EXPECT_EQ(source_->questions, 0);
    }
}

}  // namespace
}  // namespace conversationtest

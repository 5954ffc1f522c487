/*
 * Routes ad taps by link type and checks which screen ends up on the stack, what the backend was
 * asked and what the HUD says. Scenes are registered and a viewer signed in before a tap is
 * routed. The tests go through route(), which starts from a new host and waits for a fetch to end.
 * The fixture keeps that host, so a tap that opens nothing is recognised by the host still being
 * on top.
 */
#include "Classes/Community/CommunityScenes.h"
#include "Classes/Kit/widgets/KQADUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// A screen open to visitors, so that a visitor's tap starts from it.
class Host : public ui::ViewController, public KQAllowGuestAccess {};

// Ad taps routed from a screen on a navigation stack, against the demo backend's resumes,
// companies and pages.
class KQADUtilTest : public kqx::testing::AccountScreensTest {
  protected:
    // The screens opened here come from the jobs, talent and community parts, so their scenes are
    // registered before the first tap. The seeker is the default viewer; tests about other roles
    // sign in again before routing.
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerJobsScenes();
        registerTalentScenes();
        registerCommunityScenes();
        signInAsSeeker();
    }

    // Routes the tap from a fresh screen and returns the screen on top once the route is
    // done: at once for what opens without the backend, else when the busy HUD is gone.
    std::shared_ptr<ui::ViewController> route(const std::string& type, const std::string& path) {
        // A new host starts a new stack, so the screen opened by the previous route does not count
        // in the size checked for this one.
        host = show(std::make_shared<Host>());
        KQADUtil::ADClickWithType(type, path, host);
        // The busy view shows while a resume or a company is fetched.
        EXPECT_TRUE(waitFor([&] { return !driver.findByText(KQADUtil::kFetchingText, false); }));
        // A screen opened by the backend's answer is still being pushed when the busy text goes,
        // so the push is given time to end before the top is read.
        driver.settle();
        return driver.navigationController()->topViewController();
    }

    // The root belongs to the backend running for this test, so the address is put together at run
    // time.
    std::string pageAddress(const std::string& page) {
        return backend->root(sandbox::Service::Home) + "/api/Pages/" + page;
    }

    std::shared_ptr<ui::ViewController> host;
};

// The type is read as a leading number: " 4x" works as 4, while "abc" and the empty string match
// no type and open nothing, just like "0" and "7".
TEST_F(KQADUtilTest, EachLinkTypeOpensItsScreen) {
    struct Case {
        std::string type;
        std::string path;
        std::string screen;  // "" = nothing opens
        std::function<void(ui::ViewController&)> check;
    } cases[] = {
        {"1", "238514", "KQResumeInfoController",
         [](ui::ViewController& screen) {
             auto& resume = dynamic_cast<KQResumeInfoController&>(screen);
             // A failed ASSERT leaves this lambda only; the loop then goes on to the next case.
             ASSERT_NE(resume.model(), nullptr);
             EXPECT_EQ(resume.model()->RealName, "林晓雨");
             EXPECT_EQ(resume.model()->gender, "0");
             EXPECT_EQ(resume.model()->FormatSalary(), "8000元/月");
         }},
        {"2", "561207", "KQPersonSkipCompanyInfoController",
         [](ui::ViewController& screen) {
             auto& company = dynamic_cast<KQPersonSkipCompanyInfoController&>(screen);
             ASSERT_NE(company.model(), nullptr);
             const KQRecommendCompanyModel& model = *company.model();
             EXPECT_EQ(model.userId, "561207");
             EXPECT_EQ(model.companyName, "深圳金辉珠宝有限公司");
             EXPECT_EQ(model.tel, "0755-82345678");
             EXPECT_EQ(model.email, "hr@jinhui-jewellery.example.com");
             EXPECT_EQ(model.website, "www.jinhui-jewellery.example.com");
             ASSERT_TRUE(model.companyInformation);
             // The company text has to keep its line breaks, so at least one must have survived
             // the trip from the backend.
             EXPECT_NE(model.companyInformation->find('\n'), std::string::npos);
             EXPECT_FALSE(model.Latitude);  // a company answer carries no coordinate for the page
             EXPECT_EQ(company.phone()->text(), "电话：0755-82345678");
             EXPECT_EQ(company.title(), "公司简介");
         }},
        {"3", "", "WebViewController", nullptr},
        {"4", "238514", "KQPersonalHomePageController",
         [](ui::ViewController& screen) {
             EXPECT_EQ(dynamic_cast<KQPersonalHomePageController&>(screen).homeID(), "238514");
         }},
        {"5", "9001", "KQStatusDetailController",
         [](ui::ViewController& screen) {
             auto& status = dynamic_cast<KQStatusDetailController&>(screen);
             EXPECT_EQ(status.statusID(), "9001");
             EXPECT_EQ(status.sourceDynamicId(), "9001");
         }},
        {" 4x", "238514", "KQPersonalHomePageController", nullptr},  // read as a number
        {"7", "238514", "", nullptr},
        {"0", "238514", "", nullptr},
        {"", "238514", "", nullptr},
        {"abc", "238514", "", nullptr},
    };
    // Index 2 is the row of type 3, whose address is filled in once the table exists. Moving rows
    // in the table means changing this index too.
    cases[2].path = pageAddress("fair.html");
    // The lambda holds its own copy of the address, so the comparison does not depend on the table
    // row.
    cases[2].check = [page = cases[2].path](ui::ViewController& screen) {
        auto& web = dynamic_cast<WebViewController&>(screen);
        EXPECT_EQ(web.url(), page);
        // The title comes from the loaded page and may arrive after the screen has opened, so it
        // is waited for.
        EXPECT_TRUE(waitFor([&] { return web.title() == "深圳国际珠宝展"; }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type \"" + c.type + "\"");
        // Forgets the requests of the case before, so the count below belongs to this tap alone.
        backend->clearRequests();
        const bool fetched = c.type == "1" || c.type == "2";
        auto top = route(c.type, c.path);
        ASSERT_NE(top, nullptr);
        // The two counts are added, so this proves one fetch for types 1 and 2 and none for the
        // others, but not which of the two was made.
        EXPECT_EQ(requestCount("GetClientCVInformation") + requestCount("GetClientCompanyInfo"),
                  fetched ? 1u : 0u);
        if (c.screen.empty()) {
            // For a type that opens nothing, the host stays on top and neither a message nor the
            // busy text is left behind.
            EXPECT_EQ(top, host);
            EXPECT_TRUE(driver.hudTexts().empty());
            EXPECT_FALSE(driver.findByText(KQADUtil::kFetchingText, false));
            continue;
        }
        EXPECT_EQ(top->className(), c.screen);
        // Two controllers are the host and the one screen opened from it, so a screen pushed twice
        // would fail here.
        EXPECT_EQ(driver.navigationController()->viewControllers().size(), 2u);
        if (c.check) c.check(*top);
    }
}

TEST_F(KQADUtilTest, ResumesAndCompaniesAreAskedForWithTheIdCiphered) {
    route("1", "238514");
    auto resume = backend->lastRequest("GetClientCVInformation");
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->service, sandbox::Service::Home);
    EXPECT_EQ(resume->controller, "HomeContacts");
    // The request carries two people: the viewer as userId and the person whose resume is wanted
    // as ClientUserId.
    EXPECT_EQ(resume->userId, kSeekerId);
    EXPECT_EQ(resume->valueOr("ClientUserId"), "238514");
    EXPECT_TRUE(resume->has("userPwd"));

    route("2", "561207");
    auto company = backend->lastRequest("GetClientCompanyInfo");
    ASSERT_TRUE(company);
    // A company's id travels under a field of its own, not the one used for a resume.
    EXPECT_EQ(company->valueOr("ClientCompanyId"), "561207");
}

TEST_F(KQADUtilTest, TheViewersRoleDecidesHowAResumeOpens) {
    struct Case {
        const char* role;
        std::function<void()> signInAs;
        bool personal;
    } cases[] = {
        {"job seeker", [] { signIn(kSeekerId, "0"); }, true},
        {"company", [] { signIn(kCompanyId, "1"); }, false},
        {"job-seeking visitor", [] { signInAsVisitor(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // Replaces the seeker from SetUp before the tap, as the viewer's role at that moment
        // decides how the resume opens.
        c.signInAs();
        auto resume = std::dynamic_pointer_cast<KQResumeInfoController>(route("1", "238514"));
        ASSERT_NE(resume, nullptr);
        // The two flags are opposites here: a company gets isPersonal false and
        // isFromeSearchResume true, while a seeker and a job-seeking visitor get the reverse.
        EXPECT_EQ(resume->isPersonal(), c.personal);
        EXPECT_EQ(resume->isFromeSearchResume(), !c.personal);
    }
}

// The host itself admits visitors, so the login screen for type 4 is due to the home page being
// asked for and not to where the tap began. Resumes, companies and statuses open for a visitor as
// they do for a member.
TEST_F(KQADUtilTest, AVisitorIsSentToTheLoginScreenForAHomePageOnly) {
    signInAsVisitor();
    struct Case {
        const char* type;
        const char* path;
        const char* screen;
    } cases[] = {
        {"4", "238514", "KQLoginViewController"},
        {"1", "238514", "KQResumeInfoController"},
        {"2", "561207", "KQPersonSkipCompanyInfoController"},
        {"5", "9001", "KQStatusDetailController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto top = route(c.type, c.path);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->className(), c.screen);
    }
}

TEST_F(KQADUtilTest, ARefusedResumeOrCompanyShowsTheBackendsMessage) {
    struct Case {
        const char* type;
        const char* path;
        const char* message;
    } cases[] = {
        {"1", "100001", "没有找到该用户的简历"},
        {"2", "100001", "没有找到该企业的信息"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto top = route(c.type, c.path);
        // A refusal opens no screen; the backend's own text is shown over the host instead.
        EXPECT_EQ(top, host);
        EXPECT_TRUE(hudShows(c.message));
        // Waits half a second longer than a text stays up, so the next case starts without this
        // message on screen.
        driver.settle(KQProgressHUD::kTextDuration + 0.5);
    }
}

TEST_F(KQADUtilTest, AFailedRequestOnlyTakesTheBusyHudAway) {
    for (const char* action : {"GetClientCVInformation", "GetClientCompanyInfo"}) {
        SCOPED_TRACE(action);
        // Takes over the answer for this action with status 503 and a body that is not JSON. There
        // is no backend message to pass on, so unlike a refusal this ends without any text.
        backend->handleRaw("HomeContacts", action, [](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{503, "busy"};
        });
        // `action` is a plain char pointer; wrapping one side in std::string makes this compare
        // the text and not the addresses. The same id serves both types because the handler
        // ignores the request.
        auto top = route(action == std::string("GetClientCVInformation") ? "1" : "2", "238514");
        EXPECT_EQ(top, host);
        EXPECT_TRUE(driver.hudTexts().empty());
    }
}

// Only web addresses are opened: a page of another kind loads nothing at all.
TEST_F(KQADUtilTest, AWebPageOtherThanHttpLoadsNothing) {
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/ads/list.txt"}) {
        SCOPED_TRACE(address);
        backend->clearRequests();
        auto web = std::dynamic_pointer_cast<WebViewController>(route("3", address));
        // The screen opens even for such an address. It is the loading that is refused, which the
        // error text, the empty page and the missing requests show together.
        ASSERT_NE(web, nullptr);
        EXPECT_FALSE(web->webView()->isLoading());
        EXPECT_TRUE(hudShows("加载出现错误!"));
        EXPECT_TRUE(web->webView()->pageBody().empty());
        EXPECT_TRUE(backend->requests().empty());
    }
}

}  // namespace

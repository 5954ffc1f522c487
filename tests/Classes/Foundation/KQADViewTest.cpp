/*
 * Drives the ad banner against a sandbox backend on a clock moved by hand, so its three-second
 * turns are checked without real waiting. The fixture signs a seeker in, shows a plain root and
 * pushes a host screen for each banner; asking for ads starts a request, and a usable answer fills
 * data(), starts the rotation and runs the show callback. A test that needs other ads has to
 * install its answer before it calls banner(). The counters shows and hides are shared by the
 * banners of one test, while tagOf gives the index of the ad on display, or -1 when there is none.
 */
#include "Classes/Kit/widgets/KQADView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/Clock.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// A banner of the demo backend's ad group on a screen pushed above a root: three ads whose
// images and targets are the sandbox's (ads.json).
class KQADViewTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    // A banner for the group on a new screen pushed above the root.
    std::shared_ptr<KQADView> banner() {
        // A screen of its own puts the banner in a view tree that a pop takes away, which the pop
        // test relies on.
        auto host = push(std::make_shared<ui::ViewController>());
        auto made = KQADView::newKQADView();
        host->view()->addSubview(made);
        // The two strings arrive at the backend as typeId and groupId. The callbacks capture the
        // fixture, so their counts add up over the banners made in one test.
        made->adWithType(
            "2", "7", [this] { ++shows; }, [this] { ++hides; });
        return made;
    }

    // Ad groups answered by the test: `ads` beside userInfo, or a whole envelope.
    void answerAds(const nlohmann::json& ads) {
        // The empty array leaves userInfo without ads, so the attachment is the one place the
        // banner can take them from.
        auto answer = sandbox::envelope("1", "", nlohmann::json::array());
        answer["attachment"] = ads;
        answerWith(answer);
    }
    // The handler holds its own copy of the answer, because it runs after the caller's local has
    // gone.
    void answerWith(const nlohmann::json& answer) {
        backend->handle("VexaroContacts", "GetVexaroGroupAttachment",
                        [answer](const sandbox::BackendRequest&) { return answer; });
    }
    std::string imageAddress(const std::string& name) {
        return backend->root(sandbox::Service::Home) + "/api/Images/" + name;
    }

    // Waits until the shown ad's image has come (from the backend or a cache).
    static bool imagesLoaded() {
        // The count belongs to the shared loader, so loads started by other views are waited for
        // as well.
        return waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; });
    }

    static int tagOf(const KQADView& shown) { return shown.adImg()->tag(); }

    // The banner shows the first ad at once, then turns every 3 s in order.
    void expectThreeAdsTurnInOrderEveryThreeSeconds() {
        auto shown = banner();
        EXPECT_TRUE(shown->isLoading());
        ASSERT_TRUE(waitFor([&] { return !shown->isLoading(); }));
        ASSERT_EQ(shown->data().size(), 3u);
        EXPECT_EQ(shows, 1);
        EXPECT_TRUE(shown->isRotating());

        auto request = backend->lastRequest("GetVexaroGroupAttachment");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->service, sandbox::Service::Contacts);
        EXPECT_EQ(request->userId, kSeekerId);
        EXPECT_EQ(request->valueOr("typeId"), "2");
        EXPECT_EQ(request->valueOr("groupId"), "7");

        // Begins with tag 0; the three turns below append 1, 2 and 0, the last one showing the
        // wrap from the third ad to the first.
        std::vector<int> order = {tagOf(*shown)};
        // Lets the load finish before the clock moves on, so the first picture is already cached
        // when the rotation comes back to it.
        ASSERT_TRUE(imagesLoaded());
        // After 2.9 s the first ad must still be up, and the further 0.1 s completes 3.0 s: the
        // interval is pinned from both sides.
        base::Clock::advance(2.9);
        EXPECT_EQ(tagOf(*shown), 0);
        base::Clock::advance(0.1);
        order.push_back(tagOf(*shown));
        ASSERT_TRUE(imagesLoaded());
        base::Clock::advance(3);
        order.push_back(tagOf(*shown));
        ASSERT_TRUE(imagesLoaded());
        base::Clock::advance(3);
        order.push_back(tagOf(*shown));
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
        // Each image came once; the first again from the cache.
        for (const char* image : {"ad-1.png", "ad-2.png", "ad-3.png"})
            EXPECT_EQ(requestCount(image), 1u) << image;
        ASSERT_NE(shown->adImg()->image(), nullptr);
        EXPECT_EQ(shown->adImg()->image()->pixelWidth(), 702);
        // Still 1 after three turns and a wrap, since the callback marks the banner appearing and
        // not a change of ad.
        EXPECT_EQ(shows, 1);
    }

    int shows = 0;
    int hides = 0;
};

TEST_F(KQADViewTest, HeightFollowsTheWidth) {
    // Height is not a fixed share of the width: 62.616 / 320 is about 0.196, while 72.021 / 375 is
    // about 0.192.
    EXPECT_NEAR(KQADView::heightWithWidth(320), 62.616, 1e-9);
    EXPECT_NEAR(KQADView::heightWithWidth(375), 72.021, 1e-9);
    auto made = KQADView::newKQADView();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->clipsToBounds());
    EXPECT_NEAR(made->bounds().height(), KQADView::heightWithWidth(made->bounds().width()), 1e-9);
    EXPECT_EQ(made->adImg()->tag(), -1);
}

TEST_F(KQADViewTest, ThreeAdsShowAtOnceThenTurnInOrderEveryThreeSeconds) {
    expectThreeAdsTurnInOrderEveryThreeSeconds();
}

// The same at uptimes where sums of the advances' doubles fall a step short of the due times
// (a few tenths of a second above a power of two less 3 s): every turn came one advance late.
class KQADViewAtUptimeTest : public KQADViewTest, public ::testing::WithParamInterface<double> {
  protected:
    void SetUp() override {
        // The clock has to start at the parameter before the base SetUp builds the screens, so
        // that whatever they schedule counts from that uptime.
        base::Clock::useManualAt(GetParam());
        KQADViewTest::SetUp();
    }
};

TEST_P(KQADViewAtUptimeTest, ThreeAdsTurnInOrderEveryThreeSeconds) { expectThreeAdsTurnInOrderEveryThreeSeconds(); }

INSTANTIATE_TEST_SUITE_P(JustAbovePowersOfTwo, KQADViewAtUptimeTest,
                         ::testing::Values(509.003, 1021.003, 2045.003, 4093.1, 8189.003));

TEST_F(KQADViewTest, OneAdLoadsItsImageAgainEveryThreeSeconds) {
    answerAds({{{"Path", imageAddress("ad-2.png")}, {"LinkType", "2"}, {"LinkPath", "561207"}}});
    auto shown = banner();
    ASSERT_TRUE(waitFor([&] { return !shown->isLoading(); }));
    ASSERT_EQ(shown->data().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return shown->adImg()->image() != nullptr; }));
    const auto image = shown->adImg()->image();
    // Each turn asks for the image again; the cache answers before the call returns.
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        // With a single ad the tag is 0 before and after a turn, so an emptied view that gets its
        // picture back is what proves the turn happened: still null at 2.9 s, filled at 3.0 s.
        shown->adImg()->setImage(nullptr);
        base::Clock::advance(2.9);
        EXPECT_EQ(shown->adImg()->image(), nullptr);
        base::Clock::advance(0.1);
        EXPECT_EQ(tagOf(*shown), 0);
        EXPECT_EQ(shown->adImg()->image(), image);
    }
    // One fetch serves the first showing and the three turns.
    EXPECT_EQ(requestCount("ad-2.png"), 1u);
}

TEST_F(KQADViewTest, NoAdsARefusalOrAFailureNeverShowTheBanner) {
    const nlohmann::json ad = {{"Path", imageAddress("ad-1.png")}, {"LinkType", "1"}, {"LinkPath", "238514"}};
    struct Case {
        const char* name;
        std::function<void()> answer;
    } cases[] = {
        {"no ads", [&] { answerAds(nlohmann::json::array()); }},
        {"refused",
         [&] {
             // The refusal carries a complete ad, so an empty banner here results from the status
             // and not from a lack of ads.
             auto refused = sandbox::envelope("0", "用户验证失败");
             refused["attachment"] = {ad};
             answerWith(refused);
         }},
        {"ads only inside userInfo", [&] { answerWith(sandbox::envelope("1", "", {ad})); }},
        {"no answer",
         [&] {
             backend->handleRaw("VexaroContacts", "GetVexaroGroupAttachment",
                                [](const sandbox::BackendRequest&) {
                                    return sandbox::RawAnswer{500, "down"};
                                });
         }},
        {"an answer that does not decode",
         [&] {
             backend->handleRaw("VexaroContacts", "GetVexaroGroupAttachment",
                                [](const sandbox::BackendRequest&) {
                                    return sandbox::RawAnswer{200, "%%%"};
                                });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer();
        auto shown = banner();
        ASSERT_TRUE(waitFor([&] { return !shown->isLoading(); }));
        // The counter is not reset between cases, so this also covers the banners of earlier
        // cases, which stay on the navigation stack.
        EXPECT_EQ(shows, 0);
        EXPECT_FALSE(shown->isRotating());
        EXPECT_TRUE(shown->data().empty());
        // One full interval, enough to expose a rotation started without ads.
        base::Clock::advance(3);
        EXPECT_EQ(tagOf(*shown), -1);
        EXPECT_EQ(shown->adImg()->image(), nullptr);
    }
    // Two of the answers carried this picture's address, so zero requests over the five cases
    // shows that neither ad was taken up.
    EXPECT_EQ(requestCount("ad-1.png"), 0u);
}

TEST_F(KQADViewTest, ClosingRunsHideSlidesTheAdUpAndRemovesTheBanner) {
    auto shown = banner();
    ASSERT_TRUE(waitFor([&] { return shown->isRotating(); }));
    ASSERT_TRUE(tap("x"));
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(shown->isRotating());
    // The transform holds its end value as soon as the slide starts, while the banner itself stays
    // in its parent until the slide is over.
    EXPECT_EQ(shown->adView()->transform().ty, -shown->bounds().height());
    EXPECT_NE(shown->superview(), nullptr);  // until the slide ends
    driver.settle(KQADView::kAnimationDuration + 0.1);
    EXPECT_EQ(shown->superview(), nullptr);
    const int last = tagOf(*shown);
    // Time for three turns. The test still owns the banner, so an unchanged tag means the rotation
    // stopped, not that the object died.
    base::Clock::advance(9);
    EXPECT_EQ(tagOf(*shown), last);
    EXPECT_EQ(shows, 1);
}

// A banner whose screen goes without closing it stops with it: nothing keeps loading images.
TEST_F(KQADViewTest, ABannerPoppedWithItsScreenStopsRotating) {
    std::weak_ptr<KQADView> gone;
    {
        // The inner scope drops the test's own reference; after it, the banner lives just as long
        // as its screen or a pending timer or load holds it.
        auto shown = banner();
        ASSERT_TRUE(waitFor([&] { return shown->isRotating(); }));
        ASSERT_TRUE(waitForRequest("ad-1.png"));
        gone = shown;
    }
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(imagesLoaded());
    // A banner still turning would have to fetch its next image.
    ui::ImageLoader::shared().clearMemory();
    // Emptied after the running loads have ended, so a picture request found below can only come
    // from a later turn.
    backend->clearRequests();

    // Ten intervals' worth of time.
    base::Clock::advance(30);
    EXPECT_EQ(ui::ImageLoader::shared().runningLoads(), 0u);
    EXPECT_EQ(net::ImageFetcher::shared().runningFetches(), 0u);
    for (const auto& request : backend->requests()) EXPECT_NE(request.controller, "Images") << request.action;
}

TEST_F(KQADViewTest, ATapOpensTheAdShownAndATapBeforeAnyAdDoesNothing) {
    registerTalentScenes();
    auto shown = banner();
    auto host = driver.navigationController()->topViewController();
    // Nothing has waited for the answer yet, so this tap meets a banner without data: no push and
    // no message.
    ASSERT_TRUE(tap("adImg"));  // still loading: no ad yet
    EXPECT_EQ(driver.navigationController()->topViewController(), host);
    EXPECT_TRUE(driver.hudTexts().empty());

    ASSERT_TRUE(waitFor([&] { return shown->isRotating(); }));
    ASSERT_EQ(tagOf(*shown), 0);  // the seeker's resume
    ASSERT_TRUE(tap("adImg"));
    ASSERT_TRUE(waitFor([&] { return driver.navigationController()->topViewController() != host; }));
    auto resume =
        std::dynamic_pointer_cast<KQResumeInfoController>(driver.navigationController()->topViewController());
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(resume->model(), nullptr);
    EXPECT_EQ(resume->model()->RealName, "林晓雨");
    // The id in the ad's target ends up as ClientUserId in the request for the resume.
    EXPECT_EQ(backend->lastRequest("GetClientCVInformation")->valueOr("ClientUserId"), "238514");
}

}  // namespace

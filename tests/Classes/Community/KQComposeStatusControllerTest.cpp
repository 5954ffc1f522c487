/*
 * Drives the status compose screen the way a user would and checks what it posts, refuses and
 * keeps. A typical test opens the screen above a plain one, types into the focused text view, sets
 * link, tags, mentions and photos, scripts the backend's answer, sends, and then compares the
 * recorded request with what the screen still holds. Two things outlive a screen: the backend's
 * request count, which grows through a test, and the StatusUtil singleton, whose ten-second wait
 * starts with an accepted post. An answer therefore has to be scripted before the send it is meant
 * for.
 */
#include "Classes/Community/KQComposeStatusController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQRemindFansModel.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "platform/base/Clock.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::CommunityAnswer;

// The compose screen pushed above a plain screen; the device's library holds two demo
// photos and one picture 2000 wide, wider than an upload may be.
class KQComposeStatusControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The singleton is reset first, or the wait begun by an accepted post in an earlier test would
    // make this one's send be refused. The plain screen shown here is the one a pop returns to.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        StatusUtil::shareInstance().reset();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
        const std::filesystem::path library = device::PhotoLibrary::folder();
        std::filesystem::create_directories(library);
        const std::filesystem::path demo = std::filesystem::path(kqx::testing::demoDataFolder()) / "photos";
        // The a_, b_ and c_ prefixes matter: the tests rely on assets() listing the ring first,
        // the necklace second and the wide picture third. Overwriting lets SetUp run again over a
        // folder that still holds the files, where a plain copy would fail.
        std::filesystem::copy_file(demo / "戒指" / "ring_01.jpg", library / "a_ring.jpg",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(demo / "项链" / "necklace_01.jpg", library / "b_necklace.jpg",
                                   std::filesystem::copy_options::overwrite_existing);
        auto wide = ui::Image::withColor(ui::Color::rgb255(200, 160, 40), {2000, 500})->jpegData(0.9);
        ASSERT_TRUE(wide);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test reads the library.
        std::ofstream(library / "c_wide.jpg", std::ios::binary) << *wide;
    }

    // The tap gives the text view the focus; typeText names no target, so the tests that type
    // depend on it.
    std::shared_ptr<KQComposeStatusController> open() {
        auto screen = push(std::make_shared<KQComposeStatusController>());
        driver.tap(screen->placeHolderTextView.lock());
        return screen;
    }
    // Text, tags and mentions as a post needs them, the link as given.
    void fill(const std::shared_ptr<KQComposeStatusController>& screen, const std::string& link = "") {
        // A failed ASSERT leaves fill() but not the test that called it. The screen must come from
        // open(), which has focused the text view.
        ASSERT_TRUE(driver.typeText("新款上架"));
        screen->url.lock()->setText(link);
        screen->setTags(5, "黄金/求职经验");
        screen->setMentions({{.fansId = 561207}, {.fansId = 300101}});
    }
    // 1 means the plain screen alone, 2 the compose screen above it.
    size_t stackDepth() { return driver.navigationController()->viewControllers().size(); }
    void tapSend() {
        ASSERT_TRUE(driver.tapText(StatusUtil::kSendTitle));
        driver.settle();
    }
    // count is the running total for the test, not the number of new posts: a second status is
    // awaited with posted(2).
    bool posted(size_t count = 1) {
        return waitForRequest(KQComposeStatusController::kAction, count) && allAnswersLanded();
    }
};

}  // namespace

TEST_F(KQComposeStatusControllerTest, TheLinkTravelsAsATrailingMarker) {
    struct Case {
        const char* name;
        const char* link;
        const char* content;
    };
    const std::vector<Case> cases = {
        {"no link", "", "新款上架"},
        {"without scheme", "www.jinhui.cn/new", "新款上架\u3000[ http://www.jinhui.cn/new ]"},
        {"with scheme", "https://www.jinhui.cn", "新款上架\u3000[ https://www.jinhui.cn ]"},
        {"other scheme", "ftp://files.jinhui.cn", "新款上架\u3000[ ftp://files.jinhui.cn ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KQComposeStatusController::contentText("新款上架", c.link), c.content);
    }
}

// Each send lacks exactly one thing, so the notice shown tells which check stopped it: first a tag
// without text, then text without a tag. Neither attempt reaches the backend.
TEST_F(KQComposeStatusControllerTest, TextAndTagAreRequiredAndTheTextIsCutAt140Units) {
    auto screen = open();
    EXPECT_EQ(screen->title(), "发表动态");
    screen->setTags(1, "黄金");
    tapSend();
    EXPECT_TRUE(hudShows(KQComposeStatusController::kNoTextText));
    screen->setTags(0, "");
    // Of 150 letters, one unit each, the first 140 stay and the last 10 are dropped, and the
    // counter reads 140/140.
    ASSERT_TRUE(driver.typeText(std::string(150, 'a')));
    EXPECT_EQ(screen->placeHolderTextView.lock()->text(), std::string(140, 'a'));
    EXPECT_EQ(screen->charaCount.lock()->text(), "140/140");
    tapSend();
    EXPECT_TRUE(hudShows(KQComposeStatusController::kNoTagText));
    EXPECT_EQ(requestCount(KQComposeStatusController::kAction), 0u);
}

TEST_F(KQComposeStatusControllerTest,
       PostsTextMentionsTagsAndPhotosAtMost1280WideThenPopsAndWaitsTenSeconds) {
    auto screen = open();
    fill(screen, "www.jinhui.cn");
    screen->setPhotos(device::PhotoLibrary::assets());
    ASSERT_EQ(screen->photosArray().size(), 3u);
    // Upload names come from a photo's position in the selection, not from its file name in the
    // library.
    EXPECT_EQ(screen->nameMutableArr(),
              (std::vector<std::string>{"status0.jpeg", "status1.jpeg", "status2.jpeg"}));
    script(kCommunity, KQComposeStatusController::kAction, CommunityAnswer::Accepted);
    tapSend();
    ASSERT_TRUE(posted());
    ASSERT_TRUE(waitForAlert(KQComposeStatusController::kSentText));

    auto request = backend->lastRequest(KQComposeStatusController::kAction);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->valueOr("DynamicContent"), "新款上架\u3000[ http://www.jinhui.cn ]");
    EXPECT_EQ(request->valueOr("BeRemindUserId"), "561207,300101");
    EXPECT_EQ(request->valueOr("DynamicTagId"), "5");
    ASSERT_EQ(request->files.size(), 3u);
    // The two demo photos arrive 400 wide; the 2000 wide picture is scaled down to the limit of
    // 1280.
    const std::vector<int> widths = {400, 400, 1280};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(request->files[i].name, "StatusPhoto" + std::to_string(i));
        EXPECT_EQ(request->files[i].filename, "status" + std::to_string(i) + ".jpeg");
        EXPECT_EQ(request->files[i].contentType, "image/jpeg");
        auto image = ui::Image::withData(request->files[i].content);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), widths[i]);
    }
    // The screen leaves the stack once the alert is answered, which brings the depth from 2 back
    // to 1.
    ASSERT_TRUE(driver.pressAlertButton(KQComposeStatusController::kAlertButton));
    driver.settle();
    EXPECT_EQ(stackDepth(), 1u);

    // Another status within 10 seconds is refused before it is sent.
    base::Clock::advance(4);
    screen = open();
    fill(screen);
    tapSend();
    EXPECT_TRUE(hudShows(StatusUtil::kTooSoonText));
    EXPECT_EQ(requestCount(KQComposeStatusController::kAction), 1u);
    // 4 + 6 makes the ten seconds full. The refused send has kept the text and the tag, so the
    // same screen can send again without being filled anew.
    base::Clock::advance(6);
    tapSend();
    ASSERT_TRUE(posted(2));
    EXPECT_EQ(backend->lastRequest(KQComposeStatusController::kAction)->valueOr("DynamicContent"),
              "新款上架");
    // The second screen was given neither link nor photos, so nothing of the first post may show
    // up in this request.
    EXPECT_TRUE(backend->lastRequest(KQComposeStatusController::kAction)->files.empty());
}

TEST_F(KQComposeStatusControllerTest, ARefusalOrFailureKeepsEverythingAndStartsNoWait) {
    for (const auto& c : kqx::testing::communityAnswers()) {
        if (c.answer == CommunityAnswer::Accepted) continue;
        SCOPED_TRACE(c.name);
        auto screen = open();
        fill(screen, "www.jinhui.cn");
        screen->setPhotos(device::PhotoLibrary::assets());
        // Requests add up over the loop's cases, so the new post is counted from this figure.
        const size_t before = requestCount(KQComposeStatusController::kAction);
        script(kCommunity, KQComposeStatusController::kAction, c.answer);
        tapSend();
        ASSERT_TRUE(posted(before + 1));
        ASSERT_TRUE(waitForFailureNotice(c.answer));
        // The sending state has to end on a failure too, otherwise the user could not try again
        // from the same screen.
        EXPECT_FALSE(screen->isSending());
        EXPECT_EQ(stackDepth(), 2u);
        EXPECT_EQ(screen->placeHolderTextView.lock()->text(), "新款上架");
        EXPECT_EQ(screen->url.lock()->text(), "www.jinhui.cn");
        EXPECT_EQ(screen->photosArray().size(), 3u);
        EXPECT_EQ(screen->tagsId(), 5);
        EXPECT_EQ(StatusUtil::beRemindUserId(screen->iconBtn), "561207,300101");
        // The wait belongs to accepted posts; a failed one leaves the user free to send at once.
        EXPECT_TRUE(StatusUtil::shareInstance().canSendStatus());
        // Back to the plain screen, so that the depth of 2 checked above also holds in the next
        // round.
        popScreen();
    }
}

// "发送" again while the upload runs must not post the status twice.
TEST_F(KQComposeStatusControllerTest, ASecondSendWhileUploadingSendsNothing) {
    // send() is called directly, three times in all: at the start, right after it while the photo
    // is being encoded, and once the request has arrived. The held answer keeps the upload running
    // until releaseAnswers().
    auto screen = open();
    fill(screen);
    screen->setPhotos({device::PhotoLibrary::assets()[0]});
    script(kCommunity, KQComposeStatusController::kAction, CommunityAnswer::Accepted, /*held=*/true);
    screen->send();
    // While the photo is still being encoded, and once the upload has left.
    screen->send();
    ASSERT_TRUE(waitForRequest(KQComposeStatusController::kAction));
    screen->send();
    releaseAnswers();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert(KQComposeStatusController::kSentText));
    // Counted after the answers have landed and the alert has shown, so a late second post would
    // be seen.
    EXPECT_EQ(requestCount(KQComposeStatusController::kAction), 1u);
}

// The upload holds its screen: a status posted after the screen was left still says so and
// starts the wait.
TEST_F(KQComposeStatusControllerTest, AStatusPostedAfterItsScreenWasLeftStillStartsTheWait) {
    auto screen = open();
    fill(screen);
    script(kCommunity, KQComposeStatusController::kAction, CommunityAnswer::Accepted, /*held=*/true);
    screen->send();
    ASSERT_TRUE(waitForRequest(KQComposeStatusController::kAction));
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    // Drops the test's own reference; with the screen already popped, the upload is what has to
    // keep it alive until the answer comes.
    screen.reset();
    releaseAnswers();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert(KQComposeStatusController::kSentText));
    EXPECT_FALSE(StatusUtil::shareInstance().canSendStatus());
}

// The demo backend takes the post as the app sends it: photos, mentions of friends, a tag.
TEST_F(KQComposeStatusControllerTest, TheDemoBackendTakesThePost) {
    // No answer is scripted here, so the demo backend's own handling decides whether the post is
    // accepted.
    auto screen = open();
    ASSERT_TRUE(driver.typeText("求职成功，谢谢大家"));
    screen->setTags(4, "招聘求职");
    screen->setMentions({{.fansId = 561207}, {.fansId = 880101}});
    screen->setPhotos(device::PhotoLibrary::assets());
    tapSend();
    ASSERT_TRUE(waitForAlert(KQComposeStatusController::kSentText));
    EXPECT_EQ(backend->lastRequest(KQComposeStatusController::kAction)->files.size(), 3u);
}

TEST_F(KQComposeStatusControllerTest, APhotoSlotOpensThePickerWithTheChosenTickedAndDoneReplacesThem) {
    auto screen = open();
    screen->setPhotos({device::PhotoLibrary::assets()[2]});
    const auto tick = [&](const char* file) {
        return driver.findByAccessibilityLabel(std::string(file) +
                                               device::PhotoPickerViewController::kTickSuffix);
    };
    // Looks the picker up afresh on each call, through the navigation controller that wraps it,
    // and gives null while nothing is presented.
    const auto picker = [&] {
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<device::PhotoPickerViewController>(
                                navigation->topViewController())
                          : nullptr;
    };

    // One photo is chosen, so slot 4 is an empty one; it opens the picker just as the filled slot
    // 0 does below.
    ASSERT_TRUE(driver.tap(screen->PhotoBtn[4]));
    driver.settle();
    ASSERT_NE(picker(), nullptr);
    ASSERT_NE(tick("c_wide.jpg"), nullptr);
    EXPECT_FALSE(tick("c_wide.jpg")->isHidden());
    EXPECT_TRUE(tick("a_ring.jpg")->isHidden());
    // Cancel keeps the photo chosen before.
    ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
    driver.settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->photosArray().size(), 1u);

    ASSERT_TRUE(driver.tap(screen->PhotoBtn[0]));
    driver.settle();
    ASSERT_NE(picker(), nullptr);
    // The first tap unticks the wide picture, the other two tick theirs: {c} becomes {}, then {b},
    // then {b, a}. The result keeps the order of tapping, not that of the library.
    for (const char* file : {"c_wide.jpg", "b_necklace.jpg", "a_ring.jpg"})
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(file, true))) << file;
    driver.settle();
    picker()->done();
    driver.settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_EQ(screen->photosArray().size(), 2u);
    EXPECT_EQ(screen->photosArray()[0].fileName, "b_necklace.jpg");
    EXPECT_EQ(screen->photosArray()[1].fileName, "a_ring.jpg");
    // The names are numbered again from 0 for the new selection.
    EXPECT_EQ(screen->nameMutableArr(), (std::vector<std::string>{"status0.jpeg", "status1.jpeg"}));
    const auto shown = screen->PhotoBtn[1]->imageForState(ui::ControlStateNormal);
    ASSERT_NE(shown, nullptr);
    // The photo fills its slot and no more.
    EXPECT_EQ(shown->size(), screen->PhotoBtn[1]->frame().size);
    // Two photos fill slots 0 and 1, so the next slot must stay without a picture.
    EXPECT_EQ(screen->PhotoBtn[2]->imageForState(ui::ControlStateNormal), nullptr);
}

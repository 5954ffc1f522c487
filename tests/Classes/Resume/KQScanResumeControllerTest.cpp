/*
 * Opens the resume preview through its segue, lets it load from the loopback backend, and checks
 * the blocks it stacks from the answer. open() carries a test to the finished page, while segue()
 * stops at the moment the load begins, for what is visible only briefly. answerResume() scripts
 * the number of entries, and layout() turns the resulting views into short texts that can be
 * compared. The other tests cover the demo's resume, the portrait's separate download, and loads
 * that are refused or fail.
 */
#include "Classes/Resume/KQScanResumeController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQResumeInfomation.h"
#include "Classes/Talent/KQSelfIntroductionView.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Resume/ResumeTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQScanResumeControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // Scene and nib are registered before a test performs the segue, because the screen and
        // its introduction block are made from them.
        KQScanResumeController::registerScene();
        KQSelfIntroductionView::registerNib();
        signInAsSeeker();
    }
    void TearDown() override {
        // The HTTP engine is shared by the whole process, so a transfer still running would reach
        // past this test. It has to come to rest before the base class takes its own parts down.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }
    // The personal centre's way in: its segue. The screen as it comes, its load under way.
    std::shared_ptr<KQScanResumeController> segue() {
        auto centre = std::make_shared<ui::ViewController>();
        // The segue is looked up in the storyboard named by the source controller, so a blank
        // controller with this name can stand in for the personal centre.
        centre->storyboardName = KQScanResumeController::kStoryboard;
        show(centre);
        EXPECT_TRUE(ui::Storyboard::performSegueWithIdentifier(centre, KQScanResumeController::kSegue));
        return std::dynamic_pointer_cast<KQScanResumeController>(driver.navigationController()->topViewController());
    }
    // The screen once its load has been answered and laid out.
    std::shared_ptr<KQScanResumeController> open() {
        segue();
        // The first settle lets the new screen appear and send its load; the second, after the
        // answer, lets the blocks be laid out. Measuring before that could meet a page without
        // content.
        driver.settle();
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return std::dynamic_pointer_cast<KQScanResumeController>(driver.navigationController()->topViewController());
    }
    void answerResume(int works, int educations, const std::string& introduction) {
        // Captured by value, since the handler runs after this function has returned.
        backend->handle("HomeContacts", kResumeLoad, [=](const sandbox::BackendRequest&) {
            nlohmann::json resume = {{"RealName", "周"}, {"SelfIntroduction", introduction}, {"PostName", ""}};
            resume["workExperienceInfo"] = nlohmann::json::array();
            for (int i = 0; i < works; ++i)
                resume["workExperienceInfo"].push_back({{"ExperienceCompany", "公司"}, {"Position", "设计"}});
            resume["educationInfo"] = nlohmann::json::array();
            for (int i = 0; i < educations; ++i)
                resume["educationInfo"].push_back({{"EducationalInstitutions", "学校"}});
            // The resume travels as the only element of an array, not as a bare object.
            return sandbox::envelope("1", "", nlohmann::json::array({resume}));
        });
    }
    // The content's blocks as "name@gap" (gap = top minus the previous block's bottom), top down;
    // a title bar by its title.
    static std::vector<std::string> layout(const ui::View& content) {
        std::vector<std::string> rows;
        double bottom = 0;
        for (const auto& view : content.subviews()) {
            std::string name = view->className();
            // A title bar has no class of its own: it is a plain View whose first subview is a
            // button, and that button's title names it. Other blocks keep their class name.
            if (name == "View" && !view->subviews().empty())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(view->subviews().front()))
                    name = button->currentTitle().value_or("?");
            // A block starting at 190 after one that ended at 180 gives "@10"; touching blocks
            // give "@0". The first is measured from the top of the content. Fractions are cut off
            // in the text.
            const double gap = view->frame().y() - bottom;
            rows.push_back(name + "@" + std::to_string(int(gap)));
            bottom = view->frame().maxY();
        }
        return rows;
    }
};

// The title bars stay even when their section has no entries, so an empty resume still shows all
// four. The 10 points belong above each title, while entries under a title touch it and one
// another.
TEST_F(KQScanResumeControllerTest, BlocksStackInOrderWithTenPointGapsBeforeTheTitles) {
    struct Case {
        const char* what;
        int works, educations;
        const char* introduction;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"everything", 2, 1, "热爱设计",
         {"KQResumeHeadView@0", " 基本信息@10", "KQResumeInfomation@0", " 工作经验@10", "KQRuseumWorkExperience@0",
          "KQRuseumWorkExperience@0", " 教育经历@10", "KQRuseumEdu@0", " 自我介绍@10", "KQSelfIntroductionView@0"}},
        {"no work, no education, no introduction", 0, 0, "",
         {"KQResumeHeadView@0", " 基本信息@10", "KQResumeInfomation@0", " 工作经验@10", " 教育经历@10",
          " 自我介绍@10"}},
        {"education only", 0, 2, "",
         {"KQResumeHeadView@0", " 基本信息@10", "KQResumeInfomation@0", " 工作经验@10", " 教育经历@10",
          "KQRuseumEdu@0", "KQRuseumEdu@0", " 自我介绍@10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer has to be scripted before open(), which sends the load at once.
        answerResume(c.works, c.educations, c.introduction);
        auto screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title(), "简历预览");
        auto content = screen->contentView();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(layout(*content), c.rows);
        const auto& last = content->subviews().back();
        // The content ends one gap below its last block, whichever that is, and the scroll view
        // takes over this height, so the last block can be scrolled fully into view.
        EXPECT_DOUBLE_EQ(content->frame().height(), last->frame().maxY() + KQScanResumeController::kGap);
        EXPECT_DOUBLE_EQ(screen->scrollView()->contentSize().height, content->frame().height());
        for (const auto& view : content->subviews()) {
            EXPECT_DOUBLE_EQ(view->frame().width(), content->frame().width());
            if (view->className() == "KQResumeInfomation") EXPECT_DOUBLE_EQ(view->frame().height(), 169);
        }
    }
}

// No answer is scripted here, so the demo's own resume for the signed-in seeker is shown. The
// single request also shows that appearing and laying out do not load twice.
TEST_F(KQScanResumeControllerTest, TheDemoResumeFillsTheBlocks) {
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    const auto request = backend->lastRequest(kResumeLoad);
    EXPECT_EQ(request->valueOr("ClientUserId"), kSeekerId);
    EXPECT_EQ(requestCount(kResumeLoad), 1u);
    auto head = std::dynamic_pointer_cast<KQResumeHeadView>(screen->contentView()->subviews().front());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name()->text(), "林晓雨");
    EXPECT_EQ(head->sex()->text(), "女");
    EXPECT_FALSE(head->postNameView()->isHidden());
    // The position is shown with a prefix, and its view is visible only because this resume names
    // a position.
    EXPECT_EQ(head->postName()->text(), "投-珠宝设计师");
}

TEST_F(KQScanResumeControllerTest, TheHeadShowsThePortraitFromItsAddress) {
    // The port is known only at run time, so the address is put together here and points back to
    // the same loopback server.
    const std::string address = "http://127.0.0.1:" + std::to_string(backend.port()) + "/home/api/Images/ad-1.png";
    backend->handle("HomeContacts", kResumeLoad, [address](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "", nlohmann::json::array({{{"RealName", "周"}, {"Path", address}}}));
    });
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    auto head = std::dynamic_pointer_cast<KQResumeHeadView>(screen->contentView()->subviews().front());
    ASSERT_NE(head, nullptr);
    // The picture is fetched by a second request, after the resume's answer has been laid out. The
    // wait therefore lets the interface run a little on each try until the button has its image.
    EXPECT_TRUE(waitFor([&] {
        driver.settle(0.1);
        return head->headBtn()->imageForState(ui::ControlStateNormal) != nullptr;
    }));
    // The picture fills the round portrait whatever its own size.
    auto portrait = head->headBtn();
    // The frame is worked out during layout, so one is forced before the image view is compared
    // with the button's bounds.
    portrait->setNeedsLayout();
    portrait->layoutIfNeeded();
    EXPECT_EQ(portrait->imageView()->frame(), portrait->bounds());
}

// In both cases no content view is made. A refusal stays silent and its message is not shown,
// while a transport failure brings up the network notice.
TEST_F(KQScanResumeControllerTest, ARefusedLoadLeavesThePageBlankAndAFailedOneSaysSo) {
    refuse("HomeContacts", kResumeLoad, "没有简历");
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->contentView(), nullptr);
    EXPECT_FALSE(hudShows("没有简历"));
    EXPECT_TRUE(driver.hudTexts().empty());

    // The notice lasts a second of the clock: look for it before anything moves the clock on.
    failToAnswer("HomeContacts", kResumeLoad);
    // open() would settle the interface and so move the clock past the notice, hence the bare
    // segue.
    screen = segue();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(screen->contentView(), nullptr);
}

}  // namespace

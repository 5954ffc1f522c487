/*
 * Loads the head and the tool bar of a personal page from their nibs, hosts both on one plain view
 * and checks them without the page's controller. A model from ownerOfPage goes in through
 * setModel, which has to come before a tap because the screens opened take the owner's ID from it.
 * Taps go by outlet name: the counts, positions and talk outlets must push a screen for that
 * owner, while follow and shield send a request to the scripted backend and may change their
 * button only after an accepted answer.
 */
#include "Classes/Community/KQPersonalPageHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// The signature and the number of statuses stay unset, which the header shows as its placeholder
// text and as 0. The value "1" for isAttention and isShield is the unselected state of the bar's
// buttons; "2" in isAttention selects the follow button.
std::shared_ptr<KQHomePageHeaderModel> ownerOfPage(const std::string& gender) {
    auto model = std::make_shared<KQHomePageHeaderModel>();
    model->userId = "561207";
    model->userName = "金辉珠宝";
    model->gender = gender;
    model->levelId = "5";
    model->attentionNum = 3;
    model->fansNum = 12;
    model->isAttention = "1";
    model->isShield = "1";
    return model;
}

class KQPersonalPageHeaderTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        header = std::static_pointer_cast<KQPersonalPageHeader>(
            ui::Nib::loadNibNamed(KQPersonalPageHeader::kNibName));
        bar = std::static_pointer_cast<KQHomePageToolBar>(ui::Nib::loadNibNamed(KQHomePageToolBar::kNibName));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both views
        // without a check of their own.
        ASSERT_TRUE(header && bar);
        auto page = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 400));
        page->addSubview(header);
        bar->setFrame(ui::Rect::make(0, 300, 375, KQHomePageToolBar::kHeight));
        page->addSubview(bar);
        host(page);
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    std::shared_ptr<KQPersonalPageHeader> header;
    std::shared_ptr<KQHomePageToolBar> bar;
};

}  // namespace

// A company's page without a logo showed the person-shaped default portrait: the portrait's
// placeholder follows the same gender rule as the mark.
TEST_F(KQPersonalPageHeaderTest, GenderShowsItsImageAndOnlyACompanyHasThePositionsButton) {
    struct Case {
        const char* gender;
        const char* image;
        bool positions;
        const char* placeholder;
    };
    // Gender "0" and "1" are persons; the empty value falls to the company side, as "2" does in
    // the positions test below.
    const std::vector<Case> cases = {
        {"0", KQPersonalPageHeader::kFemaleImage, false, KQLoadeRemoteImage::kDefaultPortrait},
        {"1", KQPersonalPageHeader::kMaleImage, false, KQLoadeRemoteImage::kDefaultPortrait},
        {"", KQPersonalPageHeader::kCompanyImage, true, KQLoadeRemoteImage::kDefaultCompanyLogo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("gender \"") + c.gender + "\"");
        // A fresh header for each case, so no image left by the case before can satisfy the check.
        header = std::static_pointer_cast<KQPersonalPageHeader>(
            ui::Nib::loadNibNamed(KQPersonalPageHeader::kNibName));
        header->setModel(ownerOfPage(c.gender));
        EXPECT_EQ(header->genderImageName(), c.image);
        EXPECT_EQ(header->positionBtn.lock()->isHidden(), !c.positions);
        EXPECT_EQ(header->icon.lock()->image(), ui::Image::named(c.placeholder));
    }
}

TEST_F(KQPersonalPageHeaderTest, ShowsCountsLevelAndKeepsThePlaceholderForAnEmptySignature) {
    auto model = ownerOfPage("1");
    header->setModel(model);
    // A one-digit level is padded to two: "5" becomes "LV:05".
    EXPECT_EQ(header->levelLabel.lock()->text(), "LV:05");
    EXPECT_EQ(header->guanzhuLabel.lock()->text(), "关注 3");
    EXPECT_EQ(header->fansLabel.lock()->text(), "粉丝 12");
    EXPECT_EQ(header->allStatus.lock()->text(), "全部动态（0）");
    EXPECT_EQ(header->signature.lock()->text(), "这个人很懒，什么都没有留下");
    // The same model object is changed and set again, so setModel has to read the fields anew even
    // when the pointer has not changed.
    model->signature = "只做真金";
    header->setModel(model);
    EXPECT_EQ(header->signature.lock()->text(), "只做真金");
}

TEST_F(KQPersonalPageHeaderTest, FollowsAndFansOpenTheirListWithItsAddress) {
    header->setModel(ownerOfPage("1"));
    struct Case {
        std::string outlet;
        std::string title;
        std::string path;
    };
    const std::vector<Case> cases = {{"guanzhuLabel", "关注", KQPersonalPageHeader::kFollowsListPath},
                                     {"fansLabel", "粉丝", KQPersonalPageHeader::kFansListPath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outlet);
        ASSERT_TRUE(tap(c.outlet));
        driver.settle();
        auto list = std::dynamic_pointer_cast<KQFocusAndFansController>(top());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->dynamicOwnerUserId(), "561207");
        EXPECT_EQ(list->titleStr(), c.title);
        EXPECT_EQ(list->urlStr(), KQCommunityServiceURL() + c.path);
        // Back to the hosted view before the next case, whose outlet lies under the pushed list.
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(KQPersonalPageHeaderTest, ACompanysPositionsButtonOpensItsPositions) {
    header->setModel(ownerOfPage("2"));
    // The button is there to tap because the gender is a company's; for a person it is hidden.
    ASSERT_TRUE(tap("positionBtn"));
    driver.settle();
    auto positions = std::dynamic_pointer_cast<KQShowAllPositionController>(top());
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->model()->userId.value_or(""), "561207");
}

TEST_F(KQPersonalPageHeaderTest, ToolBarMirrorsTheRelationsAndChatsOneToOne) {
    auto model = ownerOfPage("1");
    model->isAttention = "2";
    bar->setModel(model);
    // "2" selects the follow button, and the "1" left in isShield keeps the shield button
    // unselected.
    EXPECT_TRUE(bar->addAttention.lock()->isSelected());
    EXPECT_FALSE(bar->pingbi.lock()->isSelected());
    ASSERT_TRUE(tap("talkBtn"));
    driver.settle();
    auto chat = std::dynamic_pointer_cast<VXConversationViewController>(top());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationType(), 1u);
    EXPECT_EQ(chat->targetId(), "561207");
    EXPECT_EQ(chat->title(), "金辉珠宝");
}

// Follow and shield: only an accepted answer changes the button; a refusal shows its message
// and no network the no-network notice, and the button stays.
TEST_F(KQPersonalPageHeaderTest, FollowAndShieldChangeTheirButtonOnlyWhenAccepted) {
    struct Action {
        const char* outlet;
        const char* action;
        const char* typeHeader;
    };
    const std::vector<Action> actions = {{"addAttention", "AddOrDelAttention", "AttentionType"},
                                         {"pingbi", "ShieldAttention", "ShieldType"}};
    for (const auto& action : actions) {
        for (const auto& answer : kqx::testing::communityAnswers()) {
            SCOPED_TRACE(std::string(action.outlet) + ", " + answer.name);
            // Puts the button back to unselected, since an accepted answer of the round before
            // leaves it selected. That also makes "1" the type to be sent each time.
            bar->setModel(ownerOfPage("1"));
            auto button = std::static_pointer_cast<ui::Button>(find(action.outlet));
            // Held back so that the second tap surely falls while the first request is still open.
            script(kCommunity, action.action, answer.answer, /*held=*/true);
            // The request count runs on over the rounds, so each one compares with its own start.
            const size_t before = requestCount(action.action);
            ASSERT_TRUE(tap(action.outlet));
            ASSERT_TRUE(waitForRequest(action.action, before + 1));
            ASSERT_TRUE(tap(action.outlet));  // while the first runs: sends nothing
            releaseAnswers();
            ASSERT_TRUE(allAnswersLanded());
            EXPECT_EQ(requestCount(action.action), before + 1);
            EXPECT_EQ(sentValue(action.action, action.typeHeader), "1");
            EXPECT_EQ(button->isSelected(), answer.answer == CommunityAnswer::Accepted);
            EXPECT_TRUE(waitForFailureNotice(answer.answer));
        }
    }
}

// The type sent follows from the button's state: unselected sends "1", as in the table above, and
// selected sends "0". The second tap therefore depends on the first answer having landed.
TEST_F(KQPersonalPageHeaderTest, ASecondFollowTapUnfollows) {
    bar->setModel(ownerOfPage("1"));
    ASSERT_TRUE(tap("addAttention"));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(bar->addAttention.lock()->isSelected());
    EXPECT_EQ(sentValue("AddOrDelAttention", "AttentionId"), "561207");
    ASSERT_TRUE(tap("addAttention"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sentValue("AddOrDelAttention", "AttentionType"), "0");
    EXPECT_FALSE(bar->addAttention.lock()->isSelected());
}

// Tag management against the loopback backend: the sections as loaded, taps across them, drags
// by a held finger, the save and what it hands back, and "保存" without a list.
#include "Classes/Community/KQTagsManageViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQTagCell.h"
#include "Classes/Community/KQTagHead.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using Manage = KQTagsManageViewController;
using Sections = std::vector<std::vector<std::string>>;

// Each record carries its id under both ID and TagId, and one flag covers the whole list: forced
// true marks all of its tags "1", false all of them "0".
nlohmann::json tagsManageRecords(const std::vector<std::pair<std::string, std::string>>& tags, bool forced) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, name] : tags)
        list.push_back(
            {{"ID", id}, {"TagId", id}, {"TagName", name}, {"IsForceDisplay", forced ? "1" : "0"}});
    return list;
}

// Opens the screen from its storyboard above a plain root for a signed-in seeker. The tests read
// the tags twice, through ids() from the screen's data and through shownNames() from the grid's
// cells, so a move that reached only one of the two shows up.
class KQTagsManageViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        // The tag order is kept in the user's own defaults and outlives the screen. Left behind by
        // the saving test, it would reorder the own tags of the next one and break the check that
        // a failed save stored nothing.
        base::UserDefaults::suite(kSeekerId)->removeObjectForKey(KQStatusTagModel::kOrderKey);
        CommunityViewsTest::TearDown();
    }

    // A list of one forced tag, two own ones and two others.
    void answerSmallList() {
        // The three lists sit at the top level of the answer under their own keys, beside what
        // sandbox::envelope puts there.
        nlohmann::json envelope = sandbox::envelope("1", "");
        envelope["forceDisplayTag"] = tagsManageRecords({{"1", "热门"}}, true);
        envelope["myTagInfo"] = tagsManageRecords({{"2", "珠宝资讯"}, {"4", "招聘求职"}}, false);
        envelope["otherTagInfo"] = tagsManageRecords({{"8", "设计灵感"}, {"16", "门店活动"}}, false);
        // The handler holds its own copy of the envelope because it runs after this function has
        // returned. It gives the same list to each screen a test opens.
        backend->handle(kCommunity, Manage::kListAction,
                        [envelope](const sandbox::BackendRequest&) { return envelope; });
    }

    // The screen as the feed opens it, its list landed unless told otherwise.
    std::shared_ptr<Manage> open(bool landed = true) {
        auto board = ui::Storyboard::storyboardWithName(Manage::kStoryboard);
        EXPECT_NE(board, nullptr);
        auto screen =
            std::dynamic_pointer_cast<Manage>(board->instantiateViewControllerWithIdentifier(Manage::kScene));
        EXPECT_NE(screen, nullptr);
        // The block writes into the fixture, so saves adds up over all screens a test opens, while
        // handedBack and handedMask hold only the latest save.
        screen->saveSuccessBlock = [this](const std::vector<KQStatusTagModel>& mine, int64_t mask) {
            ++saves;
            handedBack.clear();
            for (const auto& tag : mine) handedBack.push_back(tag.TagId);
            handedMask = mask;
        };
        push(screen);
        // Pass false when the list is scripted to fail, so that the test can first wait for the
        // failure notice itself.
        if (landed) EXPECT_TRUE(allAnswersLanded());
        return screen;
    }

    // The TagIds as the screen's data holds them, one inner list per section: the own tags first,
    // then the others. It is empty while there are no sections.
    static Sections ids(const Manage& screen) {
        Sections shown;
        for (const auto& section : screen.data()) {
            shown.emplace_back();
            for (const auto& tag : section) shown.back().push_back(tag.TagId);
        }
        return shown;
    }
    // The names the grid shows, section by section.
    static Sections shownNames(Manage& screen) {
        Sections shown;
        auto grid = screen.tagsCollectionView();
        for (int section = 0; section < grid->numberOfSections(); ++section) {
            shown.emplace_back();
            for (int item = 0; item < grid->numberOfItemsInSection(section); ++item) {
                // A missing cell, or one of another class, becomes "(none)", so the comparison
                // fails with a readable difference instead of dereferencing null.
                auto cell = std::dynamic_pointer_cast<KQTagCell>(
                    grid->cellForItemAtIndexPath(ui::IndexPath::forItem(item, section)));
                shown.back().push_back(cell ? cell->textLabel()->text() : "(none)");
            }
        }
        return shown;
    }
    std::shared_ptr<ui::View> cellOf(Manage& screen, int item, int section) {
        return screen.tagsCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, section));
    }
    void tapSave(Manage& screen) { screen.navigationItem().rightBarButtonItem()->press(); }

    int saves = 0;
    std::vector<std::string> handedBack;
    // The mask starts at -1 so that a test can tell "nothing handed back" from a mask of 0.
    int64_t handedMask = -1;
};

}  // namespace

TEST_F(KQTagsManageViewControllerTest, ForcedTagsLeadTheOwnOnesInTheStoredOrderAndEachSectionHasItsHeader) {
    // The order must be stored before the screen opens, so that it is there when the list lands.
    // It names 8 and then 2: the forced tag leads although the order leaves it out, and the own
    // tag it does not name comes last.
    base::UserDefaults::suite(kSeekerId)->setObject(nlohmann::json::array({"8", "2"}),
                                                    KQStatusTagModel::kOrderKey);
    auto screen = open();
    EXPECT_EQ(shownNames(*screen), (Sections{{"热门", "设计灵感", "珠宝资讯", "招聘求职"}, {"门店活动"}}));
    for (int section : {0, 1}) {
        SCOPED_TRACE(section);
        auto head = std::dynamic_pointer_cast<KQTagHead>(
            screen->tagsCollectionView()->supplementaryViewForElementKind(
                ui::kCollectionElementKindSectionHeader, ui::IndexPath::forItem(0, section)));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->titleLabel.lock()->text(), section == 0 ? Manage::kMineTitle : Manage::kOthersTitle);
        // Only the own section shows the prompt; the edit button is hidden in both headers.
        EXPECT_EQ(head->promptLabel.lock()->isHidden(), section == 1);
        EXPECT_TRUE(head->editBtn.lock()->isHidden());
    }
    auto forced = std::dynamic_pointer_cast<KQTagCell>(cellOf(*screen, 0, 0));
    EXPECT_EQ(forced->textLabel()->textColor(), ui::Color::rgb255(153, 153, 153));
}

TEST_F(KQTagsManageViewControllerTest, TapsMoveTagsToTheEndOfTheOtherSectionButForcedTagsStay) {
    answerSmallList();
    auto screen = open();
    ASSERT_EQ(ids(*screen), (Sections{{"1", "2", "4"}, {"8", "16"}}));
    // This tap on the forced tag must change nothing. Had it moved the tag away, item 1 below
    // would be 4 instead of 2, and the expected lists would not match.
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 0, 0));
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 0, 1));
    driver.settle();
    EXPECT_EQ(ids(*screen), (Sections{{"1", "4"}, {"8", "16", "2"}}));
    // Item 0 of the others is 8. It lands behind 4, at the end of the own section, not at a place
    // given by its id.
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 1, 0));
    driver.settle();
    EXPECT_EQ(ids(*screen), (Sections{{"1", "4", "8"}, {"16", "2"}}));
    EXPECT_EQ(shownNames(*screen), (Sections{{"热门", "招聘求职", "设计灵感"}, {"门店活动", "珠宝资讯"}}));
    (void)driver.snapshot("tags-manage-after-taps");
}

// A dropped tag takes the index of the cell it is dropped on. From {1, 2, 4} and {8, 16}, dropping
// 8 on item 2 gives {1, 2, 8, 4}, and dropping 4 on item 1 gives {1, 4, 2}. A refused drag leaves
// both sections as they were.
TEST_F(KQTagsManageViewControllerTest, ATagIsDraggedOnlyIntoTheOwnSectionAndNeverBeforeAForcedOne) {
    struct Case {
        const char* name;
        int fromSection, fromItem, toSection, toItem;
        Sections after;
    } cases[] = {
        {"from the others into the own tags", 1, 0, 0, 2, {{"1", "2", "8", "4"}, {"16"}}},
        {"within the own tags", 0, 2, 0, 1, {{"1", "4", "2"}, {"8", "16"}}},
        {"within the others: no", 1, 0, 1, 1, {{"1", "2", "4"}, {"8", "16"}}},
        {"before the forced tag: no", 1, 1, 0, 0, {{"1", "2", "4"}, {"8", "16"}}},
        {"the forced tag itself: no", 0, 0, 0, 2, {{"1", "2", "4"}, {"8", "16"}}},
    };
    answerSmallList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open();
        auto target = cellOf(*screen, c.toItem, c.toSection);
        auto carried = cellOf(*screen, c.fromItem, c.fromSection);
        ASSERT_TRUE(target && carried);
        // The drop point is the middle of the target cell, worked out before the drag starts to
        // shift cells.
        const ui::Point drop = target->convertPointToView(
            {target->bounds().width() / 2, target->bounds().height() / 2}, nullptr);
        ASSERT_TRUE(driver.pressAndSlide(carried, drop, 0.6));
        driver.settle();
        EXPECT_EQ(ids(*screen), c.after);
        // Reading the names walks through each cell of the grid, so this also exercises the grid
        // after a refused drag.
        EXPECT_EQ(shownNames(*screen).size(), 2u);
        // No case saves, so the next screen starts from the same list and order again.
        popScreen();
    }
}

TEST_F(KQTagsManageViewControllerTest, SavingSendsTheOthersMaskKeepsTheOrderAndHandsBackTheOwnSection) {
    answerSmallList();
    auto screen = open();
    // 4 before 2, and 8 taken in: the others are 16 alone.
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 0, 1));
    driver.settle();
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 1, 0));
    driver.settle();
    ASSERT_EQ(ids(*screen), (Sections{{"1", "4", "8"}, {"16", "2"}}));
    // Tag 2 returns behind 8, which gives the own tags an order, 4, 8, 2, that differs from the 2,
    // 4 the list came with.
    ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 1, 1));
    driver.settle();
    ASSERT_EQ(ids(*screen), (Sections{{"1", "4", "8", "2"}, {"16"}}));
    tapSave(*screen);
    // Waiting for the request first keeps the wait for answers from ending before the save has
    // gone out.
    ASSERT_TRUE(waitForRequest(Manage::kSaveAction));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    EXPECT_EQ(sentValue(Manage::kSaveAction, "TagId"), "16");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(handedBack, (std::vector<std::string>{"1", "4", "8", "2"}));
    // The mask is the own tags' ids combined, 4 | 8 | 2 = 14. The forced tag 1 is in the list
    // handed back but not in the mask, and the stored order below leaves it out too.
    EXPECT_EQ(handedMask, 4 | 8 | 2);
    EXPECT_EQ(KQStatusTagModel::storedOrder(kSeekerId), (std::vector<std::string>{"4", "8", "2"}));
    EXPECT_TRUE(waitForHud(Manage::kSavedText));
    EXPECT_EQ(driver.navigationController()->topViewController().get() == screen.get(), false);
}

TEST_F(KQTagsManageViewControllerTest, ARefusedOrFailedSaveKeepsTheScreenAndStoresNothing) {
    answerSmallList();
    for (auto answer : {kqx::testing::CommunityAnswer::Refused, kqx::testing::CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(answer == kqx::testing::CommunityAnswer::Refused ? "refused" : "no network");
        auto screen = open();
        ASSERT_TRUE(driver.selectItem(screen->tagsCollectionView(), 1, 0));
        driver.settle();
        // The failure is scripted after the list has landed and a tag has moved, so only the save
        // meets it and there is a changed arrangement to lose.
        script(kCommunity, Manage::kSaveAction, answer);
        tapSave(*screen);
        ASSERT_TRUE(waitForFailureNotice(answer));
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(KQStatusTagModel::storedOrder(kSeekerId).empty());
        EXPECT_EQ(driver.navigationController()->topViewController(), screen);
        popScreen();
    }
}

// Before the list came, or when it did not, there are no sections to save from.
TEST_F(KQTagsManageViewControllerTest, SaveWithoutAListSendsNothing) {
    for (auto answer : {kqx::testing::CommunityAnswer::Refused, kqx::testing::CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(answer == kqx::testing::CommunityAnswer::Refused ? "refused" : "no network");
        // The answer has to be scripted before the screen opens, because opening it asks for the
        // list.
        script(kCommunity, Manage::kListAction, answer);
        auto screen = open(false);
        ASSERT_TRUE(waitForFailureNotice(answer));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_TRUE(screen->data().empty());
        EXPECT_EQ(screen->tagsCollectionView()->numberOfSections(), 0);
        tapSave(*screen);
        // Gives a save request sent by mistake the time to arrive before the requests are counted.
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount(Manage::kSaveAction), 0u);
        popScreen();
    }
}

// The status tag chooser against the demo backend: the marked chips, taps, what "确定" hands
// back, and the writing screens that open it.
#include "Classes/Community/KQSelectStatusTagsViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQComposeStatusController.h"
#include "Classes/Community/KQTagCell.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Community/StatusUtil.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using Chooser = KQSelectStatusTagsViewController;

// Opens the chooser with a mask and records what its block hands back. The recorded values are
// those of the last hand-back and are not reset between cases; `handed` counts the calls.
class KQSelectStatusTagsViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        // A plain screen at the root gives the chooser something to return to when it closes.
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<Chooser> open(int64_t mask) {
        auto board = ui::Storyboard::storyboardWithName(Chooser::kStoryboard);
        auto chooser = std::dynamic_pointer_cast<Chooser>(
            board ? board->instantiateViewControllerWithIdentifier(Chooser::kScene) : nullptr);
        EXPECT_TRUE(chooser);
        // The mask and the block are set before the push, so they are in place when the screen
        // loads its list and marks the chips.
        chooser->selectedTagsId = mask;
        chooser->selectedBlock = [this](int64_t chosenMask, const std::string& names) {
            ++handed;
            handedMask = chosenMask;
            handedNames = names;
        };
        push(chooser);
        // The chips exist once the tag list is answered; reading or tapping them earlier would
        // find none. A failed answer counts as landed as well.
        EXPECT_TRUE(allAnswersLanded());
        return chooser;
    }
    // Reads the marks as the user sees them, by white text on a chip, instead of trusting the
    // chooser's own mask. A missing cell reads as unmarked.
    static std::vector<bool> marks(Chooser& chooser) {
        std::vector<bool> shown;
        for (int item = 0; item < chooser.tagsCollectionView()->numberOfItemsInSection(0); ++item) {
            auto cell = std::dynamic_pointer_cast<KQTagCell>(
                chooser.tagsCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
            shown.push_back(cell && cell->textLabel()->textColor() == ui::Color::white());
        }
        return shown;
    }

    int handed = 0;
    // Starts at -1 because 0 is a real answer, nothing chosen; a block that was never called stays
    // distinguishable.
    int64_t handedMask = -1;
    std::string handedNames;
};

}  // namespace

TEST_F(KQSelectStatusTagsViewControllerTest, OkHandsBackTheMarkedTagsInListOrder) {
    // `taps` are positions in the list, not bits: item 3 is the tag with bit 8. In the third case
    // the mask goes 8, then 0 as tap 3 unmarks it, 4 after tap 2 and 6 after tap 1, and the names
    // still come as 2 before 4. In the second, 8 | 32 is 40, and bit 32 has no chip, so 8 comes
    // back.
    struct Case {
        const char* name;
        int64_t mask;
        std::vector<int> taps;
        std::vector<bool> shownBeforeTaps;
        int64_t expectedMask;
        const char* names;
    } cases[] = {
        // The seeker's tags: 热门 (1), 珠宝资讯 (2), 招聘求职 (4), 设计灵感 (8).
        {"nothing marked, nothing chosen", 0, {}, {false, false, false, false}, 0, ""},
        {"a bit of no listed tag is dropped", 8 | 32, {}, {false, false, false, true}, 8, "设计灵感"},
        {"names in list order, not tap order",
         8,
         {3, 2, 1},
         {false, false, false, true},
         2 | 4,
         "珠宝资讯/招聘求职"},
        {"two taps leave a chip as it was", 2, {2, 2}, {false, true, false, false}, 2, "珠宝资讯"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chooser = open(c.mask);
        // An assertion, since the taps below index into these four items.
        ASSERT_EQ(chooser->data.size(), 4u);
        EXPECT_EQ(marks(*chooser), c.shownBeforeTaps);
        for (int item : c.taps) ASSERT_TRUE(driver.selectItem(chooser->tagsCollectionView(), 0, item));
        driver.settle();
        (void)driver.snapshot("status-tags-chooser");
        // Pressing the button both calls the block and leaves the screen; the settle after it lets
        // the pop finish before the top screen is checked.
        chooser->navigationItem().rightBarButtonItem()->press();
        driver.settle();
        EXPECT_EQ(handedMask, c.expectedMask);
        EXPECT_EQ(handedNames, c.names);
        EXPECT_NE(driver.navigationController()->topViewController(), chooser);
    }
    // One hand-back for each of the four cases, so no press reported twice.
    EXPECT_EQ(handed, 4);
}

TEST_F(KQSelectStatusTagsViewControllerTest, WithoutAListOkHandsBackNothingChosen) {
    // Scripted before the screen opens, because opening it sends the request.
    script(kCommunity, Chooser::kAction, kqx::testing::CommunityAnswer::NoNetwork);
    // A mask with bits set makes the result telling: with no list to match them against, 2 | 4
    // comes back as 0.
    auto chooser = open(2 | 4);
    EXPECT_TRUE(chooser->data.empty());
    chooser->navigationItem().rightBarButtonItem()->press();
    // Read straight after the press with no settle, so the block has to run within the press
    // itself.
    EXPECT_EQ(handedMask, 0);
    EXPECT_EQ(handedNames, "");
}

// The compose and repost screens open it with their mask and show what it hands back.
TEST_F(KQSelectStatusTagsViewControllerTest, TheWritingScreensOpenItAndTakeItsChoice) {
    // A factory and not a ready screen, so each pass builds its own with no tags chosen yet.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>()> make;
    } cases[] = {
        {"compose", [] { return std::make_shared<KQComposeStatusController>(); }},
        {"repost",
         [] {
             auto repost = std::make_shared<KQZhuanFaController>();
             // The repost screen gets its status before it is pushed; an empty one is enough here,
             // as only the tags are looked at.
             repost->setModel(status({}));
             return repost;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto writing = push(c.make());
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("selectTags", true)));
        driver.settle();
        // Taken from the navigation stack, because the writing screen builds the chooser and sets
        // its mask and block itself.
        auto chooser = std::dynamic_pointer_cast<Chooser>(driver.navigationController()->topViewController());
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(chooser->selectedTagsId, 0);
        // Items 2 and 3 carry the bits 4 and 8, so the mask handed back is 12 and the label joins
        // their two names with a slash.
        ASSERT_TRUE(driver.selectItem(chooser->tagsCollectionView(), 0, 2));
        ASSERT_TRUE(driver.selectItem(chooser->tagsCollectionView(), 0, 3));
        chooser->navigationItem().rightBarButtonItem()->press();
        driver.settle();
        // Compares the pointer: the chooser must return to the same writing screen, not to a new
        // one that has lost its state.
        ASSERT_EQ(driver.navigationController()->topViewController(), writing);
        auto label = std::dynamic_pointer_cast<ui::Label>(driver.findByAccessibilityLabel("tagNames"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "招聘求职/设计灵感");
        (void)driver.snapshot(std::string("writing-with-tags-") + c.name);
        // Opened again, the choice comes marked.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("selectTags", true)));
        driver.settle();
        chooser = std::dynamic_pointer_cast<Chooser>(driver.navigationController()->topViewController());
        ASSERT_TRUE(chooser);
        // The writing screen has to keep the mask as well as the names, since the names alone
        // could not mark the chips again.
        EXPECT_EQ(chooser->selectedTagsId, 4 | 8);
        (void)driver.navigationController()->popToRootViewControllerAnimated(false);
        // The chooser and the writing screen are both gone after this, so the next case starts
        // from the root screen again.
        driver.settle();
    }
}

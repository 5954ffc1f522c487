/*
 * Checks which tags the strip shows, in what order, and which one it reports as chosen. open makes
 * the strip from its storyboard, hooks selectedTagBlock so that each reported id lands in chosen,
 * and shows it, upon which the strip asks the backend for its tags. The saved order comes from the
 * seeker's own user defaults, so a test has to write it before open. The results are then read
 * from the strip itself: shownIds takes its data, showsChosen its cells.
 */
#include "Classes/Community/KQNavTagsCollectionViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQTagCell.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

class KQNavTagsCollectionViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
    }
    // The saved order lives in user defaults, outside the fixture, so it is removed here or it
    // could order the tags of a later test.
    void TearDown() override {
        base::UserDefaults::suite(kSeekerId)->removeObjectForKey(KQStatusTagModel::kOrderKey);
        CommunityViewsTest::TearDown();
    }
    // The strip as the feed makes it, on a screen of its own, noting every choice it reports.
    void open() {
        auto board = ui::Storyboard::storyboardWithName(KQNavTagsCollectionViewController::kStoryboard);
        ASSERT_NE(board, nullptr);
        strip = std::dynamic_pointer_cast<KQNavTagsCollectionViewController>(
            board->instantiateViewControllerWithIdentifier(KQNavTagsCollectionViewController::kScene));
        ASSERT_NE(strip, nullptr);
        // Hooked up before the strip is shown, as it reports its first choice by itself once the
        // tags are there.
        strip->selectedTagBlock = [this](const std::string& tagId) { chosen.push_back(tagId); };
        show(strip);
    }
    std::vector<std::string> shownIds() {
        std::vector<std::string> ids;
        for (const auto& tag : strip->data) ids.push_back(tag.TagId);
        return ids;
    }
    std::shared_ptr<KQTagCell> cell(int item) {
        return std::dynamic_pointer_cast<KQTagCell>(
            strip->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    }
    // Whether exactly item shows as chosen: white and underlined.
    bool showsChosen(int chosenItem) {
        for (int item = 0; item < int(strip->data.size()); ++item) {
            auto shown = cell(item);
            // An item without a cell counts as a failure, so one that is not laid out cannot pass
            // for an unchosen one.
            if (!shown) return false;
            const bool underlined = !shown->underline()->isHidden();
            if (underlined != (item == chosenItem)) return false;
        }
        return true;
    }

    std::shared_ptr<KQNavTagsCollectionViewController> strip;
    std::vector<std::string> chosen;
};

}  // namespace

TEST_F(KQNavTagsCollectionViewControllerTest, ForcedTagsLeadTheSavedOrderAndTheFirstIsChosen) {
    base::UserDefaults::suite(kSeekerId)->setObject(nlohmann::json::array({"8", "2"}),
                                                    KQStatusTagModel::kOrderKey);
    open();
    ASSERT_TRUE(waitFor([&] { return !chosen.empty(); }));
    // The saved 8 and 2 keep their order; tag 1 leads though it was not saved, and 4, not saved
    // either, comes last.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "8", "2", "4"}));
    EXPECT_EQ(chosen, std::vector<std::string>{"1"});
    EXPECT_EQ(strip->selectedTagId, "1");
    driver.settle();
    ASSERT_NE(cell(1), nullptr);
    EXPECT_EQ(cell(1)->textLabel()->text(), "设计灵感");
    EXPECT_TRUE(showsChosen(0));

    ASSERT_TRUE(driver.selectItem(strip->collectionView(), 0, 2));
    driver.settle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(showsChosen(2));
    // The strip never writes the order.
    EXPECT_EQ(*base::UserDefaults::suite(kSeekerId)->objectForKey(KQStatusTagModel::kOrderKey),
              nlohmann::json::array({"8", "2"}));
}

TEST_F(KQNavTagsCollectionViewControllerTest, WithoutTagsNothingIsChosenOrLoaded) {
    for (const auto& c : kqx::testing::communityAnswers()) {
        SCOPED_TRACE(c.name);
        // An accepted answer without lists holds no tags.
        script(kCommunity, KQNavTagsCollectionViewController::kAction, c.answer);
        // One fixture serves all the answers in the loop, so the choices of the case before are
        // dropped first.
        chosen.clear();
        open();
        ASSERT_TRUE(waitForRequest(KQNavTagsCollectionViewController::kAction));
        ASSERT_TRUE(allAnswersLanded());
        if (c.answer != CommunityAnswer::Accepted) EXPECT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_TRUE(strip->data.empty());
        EXPECT_EQ(strip->selectedTagId, "");
        EXPECT_TRUE(chosen.empty());
        // Without this the next case's wait could be met by this case's request.
        backend->clearRequests();
    }
}

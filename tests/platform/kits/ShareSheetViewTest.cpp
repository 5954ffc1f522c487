/*
 * Drives the share sheet as a user would, by tapping texts and points in a window, and checks both
 * what is on the screen and what the share kit recorded. A test opens the sheet through the kit,
 * lets the driver settle, taps, settles again, and then reads the kit's open sheet, its view and
 * its sent shares. Window, screen and driver are made anew for each test, while the kit is held by
 * reference.
 */
#include "platform/kits/ShareSheetView.h"

#include <gtest/gtest.h>

#include "platform/kits/Share.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/ShareKitSetup.h"

using kits::Share;
using kits::ShareSheetView;
using kits::ShareTarget;

namespace {

class ShareSheetViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver.settle();
    }

    // Only the timeline target gets a title and link of its own, so a test that expects them must
    // choose that target. Returns the targets the kit put on the sheet, which can be fewer than
    // the ones asked for.
    std::vector<ShareTarget> open() {
        share.setTitle(ShareTarget::WechatTimeline, "moments title");
        share.setUrl(ShareTarget::WechatTimeline, "http://link");
        auto shown =
            share.presentShareSheet(screen, "", "the text", std::string("icon"), kits::allShareTargets());
        driver.settle();
        return shown;
    }

    Share& share = kqx::testing::shareKitAsLaunched();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    ui::testing::Driver driver;
};

TEST_F(ShareSheetViewTest, TheSheetShowsEveryTargetByName) {
    open();
    auto sheet = share.presentedSheetView();
    // Asserted rather than expected, because the next line dereferences the view.
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->window(), window.get());
    EXPECT_TRUE(driver.hasText(ShareSheetView::kTitle));
    for (ShareTarget target : kits::allShareTargets()) {
        SCOPED_TRACE(kits::shareTargetName(target));
        EXPECT_TRUE(driver.hasText(ShareSheetView::displayName(target)));
    }
    EXPECT_TRUE(driver.hasText(ShareSheetView::kCancelTitle));
}

TEST_F(ShareSheetViewTest, ATappedTargetSharesAsChoosingItDoes) {
    open();
    // The label is the timeline target's displayed name; it is spelled out here, so a changed
    // display name fails this test.
    ASSERT_TRUE(driver.tapText("微信朋友圈"));
    driver.settle();
    ASSERT_EQ(share.sentShares().size(), 1u);
    const kits::ShareResult sent = share.sentShares().back();
    EXPECT_EQ(sent.target, ShareTarget::WechatTimeline);
    EXPECT_EQ(sent.title, "moments title");
    EXPECT_EQ(sent.url, "http://link");
    EXPECT_EQ(sent.text, "the text");
    EXPECT_EQ(sent.image, "icon");
    EXPECT_FALSE(share.presentedSheet().has_value());
    EXPECT_EQ(share.presentedSheetView(), nullptr);
    EXPECT_FALSE(driver.hasText(ShareSheetView::kTitle));
}

TEST_F(ShareSheetViewTest, CancelOrATapBesideThePanelClosesItSharingNothing) {
    open();
    ASSERT_TRUE(driver.tapText(ShareSheetView::kCancelTitle));
    driver.settle();
    EXPECT_FALSE(share.presentedSheet().has_value());
    EXPECT_FALSE(driver.hasText(ShareSheetView::kTitle));

    // Cancel has closed the first sheet, so the second way of closing needs a new one.
    open();
    // The point has to lie outside the panel but within the window. A layout in which the panel
    // reaches up to it would break this step.
    ASSERT_TRUE(driver.tapAt({100, 60}));
    driver.settle();
    EXPECT_FALSE(share.presentedSheet().has_value());
    EXPECT_EQ(share.presentedSheetView(), nullptr);
    // Checked once at the end, this covers both closings, since the list holds whatever was sent
    // since the test began.
    EXPECT_TRUE(share.sentShares().empty());
}

TEST_F(ShareSheetViewTest, TargetsWhoseAppIsMissingAreNotOnTheSheet) {
    share.hideWhenNotInstalled(
        {ShareTarget::WechatSession, ShareTarget::WechatTimeline, ShareTarget::WechatFavorite});
    // Marking one WeChat target as not installed takes all three off the sheet: 7 - 3 = 4.
    share.setAppInstalled(ShareTarget::WechatSession, false);
    EXPECT_EQ(open().size(), 4u);
    EXPECT_FALSE(driver.hasText("微信好友"));
    EXPECT_TRUE(driver.hasText("QQ空间"));
    EXPECT_EQ(share.presentedSheetView()->targets().size(), 4u);
}

TEST_F(ShareSheetViewTest, ANewSheetReplacesTheOpenOne) {
    open();
    auto first = share.presentedSheetView();
    open();
    EXPECT_NE(share.presentedSheetView(), first);
    EXPECT_EQ(first->superview(), nullptr);
    // Two hits here would mean that the first sheet was still on the screen beneath the second.
    EXPECT_EQ(driver.findAllByText(ShareSheetView::kTitle).size(), 1u);
}

}  // namespace

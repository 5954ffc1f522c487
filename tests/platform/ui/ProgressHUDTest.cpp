/*
 * Puts progress HUDs on a window or view and checks their text, modes, delayed hiding, dimming and
 * how they let touches through. Time is moved by hand through base::Clock or by the driver's
 * settle(), so delays and fades are stepped through without waiting. A hide has two stages: the
 * HUD first stops counting as shown, then leaves its superview once its fade is over. Several
 * tests look between those stages, so the order of clock steps and checks matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

struct HudFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
};

}  // namespace

TEST_F(HudFixture, TextHudOnTheLastWindowVanishesAfterItsDelayAndLeavesItsView) {
    // With no host given, the HUD goes on the window that SetUp made key.
    auto hud = ProgressHUD::showHUDAddedTo(nullptr, true);
    EXPECT_EQ(hud->superviewPtr(), window.get());
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("保存成功");
    hud->setDetailsLabelText("简历已更新");
    hud->setDetailsLabelFont(Font::systemFont(14));
    hud->hide(true, 1.5);
    EXPECT_EQ(driver.hudTexts(), (std::vector<std::string>{"保存成功", "简历已更新"}));
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"保存成功", "简历已更新"}));

    // The hide is due at 1.5 seconds. At 1.49 both texts are still there; at 1.49 + 0.02 = 1.51
    // the fade has begun, and the texts are no longer reported although the view is still
    // attached.
    base::Clock::advance(1.49);
    EXPECT_EQ(driver.hudTexts().size(), 2u);
    base::Clock::advance(0.02);
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_EQ(hud->superviewPtr(), window.get());  // fading
    base::Clock::advance(ProgressHUD::kFadeDuration);
    EXPECT_EQ(hud->superviewPtr(), nullptr);
}

TEST_F(HudFixture, TapsGoThroughTheHudToTheButtonUnderIt) {
    int taps = 0;
    auto button = Button::make(ButtonType::Custom, Rect::make(100, 300, 175, 60));
    button->setTitle("投递简历");
    button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    root->view()->addSubview(button);
    auto hud = ProgressHUD::showHUDAddedTo(root->view().get(), false);
    hud->setLabelText("加载中...");
    hud->setDimBackground(true);
    // Makes sure the box really lies over the button; otherwise the tap would reach the button
    // without passing through the HUD at all.
    EXPECT_TRUE(hud->boxFrame().intersects(button->frame()));
    EXPECT_TRUE(driver.tapText("投递简历"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(window->hitTest({187, 333}), button);
}

TEST_F(HudFixture, HideForViewHidesTheMostRecentHudOnly) {
    auto host = root->view().get();
    // The result says whether there was a HUD to hide, so a host without one gives false.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, false));
    auto older = ProgressHUD::showHUDAddedTo(host, false);
    older->setLabelText("一");
    auto newer = ProgressHUD::showHUDAddedTo(host, false);
    newer->setLabelText("二");
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, false));
    driver.settle();
    EXPECT_EQ(driver.hudTexts(), (std::vector<std::string>{"一"}));
    EXPECT_EQ(newer->superviewPtr(), nullptr);
    // An animated hide leaves the HUD attached while it fades, but it no longer counts as one to
    // hide, so the second call finds nothing. It leaves the host's list by the time the driver has
    // settled.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, true));  // the one left is already going
    driver.settle();
    EXPECT_TRUE(ProgressHUD::allHUDsForView(host).empty());
}

TEST_F(HudFixture, ModesChooseBetweenSpinnerCustomViewAndTextAlone) {
    auto hud = ProgressHUD::showHUDAddedTo(root->view().get(), false);
    // Looks the spinner up by class name among the HUD's direct subviews. A hidden spinner and a
    // missing one both count as not shown.
    auto spinnerShown = [&] {
        for (auto& v : hud->subviews())
            if (v->className() == "ActivityIndicatorView") return !v->isHidden();
        return false;
    };
    EXPECT_TRUE(spinnerShown());
    hud->setMode(ProgressHUDMode::CustomView);  // without a custom view: text alone
    hud->setLabelText("已收藏");
    EXPECT_FALSE(spinnerShown());
    auto icon = std::make_shared<View>(Rect::make(0, 0, 37, 37));
    hud->setCustomView(icon);
    EXPECT_FALSE(icon->isHidden());
    EXPECT_LT(icon->frame().maxY(), hud->boxFrame().maxY());
    hud->setMode(ProgressHUDMode::Text);
    EXPECT_TRUE(icon->isHidden());

    // Shown again while fading out: it stays.
    hud->hide(true);
    hud->show(false);
    // Settling gives the earlier fade time to finish; if show() had not called it off, the HUD
    // would have left its superview by now.
    driver.settle();
    EXPECT_NE(hud->superviewPtr(), nullptr);
    EXPECT_EQ(driver.hudTexts(), (std::vector<std::string>{"已收藏"}));
}

TEST_F(HudFixture, AHudGoneBeforeItsDelayedHideLeavesNothingBehind) {
    // The inner block drops the host and the last named reference to the HUD while its hide is
    // still a second away. The weak pointer can expire only if the pending hide does not keep the
    // HUD alive.
    std::weak_ptr<ProgressHUD> weak;
    {
        auto host = std::make_shared<View>(Rect::make(0, 0, 200, 200));
        auto hud = ProgressHUD::showHUDAddedTo(host.get(), true);
        hud->setLabelText("临时");
        hud->hide(true, 1.0);
        weak = hud;
        host->removeAllSubviews();
    }
    EXPECT_TRUE(weak.expired());
    base::Clock::advance(2.0);  // the cancelled hide never runs
    EXPECT_TRUE(driver.hudTexts().empty());
}

// Regression: the dimmed background was a shaded disc as high as the host, ending in a hard arc
// across the top and the bottom with the page undimmed in the corners.
TEST_F(HudFixture, ADimmedBackgroundIsOneEvenShadeOverTheWholeHost) {
    // On a white page a shaded pixel is simply 1 minus the dim's alpha, the same in each channel.
    root->view()->setBackgroundColor(Color::white());
    auto hud = ProgressHUD::showHUDAddedTo(nullptr, false);
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setDimBackground(true);
    auto note = std::make_shared<Label>(Rect::make(0, 0, 250, 65));
    note->setText("刷新简历成功！");
    hud->setCustomView(note);
    // At scale 1 a point is a pixel, so the points below can index the picture directly.
    auto picture = renderToImage(*window, 1);
    ASSERT_TRUE(picture);
    const double shade = 1 - ProgressHUD::kDimAlpha;
    const Rect box = hud->boxFrame();
    // The four corners and the middle of each edge, where a shade that is round or fades outwards
    // would differ most from an even one.
    std::vector<Point> outside{{1, 1},     {187, 1}, {373, 1},   {1, 333},
                               {373, 333}, {1, 665}, {187, 665}, {373, 665}};
    outside.push_back({box.midX(), box.minY() - 4});  // just off the box
    outside.push_back({box.minX() - 4, box.midY()});
    for (const Point p : outside) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        const Color pixel = picture->pixelColor(int(p.x), int(p.y));
        // The tolerance of 0.02 is about five steps of an 8-bit channel, enough for rounding but
        // not for an undimmed pixel.
        EXPECT_NEAR(pixel.red, shade, 0.02);
        EXPECT_NEAR(pixel.blue, shade, 0.02);
    }
}

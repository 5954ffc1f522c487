/*
 * Exercises text HUDs, busy views and a no-network placeholder against a window and a clock moved
 * by hand. Text HUDs go to a given view or, without one, to the window; they let touches through
 * and leave by themselves after a second and a fade. Busy views are LoadingView subviews that stay
 * until a hide call for their host. A hide call acts on one host only, so a caller must hide on
 * the view it showed on.
 */
#include "Classes/Kit/widgets/KQProgressHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Kit/lists/NoNetWorkView.h"
#include "Classes/Kit/widgets/LoadingView.h"
#include "platform/base/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace {

// Looks at the host's own subviews and no deeper, so a view placed in a nested host isn't counted.
// dynamic_cast gives null for other types, and the comparison adds 0 or 1.
template <typename T>
size_t countDirect(const ui::View& host) {
    size_t n = 0;
    for (const auto& v : host.subviews()) n += dynamic_cast<T*>(v.get()) != nullptr;
    return n;
}

// Null stands for none as well as for several, so a test that gets a HUD knows it's the only one
// on that host. The returned pointer also keeps the HUD alive for checks after it has left the
// view.
std::shared_ptr<ui::ProgressHUD> onlyHUD(ui::View* host) {
    auto huds = ui::ProgressHUD::allHUDsForView(host);
    return huds.size() == 1 ? huds.front() : nullptr;
}

class KQProgressHUDTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<ui::Window> window;
};

// The show member is a plain function pointer, so the lambdas in the table capture nothing and get
// the text as an argument.
struct IconCase {
    const char* name;
    void (*show)(const std::string&);
    const char* icon;  // nullptr: text only
};

TEST_F(KQProgressHUDTest, TextHUDsShowTheirTextAndIconOnTheLastWindowAndGoAfterOneSecond) {
    const IconCase cases[] = {
        {"success", [](const std::string& t) { KQProgressHUD::showSuccess(t); }, "success.png"},
        {"error", [](const std::string& t) { KQProgressHUD::showError(t); }, "error.png"},
        {"success, null view", [](const std::string& t) { KQProgressHUD::showSuccess(t, nullptr); },
         "success.png"},
        {"error, null view", [](const std::string& t) { KQProgressHUD::showError(t, nullptr); }, "error.png"},
        {"no image", [](const std::string& t) { KQProgressHUD::showMessageWithoutImage(t); }, nullptr},
        {"no network", [](const std::string&) { KQProgressHUD::showNotNetWork(); }, "error.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The no-network case ignores this text and shows its own, which is why the expected text
        // below depends on the case's function pointer.
        c.show("保存成功");
        auto hud = onlyHUD(window.get());
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::CustomView);
        EXPECT_EQ(hud->detailsLabelText(),
                  std::string(c.show == cases[5].show ? KQProgressHUD::kNotNetWorkText : "保存成功"));
        EXPECT_EQ(hud->detailsLabelFont(), ui::Font::systemFont(15));
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
        if (c.icon) {
            ASSERT_TRUE(icon);
            ASSERT_TRUE(icon->image()) << "icon resource missing: " << c.icon;
            EXPECT_EQ(icon->image().get(), ui::Image::named(c.icon).get());
        } else {
            EXPECT_FALSE(icon);
        }
        // 0.99 s falls just short of the one second and 1.01 s just past it. At that point the HUD
        // has only stopped showing; it must have left its superview once the fade has run, with
        // 0.05 s to spare.
        base::Clock::advance(0.99);
        EXPECT_TRUE(hud->isShowing());
        base::Clock::advance(0.02);
        EXPECT_FALSE(hud->isShowing());
        base::Clock::advance(ui::ProgressHUD::kFadeDuration + 0.05);
        EXPECT_EQ(hud->superview(), nullptr);
        EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(window.get()).empty());
    }
}

TEST_F(KQProgressHUDTest, TextHUDOnAGivenViewStaysThere) {
    auto screen = std::make_shared<ui::View>(ui::Rect::make(0, 64, 375, 603));
    window->addSubview(screen);
    KQProgressHUD::showError("出错了", screen.get());
    EXPECT_TRUE(onlyHUD(screen.get()));
    EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(window.get()).empty());
}

TEST_F(KQProgressHUDTest, TapsGoThroughATextHUDToTheScreenBelow) {
    // The button spans x 137 to 237 and y 313 to 353, around the window's middle at {187.5,
    // 333.5}, so the touch lands where a centred HUD would lie.
    auto button = std::make_shared<ui::Control>(ui::Rect::make(137, 313, 100, 40));
    window->addSubview(button);
    int taps = 0;
    button->addTarget(this, ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    KQProgressHUD::showSuccess("已收藏");
    ASSERT_TRUE(onlyHUD(window.get()));
    window->touchBegan(1, {187, 333});
    window->touchEnded(1, {187, 333});
    EXPECT_EQ(taps, 1);
}

TEST_F(KQProgressHUDTest, BusyViewsShowTheirTextAndOneHideRemovesThemAll) {
    KQProgressHUD::showMessage("加载中...");
    // A second call adds a second busy view instead of reusing the first, and one hideHUD() must
    // take away both.
    KQProgressHUD::showMessage("加载中...");
    ASSERT_EQ(countDirect<LoadingView>(*window), 2u);
    auto busy = std::dynamic_pointer_cast<LoadingView>(window->subviews().back());
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->text(), "加载中...");
    ASSERT_TRUE(busy->label.lock());
    EXPECT_EQ(busy->label.lock()->text(), "加载中...");
    EXPECT_EQ(busy->center(), (ui::Point{187.5, 333.5}));
    auto spinner = busy->imageView.lock();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->animationImages.size(), 2u);
    EXPECT_DOUBLE_EQ(spinner->animationDuration, LoadingView::kSpinnerCycle);

    base::Clock::advance(30);  // nothing hides a busy view by itself
    EXPECT_EQ(countDirect<LoadingView>(*window), 2u);
    KQProgressHUD::hideHUD();
    EXPECT_EQ(countDirect<LoadingView>(*window), 0u);
}

TEST_F(KQProgressHUDTest, BusyViewSitsInTheMiddleOfAnOffsetHost) {
    auto screen = std::make_shared<ui::View>(ui::Rect::make(0, 64, 375, 603));
    window->addSubview(screen);
    KQProgressHUD::showMessage("正在提交", screen.get());
    ASSERT_EQ(countDirect<LoadingView>(*screen), 1u);
    // The centre is in the host's own coordinates: 603 / 2 = 301.5, without the host's offset of
    // 64.
    EXPECT_EQ(screen->subviews().back()->center(), (ui::Point{187.5, 301.5}));
    KQProgressHUD::hideHUD();  // another host: this one keeps its busy view
    EXPECT_EQ(countDirect<LoadingView>(*screen), 1u);
    KQProgressHUD::hideHUDForView(screen.get());
    EXPECT_EQ(countDirect<LoadingView>(*screen), 0u);
}

TEST_F(KQProgressHUDTest, OneHideRemovesTheBusyViewAndStartsHidingOneTextHUD) {
    KQProgressHUD::showSuccess("一");
    KQProgressHUD::showSuccess("二");
    KQProgressHUD::showMessage("加载中");
    KQProgressHUD::hideHUD();
    EXPECT_EQ(countDirect<LoadingView>(*window), 0u);
    auto huds = ui::ProgressHUD::allHUDsForView(window.get());
    // Both HUDs are still in the window because the clock hasn't moved and the fade of the hidden
    // one hasn't run; isShowing() tells them apart.
    ASSERT_EQ(huds.size(), 2u);
    size_t showing = 0;
    for (const auto& h : huds) showing += h->isShowing();
    EXPECT_EQ(showing, 1u);
}

TEST_F(KQProgressHUDTest, HidingWithNothingShownAndShowingWithoutAnyWindowDoNothing) {
    const auto before = window->subviews();
    KQProgressHUD::hideHUD();
    KQProgressHUD::hideHUDForView(window.get());
    EXPECT_EQ(window->subviews(), before);

    // Dropping the fixture's pointer ends the only window, and the assertion on keyWindow() makes
    // sure of it before the calls that have no host.
    window.reset();
    auto& application = ui::Application::shared();
    ASSERT_EQ(application.keyWindow(), nullptr);
    KQProgressHUD::showSuccess("");
    KQProgressHUD::showMessage("");
    KQProgressHUD::hideHUD();
    KQProgressHUD::showCustomViewNotNetWorkToView(nullptr);
    KQProgressHUD::hideCustomViewNotNetWorkForView(nullptr);
    base::Clock::advance(1.0);
    EXPECT_EQ(application.keyWindow(), nullptr);
    EXPECT_TRUE(application.windows().empty());

    // Nothing was kept back for the next window either.
    auto next = std::make_shared<ui::Window>();
    next->makeKeyAndVisible();
    EXPECT_TRUE(next->subviews().empty());
    EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(next.get()).empty());
}

TEST_F(KQProgressHUDTest, NoNetworkPlaceholderCoversTheListOnceAndGoesWhenALoadSucceeds) {
    auto list = std::make_shared<ui::View>(ui::Rect::make(0, 64, 375, 603));
    list->addSubview(std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 44)));
    window->addSubview(list);

    KQProgressHUD::showCustomViewNotNetWorkToView(list.get());
    ASSERT_EQ(countDirect<NoNetWorkView>(*list), 1u);
    auto placeholder = list->subviews().back();
    EXPECT_EQ(placeholder->className(), "NoNetWorkView");
    EXPECT_EQ(placeholder->frame(), list->bounds());

    // A second failure, after a row was added above it: still one, back on top.
    list->addSubview(std::make_shared<ui::View>(ui::Rect::make(0, 44, 375, 44)));
    KQProgressHUD::showCustomViewNotNetWorkToView(list.get());
    EXPECT_EQ(countDirect<NoNetWorkView>(*list), 1u);
    EXPECT_EQ(list->subviews().back(), placeholder);

    KQProgressHUD::hideCustomViewNotNetWorkForView(list.get());
    EXPECT_EQ(countDirect<NoNetWorkView>(*list), 0u);
    // The two rows must survive, as only the placeholder may be removed.
    EXPECT_EQ(list->subviews().size(), 2u);
    KQProgressHUD::hideCustomViewNotNetWorkForView(list.get());  // nothing left: no effect
}

TEST_F(KQProgressHUDTest, TouchesGoThroughThePlaceholderToTheListUnderIt) {
    // The list is a Control so that a touch reaching it can be counted. The point {100, 300} lies
    // inside its frame, which the placeholder covers whole.
    auto list = std::make_shared<ui::Control>(ui::Rect::make(0, 64, 375, 603));
    window->addSubview(list);
    int touches = 0;
    list->addTarget(this, ui::ControlEventTouchDown, [&](ui::Control&) { ++touches; });
    KQProgressHUD::showCustomViewNotNetWorkToView(list.get());
    window->touchBegan(1, {100, 300});
    window->touchEnded(1, {100, 300});
    EXPECT_EQ(touches, 1);
}

}  // namespace

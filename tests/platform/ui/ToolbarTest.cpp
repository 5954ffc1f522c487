/*
 * Checks how a toolbar places its items, runs their actions and titles its system items, then
 * draws it in one window with a set of value controls. The first test reads the frames the bar
 * gives its item views and sends touches through the window at those places. The second builds a
 * new bar under each locale setting and reads the button titles back. The last renders the whole
 * window and samples one pixel, so it mainly shows that the controls can be drawn together.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarItemKinds.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/Render.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/support/SettingsOverride.h"

using namespace ui;

TEST(Toolbar, FlexibleSpacesShareTheRoomAndTappingAnItemRunsItsAction) {
    auto window = std::make_shared<Window>();
    auto bar = std::make_shared<Toolbar>(Rect::make(0, 623, 375, 44));
    window->addSubview(bar);
    std::vector<std::string> pressed;
    auto cancel = BarButtonItem::withTitle("取消", [&](BarButtonItem&) { pressed.push_back("cancel"); });
    auto done = BarButtonItem::withSystemItem(BarButtonSystemItem::Done,
                                              [&](BarButtonItem&) { pressed.push_back("done"); });
    auto fixed = BarButtonItem::withSystemItem(BarButtonSystemItem::FixedSpace);
    fixed->width = 20;
    auto custom = std::make_shared<View>(Rect::make(0, 0, 40, 30));
    bar->setItems({cancel, BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace),
                   BarButtonItem::withCustomView(custom), fixed, done});

    const Rect c = bar->viewForItem(0)->frame();
    const Rect d = bar->viewForItem(4)->frame();
    EXPECT_EQ(c.x(), Toolbar::kMargin);
    EXPECT_DOUBLE_EQ(d.maxX(), 375 - Toolbar::kMargin);  // the flexible space pushed the rest right
    EXPECT_EQ(bar->viewForItem(1), nullptr);
    // The custom view keeps its size of 40 by 30 and ends where the fixed space of 20 before Done
    // begins, with no other gap between items. It is centred in the bar's height: (44 - 30) / 2 =
    // 7.
    EXPECT_EQ(custom->frame(), Rect::make(d.x() - 20 - 40, 7, 40, 30));

    // Item frames are in the bar's coordinates and touches in the window's, so each point is
    // converted first: one 22 down the bar lands at 623 + 22 = 645.
    auto tap = [&](const Rect& r) {
        const Point p = bar->convertPointToView({r.midX(), r.midY()}, nullptr);
        window->touchBegan(1, p);
        window->touchEnded(1, p);
    };
    tap(d);
    tap(c);
    // Changed after setItems, so the third tap also checks that the bar heeds an item disabled
    // later. That tap must add nothing to the list.
    done->enabled = false;
    tap(d);
    EXPECT_EQ(pressed, (std::vector<std::string>{"done", "cancel"}));
    // This test sets no locale itself, so the Chinese title depends on the settings in force when
    // it runs.
    EXPECT_EQ(std::static_pointer_cast<Button>(bar->viewForItem(4))->currentTitle(), "完成");
}

// The member grid's Done read "Done" on a phone whose app speaks Chinese.
TEST(Toolbar, SystemItemsAreTitledInTheLanguageOfTheAppsLocale) {
    const struct {
        const char* locale;
        const char* done;
        const char* cancel;
    } cases[] = {{R"({"app.locale": "zh_CN"})", "完成", "取消"},
                 {R"({"app.locale": ""})", "完成", "取消"},
                 {R"({"app.locale": "en_US"})", "Done", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Declared before the bar, so that the locale is in force while the items are made and
        // titled; it goes out of scope with each case.
        kqx::testing::SettingsOverride settings(c.locale);
        auto bar = std::make_shared<Toolbar>(Rect::make(0, 623, 375, 44));
        bar->setItems({BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel),
                       BarButtonItem::withSystemItem(BarButtonSystemItem::Done)});
        EXPECT_EQ(std::static_pointer_cast<Button>(bar->viewForItem(0))->currentTitle(), c.cancel);
        EXPECT_EQ(std::static_pointer_cast<Button>(bar->viewForItem(1))->currentTitle(), c.done);
        EXPECT_EQ(systemItemTitle(BarButtonSystemItem::FlexibleSpace), "");
    }
}

TEST(Toolbar, AScreenOfValueControlsRenders) {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::white());
    auto bar = std::make_shared<Toolbar>(Rect::make(0, 623, 375, 44));
    bar->setItems({BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace),
                   BarButtonItem::withSystemItem(BarButtonSystemItem::Done)});
    // The rect has no size, so the pixel check below relies on the switch drawing at a size of its
    // own.
    auto toggle = std::make_shared<Switch>(Rect::make(10, 10, 0, 0));
    toggle->setOn(true);
    auto slider = std::make_shared<Slider>(Rect::make(10, 50, 200, 31));
    slider->setValue(0.5);
    auto range = std::make_shared<RangeSlider>(Rect::make(10, 90, 200, 40));
    auto pages = std::make_shared<PageControl>(Rect::make(10, 140, 200, 37));
    pages->setNumberOfPages(4);
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"一", "二"},
                                                       Rect::make(10, 180, 200, 29));
    segments->setSelectedSegmentIndex(0);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    auto progress = std::make_shared<ProgressView>(Rect::make(10, 220, 200, 2));
    progress->setProgress(0.3);
    auto date = std::make_shared<DatePicker>(Rect::make(0, 300, 375, DatePicker::kHeight));
    // The element type is spelled out because the controls' pointers differ in type and a bare
    // list could not deduce one.
    for (std::shared_ptr<View> v : std::vector<std::shared_ptr<View>>{bar, toggle, slider, range, pages,
                                                                      segments, spinner, progress, date})
        window->addSubview(v);
    if (const char* dir = std::getenv("KQX_SNAPSHOTS"))
        render(*window, std::string(dir) + "/value-controls.png");
    auto image = renderToImage(*window, 2);
    ASSERT_TRUE(image);
    // At scale 2, point (20, 25) is pixel (40, 50). On the white background green equals red, so
    // the strict comparison fails if the switch is not drawn there.
    const Color on = image->pixelColor(2 * 20, 2 * 25);  // the switch's track, left of its thumb
    EXPECT_GT(on.green, on.red);
}

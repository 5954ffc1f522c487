/*
 * Checks when a text view draws its placeholder and how often it asks to be redrawn. The
 * placeholder is made pure red so that counting red pixels in a rendered image tells whether it
 * was really drawn, while redrawRequests tells how many redraws were asked for. Text arrives both
 * by typing through the driver, which goes through the change notification, and by setters. The
 * last test covers whose notification a view listens to, and for how long.
 */
#include "Classes/Kit/forms/PlaceholderTextView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// Pixels of the placeholder colour (pure red, drawn with antialiasing) in the view.
int redPixels(const ui::View& view) {
    // Rendered at scale 1, so that one point is one pixel and the counts don't depend on the
    // screen.
    auto image = ui::renderToImage(view, 1);
    int n = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const ui::Color c = image->pixelColor(x, y);
            // Loose limits, since antialiased edges mix red with the background: (1, 0.3, 0.3)
            // still counts, (1, 0.5, 0.5) does not.
            n += c.red > 0.6 && c.green < 0.4 && c.blue < 0.4;
        }
    return n;
}

class PlaceholderTextViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        view = std::make_shared<PlaceholderTextView>(ui::Rect::make(10, 80, 355, 120));
        window->addSubview(view);
        view->setPlaceholder("请输入反馈内容");
        view->setPlaceholderColor(ui::Color::red_());
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PlaceholderTextView> view;
    ui::testing::Driver driver;
};

TEST_F(PlaceholderTextViewTest, ThePlaceholderShowsOnlyWhileThereIsNoText) {
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_GT(redPixels(*view), 20);

    ASSERT_TRUE(driver.tap(view));
    ASSERT_TRUE(view->isFirstResponder());
    // Read after the tap, so that a redraw caused by gaining focus is not counted as one caused by
    // typing.
    const size_t before = view->redrawRequests();
    ASSERT_TRUE(driver.typeText("好"));
    EXPECT_EQ(view->redrawRequests(), before + 1) << "its own text-did-change redraws it";
    EXPECT_FALSE(view->showsPlaceholder());
    EXPECT_EQ(redPixels(*view), 0);

    ASSERT_TRUE(driver.clearText());
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(view->redrawRequests(), before + 2);
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_GT(redPixels(*view), 20);
}

TEST_F(PlaceholderTextViewTest, SettersRedrawAndTextInCodeHidesThePlaceholder) {
    // Each setter below must add exactly one request, so the running count is raised in step with
    // the calls.
    size_t count = view->redrawRequests();
    view->setText("已有内容");
    EXPECT_EQ(view->redrawRequests(), ++count);
    EXPECT_EQ(redPixels(*view), 0);
    view->setFont(ui::Font::systemFont(15));
    EXPECT_EQ(view->font, ui::Font::systemFont(15));
    EXPECT_EQ(view->redrawRequests(), ++count);
    view->setText("");
    EXPECT_EQ(view->redrawRequests(), ++count);
    EXPECT_GT(redPixels(*view), 20);

    // Without a colour the placeholder is gray.
    view->setPlaceholderColor(std::nullopt);
    EXPECT_EQ(view->redrawRequests(), ++count);
    EXPECT_EQ(redPixels(*view), 0);
    auto image = ui::renderToImage(*view, 1);
    bool gray = false;
    // Only the corner where the placeholder's first letters are drawn is searched, and the search
    // ends at the first match.
    for (int y = 8; y < 30 && !gray; ++y)
        for (int x = 5; x < 120 && !gray; ++x) {
            const ui::Color c = image->pixelColor(x, y);
            // Gray means three nearly equal channels, and red below 0.8 keeps out a white
            // background, whose channels are equal too.
            gray = c.red < 0.8 && std::abs(c.red - c.green) < 0.05 && std::abs(c.green - c.blue) < 0.05;
        }
    EXPECT_TRUE(gray);
}

TEST_F(PlaceholderTextViewTest, OnlyItsOwnChangesRedrawItAndAGoneViewStopsListening) {
    auto other = std::make_shared<PlaceholderTextView>(ui::Rect::make(10, 300, 355, 120));
    window->addSubview(other);
    const size_t before = view->redrawRequests();
    ASSERT_TRUE(driver.tap(other));
    ASSERT_TRUE(driver.typeText("abc"));
    // Both views hear of text changes, so typing in the other one must not redraw this one.
    EXPECT_EQ(view->redrawRequests(), before);
    EXPECT_EQ(other->text(), "abc");

    // A post naming a view that is gone reaches no observer (the sanitizer would object).
    const void* gone = static_cast<const ui::TextView*>(other.get());
    other->removeFromSuperview();
    other.reset();
    base::NotificationCenter::defaultCenter().post(ui::kTextViewTextDidChangeNotification, gone);
    EXPECT_EQ(view->redrawRequests(), before);
}

}  // namespace

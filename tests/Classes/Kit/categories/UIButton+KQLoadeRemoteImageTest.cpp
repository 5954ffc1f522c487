/*
 * Tests loading remote pictures into a button's image and background, against a backend started
 * for each test. A call puts up its placeholder at once and the picture replaces it later, so the
 * tests check the first state directly and then wait with a time limit. Where no picture is
 * expected there is no change to wait for, so they wait until the shared image loader has no
 * running loads.
 */
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

// Where the pictures show: larger than any of them, so each is decoded whole.
constexpr ui::ImageBox kButtonBox{40, 40};

// Portraits on the loopback backend: "/center/api/Img/头像.png" (4 x 4) and ".../bg.png" (6 x 2).
class UIButtonKQLoadeRemoteImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // If the server does not start, gtest skips the test body, so no test waits for pictures
        // that cannot come.
        ASSERT_GT(server.start(), 0);
        serve("头像.png", 4, 4);
        serve("bg.png", 6, 2);
    }

    void serve(const std::string& name, int width, int height) {
        // The explicit conversions to double are needed because braces do not allow an int to be
        // narrowed to a double.
        const std::string png =
            *ui::Image::withColor(ui::Color::black(), {double(width), double(height)})->pngData();
        // The handler keeps its own copy of the bytes, since it is called long after this function
        // has returned.
        server.handleRaw("Img", name, [png](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{200, png, "image/png"};
        });
    }

    std::string url(const std::string& name) const {
        return server.root(sandbox::Service::Center) + "/api/Img/" + name;
    }

    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
};

TEST_F(UIButtonKQLoadeRemoteImageTest, ImageAndBackgroundPerState) {
    auto button = ui::Button::make();
    const auto placeholder = ui::Image::withColor(ui::Color::gray());
    // No placeholder is given here, so the normal image is empty until the picture arrives; the
    // wait below relies on that.
    KQLoadeRemoteImage::kq_setImageWithURLString(*button, url("头像.png"), kButtonBox,
                                                 ui::ControlStateNormal);
    KQLoadeRemoteImage::kq_setBackgroundImageWithURLString(*button, url("bg.png"), kButtonBox,
                                                           ui::ControlStateSelected, placeholder);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected), placeholder);
    // Both loads run at the same time and may finish in either order, so the wait asks for both
    // results together.
    ASSERT_TRUE(waitFor(
        [&] {
            return button->imageForState(ui::ControlStateNormal) &&
                   button->backgroundImageForState(ui::ControlStateSelected) != placeholder;
        },
        kCrossThreadLimit));
    // The two pictures differ in width, 4 and 6, so a picture that ended up in the wrong slot
    // would show.
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->pixelWidth(), 4);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected)->pixelWidth(), 6);
    // The request is found under the plain name, so the Chinese characters in the address survived
    // the escaping and came back whole.
    EXPECT_TRUE(server.lastRequest("头像.png"));
}

TEST_F(UIButtonKQLoadeRemoteImageTest, PlaceholderStaysWhenTheLoadFails) {
    auto button = ui::Button::make();
    const auto placeholder = ui::Image::withColor(ui::Color::gray());
    // No handler is registered for gone.png, while the text in the next call is no address at all;
    // both must leave the placeholder alone.
    KQLoadeRemoteImage::kq_setImageWithURLString(*button, url("gone.png"), kButtonBox, ui::ControlStateNormal,
                                                 placeholder);
    KQLoadeRemoteImage::kq_setBackgroundImageWithURLString(*button, "not a url", kButtonBox,
                                                           ui::ControlStateNormal, placeholder);
    ASSERT_TRUE(waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), placeholder);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), placeholder);
}

// A portrait button shows the whole picture, however large, filling the button (a 96-point
// picture in a 40-point round button showed only its middle: a figure's shoulders), and the
// default portrait where there is no picture.
TEST_F(UIButtonKQLoadeRemoteImageTest, PortraitsFillTheirButtonOverTheDefaultPortrait) {
    serve("large.png", 96, 96);
    struct Case {
        const char* name;
        std::string address;
        int pixelWidth;  // 0: the default portrait stays
    } cases[] = {{"a larger picture", url("large.png"), 96},
                 {"a smaller picture", url("头像.png"), 4},
                 {"no address", "", 0},
                 {"nothing there", url("gone.png"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(12, 5, 40, 40));
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*button, c.address, kButtonBox, ui::ControlStateNormal);
        // The loader is shared, so this waits for the loads of the whole process and not just for
        // this button's.
        ASSERT_TRUE(waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
        const auto image = button->imageForState(ui::ControlStateNormal);
        ASSERT_NE(image, nullptr);
        // The default portrait is compared by pointer, so an equal-looking copy would not pass.
        if (c.pixelWidth == 0)
            EXPECT_EQ(image, KQLoadeRemoteImage::defaultPortrait());
        else
            EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        // The image view gets its frame during layout, so the frame can be read only after this
        // call.
        button->layoutIfNeeded();
        // The button sits at (12, 5), so its bounds, (0, 0, 40, 40), differ from its frame; the
        // image view has to match the bounds.
        EXPECT_EQ(button->imageView()->frame(), button->bounds());
        EXPECT_EQ(button->imageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
    }
}

// A group's picture on a button (the group details' head) stands over the group's placeholder.
TEST_F(UIButtonKQLoadeRemoteImageTest, AGroupsButtonShowsTheGroupPlaceholderWhereThereIsNoPicture) {
    using KQLoadeRemoteImage::PictureOf;
    // Two kinds are tried, so a button that ignored the argument and used one fixed placeholder
    // would fail for one of them, as long as their placeholders differ.
    for (const auto whose : {PictureOf::Group, PictureOf::Company}) {
        auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(12, 5, 40, 40));
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*button, url("gone.png"), kButtonBox,
                                                        ui::ControlStateNormal, whose);
        ASSERT_TRUE(
            waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
        EXPECT_EQ(button->imageForState(ui::ControlStateNormal), KQLoadeRemoteImage::placeholderOf(whose));
    }
}

}  // namespace

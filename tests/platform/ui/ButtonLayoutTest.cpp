#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace ui;

namespace {

// Counts its layout passes.
class CountingButton : public Button {
  public:
    int layouts = 0;
    void layoutSubviews() override {
        ++layouts;
        Button::layoutSubviews();
    }
};

}  // namespace

// A laid-out button stays laid out until something about it changes: a list scrolling through
// rows of tag buttons must not measure every title again on every pass.
TEST(ButtonLayout, IsLaidOutAgainOnlyWhenItsTitleStateOrFontChanges) {
    auto button = std::make_shared<CountingButton>();
    button->setFrame(Rect::make(0, 0, 200, 30));
    button->setTitle("深圳");
    button->layoutIfNeeded();
    button->layoutIfNeeded();
    button->layoutIfNeeded();
    EXPECT_EQ(button->layouts, 1);
    const Rect shortTitle = button->titleLabel()->frame();

    button->setTitle("深圳市罗湖区");
    button->layoutIfNeeded();
    EXPECT_EQ(button->layouts, 2);
    EXPECT_GT(button->titleLabel()->frame().width(), shortTitle.width());

    button->setSelected(true);
    button->layoutIfNeeded();
    EXPECT_EQ(button->layouts, 3);

    // A new font set on the title label itself places the title again by its new size.
    const double before = button->titleLabel()->frame().width();
    button->titleLabel()->setFont(Font::systemFont(24));
    button->layoutIfNeeded();
    EXPECT_EQ(button->layouts, 4);
    EXPECT_GT(button->titleLabel()->frame().width(), before);
    button->layoutIfNeeded();
    EXPECT_EQ(button->layouts, 4);
}

// A portrait button: the picture spans the whole button when both alignments fill, and stays at
// its own size, centred, otherwise.
TEST(ButtonLayout, FillAlignmentsStretchTheImageOverTheContent) {
    auto button = Button::make(ButtonType::Custom, Rect::make(0, 0, 40, 40));
    button->setImage(Image::withColor(Color::black(), {120, 90}));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect::make(-40, -25, 120, 90));

    button->contentHorizontalAlignment = ControlContentHorizontalAlignment::Fill;
    button->contentVerticalAlignment = ControlContentVerticalAlignment::Fill;
    button->setNeedsLayout();
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect::make(0, 0, 40, 40));
}

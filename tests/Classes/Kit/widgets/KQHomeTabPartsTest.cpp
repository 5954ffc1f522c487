/*
 * Adds eight shortcut buttons to a header and checks each one's place in a grid of four columns,
 * its icon and title, and its action. The buttons are found again by their outlet name, which
 * addShortcuts puts in the accessibility label. Where the icon is drawn isn't read from the button
 * but worked out from the image view's frame and the image's own size.
 */
#include "Classes/Kit/widgets/KQHomeTabParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

// Each shortcut shows its whole icon, centred above its title, as a phone's home grid does; a
// tap runs its action.
TEST(KQHomeTabPartsTest, ShortcutsShowTheirIconAboveTheirTitle) {
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 400));
    std::vector<std::string> tapped;
    std::vector<KQHomeTabParts::Shortcut> shortcuts;
    const char* images[] = {"shortcut_viewed", "shortcut_interview", "shortcut_nearby", "shortcut_recommend",
                            "shortcut_preview", "shortcut_edit", "shortcut_refresh", "shortcut_share"};
    for (int i = 0; i < 8; ++i) {
        const std::string outlet = "shortcut" + std::to_string(i);
        // The outlet is captured by value because the local ends with this pass of the loop;
        // tapped is captured by reference, so the actions all write to one list.
        shortcuts.push_back({"简历预览", outlet, images[i], [&tapped, outlet] { tapped.push_back(outlet); }});
    }
    KQHomeTabParts::addShortcuts(*header, 100, header.get(), shortcuts);
    header->layoutIfNeeded();

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(images[i]);
        std::shared_ptr<ui::Button> button;
        for (const auto& view : header->subviews())
            if (view->accessibilityLabel() == shortcuts[size_t(i)].outlet)
                button = std::dynamic_pointer_cast<ui::Button>(view);
        ASSERT_NE(button, nullptr);
        // For i = 5 the column is 5 % 4 = 1 and the row is 5 / 4 = 1 in whole numbers, which gives
        // x 93.75 and y 175.
        EXPECT_EQ(button->frame(), ui::Rect::make((i % 4) * 375.0 / 4, 100 + (i / 4) * 75.0, 375.0 / 4, 75));
        button->layoutIfNeeded();
        const auto icon = button->imageForState(ui::ControlStateNormal);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, ui::Image::named(images[i]));
        EXPECT_EQ(button->currentTitle(), "简历预览");

        // Where the icon shows inside the button: whole, centred, clear of the title's text.
        const ui::Rect slot = button->imageView()->frame();
        const ui::Size size = icon->size();
        // The icon is taken at its own size around the slot's middle, so one larger than the slot
        // would stick out and fail the checks below.
        const ui::Rect shown = ui::Rect::make(slot.midX() - size.width / 2, slot.midY() - size.height / 2,
                                              size.width, size.height);
        EXPECT_GE(shown.minY(), 0);
        EXPECT_LE(shown.width(), slot.width());
        EXPECT_LE(shown.height(), slot.height());
        EXPECT_DOUBLE_EQ(shown.midX(), button->bounds().midX());
        const auto title = button->titleLabel();
        // The label's frame may be taller than its text, so the text's top is taken as half a line
        // height above the frame's middle.
        const double textTop = title->frame().midY() - title->font().lineHeight() / 2;
        EXPECT_LE(shown.maxY(), textTop);
        EXPECT_LE(title->frame().maxY(), button->bounds().maxY());

        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ASSERT_FALSE(tapped.empty());
        EXPECT_EQ(tapped.back(), shortcuts[size_t(i)].outlet);
    }
}

}  // namespace

/*
 * Checks that a form row's icon is highlighted exactly while the control beside it has text. Three
 * kinds of control are followed under one owner, texts are set in code, and the icons are read
 * straight afterwards. Once following stops, an icon keeps its last state until it is marked by
 * hand.
 */
#include "Classes/Kit/forms/KQFormRowIcon.h"

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

// A form row as the resume forms lay it out: a caption, the row's icon, then the control.
struct Row {
    // Two icons go in ahead of the control, and the order matters: only the first one added may
    // react, the second must stay as it was.
    std::shared_ptr<ui::View> row = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 44));
    std::shared_ptr<ui::ImageView> icon = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::ImageView> other = std::make_shared<ui::ImageView>();

    explicit Row(const std::shared_ptr<ui::View>& control) {
        row->addSubview(std::make_shared<ui::Label>());
        row->addSubview(icon);
        row->addSubview(other);
        row->addSubview(control);
    }
};

TEST(KQFormRowIconTest, TheFirstIconBesideAControlShowsWhetherTextSetInCodeIsThere) {
    auto label = std::make_shared<ui::Label>();
    auto field = std::make_shared<ui::TextField>();
    auto view = std::make_shared<ui::TextView>();
    Row labelRow(label), fieldRow(field), viewRow(view);
    // Only the address is used, as the key under which following starts and stops.
    int owner = 0;
    KQFormRowIcon::follow(&owner, {label, field, view});

    label->setText("广东-深圳");
    field->setText("张三");
    view->setText("");
    EXPECT_TRUE(labelRow.icon->isHighlighted());
    EXPECT_TRUE(fieldRow.icon->isHighlighted());
    EXPECT_FALSE(viewRow.icon->isHighlighted());
    EXPECT_FALSE(labelRow.other->isHighlighted());

    label->setText("");
    view->setText("自我介绍");
    EXPECT_FALSE(labelRow.icon->isHighlighted());
    EXPECT_TRUE(viewRow.icon->isHighlighted());

    KQFormRowIcon::stopFollowing(&owner, {label, field, view});
    field->setText("");
    // The field is empty by now, yet the icon is still highlighted because nobody follows the text
    // any more; markFilled then reads the field anew.
    EXPECT_TRUE(fieldRow.icon->isHighlighted());
    KQFormRowIcon::markFilled(*field);
    EXPECT_FALSE(fieldRow.icon->isHighlighted());
}

}  // namespace

/*
 * Checks that the cell's image outlet is a weak reference: the content view owns the image view,
 * and the outlet is empty once the view leaves it.
 */
#include "Classes/Kit/widgets/KQSingleImageCollectionViewCell.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

TEST(KQSingleImageCollectionViewCellTest, TheOutletFollowsTheImageViewTheLayoutOwns) {
    auto cell = std::make_shared<KQSingleImageCollectionViewCell>(ui::Rect::make(0, 0, 80, 80));
    EXPECT_EQ(cell->className(), "KQSingleImageCollectionViewCell");
    {
        // The local pointer dies at the end of this block, which leaves the content view as the
        // owner.
        auto image = std::make_shared<ui::ImageView>(ui::Image::named("star_fullselected"));
        cell->contentView()->addSubview(image);
        cell->imageView = image;
    }
    ASSERT_TRUE(cell->imageView.lock());
    EXPECT_EQ(cell->imageView.lock()->image()->name(), "star_fullselected");

    cell->imageView.lock()->removeFromSuperview();
    EXPECT_TRUE(cell->imageView.expired()) << "the outlet does not keep the view alive";
}

}  // namespace

/*
 * Checks the heights and frames that a vertical stack of constraints computes for a view's
 * children. Tops chain from child to child, and a bottom pin or else the lowest child ends the
 * container. The tests compare asking for a height at a given width with laying out for real, then
 * go on to removed children, nested blocks and scroll content.
 */
#include "platform/ui/StackConstraints.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace {

using ui::Rect;
using ui::StackConstraints;
using ui::View;

using Block = ui::StackedView;

// The odd origin of 3, 4 matches no expected frame, so a child the stack failed to place would
// show up. The height is kept unless a constraint replaces it.
std::shared_ptr<View> child(View& parent, double height = 30) {
    auto view = std::make_shared<View>(Rect::make(3, 4, 50, height));
    parent.addSubview(view);
    return view;
}

TEST(StackConstraintsTest, TopsChainBelowEarlierBottomsAndTheContainerEndsAtItsBottomChild) {
    auto container = std::make_shared<Block>();
    container->setFrame(Rect::make(0, 0, 320, 10));
    auto a = child(*container), b = child(*container, 20), c = child(*container);
    auto& stack = container->stack;
    stack.pinTop(a, nullptr, 10);
    stack.pinSides(a, 15, 5);
    stack.pinTop(b, a, 8);
    // This takes over a's left edge as well as its width: b ends up at x = 15 without side pins of
    // its own.
    stack.equalWidth(b, a);
    stack.pinTop(c, b, 0);
    stack.pinSides(c);
    stack.fixedHeight(c, 44);
    stack.pinBottom(c, 12);

    // The fixed 44 counts for c instead of its own 30, giving 124 in all.
    EXPECT_DOUBLE_EQ(stack.layout(*container), 10 + 30 + 8 + 20 + 44 + 12);
    EXPECT_EQ(a->frame(), Rect::make(15, 10, 300, 30));
    EXPECT_EQ(b->frame(), Rect::make(15, 48, 300, 20));
    EXPECT_EQ(c->frame(), Rect::make(0, 68, 320, 44));
    EXPECT_DOUBLE_EQ(stack.fittingHeight(200), 124);
    // The width passed in is used, not the container's 320: 200 - 15 - 5 = 180.
    EXPECT_EQ(stack.frameOf(*a, 200), Rect::make(15, 10, 180, 30));

    stack.layoutAndFitHeight(*container);
    EXPECT_DOUBLE_EQ(container->frame().height(), 124);
}

TEST(StackConstraintsTest, TheBottomIsReplaceableAndAGoneChildLeavesTheChainWhole) {
    auto container = std::make_shared<Block>();
    container->setFrame(Rect::make(0, 0, 320, 10));
    auto a = child(*container), b = child(*container), c = child(*container);
    auto& stack = container->stack;
    stack.pinTop(a, nullptr, 5);
    stack.pinTop(b, a, 10);
    stack.pinTop(c, b, 10);
    // Keep the returned handle; it is what remove needs to take this pin out again.
    const auto bottom = stack.pinBottom(c, 4);
    EXPECT_DOUBLE_EQ(stack.fittingHeight(320), 5 + 30 + 10 + 30 + 10 + 30 + 4);
    stack.remove(bottom);
    const auto atA = stack.pinBottom(a, 0);
    // The pin on a decides the height, 5 + 30, even though b and c lie lower.
    EXPECT_DOUBLE_EQ(stack.fittingHeight(320), 35);
    stack.remove(atA);
    // Without a bottom, the lowest child ends the container.
    EXPECT_DOUBLE_EQ(stack.fittingHeight(320), 115);
    // b leaves: c takes its place below a.
    b->removeFromSuperview();
    stack.layout(*container);
    // c keeps its own gap of 10 but measures it from a: 5 + 30 + 10 = 45.
    EXPECT_DOUBLE_EQ(c->frame().y(), 45);
    // Dropping the test's own reference to b must not change the result.
    b.reset();
    stack.layout(*container);
    EXPECT_DOUBLE_EQ(c->frame().y(), 45);
}

TEST(StackConstraintsTest, NestedBlocksAndLabelsTakeTheirHeightAtTheirWidth) {
    auto outer = std::make_shared<Block>();
    outer->setFrame(Rect::make(0, 0, 320, 10));
    auto inner = std::make_shared<Block>();
    outer->addSubview(inner);
    auto label = std::make_shared<ui::Label>();
    // Zero means no limit on lines, so the label's height depends on the width it is given.
    label->setNumberOfLines(0);
    label->setText("一行字");
    inner->addSubview(label);
    inner->stack.pinTop(label, nullptr, 8);
    inner->stack.pinSides(label, 10, 10);
    inner->stack.pinBottom(label, 8);
    outer->stack.pinTop(inner, nullptr, 0);
    outer->stack.pinSides(inner);
    outer->stack.pinBottom(inner, 0);

    const double one = outer->stack.fittingHeight(320);
    // 16 is the two gaps of 8, so anything above it is the label's own height.
    EXPECT_GT(one, 16);
    std::string longer;
    for (int i = 0; i < 40; ++i) longer += "很长的一段文字";
    label->setText(longer);
    const double many = outer->stack.fittingHeight(320);
    EXPECT_GT(many, one * 3);
    outer->stack.layoutAndFitHeight(*outer);
    // The call above fits the outer block; this layout pass brings the nested label's frame up to
    // date before it is read.
    outer->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(inner->frame().height(), many);
    EXPECT_DOUBLE_EQ(label->frame().maxY() + 8, many);
    EXPECT_DOUBLE_EQ(label->frame().width(), 300);
}

TEST(StackConstraintsTest, AScrollViewsContentHeightFollowsItsStack) {
    auto scroll = std::make_shared<ui::ScrollView>(Rect::make(0, 0, 320, 400));
    StackConstraints stack;
    auto a = child(*scroll, 300), b = child(*scroll, 250);
    stack.pinTop(a, nullptr, 0);
    stack.pinSides(a);
    stack.pinTop(b, a, 10);
    stack.pinSides(b);
    stack.pinBottom(b, 20);
    stack.layoutScrollContent(*scroll);
    // 300 + 10 + 250 + 20 = 580, more than the 400 of the scroll view's frame, while the width
    // stays at the frame's 320.
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, 580);
    EXPECT_DOUBLE_EQ(scroll->contentSize().width, 320);
}

}  // namespace

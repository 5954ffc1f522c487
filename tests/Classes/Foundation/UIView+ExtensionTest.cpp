/*
 * Checks the Extension helpers that read and change parts of a view's frame, and the one that
 * empties a view of its children. The setters run from a table against one start frame, the
 * getters against the same frame read once, and the removal is checked from both the parent's and
 * the children's side.
 */
#include "Classes/Kit/categories/UIView+Extension.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace {

using ui::Rect;

TEST(UIViewExtensionTest, EachSetterChangesOnlyItsPart) {
    struct Case {
        std::string name;
        std::function<void(ui::View&)> set;
        Rect expected;
    };
    const Rect start = Rect::make(10, 20, 100, 50);  // centre (60, 45)
    // Moving a centre keeps the size: centre x 100 with width 100 gives x = 100 - 50 = 50, and
    // centre y 100 with height 50 gives y = 100 - 25 = 75.
    const Case cases[] = {
        {"x", [](ui::View& v) { Extension::setX(v, 7); }, Rect::make(7, 20, 100, 50)},
        {"y", [](ui::View& v) { Extension::setY(v, -3); }, Rect::make(10, -3, 100, 50)},
        {"width", [](ui::View& v) { Extension::setWidth(v, 30); }, Rect::make(10, 20, 30, 50)},
        {"height", [](ui::View& v) { Extension::setHeight(v, 80); }, Rect::make(10, 20, 100, 80)},
        {"size",
         [](ui::View& v) {
             Extension::setSize(v, {1, 2});
         },
         Rect::make(10, 20, 1, 2)},
        {"origin",
         [](ui::View& v) {
             Extension::setOrigin(v, {5, 6});
         },
         Rect::make(5, 6, 100, 50)},
        {"centerX", [](ui::View& v) { Extension::setCenterX(v, 100); }, Rect::make(50, 20, 100, 50)},
        {"centerY", [](ui::View& v) { Extension::setCenterY(v, 100); }, Rect::make(10, 75, 100, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own view, so one setter's change cannot carry over into the next
        // case.
        auto view = std::make_shared<ui::View>(start);
        c.set(*view);
        // The whole frame is compared, so a setter that also touches another part fails here.
        EXPECT_EQ(view->frame(), c.expected);
    }
}

TEST(UIViewExtensionTest, GettersReadTheFrameAndCentre) {
    auto view = std::make_shared<ui::View>(Rect::make(10, 20, 100, 50));
    EXPECT_EQ(Extension::x(*view), 10);
    EXPECT_EQ(Extension::y(*view), 20);
    EXPECT_EQ(Extension::width(*view), 100);
    EXPECT_EQ(Extension::height(*view), 50);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Extension::size(*view), (ui::Size{100, 50}));
    EXPECT_EQ(Extension::origin(*view), (ui::Point{10, 20}));
    EXPECT_EQ(Extension::centerX(*view), 60);
    EXPECT_EQ(Extension::centerY(*view), 45);
}

TEST(UIViewExtensionTest, RemoveSubviewsEmptiesTheView) {
    auto view = std::make_shared<ui::View>();
    // The test holds both children itself, so they outlive the removal and can still be asked for
    // their superview.
    auto a = std::make_shared<ui::View>();
    auto b = std::make_shared<ui::View>();
    view->addSubview(a);
    view->addSubview(b);
    Extension::removeSubviews(*view);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_FALSE(a->superview());
    EXPECT_FALSE(b->superview());
}

}  // namespace

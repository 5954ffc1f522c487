#include "platform/ui/LayoutConstraints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraints;
using ui::LayoutRelation;
using ui::Rect;
using ui::View;

// A view whose own size (what a label's text would give it) is set by the test.
class Sized : public View {
  public:
    Sized(double width, double height) : View(Rect::make(1, 2, 3, 4)), own_{width, height} {}
    ui::Size intrinsicContentSize() const override { return own_; }
    ui::Size sizeThatFits(ui::Size) const override { return own_; }

  private:
    ui::Size own_;
};

struct Fixture {
    std::shared_ptr<View> container = std::make_shared<View>(Rect::make(0, 0, 320, 67));
    ui::LayoutViews views;
    LayoutConstraints constraints;

    // Views a, b, c and d, each fitting 40 x 20.
    Fixture() {
        for (const char* name : {"a", "b", "c", "d"}) {
            auto view = std::make_shared<Sized>(40, 20);
            container->addSubview(view);
            views[name] = view;
        }
    }
    Rect frame(const char* name) const { return views.at(name)->frame(); }
};

struct FormatCase {
    std::vector<std::string> formats;
    Rect a, b;
};

TEST(LayoutConstraintsTest, FormatsPlaceViewsAlongTheirAxis) {
    const ui::LayoutMetrics metrics{{"width", 46}, {"gap", 7}};
    const std::vector<FormatCase> cases{
        // Fixed widths around one flexible view, edges on both sides.
        {{"H:|-13-[a(width)]-8-[b]-9-|", "V:|[a]|", "V:|-10-[b(30)]"}, Rect::make(13, 0, 46, 67), Rect::make(67, 10, 244, 30)},
        // No axis given is horizontal; nothing between views is a gap of 0; a lone "-" is the standard gap.
        {{"|-[a]-[b]-|", "V:[a]-gap-|", "V:|-0-[b]"}, Rect::make(20, 40, 40, 20), Rect::make(68, 0, 232, 20)},
        {{"H:|[a][b(==a)]", "V:|-(>=5)-[a(<=10)]", "V:[b]|"}, Rect::make(0, 5, 40, 10), Rect::make(40, 47, 40, 20)},
        // <= clamps the view's own size, >= raises it.
        {{"H:[a(<=30)]-0-[b(>=50)]", "V:|[a(>=25,<=100)]", "V:|-11-[b]"}, Rect::make(1, 0, 30, 25), Rect::make(31, 11, 50, 20)},
        // Of two views without a size in a chain held at both ends, the last takes what is left.
        {{"V:|-11-[a]-0-[b]-10-|", "H:[a(10)]-5-|", "H:|[b(10)]"}, Rect::make(305, 11, 10, 20), Rect::make(0, 31, 10, 26)},
        // The container's edge before an inequality: a keeps its own size at the right edge.
        {{"H:|-(>=10)-[a]-10-|", "H:|-(>=10)-[b(50)]", "V:|[a]", "V:|[b]"}, Rect::make(270, 0, 40, 20), Rect::make(10, 0, 50, 20)},
    };
    for (const auto& test : cases) {
        Fixture fixture;
        std::string all;
        for (const auto& format : test.formats) {
            all += format + " ";
            const auto result = fixture.constraints.addFormat(format, fixture.views, metrics);
            ASSERT_TRUE(result) << format << ": " << result.error;
        }
        fixture.constraints.layout(*fixture.container);
        EXPECT_EQ(fixture.frame("a"), test.a) << all;
        EXPECT_EQ(fixture.frame("b"), test.b) << all;
    }
}

}  // namespace

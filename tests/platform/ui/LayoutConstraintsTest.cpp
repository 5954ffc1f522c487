/*
 * Checks constraint-driven layout by building small view trees, adding constraints as format
 * strings or as single attribute relations, running a layout pass and comparing the resulting
 * frames with numbers worked out by hand. The first tests share a fixture whose views have a fixed
 * size of their own, so a frame depends on the constraints and not on fonts. Later tests use
 * labels and images, take views away between passes, and feed in loops, contradictions and
 * non-finite numbers. In each test the constraints go in before the pass, since the frames are
 * read only after it.
 */
#include "platform/ui/LayoutConstraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackConstraints.h"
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
    // The starting frame (1, 2, 3, 4) differs from the view's own size, so a test can tell an
    // untouched view from one that was sized but not positioned.
    Sized(double width, double height) : View(Rect::make(1, 2, 3, 4)), own_{width, height} {}
    ui::Size intrinsicContentSize() const override { return own_; }
    // The proposed size is ignored, so the answer is the same whatever width a layout pass offers.
    ui::Size sizeThatFits(ui::Size) const override { return own_; }

  private:
    ui::Size own_;
};

// The container is 320 wide and 67 high, and the expected frames in the tests that use it are
// worked out from these two numbers.
struct ConstraintsFixture {
    std::shared_ptr<View> container = std::make_shared<View>(Rect::make(0, 0, 320, 67));
    ui::LayoutViews views;
    LayoutConstraints constraints;

    // Views a, b, c and d, each fitting 40 x 20.
    ConstraintsFixture() {
        for (const char* name : {"a", "b", "c", "d"}) {
            // Both the container and the name map hold the view, so a test that wants it destroyed
            // has to release both.
            auto view = std::make_shared<Sized>(40, 20);
            container->addSubview(view);
            views[name] = view;
        }
    }
    Rect frame(const char* name) const { return views.at(name)->frame(); }
};

// The formats of one case are added together to one set of constraints, and the two frames are
// what views a and b must have after a single pass.
struct FormatCase {
    std::vector<std::string> formats;
    Rect a, b;
};

TEST(LayoutConstraintsTest, FormatsPlaceViewsAlongTheirAxis) {
    const ui::LayoutMetrics metrics{{"width", 46}, {"gap", 7}};
    // In the first case a spans 13 to 59, the gap of 8 puts b at 67, and b stretches to 320 - 9 =
    // 311, hence 244 wide. The second shows the standard gap is 20 at the container's edge but 8
    // between views: a spans 20 to 60, b 68 to 300. In the case with two gaps of 200, no room is
    // left in 320, so the width stops at 0 instead of going negative.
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
        // Gaps between views by relation and by metric; a size equal to another view's; a priority is read.
        {{"H:|-gap-[a(==70@750)]-(>=12)-[b(==a)]", "V:|-[a]-(==gap)-[b]"}, Rect::make(7, 20, 70, 20), Rect::make(89, 47, 70, 20)},
        // Gaps too wide for the container leave the view no width, never less.
        {{"H:|-200-[a]-200-|", "V:[a(5)]-(<=3)-[b(==a)]|"}, Rect::make(200, 54, 0, 5), Rect::make(1, 62, 40, 5)},
        // A view that one axis does not place keeps its frame's position there.
        {{"H:[a(60)]", "V:|-4-[a]", "V:[b(9)]-8-|", "H:[b]"}, Rect::make(1, 4, 60, 20), Rect::make(1, 50, 40, 9)},
    };
    for (const auto& test : cases) {
        // A fresh fixture for each case keeps constraints and frames from one case out of the
        // next.
        ConstraintsFixture fixture;
        // Collects the formats so that a wrong frame is reported with the whole set that produced
        // it.
        std::string all;
        for (const auto& format : test.formats) {
            all += format + " ";
            const auto result = fixture.constraints.addFormat(format, fixture.views, metrics);
            // Stops at a rejected format, because the frames checked below would mean nothing
            // without it.
            ASSERT_TRUE(result) << format << ": " << result.error;
        }
        fixture.constraints.layout(*fixture.container);
        EXPECT_EQ(fixture.frame("a"), test.a) << all;
        EXPECT_EQ(fixture.frame("b"), test.b) << all;
    }
}

// Adds one good format first and then a bad one, so that the pass at the end can show both that
// the bad one left nothing behind and that the good one still works.
TEST(LayoutConstraintsTest, AFormatItCannotReadAddsNothingAndSaysWhy) {
    // The metric "wild" exists but is not a number, which must be reported differently from a name
    // that is not known at all.
    const ui::LayoutMetrics metrics{{"width", 46}, {"wild", std::nan("")}};
    // The reason is only a part of the expected message, and it is looked up inside the full error
    // text.
    struct BadCase {
        const char* format;
        const char* reason;
    };
    // Inside a view's parentheses a name may be a metric or another view, but in a gap only a
    // metric will do, so "-(==a)-" is refused although a is a view. Several formats, such as
    // "H:|-10-[a", break off after a valid start, which tests that the part already read is not
    // kept.
    const std::vector<BadCase> cases{
        {"", "expected \"[\" opening a view"},
        {"H:", "expected \"[\" opening a view"},
        {"H:|-10-[missing]-|", "the view \"missing\" is not among the views given"},
        {"H:|-10-[a(wide)]", "\"wide\" is neither a metric nor a view"},
        {"H:|-gap-[a]", "\"gap\" is neither a metric"},
        {"H:|-10-[a", "expected \"]\" closing the view"},
        {"H:|-10-[a(40]|", "expected \")\" closing the predicates"},
        {"H:|-(>=8-[a]", "expected \")\" closing the predicates"},
        {"H:|-8[a]", "expected \"-\" closing the gap"},
        {"H:|[a]|[b]", "nothing may follow the closing \"|\""},
        {"H:[a]x", "expected \"[\" opening a view"},
        {"X:|[a]|", "expected \"[\" opening a view"},
        {"H:[a(==)]", "expected a name"},
        {"H:[a(1.2.3)]", "\"1.2.3\" is no number"},
        {"V:|-[a(wild)]", "the metric \"wild\" is no finite number"},
        {"V:|[a]-[nothing]", "the view \"nothing\" is null"},
        {"H:|-(==a)-[b]", "\"a\" is neither a metric"},
    };
    for (const auto& test : cases) {
        ConstraintsFixture fixture;
        // A name that is present with a null view is a separate error from a name that is absent.
        // The entry does no harm to the next format, which doesn't mention it.
        fixture.views["nothing"] = nullptr;
        ASSERT_TRUE(fixture.constraints.addFormat("H:|-5-[b(30)]", fixture.views));
        const auto result = fixture.constraints.addFormat(test.format, fixture.views, metrics);
        EXPECT_FALSE(result) << test.format;
        EXPECT_TRUE(result.ids.empty()) << test.format;
        EXPECT_NE(result.error.find(test.reason), std::string::npos) << test.format << ": " << result.error;
        EXPECT_NE(result.error.find(test.format), std::string::npos) << result.error;
        // What was there before still holds, and nothing else moved.
        fixture.constraints.layout(*fixture.container);
        // Without constraints a view isn't even given its own size: a would be 40 x 20 if any
        // piece of the bad format had been kept.
        EXPECT_EQ(fixture.frame("a"), Rect::make(1, 2, 3, 4)) << test.format;
        // Only x and width are compared, because the format that was accepted for b is a
        // horizontal one.
        EXPECT_EQ(fixture.frame("b").x(), 5) << test.format;
        EXPECT_EQ(fixture.frame("b").width(), 30) << test.format;
    }
}

TEST(LayoutConstraintsTest, EdgesCentresAndSizesOfOtherViews) {
    // The expected value is the other attribute times the multiplier, plus the constant. For the
    // height case that is 20 * 2 + 3 = 43.
    struct EdgeCase {
        const char* what;
        LayoutAttribute attribute;
        bool toContainer;
        LayoutAttribute otherAttribute;
        double constant, multiplier;
        Rect b;
    };
    // a sits at (10, 10, 40 x 20) in the 320 x 67 container.
    const std::vector<EdgeCase> cases{
        {"left on a's left", LayoutAttribute::Left, false, LayoutAttribute::Left, 0, 1, Rect::make(10, 1, 40, 20)},
        {"top 2 below a's top", LayoutAttribute::Top, false, LayoutAttribute::Top, 2, 1, Rect::make(1, 12, 40, 20)},
        {"bottom on a's bottom", LayoutAttribute::Bottom, false, LayoutAttribute::Bottom, 0, 1, Rect::make(1, 10, 40, 20)},
        {"centre on a's centre", LayoutAttribute::CenterY, false, LayoutAttribute::CenterY, 0, 1, Rect::make(1, 10, 40, 20)},
        {"centred in the container", LayoutAttribute::CenterX, true, LayoutAttribute::CenterX, 0, 1, Rect::make(140, 1, 40, 20)},
        {"bottom 30 above the container's", LayoutAttribute::Bottom, true, LayoutAttribute::Bottom, -30, 1, Rect::make(1, 17, 40, 20)},
        {"right on a's left", LayoutAttribute::Right, false, LayoutAttribute::Left, -5, 1, Rect::make(-35, 1, 40, 20)},
        {"half the container's width", LayoutAttribute::Width, true, LayoutAttribute::Width, 0, 0.5, Rect::make(1, 1, 160, 20)},
        {"twice a's height plus 3", LayoutAttribute::Height, false, LayoutAttribute::Height, 3, 2, Rect::make(1, 1, 40, 43)},
        // Across axes: nothing ties a width to a height, so b keeps its own size.
        {"a width from a height", LayoutAttribute::Width, false, LayoutAttribute::Height, 0, 1, Rect::make(1, 1, 40, 20)},
    };
    for (const auto& test : cases) {
        ConstraintsFixture fixture;
        auto a = fixture.views["a"], b = fixture.views["b"];
        // Position 1 and size 3 are easy to recognise: on an axis the constraint leaves alone, the
        // 1 must survive while the 3 gives way to b's own 40 or 20.
        b->setFrame(Rect::make(1, 1, 3, 3));
        ASSERT_TRUE(fixture.constraints.addFormat("H:|-10-[a]", fixture.views));
        ASSERT_TRUE(fixture.constraints.addFormat("V:|-10-[a]", fixture.views));
        // A null other view stands for the container.
        fixture.constraints.add(b, test.attribute, LayoutRelation::Equal, test.toContainer ? nullptr : a,
                                test.otherAttribute, test.constant, test.multiplier);
        fixture.constraints.layout(*fixture.container);
        // The relation works in one direction here: b follows a, and a must stay where its own
        // formats put it.
        EXPECT_EQ(a->frame(), Rect::make(10, 10, 40, 20)) << test.what;
        EXPECT_EQ(b->frame(), test.b) << test.what;
    }
}

TEST(LayoutConstraintsTest, AConversationRowAndAWarningBarAtTwoWidths) {
    for (const double width : {320.0, 375.0}) {
        // The row: portrait, title, time, right-hand icons; type and digest below the title.
        auto content = std::make_shared<View>(Rect::make(0, 0, width, 67));
        auto portrait = std::make_shared<View>(), right = std::make_shared<View>();
        auto title = std::make_shared<ui::Label>(), time = std::make_shared<ui::Label>();
        auto type = std::make_shared<ui::Label>(), digest = std::make_shared<ui::Label>();
        // The list names its element type because plain views and labels have different pointer
        // types and need a common one.
        for (const auto& view : std::vector<std::shared_ptr<View>>{portrait, title, time, right, type, digest})
            content->addSubview(view);
        title->setText("Jade Hall");
        time->setText("09:41");
        type->setText("[Draft]");
        std::string longText;
        // Makes a text of 220 characters, wide enough for the digest to run into its limit of 200.
        for (int i = 0; i < 20; ++i) longText += "ring sizes ";
        digest->setText(longText);
        const ui::LayoutViews views{{"_header", portrait}, {"_title", title},  {"_time", time},
                                    {"right", right},      {"_type", type},    {"_content", digest}};
        LayoutConstraints row;
        // The title has no width in its chain, so it takes what the fixed parts leave: at 320 that
        // is 320 - 67 - 5 - 100 - 9 = 139. It also heads two vertical chains, one through the
        // digest and one through the type, and keeps its own height in both while the lower label
        // fills the rest.
        for (const char* format : {"H:|-13-[_header(width)]-8-[_title]-5-[_time(==100)]-9-|",
                                   "V:|-10-[_header]-10-|", "V:|-11-[_title]-0-[_content]-10-|",
                                   "H:[_type]-0-[_content(<=200)]", "V:|-11-[_time(30)]", "H:[right(55)]-5-|",
                                   "V:|-11-[_title]-0-[_type]-10-|"})
            ASSERT_TRUE(row.addFormat(format, views, {{"width", 46}, {"height", 46}})) << format;
        // No format ties the type label to a horizontal edge, so this relation is what places it,
        // and the digest after it.
        row.equal(type, LayoutAttribute::Left, title, LayoutAttribute::Left);
        // The icons' bottom lands at 67 - 30 = 37. The plain view has no height of its own, so its
        // top is expected at 37 too.
        row.equal(right, LayoutAttribute::Bottom, nullptr, LayoutAttribute::Bottom, -30);
        row.layout(*content);

        // Asks the label for its height, since it depends on the font, and the expected frames
        // below are built on it.
        const double titleHeight = title->sizeThatFits({0, 0}).height;
        // The height of 47 comes from the two gaps of 10 in a container of 67.
        EXPECT_EQ(portrait->frame(), Rect::make(13, 10, 46, 47));
        EXPECT_EQ(title->frame(), Rect::make(67, 11, width - 67 - 5 - 100 - 9, titleHeight));
        EXPECT_EQ(time->frame(), Rect::make(width - 109, 11, 100, 30));
        EXPECT_EQ(right->frame(), Rect::make(width - 60, 37, 55, 0));
        const double typeWidth = type->intrinsicContentSize().width;
        EXPECT_EQ(type->frame(), Rect::make(67, 11 + titleHeight, typeWidth, 67 - 10 - 11 - titleHeight));
        EXPECT_EQ(digest->frame(), Rect::make(67 + typeWidth, 11 + titleHeight, 200, 67 - 10 - 11 - titleHeight));
        digest->setText("ok");
        // The constraints are unchanged, yet the second pass must measure the new text: the limit
        // of 200 is an upper bound, so a short digest shrinks to its own width.
        row.layout(*content);
        EXPECT_DOUBLE_EQ(digest->frame().width(), digest->intrinsicContentSize().width);

        // The bar: warning image, then the text to 5 points from the right.
        auto bar = std::make_shared<View>(Rect::make(0, 0, width, 40));
        auto image = std::make_shared<ui::ImageView>(ui::Image::withColor(ui::Color::rgb(1, 0, 0), {18, 16}));
        auto text = std::make_shared<ui::Label>();
        text->setFont(ui::Font::systemFont(15));
        text->setText("Messages cannot reach you");
        bar->addSubview(image);
        bar->addSubview(text);
        LayoutConstraints indicator;
        const ui::LayoutViews barViews{{"_image", image}, {"_text", text}};
        const ui::LayoutMetrics barMetrics{{"width", 18}, {"height", 16}};
        // The text starts at 26 + 18 + 10 = 54 and ends 5 before the right edge, which makes it
        // width - 59 wide.
        ASSERT_TRUE(indicator.addFormat("H:|-26-[_image(==width)]-10-[_text]-5-|", barViews, barMetrics));
        ASSERT_TRUE(indicator.addFormat("V:|-8-[_image(>=height)]", barViews, barMetrics));
        // Ties the text to the image's top across views, so it starts at 8 + 2 = 10.
        indicator.equal(text, LayoutAttribute::Top, image, LayoutAttribute::Top, 2);
        indicator.layout(*bar);
        EXPECT_EQ(image->frame(), Rect::make(26, 8, 18, 16));
        EXPECT_EQ(text->frame(), Rect::make(54, 10, width - 59, text->sizeThatFits({0, 0}).height));
    }
}

TEST(LayoutConstraintsTest, ViewsGoneOrRemovedTakeTheirConstraintsAlong) {
    ConstraintsFixture fixture;
    auto& constraints = fixture.constraints;
    // These copies keep the views alive when the name map is cleared further down, until each one
    // is reset.
    auto a = fixture.views["a"], b = fixture.views["b"], c = fixture.views["c"];
    ASSERT_TRUE(constraints.addFormat("H:|-10-[a(50)]-10-[b]-10-|", fixture.views));
    // The result is kept because its ids are the handle for removing exactly this format's
    // constraints later.
    const auto vertical = constraints.addFormat("V:|-5-[a]-5-[b]", fixture.views);
    ASSERT_TRUE(vertical);
    constraints.equal(c, LayoutAttribute::Top, b, LayoutAttribute::Bottom, 1);
    constraints.equal(c, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, 3);
    constraints.layout(*fixture.container);
    // Across, a ends at 60 and b fills 70 to 310. Down, a spans 5 to 25 and b 30 to 50, so c
    // starts one below, at 51.
    EXPECT_EQ(b->frame(), Rect::make(70, 30, 240, 20));
    EXPECT_EQ(c->frame(), Rect::make(3, 51, 40, 20));

    // Without the vertical chain b keeps its frame's top; c follows it.
    constraints.remove(vertical.ids);
    b->setFrame(Rect::make(0, 9, 1, 1));
    constraints.layout(*fixture.container);
    EXPECT_EQ(b->frame(), Rect::make(70, 9, 240, 20));
    // b now spans 9 to 29, and the constant of 1 puts c at 30.
    EXPECT_EQ(c->frame().y(), 30);

    // b leaves the container: what tied others to it goes with it, and a moved elsewhere
    // or destroyed takes its own along.
    b->removeFromSuperview();
    // With b gone nothing places c vertically, so the 8 set here must survive, while the 7 must
    // give way to the constraint that holds c 3 from the container's left.
    c->setFrame(Rect::make(7, 8, 9, 10));
    constraints.layout(*fixture.container);
    EXPECT_EQ(c->frame(), Rect::make(3, 8, 40, 20));
    auto elsewhere = std::make_shared<View>();
    elsewhere->addSubview(a);
    a->setFrame(Rect::make(1, 1, 1, 1));
    constraints.layout(*fixture.container);
    // A pass over the old container must not touch a view that now sits in another one.
    EXPECT_EQ(a->frame(), Rect::make(1, 1, 1, 1));
    fixture.views.clear();
    // The container let go of b earlier and the map was just cleared, so this drops the last
    // reference the test holds.
    b.reset();
    constraints.layout(*fixture.container);
    EXPECT_EQ(c->frame(), Rect::make(3, 8, 40, 20));
    // Taking away the last views' constraints leaves none, the destroyed view's included.
    constraints.removeAll(*c);
    // The constraints of a are still stored although a is in another container; being skipped in a
    // pass does not delete them.
    EXPECT_FALSE(constraints.empty());
    constraints.removeAll(*a);
    EXPECT_TRUE(constraints.empty());
}

TEST(LayoutConstraintsTest, FittingHeightsFlexibleViewsAndContradictions) {
    // A container of open height ends where its constraints say, else at its lowest view.
    auto box = std::make_shared<ui::ConstrainedView>(Rect::make(0, 0, 200, 0));
    auto a = std::make_shared<Sized>(40, 20), b = std::make_shared<Sized>(40, 30);
    box->addSubview(a);
    box->addSubview(b);
    const ui::LayoutViews views{{"a", a}, {"b", b}};
    ASSERT_TRUE(box->constraints.addFormat("V:|-11-[a]-4-[b]", views));
    // Nothing ties the chain to the bottom yet, so the height ends at b: 11 + 20 + 4 + 30 = 65.
    // The bottom gap of 10 then makes it 75.
    EXPECT_DOUBLE_EQ(box->sizeThatFits({200, 0}).height, 65);
    const auto bottom = box->constraints.addFormat("V:[b]-10-|", views);
    EXPECT_DOUBLE_EQ(box->constraints.fittingHeight(*box, 200), 75);
    // Removing by ids takes away the bottom gap alone and leaves the first chain in place.
    box->constraints.remove(bottom.ids);

    // Of a chain held at both ends, the view named flexible takes what is left.
    box->setFrame(Rect::make(0, 0, 200, 100));
    box->constraints.addFormat("V:[b]-10-|", views);
    box->setNeedsLayout();
    box->layoutIfNeeded();
    EXPECT_EQ(a->frame().height(), 20);
    // With 100 to fill, b runs from 11 + 20 + 4 = 35 to 90 and is stretched from 30 to 55.
    EXPECT_EQ(b->frame(), Rect::make(1, 35, 40, 55));
    box->constraints.setFlexible(a, ui::LayoutAxis::Vertical);
    box->setNeedsLayout();
    box->layoutIfNeeded();
    // Now b keeps its 30 and sits at 60 to 90, so a gets 11 to 56, which is 45.
    EXPECT_EQ(a->frame(), Rect::make(1, 11, 40, 45));
    EXPECT_EQ(b->frame(), Rect::make(1, 60, 40, 30));

    // Contradictions and loops lay out what they can and never fail.
    box->constraints.clear();
    // Both edges and a width of 40 cannot all hold in 200. The checks below expect the width and
    // the left edge to win.
    ASSERT_TRUE(box->constraints.addFormat("H:|[a(40)]|", views));
    // No width is at most 10 and at least 30; the lower bound must win, giving 30.
    ASSERT_TRUE(box->constraints.addFormat("H:|[b(<=10,>=30)]", views));
    // This and the next relation put each view below the other, a loop with no solution that the
    // pass still has to finish.
    box->constraints.equal(a, LayoutAttribute::Top, b, LayoutAttribute::Bottom);
    box->constraints.equal(b, LayoutAttribute::Top, a, LayoutAttribute::Bottom);
    // The values that are not finite must be without effect: a stays at x 0 and b stays 30 wide,
    // as if they had not been added.
    box->constraints.equal(a, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, std::nan(""));
    box->constraints.size(b, LayoutAttribute::Height, LayoutRelation::LessOrEqual, -INFINITY);
    box->constraints.add(b, LayoutAttribute::Width, LayoutRelation::Equal, a, LayoutAttribute::Width, 0, INFINITY);
    box->setNeedsLayout();
    box->layoutIfNeeded();
    EXPECT_EQ(a->frame().width(), 40);
    EXPECT_EQ(b->frame().width(), 30);
    for (const auto& view : {a, b})
        for (const double value : {view->frame().x(), view->frame().y(), view->frame().width(), view->frame().height()})
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(a->frame().x(), 0);
}

TEST(LayoutConstraintsTest, LongChainsAndStacksAreSolvedWhole) {
    // A format of 300 views, each 8 below the one before, the last 20 above the bottom.
    auto box = std::make_shared<ui::ConstrainedView>(Rect::make(0, 0, 320, 0));
    ui::LayoutViews views;
    std::string format = "V:|";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "v" + std::to_string(i);
        // Heights cycle through 10, 11 and 12, so a mistake in the order or number of views is
        // more likely to show in the sum.
        auto view = std::make_shared<Sized>(40, 10 + i % 3);
        box->addSubview(view);
        views[name] = view;
        format += "-[" + name + "]";
    }
    format += "-|";
    ASSERT_TRUE(box->constraints.addFormat(format, views));
    // Starts with the standard gaps of 20 at top and bottom. The loop adds a gap of 8 for each of
    // the 300 views, but only 299 lie between views, so one is taken off beforehand. The total is
    // 32 + 2400 + 3000 + 300 = 5732.
    double expected = 20 + 20 - 8;
    for (int i = 0; i < 300; ++i) expected += 8 + 10 + i % 3;
    EXPECT_DOUBLE_EQ(box->constraints.fittingHeight(*box, 320), expected);

    // The same through a stack of blocks holding labels.
    auto stacked = std::make_shared<ui::StackedView>(Rect::make(0, 0, 320, 0));
    std::shared_ptr<View> previous;
    for (int i = 0; i < 300; ++i) {
        auto label = std::make_shared<ui::Label>();
        label->setText("line " + std::to_string(i));
        stacked->addSubview(label);
        // For the first label previous is still null, and its top is then measured from the
        // container.
        stacked->stack.pinTop(label, previous, 4);
        stacked->stack.pinSides(label, 10, 10);
        previous = label;
    }
    stacked->stack.pinBottom(previous, 4);
    // One label's height serves for all 300, as each holds one short line. The cast holds because
    // previous is only ever set to a label.
    const double line = std::static_pointer_cast<ui::Label>(previous)->sizeThatFits({300, 0}).height;
    // Each label adds its gap of 4 and its height, and the bottom pin adds the last 4. The last
    // label therefore has 299 such steps above it plus its own gap, and is 320 - 10 - 10 = 300
    // wide.
    EXPECT_DOUBLE_EQ(stacked->stack.layout(*stacked), 300 * (4 + line) + 4);
    EXPECT_EQ(previous->frame(), Rect::make(10, 299 * (4 + line) + 4, 300, line));
}

}  // namespace

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

enum class LayoutAxis { Horizontal, Vertical };

// The edges, centres and sizes a constraint ties together. Left/Right/CenterX/Width lie on
// the horizontal axis, the others on the vertical one.
enum class LayoutAttribute { Left, Right, Top, Bottom, CenterX, CenterY, Width, Height };

enum class LayoutRelation { Equal, LessOrEqual, GreaterOrEqual };

// The views and the metrics a visual format names.
using LayoutViews = std::map<std::string, std::shared_ptr<View>, std::less<>>;
using LayoutMetrics = std::map<std::string, double, std::less<>>;

// Constraints between the direct subviews of one container (and the container's own edges),
// solved into frames when the container lays out:
//
//     constraints_.addFormat("H:|-13-[portrait(width)]-8-[title]-5-[time(==100)]-9-|",
//                            {{"portrait", portrait}, {"title", title}, {"time", time}},
//                            {{"width", 46}});
//     constraints_.addFormat("V:|-10-[portrait]-10-|", {{"portrait", portrait}});
//     constraints_.add(type, LayoutAttribute::Left, title, LayoutAttribute::Left);
//     ...
//     void layoutSubviews() override { constraints_.layout(*contentView()); }
//
// A visual format describes one axis ("H:" the default, or "V:"): "|" is the container's
// edge, "[name]" a view of the views map, "[name(40)]" / "[name(==width)]" /
// "[name(>=50,<=100)]" / "[name(==other)]" its size (a number, a metric or another view,
// after ==, <= or >=; a priority after "@" is read and not weighed), "-12-" or "-(>=8)-" a
// gap, "-" alone the standard gap (8 between views, 20 to the edge) and nothing a gap of 0.
// A format the parser cannot read (a view or metric it does not know, a broken bracket, a
// value that is no finite number) adds nothing: the result carries the reason, which is also
// logged, and the frames stay as they were.
//
// How the solver decides, axis by axis (the horizontal first, so that heights are measured
// at the widths found):
//   1. what the equalities fix follows from the container's edges and the fixed sizes;
//   2. where that leaves views without a size, they take their own size, in the order they
//      were first constrained, clamped to their <= and >= bounds: the width of their
//      intrinsicContentSize (else sizeThatFits), the height of sizeThatFits at their width.
//      So, of a chain held at both ends, the last view without a size is the flexible one,
//      taking what the others leave; setFlexible names another;
//   3. an inequality between edges counts as an equality where nothing else places a view;
//   4. a view that nothing places keeps its frame's position on that axis.
// Sizes never go below 0; a size outside its bounds is clamped, keeping the view's leading
// edge. An equality contradicting what is already known is left out, never a failure, and so
// is a constraint whose constant or multiplier is no finite number.
//
// The views are held weakly; a view gone, or no longer a direct subview of the container,
// takes its constraints with it. Main thread only.
class LayoutConstraints {
  public:
    using Id = int;

    // What addFormat added, or why it added nothing.
    struct FormatResult {
        std::vector<Id> ids;
        std::string error;  // empty when the format was read
        explicit operator bool() const { return error.empty(); }
    };

    // The frames a solution gives the constrained views, and the container's size: the given
    // one, or, where it was left open, what the constraints make of it (else the far end of
    // the lowest / rightmost view).
    struct Solution {
        std::map<const View*, Rect> frames;
        Size size;
    };

    FormatResult addFormat(std::string_view format, const LayoutViews& views, const LayoutMetrics& metrics = {});

    // item.attribute (relation) multiplier * other.otherAttribute + constant, where other ==
    // nullptr is the container.
    Id add(const std::shared_ptr<View>& item, LayoutAttribute attribute, LayoutRelation relation,
           const std::shared_ptr<View>& other, LayoutAttribute otherAttribute, double constant = 0,
           double multiplier = 1);
    // item.attribute == other.otherAttribute + constant (other == nullptr: the container).
    Id equal(const std::shared_ptr<View>& item, LayoutAttribute attribute, const std::shared_ptr<View>& other,
             LayoutAttribute otherAttribute, double constant = 0) {
        return add(item, attribute, LayoutRelation::Equal, other, otherAttribute, constant);
    }
    // item.attribute (relation) constant, for Width and Height.
    Id size(const std::shared_ptr<View>& item, LayoutAttribute attribute, LayoutRelation relation, double constant);

    // The view takes what is left on the axis when several views of a chain have no size.
    void setFlexible(const std::shared_ptr<View>& view, LayoutAxis axis);

    void remove(Id id);
    void remove(const std::vector<Id>& ids);
    // Removes every constraint naming the view (and those of views that have gone).
    void removeAll(const View& view);
    void clear();
    [[nodiscard]] bool empty() const { return constraints_.empty(); }

    // Solves for the container at the given width and height; an open (nullopt) height is
    // found from the constraints. The container is the constrained views' superview when
    // nullptr.
    [[nodiscard]] Solution solve(const View* container, double width, std::optional<double> height) const;
    // Gives the constrained subviews their frames for the container's bounds, then lays out
    // each of them.
    void layout(View& container) const;
    // The container's height at the given width when only the constraints decide it.
    [[nodiscard]] double fittingHeight(const View& container, double width) const;

  private:
    enum class Target { None, Container, View };
    struct Constraint {
        std::weak_ptr<View> item;
        LayoutAttribute attribute = LayoutAttribute::Left;
        LayoutRelation relation = LayoutRelation::Equal;
        Target target = Target::None;
        std::weak_ptr<View> other;
        LayoutAttribute otherAttribute = LayoutAttribute::Left;
        double multiplier = 1;
        double constant = 0;
    };
    struct Flexible {
        std::weak_ptr<View> view;
        LayoutAxis axis = LayoutAxis::Horizontal;
    };

    Id insert(Constraint constraint);

    Id next_ = 1;
    std::map<Id, Constraint> constraints_;
    std::vector<Flexible> flexible_;
};

// A view whose subviews are placed by its constraints, and whose fitting height is theirs.
class ConstrainedView : public View {
  public:
    using View::View;
    std::string className() const override { return "ConstrainedView"; }
    void layoutSubviews() override { constraints.layout(*this); }
    Size sizeThatFits(Size size) const override {
        const double width = size.width > 0 ? size.width : bounds().width();
        return {width, constraints.fittingHeight(*this, width)};
    }

    LayoutConstraints constraints;
};

}  // namespace ui

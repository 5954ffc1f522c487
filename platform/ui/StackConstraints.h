#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {


// Constraints for views stacked from top to bottom inside one container: each child's top
// sits on the container's top or on an earlier child's bottom plus an offset; its sides keep
// insets from the container's (or its width equals another child's); its height is fixed or
// what the child fits at its width (sizeThatFits, which a self-sizing block answers with its
// own stack's fittingHeight); the container's own height ends at a child's bottom plus an
// offset.
//
//     stack.pinTop(title, nullptr, 12);      // 12 below the container's top
//     stack.pinSides(title, 15, 15);
//     stack.pinTop(body, title, 8);          // 8 below the title
//     stack.pinSides(body, 15, 15);
//     bottom_ = stack.pinBottom(body, 12);   // the container ends 12 below the body
//     ...
//     void layoutSubviews() override { stack.layout(*this); }
//     Size sizeThatFits(Size size) const override { return {size.width, stack.fittingHeight(size.width)}; }
//
// Every constraint has an id; remove(id) takes it away, so one of them (typically the
// bottom) can be replaced. The children are held weakly; a child gone from the container is
// skipped, and so is a top anchored on it (the chain continues from its own anchor).
// The stack is solved by LayoutConstraints, as constraints on those edges and sizes.
// Main thread only.
class StackConstraints {
  public:
    using Id = int;

    // child.top = (anchor ? anchor.bottom : container.top) + offset.
    Id pinTop(const std::shared_ptr<View>& child, const std::shared_ptr<View>& anchor, double offset = 0);
    // child.left = container.left + left, child.right = container.right - right.
    Id pinSides(const std::shared_ptr<View>& child, double left = 0, double right = 0);
    // child.width = other.width, child.left = other.left.
    Id equalWidth(const std::shared_ptr<View>& child, const std::shared_ptr<View>& other);
    // child.height = height.
    Id fixedHeight(const std::shared_ptr<View>& child, double height);
    // container.bottom = child.bottom + offset. A container has one bottom: a new one replaces
    // the old (whose id then removes nothing).
    Id pinBottom(const std::shared_ptr<View>& child, double offset = 0);
    void remove(Id id);
    // Removes every constraint of the child (and the container's bottom when it is the child's).
    void removeAll(const View& child);
    // Removes every constraint.
    void clear();

    // Frames of the constrained children for the container's width; children without a top
    // keep their frames. Returns the container's fitting height.
    double layout(View& container) const;
    // The container's height at the given width: the bottom child's bottom plus its offset,
    // else the lowest constrained child's bottom.
    [[nodiscard]] double fittingHeight(double width) const;
    // Lays out the container and makes its height the fitting height.
    void layoutAndFitHeight(View& container) const;
    // Lays out the scroll view's content and makes the content height the fitting height.
    void layoutScrollContent(ScrollView& scroll) const;

    // The frame a child gets at the width (x, y, width, height), nullopt for an unconstrained
    // child.
    [[nodiscard]] std::optional<Rect> frameOf(const View& child, double width) const;

  private:
    struct Top {
        std::weak_ptr<View> child, anchor;
        bool hasAnchor = false;
        double offset = 0;
    };
    struct Sides {
        std::weak_ptr<View> child;
        double left = 0, right = 0;
    };
    struct Width {
        std::weak_ptr<View> child, other;
    };
    struct Height {
        std::weak_ptr<View> child;
        double height = 0;
    };
    struct Bottom {
        std::weak_ptr<View> child;
        double offset = 0;
    };
    struct Solved {
        std::map<const View*, Rect> frames;
        double height = 0;
    };

    Solved solve(double width) const;

    Id next_ = 1;
    std::map<Id, Top> tops_;
    std::map<Id, Sides> sides_;
    std::map<Id, Width> widths_;
    std::map<Id, Height> heights_;
    std::optional<std::pair<Id, Bottom>> bottom_;
};

// A view whose children are laid out by its stack and whose fitting height is the stack's:
// the self-sizing blocks derive from it and fill `stack` as their nib is built.
class StackedView : public View {
  public:
    using View::View;
    std::string className() const override { return "StackedView"; }
    void layoutSubviews() override { stack.layout(*this); }
    Size sizeThatFits(Size size) const override {
        const double width = size.width > 0 ? size.width : bounds().width();
        return {width, stack.fittingHeight(width)};
    }

    StackConstraints stack;
};

// A scroll view whose content is its stack: each layout pass lays the children out and makes
// the content height the stack's fitting height.
class StackedScrollView : public ScrollView {
  public:
    using ScrollView::ScrollView;
    void layoutSubviews() override {
        ScrollView::layoutSubviews();
        stack.layoutScrollContent(*this);
    }

    StackConstraints stack;
};

// Gives the view the height it fits at its width (sizeThatFits) and lays it out, as a stack
// holding it would; returns that height.
double layOutAtFittingHeight(View& view);

// Marks the view and every container above it for layout and lays out the outermost one on
// the main queue: a change of a block's fitting height reaches the stacks that hold it.
void setNeedsLayoutUpwards(View* view);

}  // namespace ui

/*
 * Describes a vertical stack of views as small records (tops, sides, equal widths, fixed heights
 * and one bottom) and computes the children's frames from them for a given width. Views are held
 * weakly, so a record never keeps a view alive. solve() does the work: it translates the records
 * into a fresh LayoutConstraints, runs it and returns frames with a total height, without moving
 * anything. layout() applies that result, while the fitting and frame queries only read it. Only a
 * child with a top record is placed; the other records refine it.
 */
#include "platform/ui/StackConstraints.h"

#include <algorithm>
#include <set>

#include "platform/base/Queue.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

StackConstraints::Id StackConstraints::pinTop(const std::shared_ptr<View>& child, const std::shared_ptr<View>& anchor,
                                              double offset) {
    // A child has one top: a new one replaces the old.
    std::erase_if(tops_, [&](const auto& entry) { return entry.second.child.lock() == child; });
    const Id id = next_++;
    // The flag records that an anchor was given. Once the anchor is destroyed, its weak pointer
    // alone could not be told from one that was never set, and solve() treats the two cases
    // differently.
    tops_[id] = Top{child, anchor, anchor != nullptr, offset};
    return id;
}

StackConstraints::Id StackConstraints::pinSides(const std::shared_ptr<View>& child, double left, double right) {
    const Id id = next_++;
    sides_[id] = Sides{child, left, right};
    return id;
}

StackConstraints::Id StackConstraints::equalWidth(const std::shared_ptr<View>& child,
                                                  const std::shared_ptr<View>& other) {
    const Id id = next_++;
    widths_[id] = Width{child, other};
    return id;
}

StackConstraints::Id StackConstraints::fixedHeight(const std::shared_ptr<View>& child, double height) {
    const Id id = next_++;
    heights_[id] = Height{child, height};
    return id;
}

StackConstraints::Id StackConstraints::pinBottom(const std::shared_ptr<View>& child, double offset) {
    const Id id = next_++;
    // There is a single bottom for the whole stack: a new one replaces the old even if it names
    // another child, and the old id then matches nothing.
    bottom_ = std::make_pair(id, Bottom{child, offset});
    return id;
}

// All kinds of record draw their ids from one counter, so an id is found in at most one of these
// places and an unknown one does nothing.
void StackConstraints::remove(Id id) {
    tops_.erase(id);
    sides_.erase(id);
    widths_.erase(id);
    heights_.erase(id);
    if (bottom_ && bottom_->first == id) bottom_.reset();
}

// Drops the records that constrain this child, but not those of others that use it as anchor or
// width model. If the child also leaves the container, views anchored on it go to the container's
// top, because the record that led on to its own anchor is gone. Leaving that record in place lets
// solve() follow the chain instead.
void StackConstraints::removeAll(const View& child) {
    auto is = [&](const std::weak_ptr<View>& view) { return view.lock().get() == &child; };
    std::erase_if(tops_, [&](const auto& entry) { return is(entry.second.child); });
    std::erase_if(sides_, [&](const auto& entry) { return is(entry.second.child); });
    std::erase_if(widths_, [&](const auto& entry) { return is(entry.second.child); });
    std::erase_if(heights_, [&](const auto& entry) { return is(entry.second.child); });
    if (bottom_ && is(bottom_->second.child)) bottom_.reset();
}

void StackConstraints::clear() {
    tops_.clear();
    sides_.clear();
    widths_.clear();
    heights_.clear();
    bottom_.reset();
}

// With no live top child in a superview there is no container, and the result is no frames and a
// height of 0.
StackConstraints::Solved StackConstraints::solve(double width) const {
    Solved solved;
    const View* container = nullptr;
    // The container is every constrained child's superview; a child elsewhere does not count.
    for (const auto& [id, top] : tops_)
        if (auto child = top.child.lock(); child && child->superviewPtr()) {
            container = child->superviewPtr();
            break;
        }
    auto inContainer = [&](const std::shared_ptr<View>& view) {
        return view && container && view->superviewPtr() == container;
    };
    // Compares ownership instead of locked pointers, because an expired weak pointer still
    // identifies its former object. That lets the record of a destroyed child be found and its
    // anchor followed; lock() would give null for every destroyed view alike.
    auto topOf = [&](const std::weak_ptr<View>& view) -> const Top* {
        for (const auto& [id, candidate] : tops_)
            if (!candidate.child.owner_before(view) && !view.owner_before(candidate.child)) return &candidate;
        return nullptr;
    };

    // The stack as constraints of the one solver: tops on anchors' bottoms, sides on the
    // container's, heights fixed or measured; a view the stack does not place stays where
    // its frame is.
    LayoutConstraints constraints;
    std::set<const View*> placed, pinned;
    // Fixes a view outside the stack by its current frame. Views the stack places are skipped,
    // since a second set of positions would contradict their own, and the pinned set keeps one
    // shared by several children from being fixed twice.
    auto pinToFrame = [&](const std::shared_ptr<View>& view) {
        if (placed.count(view.get()) || !pinned.insert(view.get()).second) return;
        const Rect frame = view->frame();
        constraints.equal(view, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, frame.x());
        constraints.size(view, LayoutAttribute::Width, LayoutRelation::Equal, frame.width());
        constraints.equal(view, LayoutAttribute::Top, nullptr, LayoutAttribute::Top, frame.y());
        constraints.size(view, LayoutAttribute::Height, LayoutRelation::Equal, frame.height());
    };
    std::vector<std::shared_ptr<View>> children;
    // All placed children are collected before any constraint is written, because the next loop
    // asks whether an anchor or width model is placed, and that view may come later in the order.
    for (const auto& [id, top] : tops_)
        if (auto child = top.child.lock(); inContainer(child)) {
            placed.insert(child.get());
            children.push_back(child);
        }
    for (const auto& child : children) {
        const Top& top = *topOf(child);
        std::shared_ptr<View> anchor;
        if (top.hasAnchor) {
            // Anchored on a child that has gone: continue from that child's own anchor.
            anchor = top.anchor.lock();
            std::weak_ptr<View> anchorRef = top.anchor;
            // Say A ends at 40, B follows 8 below it with height 20, and C follows 10 below B, at
            // 78. When B leaves the container, C looks up B's record, finds A and moves to 50: its
            // own offset counts, B's is dropped. The hop limit ends the walk if the records form a
            // circle.
            for (int hops = 0; !inContainer(anchor) && hops < int(tops_.size()); ++hops) {
                const Top* own = topOf(anchorRef);
                if (!own) break;
                // The missing view hung from the container's top, so the child takes that place.
                if (!own->hasAnchor) {
                    anchor.reset();
                    break;
                }
                anchorRef = own->anchor;
                anchor = anchorRef.lock();
            }
        }
        if (inContainer(anchor)) {
            pinToFrame(anchor);
            constraints.equal(child, LayoutAttribute::Top, anchor, LayoutAttribute::Bottom, top.offset);
        } else {
            // Reached without an anchor, or when the walk found none in the container: the offset
            // then counts from the container's top.
            constraints.equal(child, LayoutAttribute::Top, nullptr, LayoutAttribute::Top, top.offset);
        }

        std::shared_ptr<View> sameWidth;
        for (const auto& [id, equal] : widths_)
            if (equal.child.lock() == child)
                if (auto other = equal.other.lock(); inContainer(other) && placed.count(other.get())) sameWidth = other;
        const Sides* sides = nullptr;
        for (const auto& [id, candidate] : sides_)
            if (candidate.child.lock() == child) sides = &candidate;
        // An equal width also copies the left edge and takes precedence over sides. With neither,
        // the child keeps its current x and width.
        if (sameWidth) {
            constraints.equal(child, LayoutAttribute::Left, sameWidth, LayoutAttribute::Left);
            constraints.equal(child, LayoutAttribute::Width, sameWidth, LayoutAttribute::Width);
        } else if (sides) {
            constraints.equal(child, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, sides->left);
            // The right inset is negated because it is measured inwards: 15 on both sides of a
            // width of 320 gives edges at 15 and 305.
            constraints.equal(child, LayoutAttribute::Right, nullptr, LayoutAttribute::Right, -sides->right);
        } else {
            constraints.equal(child, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, child->frame().x());
            constraints.size(child, LayoutAttribute::Width, LayoutRelation::Equal, child->frame().width());
        }
        const Height* height = nullptr;
        for (const auto& [id, fixed] : heights_)
            if (fixed.child.lock() == child) height = &fixed;
        // Without a fixed height no height constraint is added here, and the solver measures the
        // child.
        if (height) constraints.size(child, LayoutAttribute::Height, LayoutRelation::Equal, height->height);
    }
    std::shared_ptr<View> bottomChild = bottom_ ? bottom_->second.child.lock() : nullptr;
    if (!inContainer(bottomChild)) bottomChild.reset();
    if (bottomChild) {
        // Does nothing for a placed child. One that has only a bottom record needs its frame
        // fixed, so that the bottom constraint can determine the container's height.
        pinToFrame(bottomChild);
        constraints.equal(bottomChild, LayoutAttribute::Bottom, nullptr, LayoutAttribute::Bottom,
                          -bottom_->second.offset);
    }

    // The height is left open for the solver to find: a bottom child ending at 200 with an offset
    // of 12 gives 212.
    const auto solution = constraints.solve(container, width, std::nullopt);
    double lowest = 0;
    for (const auto& child : children)
        if (auto found = solution.frames.find(child.get()); found != solution.frames.end()) {
            solved.frames[child.get()] = found->second;
            lowest = std::max(lowest, found->second.maxY());
        }
    // Without a bottom child the height is the lowest edge of the placed children, with no space
    // added below.
    solved.height = bottomChild ? solution.size.height : lowest;
    return solved;
}

// Uses the container's current width, so that must be set beforehand. The container's own frame is
// left alone; the needed height is only returned.
double StackConstraints::layout(View& container) const {
    const Solved solved = solve(container.bounds().width());
    for (const auto& view : container.subviews())
        if (auto found = solved.frames.find(view.get()); found != solved.frames.end()) {
            if (view->frame() != found->second) view->setFrame(found->second);
            // A child's own content may have changed while its frame did not.
            view->setNeedsLayout();
            view->layoutIfNeeded();
        }
    return solved.height;
}

double StackConstraints::fittingHeight(double width) const { return solve(width).height; }

void StackConstraints::layoutAndFitHeight(View& container) const {
    const double height = layout(container);
    Rect frame = container.frame();
    // The frame is written only when the height differs, so repeating the call with nothing
    // changed does not resize the container again.
    if (frame.height() != height) {
        frame.size.height = height;
        container.setFrame(frame);
    }
}

void StackConstraints::layoutScrollContent(ScrollView& scroll) const {
    const double height = layout(scroll);
    // The content is as wide as the visible bounds, so the stack scrolls vertically only.
    scroll.setContentSize({scroll.bounds().width(), height});
}

// Runs a whole solve for each call. The answer is empty for a view the stack does not place,
// including one that serves only as an anchor or bottom.
std::optional<Rect> StackConstraints::frameOf(const View& child, double width) const {
    const Solved solved = solve(width);
    if (auto found = solved.frames.find(&child); found != solved.frames.end()) return found->second;
    return std::nullopt;
}

double layOutAtFittingHeight(View& view) {
    Rect frame = view.frame();
    frame.size.height = view.sizeThatFits({frame.width(), 0}).height;
    view.setFrame(frame);
    // Requested explicitly, because the content may need a new layout even when the frame came out
    // the same.
    view.setNeedsLayout();
    view.layoutIfNeeded();
    return frame.height();
}

void setNeedsLayoutUpwards(View* view) {
    View* top = nullptr;
    for (; view; view = view->superviewPtr()) {
        view->setNeedsLayout();
        // After the loop this holds the outermost view, or null if the function was given none.
        top = view;
    }
    if (!top) return;
    // The new layout runs once the current event has been handled, on the outermost view.
    std::weak_ptr<View> weak = top->weak_from_this();
    // The block holds the root weakly, so a screen taken down before it runs is neither kept alive
    // nor laid out.
    base::mainQueue().async([weak] {
        if (auto root = weak.lock()) root->layoutIfNeeded();
    });
}

}  // namespace ui

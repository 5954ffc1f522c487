#include "platform/ui/StackConstraints.h"

#include <algorithm>
#include <functional>
#include <set>

#include "platform/base/Queue.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

StackConstraints::Id StackConstraints::pinTop(const std::shared_ptr<View>& child, const std::shared_ptr<View>& anchor,
                                              double offset) {
    // A child has one top: a new one replaces the old.
    std::erase_if(tops_, [&](const auto& entry) { return entry.second.child.lock() == child; });
    const Id id = next_++;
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
    bottom_ = std::make_pair(id, Bottom{child, offset});
    return id;
}

void StackConstraints::remove(Id id) {
    tops_.erase(id);
    sides_.erase(id);
    widths_.erase(id);
    heights_.erase(id);
    if (bottom_ && bottom_->first == id) bottom_.reset();
}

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

StackConstraints::Solved StackConstraints::solve(double width) const {
    Solved solved;
    std::set<const View*> solving;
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

    std::function<std::optional<Rect>(const std::shared_ptr<View>&)> frameOfChild;
    auto horizontal = [&](const std::shared_ptr<View>& child, double& x, double& w) {
        x = child->frame().x();
        w = child->frame().width();
        for (const auto& [id, sides] : sides_)
            if (sides.child.lock() == child) {
                x = sides.left;
                w = std::max(0.0, width - sides.left - sides.right);
            }
        for (const auto& [id, equal] : widths_)
            if (equal.child.lock() == child)
                if (auto other = equal.other.lock(); inContainer(other))
                    if (auto frame = frameOfChild(other)) {
                        x = frame->x();
                        w = frame->width();
                    }
    };
    frameOfChild = [&](const std::shared_ptr<View>& child) -> std::optional<Rect> {
        if (auto found = solved.frames.find(child.get()); found != solved.frames.end()) return found->second;
        const Top* top = nullptr;
        for (const auto& [id, candidate] : tops_)
            if (candidate.child.lock() == child) top = &candidate;
        if (!top || !inContainer(child) || !solving.insert(child.get()).second) return std::nullopt;
        double x = 0, w = 0;
        horizontal(child, x, w);
        double y = top->offset;
        if (top->hasAnchor) {
            // Anchored on a child that has gone: continue from that child's own anchor.
            std::shared_ptr<View> anchor = top->anchor.lock();
            std::weak_ptr<View> anchorRef = top->anchor;
            for (int hops = 0; !inContainer(anchor) && hops < int(tops_.size()); ++hops) {
                const Top* own = nullptr;
                for (const auto& [id, candidate] : tops_)
                    if (!candidate.child.owner_before(anchorRef) && !anchorRef.owner_before(candidate.child))
                        own = &candidate;
                if (!own) break;
                if (!own->hasAnchor) {
                    anchor.reset();
                    break;
                }
                anchorRef = own->anchor;
                anchor = anchorRef.lock();
            }
            if (inContainer(anchor)) {
                if (auto frame = frameOfChild(anchor))
                    y += frame->maxY();
                else
                    y += anchor->frame().maxY();
            }
        }
        double h = child->sizeThatFits({w, 0}).height;
        for (const auto& [id, fixed] : heights_)
            if (fixed.child.lock() == child) h = fixed.height;
        const Rect frame = Rect::make(x, y, w, std::max(0.0, h));
        solving.erase(child.get());
        solved.frames[child.get()] = frame;
        return frame;
    };

    double lowest = 0;
    for (const auto& [id, top] : tops_)
        if (auto child = top.child.lock())
            if (auto frame = frameOfChild(child)) lowest = std::max(lowest, frame->maxY());
    solved.height = lowest;
    if (bottom_) {
        auto child = bottom_->second.child.lock();
        if (inContainer(child)) {
            const auto frame = frameOfChild(child);
            solved.height = (frame ? frame->maxY() : child->frame().maxY()) + bottom_->second.offset;
        }
    }
    return solved;
}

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
    if (frame.height() != height) {
        frame.size.height = height;
        container.setFrame(frame);
    }
}

void StackConstraints::layoutScrollContent(ScrollView& scroll) const {
    const double height = layout(scroll);
    scroll.setContentSize({scroll.bounds().width(), height});
}

std::optional<Rect> StackConstraints::frameOf(const View& child, double width) const {
    const Solved solved = solve(width);
    if (auto found = solved.frames.find(&child); found != solved.frames.end()) return found->second;
    return std::nullopt;
}

double layOutAtFittingHeight(View& view) {
    Rect frame = view.frame();
    frame.size.height = view.sizeThatFits({frame.width(), 0}).height;
    view.setFrame(frame);
    view.setNeedsLayout();
    view.layoutIfNeeded();
    return frame.height();
}

void setNeedsLayoutUpwards(View* view) {
    View* top = nullptr;
    for (; view; view = view->superviewPtr()) {
        view->setNeedsLayout();
        top = view;
    }
    if (!top) return;
    // The new layout runs once the current event has been handled, on the outermost view.
    std::weak_ptr<View> weak = top->weak_from_this();
    base::mainQueue().async([weak] {
        if (auto root = weak.lock()) root->layoutIfNeeded();
    });
}

}  // namespace ui

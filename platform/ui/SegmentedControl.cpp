/*
 * Keeps a row of segments and one selected index, and turns the end of a touch into a selection
 * and a value-changed event. The selection is either kNoSegment or a valid index; the methods that
 * add or remove segments shift it so that it stays on the same segment. Drawing and hit testing
 * both take their geometry from rectForSegmentAtIndex(), so what is seen and what is tapped agree.
 * Changes made in code send no event.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, Rect frame) : Control(frame) {
    for (auto& t : titles) segments_.push_back({std::move(t), nullptr, true});
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // Any index is accepted: -5 inserts at the front, 99 appends.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, nullptr, true});
    // With segment 1 selected, inserting at 1 moves that segment to 2 and the selection follows.
    // kNoSegment is -1, below every clamped index, so it stays put.
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<const Image> image, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{{}, std::move(image), true});
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected instead of passing the selection to a
    // neighbour. With 2 selected, removing 0 makes it 1.
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    // Any image stays, and draw() prefers the image, so the new title shows only once the image is
    // set to null.
    if (index >= 0 && index < numberOfSegments()) segments_[size_t(index)].title = title;
}

std::shared_ptr<const Image> SegmentedControl::imageForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].image : nullptr;
}

void SegmentedControl::setImage(std::shared_ptr<const Image> image, int index) {
    if (index >= 0 && index < numberOfSegments()) segments_[size_t(index)].image = std::move(image);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() && segments_[size_t(index)].enabled;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int index) {
    // Only taps are affected: a segment that is already selected stays so, and code can still
    // select a disabled one.
    if (index >= 0 && index < numberOfSegments()) segments_[size_t(index)].enabled = enabled;
}

Rect SegmentedControl::rectForSegmentAtIndex(int index) const {
    // This check also keeps the division below from running with zero segments.
    if (index < 0 || index >= numberOfSegments()) return {};
    const Rect b = bounds();
    // Three segments in a width of 300 are 100 wide each, so index 2 covers 200 to 300.
    const double w = b.width() / numberOfSegments();
    return Rect::make(b.minX() + index * w, b.minY(), w, b.height());
}

// Only the point of release counts: a finger may slide from one segment to another before lifting,
// and lifting outside the control changes nothing.
void SegmentedControl::endTracking(const Touch& touch) {
    const Point p = touch.locationInView(this);
    if (!bounds().contains(p)) return;
    int index = kNoSegment;
    // The loop runs to the end, so if two neighbours both contain a point on their shared edge,
    // the right one wins.
    for (int i = 0; i < numberOfSegments(); ++i)
        if (rectForSegmentAtIndex(i).contains(p)) index = i;
    if (index == kNoSegment || !segments_[size_t(index)].enabled) return;
    if (momentary) {
        selected_ = kNoSegment;
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    if (index == selected_) return;
    // Stored before the event goes out, so a handler reading the selection sees the new index.
    selected_ = index;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::draw(Canvas& canvas, const Rect& rect) const {
    const Color tint = tintColor().value_or(Color::rgb255(0, 122, 255));
    const Rect b = bounds();
    // The half-point inset keeps a stroke 1 thick wholly inside the bounds.
    canvas.strokeRoundedRect(b.insetBy(0.5, 0.5), 4, tint, 1);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Rect r = rectForSegmentAtIndex(i);
        const bool on = i == selected_;
        // The fill comes before the separator and the content, which it would otherwise cover.
        if (on) canvas.fillRect(r, tint);
        if (i > 0) canvas.drawLine({r.minX(), r.minY()}, {r.minX(), r.maxY()}, tint, 1);
        const auto& seg = segments_[size_t(i)];
        if (seg.image)
            canvas.drawImage(*seg.image, r, ContentMode::Center);
        else
            canvas.drawText(seg.title, r, font, on ? Color::white() : tint, TextAlignment::Center);
    }
}

}  // namespace ui

#include "platform/ui/PickerWheels.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Timer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"

namespace ui {

PickerWheels::~PickerWheels() {
    if (settleSteps_) settleSteps_->invalidate();
    // The window may hold the recogniser for a touch that outlives the picker.
    if (pan_) pan_->removeAllTargets();
}

void PickerWheels::spinWith(View& picker) {
    picker_ = &picker;
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->addTarget([this](GestureRecognizer&) { handlePan(); });
    picker.addGestureRecognizer(pan_);
}

void PickerWheels::handlePan() {
    switch (pan_->state()) {
        case GestureState::Began: {
            // The wheel under the point where the finger came down.
            const Point at = pan_->locationInView(picker_), moved = pan_->translationInView(picker_);
            dragged_ = wheelAt({at.x - moved.x, at.y - moved.y});
            if (dragged_ < 0) return;
            if (settling_ == dragged_) settling_ = -1;
            dragReach_ = wheelReach(dragged_);
            [[fallthrough]];
        }
        case GestureState::Changed: {
            if (dragged_ < 0) return;
            const double h = wheelRowHeight(dragged_);
            dragOffset_ =
                std::clamp(pan_->translationInView(picker_).y, -dragReach_.second * h, dragReach_.first * h);
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled: {
            if (dragged_ < 0) return;
            const int component = std::exchange(dragged_, -1);
            const double h = wheelRowHeight(component);
            const bool ended = pan_->state() == GestureState::Ended;
            // Where the wheel comes to rest: on by the finger's speed, then on the nearest row.
            const double resting =
                ended ? dragOffset_ + ScrollView::decelerationDistance(pan_->velocityInView(picker_).y) : 0;
            const int rows =
                -int(std::lround(std::clamp(resting, -dragReach_.second * h, dragReach_.first * h) / h));
            const double from = dragOffset_ + rows * h;
            dragOffset_ = 0;
            if (rows != 0) turnWheelByUser(component, rows);
            settle(component, from);
            break;
        }
        default:
            break;
    }
}

void PickerWheels::settle(int component, double from) {
    settling_ = component;
    settleFrom_ = from;
    settleStart_ = base::Clock::uptime();
    if (settleSteps_) settleSteps_->invalidate();
    settleSteps_ = scheduleAnimationSteps(kSettleDuration);
}

bool PickerWheels::turnWheelAt(Point point, int rows) {
    const int component = wheelAt(point);
    if (component < 0) return false;
    if (component == dragged_) return true;
    const auto [back, on] = wheelReach(component);
    rows = std::clamp(rows, -back, on);
    if (rows == 0) return true;
    turnWheelByUser(component, rows);
    // The new row comes from where it stood.
    settle(component, rows * wheelRowHeight(component));
    return true;
}

double PickerWheels::wheelOffset(int component) const {
    if (component == dragged_) return dragOffset_;
    if (component != settling_) return 0;
    // Whole milliseconds, so that a settle the clock ran exactly through has ended exactly.
    const double t = base::elapsedSeconds(settleStart_, base::Clock::uptime()) / kSettleDuration;
    if (t >= 1 || t < 0) return 0;
    return settleFrom_ * (1 - t) * (1 - t);
}

void PickerWheels::drawTitle(Canvas& canvas, const std::string& title, const Rect& row, const Font& font,
                             bool inBand) {
    // A phone's wheel shrinks a long title into its column rather than cutting it.
    const Rect room = row.insetBy(4, 0);
    canvas.drawText(title, room, fontFittingWidth(title, font, room.width(), kMinimumTitleScale),
                    inBand ? Color::black() : Color::gray(), TextAlignment::Center);
}

}  // namespace ui

#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/Geometry.h"

namespace base {
class Timer;
}  // namespace base

namespace ui {

class Canvas;
class Font;
class PanGestureRecognizer;
class View;

// What the pickers' wheels share: turned by a finger or by the mouse wheel, as a phone's
// wheels turn. A drag moves the rows of the wheel under the finger with it; when the finger
// lifts, the wheel runs on by the finger's speed (as a scroll view's content does) and comes
// to rest on a whole row, which is the user's pick. The rows are drawn where they stand on the
// clock, settling into the band over kSettleDuration.
class PickerWheels {
  public:
    static constexpr double kSettleDuration = 0.25;
    // The wheels' titles shrink to fit their column, down to this part of their size.
    static constexpr double kMinimumTitleScale = 0.5;

    virtual ~PickerWheels();

    // Turns the wheel under a point of the picker by rows (positive: towards its later rows),
    // as the user does; false where there is no wheel.
    bool turnWheelAt(Point point, int rows);
    // How far a wheel's rows stand from their rest, in points (positive: lower): under the
    // finger, or settling after it.
    double wheelOffset(int component) const;

  protected:
    // The picker's pan: a drag turns the wheels.
    void spinWith(View& picker);
    // One row's title in its place: black in the band, grey elsewhere, shrunk to fit.
    static void drawTitle(Canvas& canvas, const std::string& title, const Rect& row, const Font& font,
                          bool inBand);

    // -1 where no wheel is.
    virtual int wheelAt(Point point) = 0;
    virtual double wheelRowHeight(int component) = 0;
    // How many rows the wheel can turn back (towards its earlier rows) and on.
    virtual std::pair<int, int> wheelReach(int component) = 0;
    virtual void turnWheelByUser(int component, int rows) = 0;

  private:
    void handlePan();
    void settle(int component, double from);
    std::shared_ptr<PanGestureRecognizer> pan_;
    View* picker_ = nullptr;
    int dragged_ = -1;
    double dragOffset_ = 0;
    std::pair<int, int> dragReach_;
    int settling_ = -1;
    double settleFrom_ = 0;
    double settleStart_ = 0;
    // The settle's steps on the clock, one per frame.
    std::shared_ptr<base::Timer> settleSteps_;
};

}  // namespace ui

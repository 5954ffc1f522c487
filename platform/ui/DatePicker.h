#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/PickerWheels.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime };

// Wheels for a date (seconds since 1970) in the app's time zone: year, month and day; or
// day, hour and minute; or hour and minute. The date stays within the minimum and maximum.
// A change by the user (a tap above or below a wheel's middle, a drag or the mouse wheel
// turning one (PickerWheels), or the driver's pick) sends value-changed; setting the date in
// code sends nothing.
class DatePicker : public Control, public PickerWheels {
  public:
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 32;

    explicit DatePicker(Rect frame = {});
    std::string className() const override { return "DatePicker"; }

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
    // The wheels' language; the titles are written for "zh_CN", the only locale in use.
    std::string locale = "zh_CN";
    int minuteInterval = 1;

    double date() const { return date_; }
    void setDate(double date, bool animated = false);
    const std::optional<double>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<double> date);
    const std::optional<double>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<double> date);

    int numberOfComponents() const;
    // The texts in the middle band, one per wheel ("2026年", "12月", "13日").
    std::vector<std::string> selectedTitles() const;
    // The texts offset rows above (negative) or below the band, one per wheel, as each wheel
    // shows them around the selection; empty where a wheel has no row there.
    std::vector<std::string> titlesAtOffset(int offset) const;
    // Where component's wheel is: the day of the date-and-time mode takes half the width.
    Rect rectForComponent(int component) const;
    // Turns one wheel by steps rows, as a user does (wheels wrap within their field; the
    // year and the day list of the date-and-time mode do not wrap).
    void stepComponentByUser(int component, int steps);
    // The driver's pick of a whole date.
    void setDateByUser(double date);

    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  protected:
    int wheelAt(Point point) override;
    double wheelRowHeight(int) override { return kRowHeight; }
    std::pair<int, int> wheelReach(int component) override;
    void turnWheelByUser(int component, int rows) override { stepComponentByUser(component, rows); }

  private:
    double clamped(double date) const;
    // The date one wheel turned by steps rows shows, or none where that wheel ends.
    std::optional<double> steppedDate(int component, int steps) const;
    std::vector<std::string> titlesOf(double date) const;
    void userChange(double date);
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_;
    std::optional<double> minimumDate_;
    std::optional<double> maximumDate_;
    std::optional<Point> touchStart_;
};

}  // namespace ui

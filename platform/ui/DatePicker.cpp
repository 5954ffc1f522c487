/*
 * Turns one stored time into columns of titles, and taps or wheel turns back into a new time.
 * Drawing, titlesAtOffset and user steps all ask steppedDate what a wheel shows some rows from the
 * selection, so the title in a row and the date picked there agree until the limits are applied.
 * User changes go through userChange, which stores the date with setDate and then notifies.
 * Calendar arithmetic splits the time into fields by way of formatted text and parses the changed
 * fields back.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Date.h"
#include "platform/ui/Canvas.h"

namespace ui {

namespace {

struct Fields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Reads the fields back out of formatted text, so fractions of a second are lost. A field sscanf
// cannot fill keeps its default.
Fields fieldsOf(double date) {
    Fields f;
    const std::string text = base::dates::format(base::Date{date}, "yyyy-M-d-H-m-s");
    std::sscanf(text.c_str(), "%d-%d-%d-%d-%d-%d", &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second);
    return f;
}

// The date of the fields; a day past the month's end becomes its last day.
std::optional<double> dateOf(Fields f) {
    // Relies on parse giving nothing for a day the month lacks. Four tries suffice, as no month is
    // shorter than 28 days: 31 February tries 31, 30 and 29, then 28.
    for (int day = f.day; day >= 1 && day >= f.day - 3; --day) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, day, f.hour,
                      f.minute, f.second);
        if (auto d = base::dates::parse(text, "yyyy-MM-dd HH:mm:ss")) return d->secondsSince1970;
    }
    return std::nullopt;
}

// The second addition of span is needed because % keeps the sign of a negative value: wrap(0, 1,
// 12) goes from -1 to 11 and returns 12.
int wrap(int value, int lo, int hi) {
    const int span = hi - lo + 1;
    return lo + ((value - lo) % span + span) % span;
}

}  // namespace

// An empty frame keeps its origin and any positive width, but its height becomes kHeight.
DatePicker::DatePicker(Rect frame)
    : Control(frame.isEmpty() ? Rect{frame.origin, {frame.size.width > 0 ? frame.size.width : 320, kHeight}}
                              : frame),
      date_(base::Date::now().secondsSince1970) {
    setBackgroundColor(Color::white());
    spinWith(*this);
}

// The maximum is applied last, so it wins if the two limits cross.
double DatePicker::clamped(double date) const {
    if (minimumDate_ && date < *minimumDate_) date = *minimumDate_;
    if (maximumDate_ && date > *maximumDate_) date = *maximumDate_;
    return date;
}

void DatePicker::setDate(double date, bool) {
    if (!std::isfinite(date)) return;
    date_ = clamped(date);
}

void DatePicker::setMinimumDate(std::optional<double> date) {
    if (date && !std::isfinite(*date)) return;
    // An empty value lifts the limit. The selection is moved inside the new limit at once, without
    // an event.
    minimumDate_ = date;
    date_ = clamped(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
    if (date && !std::isfinite(*date)) return;
    maximumDate_ = date;
    date_ = clamped(date_);
}

int DatePicker::numberOfComponents() const {
    return mode_ == DatePickerMode::Time ? 2 : 3;
}

// Gives one title per wheel, in the order steppedDate numbers the wheels; the count must match
// numberOfComponents.
std::vector<std::string> DatePicker::titlesOf(double date) const {
    const base::Date d{date};
    switch (mode_) {
        case DatePickerMode::Date:
            return {base::dates::format(d, "yyyy年"), base::dates::format(d, "M月"),
                    base::dates::format(d, "d日")};
        case DatePickerMode::DateAndTime:
            return {base::dates::isToday(d) ? "今天" : base::dates::format(d, "M月d日 EEE"),
                    base::dates::format(d, "HH"), base::dates::format(d, "mm")};
        case DatePickerMode::Time:
            return {base::dates::format(d, "HH"), base::dates::format(d, "mm")};
    }
    return {};
}

std::vector<std::string> DatePicker::selectedTitles() const {
    return titlesOf(date_);
}

std::vector<std::string> DatePicker::titlesAtOffset(int offset) const {
    std::vector<std::string> titles(static_cast<size_t>(numberOfComponents()));
    for (int c = 0; c < numberOfComponents(); ++c) {
        const auto date = steppedDate(c, offset);
        if (!date) continue;
        auto all = titlesOf(*date);
        // Each wheel is stepped alone from the selection, and just its own column is taken, since
        // a step can alter another field too: a month step from the 31st may shorten the day.
        if (size_t(c) < all.size()) titles[size_t(c)] = std::move(all[size_t(c)]);
    }
    return titles;
}

Rect DatePicker::rectForComponent(int component) const {
    const Rect b = bounds();
    const int n = numberOfComponents();
    if (mode_ != DatePickerMode::DateAndTime) {
        const double w = b.width() / std::max(1, n);
        return Rect::make(b.minX() + component * w, b.minY(), w, b.height());
    }
    // The day's title ("12月16日 周三") is far longer than an hour's or a minute's.
    const double half = b.width() / 2;
    // A width of 320 gives columns of 160, 80 and 80.
    const double quarter = b.width() / 4;
    return component == 0
               ? Rect::make(b.minX(), b.minY(), half, b.height())
               : Rect::make(b.minX() + half + (component - 1) * quarter, b.minY(), quarter, b.height());
}

void DatePicker::userChange(double date) {
    const double old = date_;
    setDate(date);
    // Compared after clamping, so a pick past the maximum sends nothing when the date already
    // rests on it.
    if (date_ != old) sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::setDateByUser(double date) {
    if (std::isfinite(date)) userChange(date);
}

std::optional<double> DatePicker::steppedDate(int component, int steps) const {
    if (component < 0 || component >= numberOfComponents()) return std::nullopt;
    // Returned untouched, because the trip through the fields would drop fractions of a second.
    if (steps == 0) return date_;
    Fields f = fieldsOf(date_);
    // minuteInterval can be set to anything from outside; a zero here would divide by zero below.
    const int minuteStep = std::max(1, minuteInterval);
    // The component's field: the time-only mode has hours and minutes in 0 and 1.
    const int field = mode_ == DatePickerMode::Time ? component + 1 : component;
    if (mode_ == DatePickerMode::Date) {
        if (field == 0)
            f.year += steps;
        else if (field == 1)
            f.month = wrap(f.month + steps, 1, 12);
        else {
            // Days wrap within the month.
            Fields last = f;
            // dateOf lowers day 31 to the month's last day, which gives the month's length. If
            // that fails, the selected day stands in for it.
            last.day = 31;
            const int days = fieldsOf(dateOf(last).value_or(date_)).day;
            f.day = wrap(f.day + steps, 1, days);
        }
    } else if (mode_ == DatePickerMode::DateAndTime && field == 0) {
        // Added to the time itself rather than to a field, so this wheel runs on across months and
        // years.
        return date_ + steps * 86400.0;
    } else if (field == 1) {
        f.hour = wrap(f.hour + steps, 0, 23);
    } else {
        f.minute =
            wrap(f.minute / minuteStep * minuteStep + steps * minuteStep, 0, 59 / minuteStep * minuteStep);
    }
    // A year or month step may leave a day that does not exist: 29 February 2024 plus one year
    // becomes 28 February 2025.
    return dateOf(f);
}

void DatePicker::stepComponentByUser(int component, int steps) {
    if (steps == 0) return;
    if (auto date = steppedDate(component, steps)) userChange(*date);
}

int DatePicker::wheelAt(Point point) {
    if (!isEnabled() || !bounds().contains(point)) return -1;
    int component = 0;
    // Columns run left to right, so the last one starting at or before the point is the one under
    // it.
    for (int c = 0; c < numberOfComponents(); ++c)
        if (point.x >= rectForComponent(c).minX()) component = c;
    return component;
}

std::pair<int, int> DatePicker::wheelReach(int) {
    // Wheels wrap or run on through the days and years; the minimum and maximum hold where the
    // wheel comes to rest.
    constexpr int kFar = 10000;
    return {kFar, kFar};
}

void DatePicker::touchesCancelled(const Touches& touches) {
    // Forgets the start, so that a later touchesEnded is not taken for a tap.
    touchStart_.reset();
    Control::touchesCancelled(touches);
}

void DatePicker::touchesBegan(const Touches& touches) {
    if (!touches.empty()) touchStart_ = touches.front().locationInView(this);
}

void DatePicker::touchesEnded(const Touches& touches) {
    if (touches.empty() || !touchStart_ || !isEnabled()) return;
    const Point start = *touchStart_;
    touchStart_.reset();
    const Point p = touches.front().locationInView(this);
    // A finger that moved 10 points or more has not tapped.
    if (std::hypot(p.x - start.x, p.y - start.y) >= 10 || !bounds().contains(p)) return;
    int component = 0;
    for (int c = 0; c < numberOfComponents(); ++c)
        if (p.x >= rectForComponent(c).minX()) component = c;
    // Rounds to the nearest row: 42 points below the middle is 42 / 32, one step; within half a
    // row of the middle it is zero and nothing changes.
    const int steps = int(std::lround((p.y - bounds().midY()) / kRowHeight));
    // A value-changed handler may drop the last outside reference to the picker; this one keeps it
    // alive until the call returns.
    auto keep = shared_from_this();
    stepComponentByUser(component, steps);
}

void DatePicker::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    const Font font = Font::systemFont(21);
    canvas.save();
    canvas.clipToRect(b);
    // The wheels show as many rows above and below the band as the height holds, as a turning
    // wheel does, not the selection alone in an empty panel; a wheel on the move shows those
    // it brings in.
    for (int c = 0; c < numberOfComponents(); ++c) {
        const double offset = wheelOffset(c);
        // At height 216 this is 3 + 1 rows each way. A wheel displaced by 40 points adds 2 more,
        // so the side it uncovers is not left blank.
        const int visible =
            int(b.height() / kRowHeight / 2) + 1 + int(std::ceil(std::abs(offset) / kRowHeight));
        const Rect column = rectForComponent(c);
        for (int d = -visible; d <= visible; ++d) {
            const auto date = steppedDate(c, d);
            if (!date) continue;
            const auto titles = titlesOf(*date);
            if (size_t(c) >= titles.size() || titles[size_t(c)].empty()) continue;
            // The offset moves every row of the wheel together; the row now within half a row
            // height of the middle is the one flagged in drawTitle, even before the date changes.
            const double shift = d * kRowHeight + offset;
            drawTitle(
                canvas, titles[size_t(c)],
                Rect::make(column.minX(), b.midY() - kRowHeight / 2 + shift, column.width(), kRowHeight),
                font, std::abs(shift) < kRowHeight / 2);
        }
    }
    canvas.restore();
    canvas.drawLine({b.minX(), b.midY() - kRowHeight / 2}, {b.maxX(), b.midY() - kRowHeight / 2},
                    Color::rgb255(200, 199, 204), 0.5);
    canvas.drawLine({b.minX(), b.midY() + kRowHeight / 2}, {b.maxX(), b.midY() + kRowHeight / 2},
                    Color::rgb255(200, 199, 204), 0.5);
}

}  // namespace ui

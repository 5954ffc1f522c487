#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct KQShaixuanModel;
namespace ui {
class Button;
class Control;
class RangeSlider;
class RangeSliderDelegate;
class TableViewController;
}  // namespace ui

// The three pay filters of a filter panel (the position results' salary panel, the resume
// results' further filters): monthly, daily and hourly pay, each a row with a switch button
// (selected = the filter is on), a range slider and two marks riding above its handles with the
// chosen bounds. The monthly slider counts thousands of yuan, the daily and hourly ones yuan.
//
// A filter record holds each kind as "-1" (switched off), "0" (on, the slider's whole scale) or
// "a-b" (on, a to b yuan, each rounded half away from zero). Main thread only.
class KQSalaryRanges {
  public:
    enum PayIndex { kMonthly, kDaily, kHourly };
    // A slider's scale; a step of 0 moves continuously.
    struct Scale {
        double lower;
        double upper;
        double step;
    };
    using Scales = std::array<Scale, 3>;

    KQSalaryRanges();

    // Adds the three rows as static cells of panel, in the order monthly, daily, hourly. A switch
    // tapped runs toggle with itself; the sliders tell delegate of their changes.
    void addRows(ui::TableViewController& panel, const Scales& scales,
                 const std::function<void(ui::Control&)>& toggle,
                 const std::weak_ptr<ui::RangeSliderDelegate>& delegate);

    // Sets the switches and sliders from the record: "-1" switches off and leaves the slider, "0"
    // switches on over the whole scale, "a-b" moves the slider and leaves the switch; anything
    // else (absent included) changes nothing. Then places the marks.
    void show(const KQShaixuanModel& model);
    // Writes the three kinds into the record.
    void write(KQShaixuanModel& model) const;

    void placeAllMarks() const;
    // Places the marks of the slider, when it is one of these.
    void placeMarksOf(const ui::RangeSlider& slider) const;

    [[nodiscard]] std::shared_ptr<ui::Button> button(PayIndex index) const {
        return pays_[index].button.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::RangeSlider> slider(PayIndex index) const {
        return pays_[index].slider.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> leftMark(PayIndex index) const {
        return pays_[index].leftMark.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> rightMark(PayIndex index) const {
        return pays_[index].rightMark.lock();
    }

  private:
    // One pay kind: its record field, its switch, slider and marks, and what a slider value is
    // worth in yuan.
    struct Pay {
        std::optional<std::string> KQShaixuanModel::*field;
        double yuanPerUnit;
        std::weak_ptr<ui::Button> button;
        std::weak_ptr<ui::RangeSlider> slider;
        std::weak_ptr<ui::Button> leftMark;
        std::weak_ptr<ui::Button> rightMark;
    };

    static void show(const Pay& pay, const std::optional<std::string>& value);
    [[nodiscard]] static std::string valueOf(const Pay& pay);
    static void placeMarks(const Pay& pay);

    std::array<Pay, 3> pays_;
};

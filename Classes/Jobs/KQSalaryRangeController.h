#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Jobs/KQSalaryRanges.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/TableViewController.h"

struct KQShaixuanModel;
namespace ui {
class Button;
class View;
}  // namespace ui

// The salary panel of the position results' filter bar (scene "KQSalaryRangeController" of the
// storyboard "KQSearchPositionController"): monthly, daily and hourly pay, each switched on or
// off by its button and narrowed by a range slider with the chosen bounds marked above its
// handles. The monthly slider runs in thousands of yuan, the daily and hourly ones in yuan.
//
// It shows the filter record it is given and writes into it only on `ok`, each pay kind as
// "-1" (switched off), "0" (on, the slider's whole scale) or "a-b" (on, a to b yuan).
class KQSalaryRangeController : public ui::TableViewController, public ui::RangeSliderDelegate {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSalaryRangeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    // The sliders' scales and steps.
    using Scale = KQSalaryRanges::Scale;
    static constexpr Scale kMonthlyScale{0, 30, 1};  // thousands of yuan a month
    static constexpr Scale kDailyScale{0, 500, 10};  // yuan a day
    static constexpr Scale kHourlyScale{0, 100, 1};  // yuan an hour

    KQSalaryRangeController();
    ~KQSalaryRangeController() override;
    std::string className() const override { return "KQSalaryRangeController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Keeps the record and shows it.
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    // Writes the three pay kinds into the record.
    void ok();

    // A switch button tapped: it flips between wanted (selected) and not.
    void clickRangeSelected(ui::Button& button);
    // Places the two marks over the slider's handles, titled with the chosen bounds.
    static void updateMarkWithRangeSlider(const ui::RangeSlider& slider, ui::Button& leftMark,
                                          ui::Button& rightMark);

    void rangeSliderDidChange(ui::RangeSlider& slider, double selectedMinimum,
                              double selectedMaximum) override;

    [[nodiscard]] std::shared_ptr<ui::Button> monthlyBtn() const {
        return ranges_.button(KQSalaryRanges::kMonthly);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> dailyBtn() const {
        return ranges_.button(KQSalaryRanges::kDaily);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> hourlyBtn() const {
        return ranges_.button(KQSalaryRanges::kHourly);
    }
    [[nodiscard]] std::shared_ptr<ui::RangeSlider> monthlySalaryRangeSlider() const {
        return ranges_.slider(KQSalaryRanges::kMonthly);
    }
    [[nodiscard]] std::shared_ptr<ui::RangeSlider> dailySalaryRangeSlider() const {
        return ranges_.slider(KQSalaryRanges::kDaily);
    }
    [[nodiscard]] std::shared_ptr<ui::RangeSlider> hourlySalaryRangeSlider() const {
        return ranges_.slider(KQSalaryRanges::kHourly);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> monthlySalaryLeftMark() const {
        return ranges_.leftMark(KQSalaryRanges::kMonthly);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> monthlySalaryRightMark() const {
        return ranges_.rightMark(KQSalaryRanges::kMonthly);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> dailySalaryLeftMark() const {
        return ranges_.leftMark(KQSalaryRanges::kDaily);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> dailySalaryRightMark() const {
        return ranges_.rightMark(KQSalaryRanges::kDaily);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> hourlySalaryLeftMark() const {
        return ranges_.leftMark(KQSalaryRanges::kHourly);
    }
    [[nodiscard]] std::shared_ptr<ui::Button> hourlySalaryRightMark() const {
        return ranges_.rightMark(KQSalaryRanges::kHourly);
    }

  private:
    std::shared_ptr<KQShaixuanModel> model_;
    KQSalaryRanges ranges_;
};

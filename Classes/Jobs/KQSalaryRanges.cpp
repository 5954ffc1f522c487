/*
 * Builds one table cell per pay kind and translates between its controls and the text a filter
 * record holds. addRows makes the cells and notes weak pointers to their controls; after that,
 * show turns record text into switch and slider settings, and write turns the settings back into
 * text. The record field and the yuan factor of each kind are fixed in the constructor, so both
 * directions share one table. Marks are placed by the controller's static function, on layout as
 * well as on request.
 */
#include "Classes/Jobs/KQSalaryRanges.h"

#include <cmath>
#include <vector>

#include "Classes/Jobs/KQFilterOptionButton.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

// A whole number the way the panel writes one: rounded half away from zero.
int wholeYuan(double value) {
    return int(std::lround(value));
}

// One pay kind's row: the switch button and the unit on top, the slider below with its two
// marks. The marks live in the slider's holder, whose top is a mark's height above the slider,
// so that a mark standing at its handle's y shows just above the handle.
class SalaryRangeCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 112;
    static constexpr double kMargin = 15;
    static constexpr double kMarkWidth = 44;
    static constexpr double kMarkHeight = 20;

    // Built once the cell is owned, so that its own content lies above the standard labels.
    static std::shared_ptr<SalaryRangeCell> make(const std::string& outletPrefix, const std::string& title,
                                                 const std::string& unit,
                                                 const KQSalaryRanges::Scale& scale) {
        auto cell = std::make_shared<SalaryRangeCell>();
        cell->build(outletPrefix, title, unit, scale);
        return cell;
    }

    // Has to run before the first layout, since layoutSubviews uses the views made here without
    // checking them.
    void build(const std::string& outletPrefix, const std::string& title, const std::string& unit,
               const KQSalaryRanges::Scale& scale) {
        selectionStyle = ui::TableViewCellSelectionStyle::None;
        auto& content = *contentView();
        button = KQFilterOptionButton::withTitle(title);
        button->setAccessibilityLabel(outletPrefix + "Btn");
        // The switch starts on and the handles start at both ends, so a row nobody touches is
        // written as "0".
        button->setSelected(true);
        content.addSubview(button);

        unitLabel = std::make_shared<ui::Label>();
        unitLabel->setFont(ui::Font::systemFont(12));
        unitLabel->setTextColor(ui::Color::gray());
        unitLabel->setTextAlignment(ui::TextAlignment::Right);
        unitLabel->setText(unit);
        content.addSubview(unitLabel);

        holder = std::make_shared<ui::View>();
        content.addSubview(holder);
        slider = std::make_shared<ui::RangeSlider>();
        slider->setAccessibilityLabel(outletPrefix + "SalaryRangeSlider");
        slider->setTintColor(KQThemeColor());
        slider->setValueBounds(scale.lower, scale.upper);
        slider->setSelectedMaximum(scale.upper);
        slider->setSelectedMinimum(scale.lower);
        slider->step = scale.step;
        // The handles stay at least one step apart: 10 yuan on a daily scale that moves in tens.
        slider->minDistance = scale.step;
        holder->addSubview(slider);
        // The marks come after the holder, which they are added to, and after the slider, so that
        // they lie on top of it.
        leftMark = mark(outletPrefix + "SalaryLeftMark");
        rightMark = mark(outletPrefix + "SalaryRightMark");
    }

    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        const double width = contentView()->bounds().width();
        button->setFrame(ui::Rect::make(kMargin, 12, 64, KQFilterOptionButton::kHeight));
        unitLabel->setFrame(ui::Rect::make(width - kMargin - 120, 12, 120, KQFilterOptionButton::kHeight));
        // A cell narrower than its two margins gets a slider of width 0, not a negative one. At a
        // width of 375 the slider is 345 wide.
        const double sliderWidth = std::max(0.0, width - 2 * kMargin);
        holder->setFrame(
            ui::Rect::make(kMargin, 52, sliderWidth, kMarkHeight + 2 + ui::RangeSlider::kHandleDiameter));
        // The slider begins at x 0 of the holder, so a handle's x serves its mark unchanged. Only
        // y differs: a handle at y 0 of the slider lies at 22 in the holder, while its mark, given
        // the same 0, spans 0 to 20 and leaves a gap of 2.
        slider->setFrame(ui::Rect::make(0, kMarkHeight + 2, sliderWidth, ui::RangeSlider::kHandleDiameter));
        // The handles moved with the width.
        KQSalaryRangeController::updateMarkWithRangeSlider(*slider, *leftMark, *rightMark);
    }

    std::shared_ptr<KQFilterOptionButton> button;
    std::shared_ptr<ui::Label> unitLabel;
    std::shared_ptr<ui::View> holder;
    std::shared_ptr<ui::RangeSlider> slider;
    std::shared_ptr<ui::Button> leftMark;
    std::shared_ptr<ui::Button> rightMark;

  private:
    std::shared_ptr<ui::Button> mark(const std::string& outlet) {
        auto mark = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, kMarkWidth, kMarkHeight));
        mark->setAccessibilityLabel(outlet);
        mark->setTitleColor(KQThemeColor());
        mark->titleLabel()->setFont(ui::Font::boldSystemFont(12));
        // The marks are buttons only for their titles; they take no touches of their own.
        mark->setUserInteractionEnabled(false);
        holder->addSubview(mark);
        return mark;
    }
};

}  // namespace

// Each kind is bound to its record field by a member pointer, so reading and writing can loop over
// the kinds. The control pointers stay empty until addRows.
KQSalaryRanges::KQSalaryRanges() {
    pays_[kMonthly].field = &KQShaixuanModel::MonPayroll;
    // A monthly slider value of 8 stands for 8000 yuan.
    pays_[kMonthly].yuanPerUnit = 1000;
    pays_[kDaily].field = &KQShaixuanModel::DayPayroll;
    pays_[kDaily].yuanPerUnit = 1;
    pays_[kHourly].field = &KQShaixuanModel::HourPayroll;
    pays_[kHourly].yuanPerUnit = 1;
}

void KQSalaryRanges::addRows(ui::TableViewController& panel, const Scales& scales,
                             const std::function<void(ui::Control&)>& toggle,
                             const std::weak_ptr<ui::RangeSliderDelegate>& delegate) {
    struct Row {
        PayIndex index;
        const char* outletPrefix;
        const char* title;
        const char* unit;
    };
    // The order here is the order on screen; the index picks the matching scale and pays_ entry,
    // so the rows don't depend on their position in this list.
    const Row rows[] = {
        {kMonthly, "monthly", "月薪", "单位：千元/月"},
        {kDaily, "daily", "日薪", "单位：元/天"},
        {kHourly, "hourly", "时薪", "单位：元/小时"},
    };
    for (const Row& row : rows) {
        auto cell = panel.addStaticCell(
            SalaryRangeCell::make(row.outletPrefix, row.title, row.unit, scales[row.index]),
            SalaryRangeCell::kHeight);
        cell->button->addTarget(&panel, ui::ControlEventTouchUpInside, toggle);
        cell->slider->setDelegate(delegate);
        // Only weak pointers are kept, so this object doesn't prolong the life of the cells'
        // controls. Each use locks them and copes with a control that is gone.
        Pay& pay = pays_[row.index];
        pay.button = cell->button;
        pay.slider = cell->slider;
        pay.leftMark = cell->leftMark;
        pay.rightMark = cell->rightMark;
    }
}

void KQSalaryRanges::placeMarks(const Pay& pay) {
    auto slider = pay.slider.lock();
    auto left = pay.leftMark.lock();
    auto right = pay.rightMark.lock();
    // Does nothing before the rows exist or once one of the three controls is gone.
    if (slider && left && right) KQSalaryRangeController::updateMarkWithRangeSlider(*slider, *left, *right);
}

void KQSalaryRanges::placeAllMarks() const {
    for (const Pay& pay : pays_) placeMarks(pay);
}

void KQSalaryRanges::placeMarksOf(const ui::RangeSlider& slider) const {
    for (const Pay& pay : pays_) {
        // Compared by address, as two sliders may well hold equal values. An expired pointer gives
        // null and matches no slider.
        if (pay.slider.lock().get() == &slider) placeMarks(pay);
    }
}

void KQSalaryRanges::show(const KQShaixuanModel& model) {
    for (const Pay& pay : pays_) show(pay, model.*pay.field);
    placeAllMarks();
}

// Works on one kind alone and leaves the marks where they are; the public show places them after
// all three are set.
void KQSalaryRanges::show(const Pay& pay, const std::optional<std::string>& value) {
    auto button = pay.button.lock();
    auto slider = pay.slider.lock();
    if (!button || !slider || !value) return;
    if (*value == "-1") {
        button->setSelected(false);
        return;
    }
    if (*value == "0") {
        button->setSelected(true);
        slider->setSelectedMaximum(slider->maxValue());
        slider->setSelectedMinimum(slider->minValue());
        return;
    }
    // "a-b" in yuan; anything else leaves the pay kind as it shows.
    const std::vector<std::string> bounds = base::text::split(*value, "-");
    // "5" and "1-2-3" don't give two bounds, and "5-" and "-5" lack one, so none of them touches
    // the slider.
    if (bounds.size() != 2 || bounds[0].empty() || bounds[1].empty()) return;
    // The upper handle goes to the end first to make room for the new lower one. Going from 2-5 to
    // 10-20, the lower bound 10 would otherwise be set while the upper one is still 5.
    slider->setSelectedMaximum(slider->maxValue());
    // Yuan are divided back into slider units: "8000-15000" puts the monthly handles at 8 and 15,
    // while a daily "100-200" stays 100 and 200.
    slider->setSelectedMinimum(base::text::doubleValue(bounds[0]) / pay.yuanPerUnit);
    slider->setSelectedMaximum(base::text::doubleValue(bounds[1]) / pay.yuanPerUnit);
}

// Reverses show for one kind. The switch is asked first, so a row switched off loses its slider
// bounds in the record.
std::string KQSalaryRanges::valueOf(const Pay& pay) {
    auto button = pay.button.lock();
    auto slider = pay.slider.lock();
    // A row that was never built or is gone counts as switched off.
    if (!button || !slider || !button->isSelected()) return "-1";
    // Both handles must stand exactly at the ends. Monthly 0 to 29 is already a range and gives
    // "0-29000".
    if (slider->selectedMinimum() == slider->minValue() && slider->selectedMaximum() == slider->maxValue()) {
        return "0";
    }
    // Scaled to yuan first and rounded after, so that parts of a thousand survive: monthly 8.5
    // gives 8500, where rounding first would give 9000.
    return base::text::format("%i-%i", wholeYuan(slider->selectedMinimum() * pay.yuanPerUnit),
                              wholeYuan(slider->selectedMaximum() * pay.yuanPerUnit));
}

void KQSalaryRanges::write(KQShaixuanModel& model) const {
    // Overwrites all three fields, so a kind the record had left absent comes back with whatever
    // its row shows.
    for (const Pay& pay : pays_) model.*pay.field = valueOf(pay);
}

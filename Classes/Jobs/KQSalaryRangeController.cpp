/*
 * Puts a panel of three pay rows around one filter record. Loading the view builds the rows; a
 * record handed to setModel is then shown on them, and every slider change moves only that
 * slider's marks. What the user picks stays in the switches and sliders until ok copies it into
 * the same shared record. The row handling itself is left to ranges_.
 */
#include "Classes/Jobs/KQSalaryRangeController.h"

#include <cmath>

#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQSalaryRangeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSalaryRangeController>(); });
}

KQSalaryRangeController::KQSalaryRangeController() = default;

KQSalaryRangeController::~KQSalaryRangeController() = default;

void KQSalaryRangeController::viewDidLoad() {
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->allowsSelection = false;
    // The row buttons keep the callback, so a strong pointer in it would close a cycle and keep
    // the panel alive.
    std::weak_ptr<KQSalaryRangeController> weakSelf =
        std::static_pointer_cast<KQSalaryRangeController>(shared_from_this());
    ranges_.addRows(
        *this, {kMonthlyScale, kDailyScale, kHourlyScale},
        [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->clickRangeSelected(static_cast<ui::Button&>(sender));
        },
        weakSelf);
}

void KQSalaryRangeController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    ranges_.placeAllMarks();
}

void KQSalaryRangeController::clickRangeSelected(ui::Button& button) {
    button.setSelected(!button.isSelected());
}

void KQSalaryRangeController::updateMarkWithRangeSlider(const ui::RangeSlider& slider, ui::Button& leftMark,
                                                        ui::Button& rightMark) {
    // Centres the mark on its handle. A handle 28 wide at x 100 puts a mark 44 wide at 100 + (28 -
    // 44) * 0.5 = 92.
    const auto place = [](ui::Button& mark, const ui::Rect& handle, double value) {
        const ui::Rect frame = mark.frame();
        mark.setFrame(ui::Rect::make(handle.minX() + (handle.width() - frame.width()) * 0.5, handle.minY(),
                                     frame.width(), frame.height()));
        mark.setTitle(base::text::format("%i", int(std::lround(value))));
        // The title's width follows at once, not at the next frame.
        mark.layoutIfNeeded();
    };
    place(leftMark, slider.leftHandleFrame(), slider.selectedMinimum());
    place(rightMark, slider.rightHandleFrame(), slider.selectedMaximum());
}

void KQSalaryRangeController::rangeSliderDidChange(ui::RangeSlider& slider, double, double) {
    ranges_.placeMarksOf(slider);
}

void KQSalaryRangeController::setModel(std::shared_ptr<KQShaixuanModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    (void)view();
    // The view is asked for first because the rows are built in viewDidLoad; before that there is
    // nothing to set, and the record's values would be dropped.
    ranges_.show(*model_);
}

void KQSalaryRangeController::ok() {
    if (!model_) return;
    (void)view();
    // Without built rows every kind would be written as "-1", so here too the view comes first.
    ranges_.write(*model_);
}

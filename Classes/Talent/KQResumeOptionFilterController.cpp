/*
 * Shows one group of option buttons and binds it to a single text field of the filter record,
 * picked by a pointer to member, so the same code serves any such field. viewDidLoad builds the
 * buttons, setModel selects the one titled with the field's value, and choose writes a tapped
 * title back and notifies the block.
 */
#include "Classes/Talent/KQResumeOptionFilterController.h"

#include "Classes/Jobs/KQFilterButtonGroupCell.h"
#include "Classes/Jobs/KQFilterOptionButton.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

// The field pointer must not be null, as it is used without a check. Callers leave out "不限", which
// is put in front here: {"A", "B"} becomes {"不限", "A", "B"}, before the row height is counted.
KQResumeOptionFilterController::KQResumeOptionFilterController(
    std::optional<std::string> KQShaixuanModel::*field, std::string caption, std::vector<std::string> options)
    : field_(field), caption_(std::move(caption)), options_(std::move(options)) {
    options_.insert(options_.begin(), kAny);
}

KQResumeOptionFilterController::~KQResumeOptionFilterController() = default;

void KQResumeOptionFilterController::viewDidLoad() {
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->allowsSelection = false;
    auto cell = addStaticCell(KQFilterButtonGroupCell::make(caption_, options_),
                              KQFilterButtonGroupCell::heightFor(options_.size()));
    std::weak_ptr<KQResumeOptionFilterController> weakSelf =
        std::static_pointer_cast<KQResumeOptionFilterController>(shared_from_this());
    for (const auto& button : cell->buttons) {
        button->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->choose(static_cast<ui::Button&>(sender));
        });
        buttons_.push_back(button);
    }
}

std::vector<std::shared_ptr<ui::Button>> KQResumeOptionFilterController::optionBtns() const {
    std::vector<std::shared_ptr<ui::Button>> result;
    for (const auto& weak : buttons_)
        if (auto button = weak.lock()) result.push_back(button);
    return result;
}

void KQResumeOptionFilterController::setModel(std::shared_ptr<KQShaixuanModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    (void)view();
    auto& value = (*model_).*field_;
    if (!value || value->empty()) value = kAny;
    // choice_ follows only when some button has this title; otherwise the earlier choice stays,
    // while the record keeps its own value.
    if (KQFilterButtonGroupCell::selectTitled(optionBtns(), *value)) choice_ = *value;
}

void KQResumeOptionFilterController::choose(ui::Button& button) {
    KQFilterButtonGroupCell::choose(optionBtns(), button);
    choice_ = button.titleForState(ui::ControlStateNormal);
    // The record is written before the block runs, so the block finds the new value there. Without
    // a record, the choice stays in choice_ and the block still runs.
    if (model_) (*model_).*field_ = choice_;
    if (selectedItemBlock_) selectedItemBlock_();
}

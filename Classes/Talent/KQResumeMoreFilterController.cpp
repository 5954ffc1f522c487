/*
 * Builds a table of three single-choice button groups and the salary sliders, then carries their
 * state between the screen and two shared objects. viewDidLoad makes the rows; setModel and
 * setSearchModel read the record and the criteria into the buttons and the plain fields workType_,
 * sex_ and orderBy_. Taps change those fields, and ok copies them back. The buttons are held
 * weakly, so each use locks them first.
 */
#include "Classes/Talent/KQResumeMoreFilterController.h"

#include "Classes/Jobs/KQFilterButtonGroupCell.h"
#include "Classes/Jobs/KQFilterOptionButton.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

KQResumeMoreFilterController::KQResumeMoreFilterController() = default;

KQResumeMoreFilterController::~KQResumeMoreFilterController() = default;

// Runs on a controller already owned by a shared_ptr, because shared_from_this is needed for the
// callbacks.
void KQResumeMoreFilterController::viewDidLoad() {
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->allowsSelection = false;
    // Work types are matched by title, so their tags are all 0 and carry no meaning; the other two
    // groups are matched by tag.
    workTypeBtns_ = addGroup("工作性质", {{kAny, 0}, {"全职", 0}, {"兼职", 0}, {"实习", 0}},
                             &KQResumeMoreFilterController::selectedWorkType);
    sexBtns_ = addGroup("性别", {{"男", 1}, {"女", 0}}, &KQResumeMoreFilterController::selectedSex);
    orderByBtns_ = addGroup("排序", {{"默认", kDefaultOrder}, {"附近", kNearbyOrder}, {"最新", kNewestOrder}},
                            &KQResumeMoreFilterController::selectedOrderby);
    std::weak_ptr<KQResumeMoreFilterController> weakSelf =
        std::static_pointer_cast<KQResumeMoreFilterController>(shared_from_this());
    salaries_.addRows(
        *this, kScales,
        [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->clickRangeSelected(static_cast<ui::Button&>(sender));
        },
        weakSelf);
}

// Relies on the cell making its buttons in the order of the titles, since button i takes the tag
// of choices[i].
KQResumeMoreFilterController::WeakButtons KQResumeMoreFilterController::addGroup(
    const std::string& caption, const std::vector<std::pair<std::string, int>>& choices,
    void (KQResumeMoreFilterController::*action)(ui::Button&)) {
    std::vector<std::string> titles;
    for (const auto& choice : choices) titles.push_back(choice.first);
    auto cell = addStaticCell(KQFilterButtonGroupCell::make(caption, titles),
                              KQFilterButtonGroupCell::heightFor(titles.size()));
    std::weak_ptr<KQResumeMoreFilterController> weakSelf =
        std::static_pointer_cast<KQResumeMoreFilterController>(shared_from_this());
    WeakButtons group;
    for (size_t i = 0; i < cell->buttons.size(); ++i) {
        const auto& button = cell->buttons[i];
        button->setTag(choices[i].second);
        // The action holds the controller weakly: the controller's table holds the button, so an
        // owning capture would keep both alive forever.
        button->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf, action](ui::Control& sender) {
            if (auto self = weakSelf.lock()) ((*self).*action)(static_cast<ui::Button&>(sender));
        });
        group.push_back(button);
    }
    return group;
}

std::vector<std::shared_ptr<ui::Button>> KQResumeMoreFilterController::locked(const WeakButtons& buttons) {
    std::vector<std::shared_ptr<ui::Button>> result;
    for (const auto& weak : buttons)
        if (auto button = weak.lock()) result.push_back(button);
    return result;
}

void KQResumeMoreFilterController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    salaries_.placeAllMarks();
}

void KQResumeMoreFilterController::rangeSliderDidChange(ui::RangeSlider& slider, double, double) {
    salaries_.placeMarksOf(slider);
}

void KQResumeMoreFilterController::setModel(std::shared_ptr<KQShaixuanModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    (void)view();
    // The view is asked for before this point because the buttons exist only once viewDidLoad has
    // run.
    auto& filters = *model_;
    if (!filters.workType || filters.workType->empty()) filters.workType = kAny;
    if (KQFilterButtonGroupCell::selectTitled(workTypeBtns(), *filters.workType))
        workType_ = filters.workType;
    // The gender text becomes a tag: "1" gives 1 and selects 男, "0" gives 0 and selects 女. Absent
    // or empty text gives -1, which no button carries.
    sex_ = filters.gender && !filters.gender->empty() ? base::text::intValue(*filters.gender) : -1;
    KQFilterButtonGroupCell::selectTagged(sexBtns(), sex_);
    salaries_.show(filters);
}

void KQResumeMoreFilterController::setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) {
    searchModel_ = std::move(searchModel);
    if (!searchModel_) return;
    (void)view();
    const auto& type = searchModel_->SearchType;
    // A stored "2" selects the nearby button directly, without going through selectedOrderby, so
    // the nearby block is not asked when criteria are merely shown.
    orderBy_ = type && !type->empty() ? base::text::intValue(*type) : kDefaultOrder;
    KQFilterButtonGroupCell::selectTagged(orderByBtns(), orderBy_);
}

void KQResumeMoreFilterController::selectedWorkType(ui::Button& button) {
    KQFilterButtonGroupCell::choose(workTypeBtns(), button);
    workType_ = button.titleForState(ui::ControlStateNormal);
}

void KQResumeMoreFilterController::selectedSex(ui::Button& button) {
    KQFilterButtonGroupCell::choose(sexBtns(), button);
    sex_ = button.tag();
}

void KQResumeMoreFilterController::selectedOrderby(ui::Button& button) {
    if (button.tag() == kNearbyOrder) {
        // Returning before choose and orderBy_ keeps the buttons and the field in agreement when
        // the block refuses. Without a block the nearby order is accepted.
        if (selectedNearbyBlock_ && !selectedNearbyBlock_()) return;
    } else if (searchModel_) {
        searchModel_->SerachArea = "";
    }
    KQFilterButtonGroupCell::choose(orderByBtns(), button);
    orderBy_ = button.tag();
}

void KQResumeMoreFilterController::clickRangeSelected(ui::Button& button) {
    // Flips the tapped button alone, so a second tap undoes the first; the result lives in the
    // button's selected state, not in a field here.
    button.setSelected(!button.isSelected());
}

void KQResumeMoreFilterController::ok() {
    // Both objects must be present, so one is never updated without the other.
    if (!model_ || !searchModel_) return;
    model_->workType = workType_;
    // Reverses setModel's reading: -1 becomes an empty text, 0 becomes "0" and 1 becomes "1".
    model_->gender = sex_ == -1 ? std::string() : std::to_string(sex_);
    searchModel_->SearchType = std::to_string(orderBy_);
    salaries_.write(*model_);
}

/*
 * Builds a static table with one row of option buttons per filter group and carries the choices
 * between those buttons and a shared filter record. The constructor ties each group to a record
 * field, viewDidLoad makes the buttons, and setModel copies the record's values into the groups.
 * Taps change only the groups' texts, and ok copies these back into the record. The groups_ array,
 * indexed by GroupIndex, is the state that all these steps share.
 */
#include "Classes/Jobs/KQMoreFilterController.h"

#include <algorithm>

#include "Classes/Jobs/KQFilterButtonGroupCell.h"
#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// "不限" and then the options.
std::vector<std::string> anyAnd(std::vector<std::string> options) {
    options.insert(options.begin(), KQMoreFilterController::kAny);
    return options;
}

}  // namespace

void KQMoreFilterController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQMoreFilterController>(); });
}

// setModel and ok go through the field pointer of each group without checking it, so a new
// GroupIndex value needs its pointer set here as well as a larger groups_ array.
KQMoreFilterController::KQMoreFilterController() {
    groups_[kWorkType].field = &KQShaixuanModel::workType;
    groups_[kExperience].field = &KQShaixuanModel::experience;
    groups_[kEducation].field = &KQShaixuanModel::education;
    groups_[kXingZhi].field = &KQShaixuanModel::xingZhi;
    groups_[kGuiMo].field = &KQShaixuanModel::guiMo;
}

KQMoreFilterController::~KQMoreFilterController() = default;

void KQMoreFilterController::viewDidLoad() {
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->allowsSelection = false;
    struct Row {
        GroupIndex index;
        const char* caption;
        std::vector<std::string> titles;
        void (KQMoreFilterController::*action)(ui::Button&);
    };
    const Row rows[] = {
        {kWorkType, "工作性质", anyAnd(KQArrayConst::workTypeArray()),
         &KQMoreFilterController::selectedWorkType},
        {kExperience, "工作经验", anyAnd(KQArrayConst::workExperienceArray()),
         &KQMoreFilterController::selectedExperience},
        {kEducation, "学历要求", anyAnd(KQArrayConst::educationalBackgroundArray()),
         &KQMoreFilterController::selectedEducation},
        {kXingZhi, "公司性质", anyAnd(KQArrayConst::companyTypeArray()),
         &KQMoreFilterController::selectedXingZhi},
        {kGuiMo, "公司规模", anyAnd(KQArrayConst::companySizeArray()),
         &KQMoreFilterController::selectedGuiMo},
    };
    // The buttons sit in cells of this controller's own table, so a strong capture in their
    // handlers would form an ownership cycle. shared_from_this also needs a shared_ptr owner to
    // exist already, which rules this wiring out of the constructor.
    std::weak_ptr<KQMoreFilterController> weakSelf =
        std::static_pointer_cast<KQMoreFilterController>(shared_from_this());
    for (const Row& row : rows) {
        // The height is computed from the number of titles with "不限" counted in, since anyAnd has
        // already put it in front.
        auto cell = addStaticCell(KQFilterButtonGroupCell::make(row.caption, row.titles),
                                  KQFilterButtonGroupCell::heightFor(row.titles.size()));
        Group& group = groups_[row.index];
        for (const auto& button : cell->buttons) {
            button->addTarget(this, ui::ControlEventTouchUpInside,
                              [weakSelf, action = row.action](ui::Control& sender) {
                                  if (auto self = weakSelf.lock())
                                      ((*self).*action)(static_cast<ui::Button&>(sender));
                              });
            group.buttons.push_back(button);
        }
    }
}

void KQMoreFilterController::select(GroupIndex index, ui::Button& button) {
    KQFilterButtonGroupCell::choose(buttons(index), button);
    groups_[index].text = button.currentTitle();
}

std::vector<std::shared_ptr<ui::Button>> KQMoreFilterController::buttons(GroupIndex index) const {
    std::vector<std::shared_ptr<ui::Button>> result;
    // The groups hold their buttons weakly, so buttons that no longer exist are left out and the
    // result can be shorter than the group's list.
    for (const auto& weak : groups_[index].buttons) {
        if (auto button = weak.lock()) result.push_back(button);
    }
    return result;
}

void KQMoreFilterController::setModel(std::shared_ptr<KQShaixuanModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    (void)view();
    for (size_t i = 0; i < groups_.size(); ++i) {
        Group& group = groups_[i];
        // A reference into the record itself, so the "不限" put in for an absent or empty field is
        // stored there at once, before ok is called.
        std::optional<std::string>& value = (*model_).*group.field;
        if (!value || value->empty()) value = kAny;
        // The group takes the text only if a button with that title was found; otherwise it keeps
        // the text it had.
        if (KQFilterButtonGroupCell::selectTitled(buttons(GroupIndex(i)), *value)) group.text = *value;
    }
}

void KQMoreFilterController::ok() {
    if (!model_) return;
    for (const Group& group : groups_) (*model_).*group.field = group.text;
}

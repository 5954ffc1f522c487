#include "Classes/Jobs/KQMoreFilterController.h"

#include <algorithm>

#include "Classes/Jobs/KQFilterOptionButton.h"
#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A group's row: its caption, then its buttons in rows of four across the width.
class ButtonGroupCell : public ui::TableViewCell {
  public:
    static constexpr int kColumns = 4;
    static constexpr double kMargin = 15;
    static constexpr double kGap = 10;
    static constexpr double kCaptionTop = 10;
    static constexpr double kCaptionHeight = 20;
    static constexpr double kBottom = 12;

    // Built once the cell is owned, so that its own content lies above the standard labels.
    static std::shared_ptr<ButtonGroupCell> make(const std::string& caption,
                                                 const std::vector<std::string>& titles) {
        auto cell = std::make_shared<ButtonGroupCell>();
        cell->build(caption, titles);
        return cell;
    }

    void build(const std::string& caption, const std::vector<std::string>& titles) {
        selectionStyle = ui::TableViewCellSelectionStyle::None;
        auto& content = *contentView();
        captionLabel = std::make_shared<ui::Label>();
        captionLabel->setFont(ui::Font::systemFont(14));
        captionLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
        captionLabel->setText(caption);
        content.addSubview(captionLabel);
        for (const std::string& title : titles) {
            auto button = KQFilterOptionButton::withTitle(title);
            content.addSubview(button);
            buttons.push_back(button);
        }
    }

    // The row's height for n buttons.
    static double heightFor(size_t count) {
        const size_t rows = (count + kColumns - 1) / kColumns;
        return kCaptionTop + kCaptionHeight + kGap + double(rows) * KQFilterOptionButton::kHeight +
               double(rows > 0 ? rows - 1 : 0) * kGap + kBottom;
    }

    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        const double width = contentView()->bounds().width();
        captionLabel->setFrame(ui::Rect::make(kMargin, kCaptionTop, width - 2 * kMargin, kCaptionHeight));
        const double buttonWidth = std::max(0.0, (width - 2 * kMargin - (kColumns - 1) * kGap) / kColumns);
        const double top = kCaptionTop + kCaptionHeight + kGap;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const double column = double(i % kColumns), row = double(i / kColumns);
            buttons[i]->setFrame(ui::Rect::make(kMargin + column * (buttonWidth + kGap),
                                                top + row * (KQFilterOptionButton::kHeight + kGap),
                                                buttonWidth, KQFilterOptionButton::kHeight));
        }
    }

    std::shared_ptr<ui::Label> captionLabel;
    std::vector<std::shared_ptr<KQFilterOptionButton>> buttons;
};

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
    std::weak_ptr<KQMoreFilterController> weakSelf =
        std::static_pointer_cast<KQMoreFilterController>(shared_from_this());
    for (const Row& row : rows) {
        auto cell = addStaticCell(ButtonGroupCell::make(row.caption, row.titles),
                                  ButtonGroupCell::heightFor(row.titles.size()));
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
    for (const auto& other : buttons(index)) other->setSelected(false);
    button.setSelected(true);
    groups_[index].text = button.currentTitle();
}

std::vector<std::shared_ptr<ui::Button>> KQMoreFilterController::buttons(GroupIndex index) const {
    std::vector<std::shared_ptr<ui::Button>> result;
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
        std::optional<std::string>& value = (*model_).*group.field;
        if (!value || value->empty()) value = kAny;
        bool matched = false;
        for (const auto& button : buttons(GroupIndex(i))) {
            const bool match = button->titleForState(ui::ControlStateNormal) == *value;
            button->setSelected(match);
            matched = matched || match;
        }
        if (matched) group.text = *value;
    }
}

void KQMoreFilterController::ok() {
    if (!model_) return;
    for (const Group& group : groups_) (*model_).*group.field = group.text;
}

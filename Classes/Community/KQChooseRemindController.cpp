#include "Classes/Community/KQChooseRemindController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Community/KQChooseRemindCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kRemindSegmentHeight = 44;

std::string remindConfirmTitle(int64_t count) {
    return base::text::format("确定(%lld/10)", static_cast<long long>(count));
}

}  // namespace

void KQChooseRemindController::viewDidLoad() {
    setTitle(kTitle);
    auto self = std::static_pointer_cast<KQChooseRemindController>(shared_from_this());

    auto confirm = std::make_shared<ui::Button>(ui::Rect::make(0, 0, 88, 22));
    confirm->layer().cornerRadius = 3;
    confirm->setBackgroundColor(ui::Color::white());
    confirm->setTitleColor(ui::Color::rgb255(19, 181, 177));
    confirm->titleLabel()->setFont(ui::Font::systemFont(14));
    confirm->setAccessibilityLabel("rightNavBtn");
    confirm->addTarget(this, ui::ControlEventTouchUpInside,
                       [weak = std::weak_ptr<KQChooseRemindController>(self)](ui::Control&) {
                           if (auto screen = weak.lock()) screen->comfirm();
                       });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(confirm));
    rightNavBtn = confirm;

    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = root->bounds();
    auto control = std::make_shared<ui::SegmentedControl>(
        std::vector<std::string>{"个人", "企业"},
        ui::Rect::make(10, 7, bounds.width() - 20, kRemindSegmentHeight - 14));
    control->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    control->setSelectedSegmentIndex(0);
    control->setAccessibilityLabel("segment");
    control->addTarget(this, ui::ControlEventValueChanged,
                       KQFormControls::action(*this, &KQChooseRemindController::changeSegment));
    root->addSubview(control);
    segment = control;

    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, kRemindSegmentHeight, bounds.width(), bounds.height() - kRemindSegmentHeight),
        ui::TableViewStyle::Plain);
    table->rowHeight = KQChooseRemindCell::kRowHeight;
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    table->setAccessibilityLabel("tableView");
    root->addSubview(table);
    tableView = table;

    isPersonal_ = true;
    selectedCount_ = int64_t(selectedArr_.size());
    showCount(selectedCount_);
    getData("0");
    getData("1");
}

void KQChooseRemindController::showCount(int64_t count) {
    if (auto button = rightNavBtn.lock()) button->setTitle(remindConfirmTitle(count));
}

void KQChooseRemindController::getData(const std::string& userType) {
    // One page of all the friends of a type.
    static const KQPagePolicy friendsPolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = kAction,
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = 5000,
        .busyText = kBusyText,
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
    };
    auto account = KQAccountTool::account();
    KQPagedList::requestFirstPage(
        friendsPolicy,
        {.leading = {{"dynamicOwnerUserId", account ? account->UserId : std::string()},
                     {"userType", userType}}},
        base::whileAlive(*this,
                         [userType](KQChooseRemindController& screen, const nlohmann::json& envelope) {
                             screen.friendsAnswered(userType, envelope);
                         }),
        base::whileAlive(*this, [](KQChooseRemindController& screen) {
            KQProgressHUD::showCustomViewNotNetWorkToView(screen.view().get());
        }));
}

void KQChooseRemindController::friendsAnswered(const std::string& userType, const nlohmann::json& envelope) {
    // A refused list stays empty, silently.
    if (!KQBackendRequest::accepted(envelope)) return;
    auto records =
        base::recordsFromJson<KQRemindFansModel>(envelope.value("userInfo", nlohmann::json::array()));
    for (const auto& id : selectedArr_) {
        const int64_t wanted = base::text::longLongValue(id);
        for (auto& record : records)
            if (record.fansId == wanted) record.isSelected = true;
    }
    (userType == "0" ? dataArrP_ : dataArrC_) = std::move(records);
    // Choices made before this list came stay counted.
    showCount(selectedCount_);
    if (auto table = tableView.lock()) table->reloadData();
}

void KQChooseRemindController::changeSegment(ui::SegmentedControl& control) {
    isPersonal_ = control.selectedSegmentIndex() == 0;
    if (auto table = tableView.lock()) table->reloadData();
}

int KQChooseRemindController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(shown().size());
}

std::shared_ptr<ui::TableViewCell> KQChooseRemindController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = KQChooseRemindCell::cellWithTableView(table);
    if (indexPath.row < int(shown().size())) cell->setModel(shown()[size_t(indexPath.row)]);
    return cell;
}

void KQChooseRemindController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    auto& list = shown();
    if (indexPath.row < 0 || indexPath.row >= int(list.size())) return;
    auto& record = list[size_t(indexPath.row)];
    record.isSelected = !record.isSelected;
    if (record.isSelected) {
        if (++selectedCount_ > kLimit) {
            record.isSelected = false;
            selectedCount_ = kLimit;
        }
    } else if (--selectedCount_ < 0) {
        selectedCount_ = 0;
    }
    showCount(selectedCount_);
    table.reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
}

void KQChooseRemindController::comfirm() {
    std::vector<KQRemindFansModel> chosen;
    for (const auto* list : {&dataArrP_, &dataArrC_})
        std::copy_if(list->begin(), list->end(), std::back_inserter(chosen),
                     [](const KQRemindFansModel& record) { return record.isSelected; });
    if (refreshBlock_) refreshBlock_(chosen);
    selectedArr_.clear();
    selectedCount_ = 0;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

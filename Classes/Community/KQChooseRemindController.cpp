#include "Classes/Community/KQChooseRemindController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Community/KQChooseRemindCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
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
    auto account = KQAccountTool::account();
    KQRequest request;
    request.service = KQService::Community;
    request.controller = "CommunityContacts";
    request.action = kAction;
    request.headers = KQBackendRequest::accountHeaders(account.get());
    request.headers.emplace_back("dynamicOwnerUserId", account ? account->UserId : std::string());
    request.headers.emplace_back("userType", userType);
    request.headers.emplace_back("operateType", "more");
    request.headers.emplace_back("createDateTime", "");
    request.headers.emplace_back("pageIndex", "1");
    request.headers.emplace_back("pageSize", "5000");
    request.busyText = kBusyText;
    KQBackendRequest::send(*this, std::move(request),
                           [userType](KQChooseRemindController& screen, const KQAnswer& answer) {
                               if (answer.outcome == KQRequestOutcome::NoNetwork) {
                                   KQProgressHUD::showCustomViewNotNetWorkToView(screen.view().get());
                                   return;
                               }
                               // A refused list stays empty, silently.
                               if (!answer.accepted()) return;
                               auto records = base::recordsFromJson<KQRemindFansModel>(
                                   answer.envelope.value("userInfo", nlohmann::json::array()));
                               for (const auto& id : screen.selectedArr_) {
                                   const int64_t wanted = base::text::longLongValue(id);
                                   for (auto& record : records)
                                       if (record.fansId == wanted) record.isSelected = true;
                               }
                               (userType == "0" ? screen.dataArrP_ : screen.dataArrC_) = std::move(records);
                               // Choices made before this list came stay counted.
                               screen.showCount(screen.selectedCount_);
                               if (auto table = screen.tableView.lock()) table->reloadData();
                           });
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

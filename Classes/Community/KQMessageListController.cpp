#include "Classes/Community/KQMessageListController.h"

#include <nlohmann/json.hpp>

#include "platform/ui/TableView.h"

namespace {

KQPagePolicy messageListPolicy(const KQMessageListKind& kind) {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = KQMessageListController::kCommunity,
        .action = kind.action,
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pullStartsOver = true,
        .pageSize = KQMessageListController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = kind.pulls ? KQPagePolicy::FirstPage::BusyHudOrPull : KQPagePolicy::FirstPage::BusyHud,
        .busyText = KQMessageListController::kBusyText,
        .refusedFirst = {.notice = KQRefusalNotice::Text,
                         .emptiesList = true,
                         .endsList = true,
                         .text = kind.refusedFirstText},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
        .failedNextShowsNotice = false,
    };
}

}  // namespace

KQMessageListController::KQMessageListController(KQMessageListKind kind)
    : ui::TableViewController(ui::TableViewStyle::Grouped),
      kind_(std::move(kind)),
      pages_(messageListPolicy(kind_),
             {.fields =
                  [this] {
                      return KQPagedList::ExtraFields{
                          .trailing = {{kind_.typeKey, std::string(showsOthers_ ? "other" : "owner")}}};
                  },
               .take = [this](const nlohmann::json& userInfo,
                              KQPagedList::Placement placement) { return take(userInfo, placement); },
               .rowCount = [this] { return entries(); }}) {}

void KQMessageListController::viewDidLoad() {
    title_ = std::make_shared<KQMessageListTitle>(kind_.menuItems, kind_.menuSize,
                                                  [this](const std::string& item) { choose(item); });
    title_->install(*this, kind_.othersTitle);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    pages_.attach(*this, table);
    pages_.start();
}

void KQMessageListController::choose(const std::string& item) {
    showsOthers_ = item == kind_.othersTitle;
    pages_.reset();
}

std::size_t KQMessageListController::entryIndex(const ui::IndexPath& indexPath) const {
    return static_cast<std::size_t>(kind_.sectionPerEntry ? indexPath.section : indexPath.row);
}

int KQMessageListController::numberOfSectionsInTableView(ui::TableView&) {
    return kind_.sectionPerEntry ? static_cast<int>(entries()) : 1;
}

int KQMessageListController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return kind_.sectionPerEntry ? 1 : static_cast<int>(entries());
}

std::optional<double> KQMessageListController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kind_.sectionPerEntry ? std::optional<double>(0.1) : std::nullopt;
}

std::optional<double> KQMessageListController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return kind_.sectionPerEntry ? std::optional<double>(10) : std::nullopt;
}

void KQMessageListController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

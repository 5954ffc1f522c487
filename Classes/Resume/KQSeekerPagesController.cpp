#include "Classes/Resume/KQSeekerPagesController.h"

#include "platform/ui/TableView.h"

namespace {

KQPagePolicy seekerPagesPolicy(const std::string& action, const std::string& busyText) {
    return KQPagePolicy{
        .action = action,
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = 20,
        .end = KQPagePolicy::End::ShortPage,
        .onlyAcceptedCarryPage = false,
        .firstPage = KQPagePolicy::FirstPage::BusyHud,
        .busyText = busyText,
        .failedNextShowsNotice = false,
    };
}

}  // namespace

KQSeekerPagesController::KQSeekerPagesController(const std::string& action, const std::string& busyText,
                                                 std::string pageName, KQPagedList::Hooks hooks)
    : pageName_(std::move(pageName)), pages_(seekerPagesPolicy(action, busyText), std::move(hooks)) {}

std::optional<std::string> KQSeekerPagesController::pageName() const {
    return pageName_;
}

void KQSeekerPagesController::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setTableFooterView(std::make_shared<ui::View>());
    pages_.attach(*this, table);
    pages_.start();
}

/*
 * Turns the action and busy text a subclass passes into a paging policy, and hands it with the
 * subclass's hooks to the paged list that does the loading. The list starts when the view loads.
 * Page views are logged from appearing to disappearing under one page name.
 */
#include "Classes/Resume/KQSeekerPagesController.h"

#include "platform/kits/Analytics.h"
#include "platform/ui/TableView.h"

namespace {

KQPagePolicy seekerPagesPolicy(const std::string& action, const std::string& busyText) {
    // C++ takes designated initializers only in the order the fields are declared, so new entries
    // must follow KQPagePolicy's order.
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

void KQSeekerPagesController::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setTableFooterView(std::make_shared<ui::View>());
    // The list needs its controller and table before start() asks for the first page, so a
    // subclass finishes its own table setup before calling this method.
    pages_.attach(*this, table);
    pages_.start();
}

void KQSeekerPagesController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(pageName_);
}

void KQSeekerPagesController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(pageName_);
}

/*
 * Joins two helpers into one screen: pages_ asks for the statuses page by page, and list_ keeps
 * them and makes their rows. An answer passes from pages_ through the take hook into list_, and
 * through the answered hook into the header and the tool bar. The table is built and attached to
 * both helpers before pages_ starts. The home id must be set before the view loads, because the
 * layout is chosen by comparing it with the signed-in user's id.
 */
#include "Classes/Community/KQPersonalHomePageController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQHomePageHeaderModel.h"
#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// A refused first page stays silent, while a refused later page shows its message. As an example
// of the end rule, with a count of 23 the list grows from 10 to 20 to 23 rows, and the third page
// closes it.
KQPagePolicy homePageStatusesPolicy() {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = KQPersonalHomePageController::kAction,
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQPersonalHomePageController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        .busyText = KQPersonalHomePageController::kBusyText,
        .refusedFirst = {.notice = KQRefusalNotice::Nothing},
        .refusedNext = {.notice = KQRefusalNotice::Message},
        // A first page that does not come only ends the busy view: the page has no pull to try
        // again with, and a placeholder would hide its header and tool bar.
        .failedFirst = KQPagePolicy::FailedFirst::Nothing,
        // A later page that does not come only stops the footer.
        .failedNextShowsNotice = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

}  // namespace

void KQPersonalHomePageController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQPersonalHomePageController>(); });
}

// The hooks capture a plain this pointer and use list_. The member order matters: list_ is
// declared before pages_, so it is built earlier and destroyed later than the object holding the
// hooks.
KQPersonalHomePageController::KQPersonalHomePageController()
    // The head leaves out the level mark: the page's header shows it.
    : list_({.isHomePage = true, .whiteCells = true}),
      pages_(homePageStatusesPolicy(),
             {.fields =
                  [this] {
                      // Reads homeID_ when the hook is called. At construction the id is still
                      // empty, so it can't be copied here.
                      return KQPagedList::ExtraFields{{{"ToUserId", homeID_}}, {}};
                  },
              .take = [this](const nlohmann::json& userInfo,
                             KQPagedList::Placement placement) { return list_.take(userInfo, placement); },
              .rowCount = [this] { return list_.statusFrames().size(); },
              .answered = [this](const nlohmann::json& envelope, bool,
                                 bool carried) { answered(envelope, carried); }}) {}

void KQPersonalHomePageController::viewDidLoad() {
    setupTableView();
    // Comes last because the table must already be attached to pages_ when the first page is asked
    // for.
    pages_.start();
}

void KQPersonalHomePageController::setupTableView() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto account = KQAccountTool::account();
    // With nobody signed in the page counts as another user's, and so gets the tool bar.
    const bool ownPage = account && account->UserId == homeID_;
    const double bottomBar = ownPage ? 0 : kToolBarHeight;

    // The table ends exactly where the bar begins. In a view 667 high, another user's page gets a
    // height of 667 + 5 - 49 = 623 from -5, ending at 618, which is also the bar's top. On one's
    // own page it runs to 667.
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, -kTableRaise, bounds.width(), bounds.height() + kTableRaise - bottomBar),
        ui::TableViewStyle::Plain);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto self = std::static_pointer_cast<KQPersonalHomePageController>(shared_from_this());
    // Weak, because the controller's view holds the table; a strong pointer back would keep both
    // alive for good.
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    KQPersonalPageHeader::registerNib();
    if (auto header = std::dynamic_pointer_cast<KQPersonalPageHeader>(
            ui::Nib::loadNibNamed(KQPersonalPageHeader::kNibName))) {
        table->setTableHeaderView(header);
        // The table owns the header and this is only a weak way back to it, so answered checks the
        // pointer before use.
        pageHeaderView_ = header;
    }
    root->addSubview(table);
    tableView_ = table;
    pages_.attach(*this, table);

    if (!ownPage) {
        KQHomePageToolBar::registerNib();
        if (auto bar = std::dynamic_pointer_cast<KQHomePageToolBar>(
                ui::Nib::loadNibNamed(KQHomePageToolBar::kNibName))) {
            bar->setFrame(
                ui::Rect::make(0, bounds.height() - kToolBarHeight, bounds.width(), kToolBarHeight));
            // The flexible top margin keeps the bar at the bottom edge when the view's height
            // changes.
            bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
            root->addSubview(bar);
            toolBar_ = bar;
        }
    }
    // Over the tool bar, resting out of sight below the view until the keyboard lifts it.
    list_.attach(*this, table);
}

// An answer that carried nothing leaves the header and the bar showing the last owner. Otherwise
// both are given the same model object, so a change made to it through one is visible to the
// other.
void KQPersonalHomePageController::answered(const nlohmann::json& envelope, bool carried) {
    if (!carried) return;
    // The page's owner comes with every page, at the answer's top level.
    auto owner =
        std::make_shared<KQHomePageHeaderModel>(base::recordFromJson<KQHomePageHeaderModel>(envelope));
    if (auto header = pageHeaderView()) header->setModel(owner);
    if (auto bar = toolBar()) bar->setModel(owner);
}

// --- Rows

int KQPersonalHomePageController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The screen adds no rows of its own, so index paths go on to list_ unchanged in the methods
    // below.
    return list_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQPersonalHomePageController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return list_.cellForRow(tableView, indexPath);
}

std::optional<double> KQPersonalHomePageController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return list_.heightForRow(indexPath);
}

void KQPersonalHomePageController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    list_.didSelectRow(tableView, indexPath);
}

void KQPersonalHomePageController::scrollViewWillBeginDragging(ui::ScrollView&) {
    list_.willBeginDragging();
}

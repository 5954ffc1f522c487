/*
 * Lists the persons or companies of one user's follow or fans list under two tabs, page by page.
 * viewDidLoad builds the tabs and the table, derives the service action from urlStr_ and starts
 * the pager, whose hooks read the tab and owner and put the answers into rows_.records. Switching
 * tabs changes isPersonal_, empties those records and resets the pager. Cells share the same
 * records, and a relation changed in one row comes back through changeState. The title and address
 * must be set before the view loads, as they are read just once there.
 */
#include "Classes/Community/KQFocusAndFansController.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <utility>

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kCommunityController = "CommunityContacts";

// The community action a list address names: the community service's root, "/api/",
// "CommunityContacts/" and the action. nullopt for any other address.
std::optional<std::string> communityListAction(const std::string& url) {
    const std::string prefix = KQCommunityServiceURL() + "/api/" + kCommunityController + "/";
    if (!url.starts_with(prefix)) return std::nullopt;
    std::string action = url.substr(prefix.size());
    // The rest must be one plain path segment: "Name" is accepted, while "Name/2", "Name?page=2",
    // "Name#top" and an empty rest give nullopt.
    if (action.empty() || action.find_first_of("/?#") != std::string::npos) return std::nullopt;
    return action;
}

// Only the action differs between lists; the rest of the paging rules is fixed here. The total is
// read from the answer's "count" field, which goes with the ReachesCount end rule and the rowCount
// hook set up in viewDidLoad.
KQPagePolicy focusAndFansPolicy(std::string action) {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = kCommunityController,
        .action = std::move(action),
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pageSize = KQFocusAndFansController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        .busyText = KQFocusAndFansController::kBusyText,
        // A refused first page leaves the list empty and says nothing.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing, .emptiesList = true},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData},
        // A later page that does not come only stops the footer.
        .failedNextShowsNotice = false,
        .countKey = "count",
    };
}

// Makes one tab button. The second title colour applies to the selected state, so segmentClick
// only has to flip the selection to recolour the tabs.
std::shared_ptr<ui::Button> focusAndFansTab(ui::View& bar, const char* outlet, const char* title,
                                            const ui::Rect& frame) {
    auto tab = std::make_shared<ui::Button>(frame);
    tab->setAccessibilityLabel(outlet);
    tab->setTitle(std::string(title));
    tab->setTitleColor(ui::Color::darkGray());
    tab->setTitleColor(ui::Color::rgb255(19, 181, 177), ui::ControlStateSelected);
    tab->titleLabel()->setFont(ui::Font::systemFont(15));
    bar.addSubview(tab);
    return tab;
}

}  // namespace

void KQFocusAndFansController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQFocusAndFansController>(); });
}

// The table's closures are set up once and serve both tabs, since bind reads isPersonal_ each time
// a cell is filled. They capture the controller by plain pointer and so must not be called after
// it is destroyed.
KQFocusAndFansController::KQFocusAndFansController()
    : KQRecordTableController(
          {.reuseIdentifier = KQFocusAndFansCell::kReuseIdentifier,
           .make = [] { return KQFocusAndFansCell::make(); },
           .bind =
               [this](KQFocusAndFansCell& cell, const std::shared_ptr<KQFocusAndFansModel>& record,
                      const ui::IndexPath&) {
                   // The rows are the tab's: a company's portrait stands in as a company's.
                   cell.setModel(record, isPersonal_ ? KQLoadeRemoteImage::PictureOf::Person
                                                     : KQLoadeRemoteImage::PictureOf::Company);
                   // Unlike the closures around it, this block is guarded by the list's lifetime:
                   // the cell copies it into its request callback, and that answer may arrive
                   // after the list has been closed.
                   cell.setChangeStateBlock(
                       base::whileAlive(*this, [](KQFocusAndFansController& list,
                                                  const std::shared_ptr<KQFocusAndFansModel>& changed) {
                           list.changeState(changed);
                       }));
               },
           .rowHeight = KQFocusAndFansCell::kRowHeight,
           .select = [this](const std::shared_ptr<KQFocusAndFansModel>& record,
                            const ui::IndexPath&) { openHomePage(*record); }}) {}

void KQFocusAndFansController::viewDidLoad() {
    setTitle(titleStr_);
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const ui::Rect bounds = root->bounds();
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), kTabHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    // The tabs split the bar evenly: at a width of 320 the first covers 0 to 160 and the second
    // 160 to 320.
    const double half = bounds.width() / 2;
    auto persons =
        focusAndFansTab(*bar, "personTabBtn", kPersonsTitle, ui::Rect::make(0, 0, half, kTabHeight));
    auto companies =
        focusAndFansTab(*bar, "companyTabBtn", kCompaniesTitle, ui::Rect::make(half, 0, half, kTabHeight));
    // Both tabs share one action, which tells them apart by the sender. The cast to Button holds
    // because the action is added to these two buttons alone.
    for (const auto& tab : {persons, companies})
        tab->addTarget(this, ui::ControlEventTouchUpInside,
                       base::whileAlive(*this, [](KQFocusAndFansController& list, ui::Control& sender) {
                           list.segmentClick(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
                       }));
    persons->setSelected(true);
    personTabBtn_ = persons;
    companyTabBtn_ = companies;
    // Has to match the tab selected above and be set before the pager starts, because the fields
    // hook turns it into the request's userType.
    isPersonal_ = true;

    // The table starts one point below the bar, letting the root's background show as a dividing
    // line, and its height gives up the same point so that it still ends at the bottom edge.
    makeTable(ui::Rect::make(0, kTabHeight + 1, bounds.width(), bounds.height() - kTabHeight - 1))
        ->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(KQFocusAndFansCell::kRowHeight);
    auto action = communityListAction(urlStr_);
    // For such an address pages_ stays empty. The screen still shows its tabs and an empty table,
    // and segmentClick and loadMoreData test pages_ before using it.
    if (!action) {
        std::fprintf(stderr, "following and fans: not a community list address, nothing listed\n");
        return;
    }
    pages_.emplace(
        focusAndFansPolicy(std::move(*action)),
        KQPagedList::Hooks{
            .fields =
                [this] {
                    // Built anew at each call, so a request made after a tab switch carries the
                    // new tab: "0" for persons, "1" for companies.
                    return KQPagedList::ExtraFields{.leading = {{"dynamicOwnerUserId", dynamicOwnerUserId_},
                                                                {"userType", isPersonal_ ? "0" : "1"}}};
                },
            .take =
                [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                    return KQTakeRecords(rows_.records, userInfo, placement);
                },
            .rowCount = [this] { return rows_.records.size(); },
        });
    // Attaching needs the table made above, and it comes before start so that the first page has a
    // table to fill.
    pages_->attach(*this, tableView());
    pages_->start();
}

void KQFocusAndFansController::segmentClick(const std::shared_ptr<ui::Button>& sender) {
    auto persons = personTabBtn_.lock();
    auto companies = companyTabBtn_.lock();
    // Tapping the tab already selected does nothing, so it neither empties the list nor loads it
    // again.
    if (!sender || sender->isSelected() || !persons || !companies) return;
    isPersonal_ = sender == persons;
    persons->setSelected(isPersonal_);
    companies->setSelected(!isPersonal_);
    // isPersonal_ is already switched at this point. The records go first and the table is
    // reloaded straight after, so it does not keep counting rows that no longer exist; the pager
    // is reset last, on an empty list.
    rows_.records.clear();
    if (auto table = tableView()) table->reloadData();
    // From page 1 on no anchor, the footer free again, the tab left's answers dropped.
    if (pages_) pages_->reset();
}

void KQFocusAndFansController::loadMoreData() {
    if (pages_) pages_->loadMore();
}

// Copies the relation to each record with the same id, so a user listed twice stays consistent.
// The table is not reloaded: the tapped cell redraws its own button, and other rows show the value
// when they are next bound.
void KQFocusAndFansController::changeState(const std::shared_ptr<KQFocusAndFansModel>& changed) {
    if (!changed) return;
    for (const auto& record : rows_.records)
        if (record->id == changed->id) record->isAttention = changed->isAttention;
}

void KQFocusAndFansController::openHomePage(const KQFocusAndFansModel& model) {
    auto page = std::make_shared<KQPersonalHomePageController>();
    page->setHomeID(!model.fansId.empty() ? model.fansId : model.attentionId);
    // Without a navigation controller there is nowhere to push, and the new page is released when
    // this returns.
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

/*
 * Shows the categories of chat rooms in a table, below a place for an ad that has no height until
 * a banner arrives. Two independent loads start when the view loads: reloadFriendData fills
 * chatroomTypes_ and reloads the table, and loadBanner opens or closes the ad's place through
 * setAdViewHeight. Only the category load is repeated by pull-to-refresh. The table callbacks read
 * chatroomTypes_, and a tap hands the chosen category's picture and name to the room list before
 * pushing it.
 */
#include "Classes/Messaging/ChatroomTypeListViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/ChatroomListTableViewCell.h"
#include "Classes/Messaging/ChatroomListViewController.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/TypeTableViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

// The ad's place and the table are built before the two loads start, because setAdViewHeight does
// nothing unless both exist.
void ChatroomTypeListViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    auto ad = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, 0));
    ad->setAccessibilityLabel("adView");
    ad->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(ad);
    // Only a weak pointer is kept: the root view owns the place once it is added, and adView()
    // gives null after it has gone.
    adView_ = ad;

    auto table = makeTable(ui::Rect::make(0, 0, width, root->bounds().height()));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityLabel("tableView");
    table->rowHeight = ChatroomListTableViewCell::kHeight;
    // An empty footer keeps the table from drawing separator lines below the last category.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = {};
    table->layoutMargins = {};
    ChatroomListTableViewCell::registerWithTable(*table);
    table->setRefreshHeader(
        KQHeaderRefresh::make(base::whileAlive(*this, &ChatroomTypeListViewController::reloadFriendData)));
    reloadFriendData();
    loadBanner();
}

double ChatroomTypeListViewController::adViewHeight() const {
    auto ad = adView();
    return ad ? ad->frame().size.height : 0;
}

// Moves the border between ad and table so that together they fill the view. In a view 600 high, a
// height of 100 puts the table at y 100 with 500 left for it; a height of 0 gives it all 600 from
// the top.
void ChatroomTypeListViewController::setAdViewHeight(double height) {
    auto ad = adView();
    auto table = tableView();
    if (!ad || !table) return;
    ui::Rect frame = ad->frame();
    frame.size.height = height;
    ad->setFrame(frame);
    const double total = view()->bounds().height();
    ui::Rect listFrame = table->frame();
    listFrame.origin.y = height;
    listFrame.size.height = total - height;
    table->setFrame(listFrame);
}

void ChatroomTypeListViewController::loadBanner() {
    // Owned by the screen, since the banner joins the view tree only when there is something to
    // show and would otherwise be gone at the end of this method.
    banner_ = KQADView::newKQADView();
    const double width = ui::Screen::main().bounds().width();
    const double height = KQADView::heightWithWidth(width);
    // The closure below is handed to the banner itself, so it refers to it weakly; a strong
    // pointer kept there would make the banner hold itself alive.
    std::weak_ptr<KQADView> weakBanner = banner_;
    auto show = base::whileAlive(*this, [weakBanner, width, height](ChatroomTypeListViewController& page) {
        auto banner = weakBanner.lock();
        auto ad = page.adView();
        if (!banner || !ad) return;
        // The place is opened first, then the banner is laid into it at the same height, so it
        // does not cover the table.
        page.setAdViewHeight(height);
        banner->setFrame(ui::Rect::make(0, 0, width, height));
        ad->addSubview(banner);
    });
    // Without a banner the place is closed again and the table takes the full height.
    auto hide =
        base::whileAlive(*this, [](ChatroomTypeListViewController& page) { page.setAdViewHeight(0); });
    banner_->adWithType(kAdType, kAdOrderId, std::move(show), std::move(hide));
}

void ChatroomTypeListViewController::reloadFriendData() {
    KQPagedList::requestFirstPage(
        TypeTableViewController::industryClassesPolicy(), {},
        base::whileAlive(*this,
                         [](ChatroomTypeListViewController& page, const nlohmann::json& envelope) {
                             // Comes before the test for acceptance, so the early return on a
                             // refusal cannot leave the header spinning.
                             page.endRefreshing();
                             // Only an accepted answer replaces the categories.
                             if (!KQBackendRequest::accepted(envelope)) return;
                             page.chatroomTypes_.clear();
                             // The rows point into the envelope, so copies are stored that outlast
                             // this call.
                             for (const auto* row : ContactsRequests::rowsOf(envelope))
                                 page.chatroomTypes_.push_back(*row);
                             if (auto table = page.tableView()) table->reloadData();
                         }),
        base::whileAlive(*this, [](ChatroomTypeListViewController& page) { page.endRefreshing(); }));
}

// Also reached from the first load, which no pull started; table and header are both tested before
// use.
void ChatroomTypeListViewController::endRefreshing() {
    if (auto table = tableView(); table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
}

int ChatroomTypeListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(chatroomTypes_.size());
}

std::shared_ptr<ui::TableViewCell> ChatroomTypeListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ChatroomListTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ChatroomListTableViewCell::kReuseIdentifier));
    // The table has no cell to reuse at first, so one is made.
    if (!cell) cell = ChatroomListTableViewCell::make();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < chatroomTypes_.size()) {
        const auto& entry = chatroomTypes_[row];
        // Popular arrives as text and is read as a number: "1" sets the flag, while "0", empty or
        // non-numeric text clears it.
        cell->bind(KQBackendRequest::text(entry, "ClassPath"), KQBackendRequest::text(entry, "Name"), "",
                   std::atoi(KQBackendRequest::text(entry, "Popular").c_str()) != 0);
    }
    return cell;
}

std::optional<double> ChatroomTypeListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                       const ui::IndexPath&) {
    return ChatroomListTableViewCell::kHeight;
}

void ChatroomTypeListViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                               ui::TableViewCell& cell,
                                                                               const ui::IndexPath&) {
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void ChatroomTypeListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    // Done before the checks below, so the highlight fades even when no screen can be opened.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto rooms = chatSceneAs<ChatroomListViewController>("ChatroomListViewController");
    auto navigation = navigationController();
    if (row >= chatroomTypes_.size() || !rooms || !navigation) return;
    // Both values have to be in place before the push, because the room list expects them before
    // its view loads.
    rooms->typeImgPath = KQBackendRequest::text(chatroomTypes_[row], "ClassPath");
    rooms->typeName = KQBackendRequest::text(chatroomTypes_[row], "Name");
    navigation->pushViewController(rooms, true);
}

/*
 * Shows fixed service rows above the user's friends and opens a conversation or another page for
 * the row tapped. Each appearance, pull or search sends one request; its answer replaces the
 * friend rows, feeds the shared chat data and reloads the table, whose counts and cells are read
 * back from the same vector. The same class serves as its own search page: Return on the ordinary
 * page pushes a second instance with the search flag and text set, and that instance searches in
 * place. The flag also picks the button's action and the second header.
 */
#include "Classes/Messaging/FriendListViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/FriendListTableViewCell.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kFriendServicesSection = 0;
constexpr int kFriendServiceConversationType = 5;
constexpr int kFriendConversationType = 1;

// All friends in one page, filtered by name.
const KQPagePolicy& friendsPolicy() {
    // Built at the first call and shared by later loads. One request asks for up to 10000 entries
    // and no further page follows, so the table needs no paging state.
    static const KQPagePolicy policy{
        .service = KQService::Contacts,
        .controller = ContactsRequests::kController,
        .action = "GetMyGoodFriend",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = 10000,
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
    };
    return policy;
}

// Splits a 24-bit value into its bytes: 0x4490C2 gives red 68, green 144 and blue 194.
ui::Color friendServiceColor(unsigned rgb) {
    return ui::Color::rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string friendEntryText(const nlohmann::json& entry, const char* key) {
    return KQBackendRequest::text(entry, key);
}

// The label is inset by 10 points on both sides, so a 375-point table gives it 355. The identifier
// becomes the accessibility label, which tells the headers apart independently of their titles.
std::shared_ptr<ui::View> friendSectionHeader(const std::string& identifier, const std::string& title,
                                              double width) {
    auto header = std::make_shared<ui::View>(
        ui::Rect::make(0, 0, width, FriendListViewController::kSectionHeaderHeight));
    header->setAccessibilityLabel(identifier);
    header->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto label = KQFormControls::label(
        *header, "titleLab",
        ui::Rect::make(10, 0, width - 20, FriendListViewController::kSectionHeaderHeight), 13,
        ui::Color::rgb255(130, 130, 130));
    label->setText(title);
    return header;
}

}  // namespace

const std::vector<FriendListViewController::OnlineService>& FriendListViewController::onlineServices() {
    // The order here is the order of the rows, and a tapped row indexes straight into this list.
    // The first three share one id, so their conversations have the same target and differ in the
    // name and title shown.
    static const std::vector<OnlineService> services{
        {ChatDataSource::kAppCustomerServiceId, "企业招聘", "(发布职位的资讯)", "chat_qyzp", 0x4490C2},
        {ChatDataSource::kAppCustomerServiceId, "广告业务", "(广告招商合作)", "chat_ggyw", 0x46CEA6},
        {ChatDataSource::kAppCustomerServiceId, "客服帮助", "(及时解决您的问题)", "chat_kfbz", 0xFFA302},
        {kContactsFriendsId, "好友推荐", "(添加通讯录好友)", "chat_hytj", 0xFF555D},
    };
    return services;
}

void FriendListViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    // Leaves room for the button: at a width of 375 the field spans 10 to 315 and the button 325
    // to 365.
    auto field =
        KQFormControls::field(*root, "seachTextField", ui::Rect::make(10, 7, width - 70, 30), "搜索好友");
    KQFormControls::setSearchIcon(*field);
    field->returnKeyType = ui::ReturnKeyType::Search;
    // A search page starts with the text it was opened with, so the user can refine it.
    if (isSeachStatus) show(field, seachText);
    // Handed over as a weak pointer, so the field does not keep the page alive. shared_from_this()
    // requires the page to be owned by a shared_ptr by the time its view loads.
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(
        std::dynamic_pointer_cast<FriendListViewController>(shared_from_this())));
    seachTextField_ = field;

    // One button with two roles: it leaves the page in search state and opens the user search
    // otherwise. The choice is made here once, which is why the flag has to be set before the view
    // loads.
    auto right = KQFormControls::button(
        *root, "rightBtn", ui::Rect::make(width - 50, 7, 40, 30), "",
        isSeachStatus ? KQFormControls::action(*this, &FriendListViewController::cancelBtnClick)
                      : KQFormControls::action(*this, &FriendListViewController::addFriendBtnClick));
    right->setBackgroundImage(ui::Image::named(isSeachStatus ? "chat_cancelBtn" : "chat_addBtn"));
    rightBtn_ = right;

    // Takes what is left below the 44-point bar; a root 600 points high gives a table of 556.
    auto table = makeTable(ui::Rect::make(0, kBarHeight, width, root->bounds().height() - kBarHeight));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityLabel("friendTableView");
    table->rowHeight = kRowHeight;
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = {};
    table->layoutMargins = {};
    FriendListTableViewCell::registerWithTable(*table);
    table->setRefreshHeader(
        KQHeaderRefresh::make(base::whileAlive(*this, &FriendListViewController::reloadFriendData)));
}

void FriendListViewController::viewDidAppear(bool animated) {
    KQTableScreen::viewDidAppear(animated);
    // The first load starts here too, so viewDidLoad sends none. Coming back from a conversation
    // or a pushed page asks again.
    reloadFriendData();
}

void FriendListViewController::reloadFriendData() {
    // The search text goes along as the name parameter. The first callback receives the answer;
    // the second has no envelope and just stops the refresh header, so the rows already shown
    // stay. Both are bound to the page's lifetime, since an answer may come after the page was
    // popped.
    KQPagedList::requestFirstPage(
        friendsPolicy(), {.leading = {{"name", seachText}}},
        base::whileAlive(*this, [](FriendListViewController& page,
                                   const nlohmann::json& envelope) { page.friendsAnswered(envelope); }),
        base::whileAlive(*this, [](FriendListViewController& page) { page.endRefreshing(); }));
}

void FriendListViewController::friendsAnswered(const nlohmann::json& envelope) {
    // Any answer replaces the friends; only an accepted one brings any.
    friends_.clear();
    if (KQBackendRequest::accepted(envelope)) {
        // The rows are pointers, so each entry is copied: friends_ has to outlast the envelope.
        for (const auto* row : ContactsRequests::rowsOf(envelope)) friends_.push_back(*row);
        ChatDataSource::shareInstance().takeFriends(envelope);
    }
    // Runs after a refusal as well. The row count comes from friends_, so the table must be told
    // of an emptied list too.
    if (auto table = tableView()) table->reloadData();
    endRefreshing();
}

void FriendListViewController::endRefreshing() {
    // Both the table and its header may be missing, for instance when an answer is handed in
    // before the view has loaded.
    if (auto table = tableView(); table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
}

void FriendListViewController::addFriendBtnClick() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto search =
        storyboard ? storyboard->instantiateViewControllerWithIdentifier("UserSeachViewController") : nullptr;
    // Pushes nothing when the storyboard, the scene or the navigation controller is missing.
    if (auto navigation = navigationController(); search && navigation)
        navigation->pushViewController(search, true);
}

void FriendListViewController::cancelBtnClick() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int FriendListViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Stays at two with no friends loaded, so the second header remains above an empty section.
    return 2;
}

int FriendListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    return static_cast<int>(section == kFriendServicesSection ? onlineServices().size() : friends_.size());
}

std::shared_ptr<ui::TableViewCell> FriendListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Falls back to a cell built directly when the table returns none or one of another class.
    auto cell = std::dynamic_pointer_cast<FriendListTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(FriendListTableViewCell::kReuseIdentifier));
    if (!cell) cell = FriendListTableViewCell::make();
    auto portrait = cell->imgView();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A recycled cell may come from the other section, so both branches set the texts, content
    // mode, background and accessory. Leaving one out would let, say, a service's arrow or colour
    // appear on a friend. A row outside both lists gets the cell without new content.
    if (indexPath.section == kFriendServicesSection && row < onlineServices().size()) {
        const auto& service = onlineServices()[row];
        cell->nameLab()->setText(service.name);
        cell->infoLab()->setText(service.info);
        // A 20-point glyph in the middle of its coloured round.
        portrait->setContentMode(ui::ContentMode::Center);
        portrait->setImage(ui::Image::named(service.headPath));
        portrait->setBackgroundColor(friendServiceColor(service.color));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else if (row < friends_.size()) {
        const auto& entry = friends_[row];
        cell->nameLab()->setText(friendEntryText(entry, "FriendName"));
        // Clears the info text a service row may have left behind.
        cell->infoLab()->setText("");
        // A portrait of any size fills its round, as everywhere else.
        portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
        portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
        // The frame's size, 30 by 30 points, goes along as the box for the picture.
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, friendEntryText(entry, "FriendHeadPath"),
                                                        ui::ImageBox(portrait->frame().size));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    return cell;
}

std::optional<double> FriendListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> FriendListViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::shared_ptr<ui::View> FriendListViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                    int section) {
    const double width = tableView.bounds().width();
    // The services header is the same in both states; the second one names either the user's
    // friends or the search results.
    if (section == kFriendServicesSection)
        return friendSectionHeader("onlineServicesHeadView", "在线服务", width);
    return isSeachStatus ? friendSectionHeader("searchResultsHeadView", "搜索结果", width)
                         : friendSectionHeader("friendsHeadView", "我的好友", width);
}

void FriendListViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                         ui::TableViewCell& cell,
                                                                         const ui::IndexPath&) {
    // Repeats on each cell the zero insets that viewDidLoad gives the table.
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void FriendListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    // Done before anything opens, so the row is not left highlighted when the user returns.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The bounds checks ignore a tap on a row that the current lists do not hold.
    if (indexPath.section == kFriendServicesSection) {
        if (row < onlineServices().size()) openService(onlineServices()[row]);
    } else if (row < friends_.size()) {
        openFriend(friends_[row]);
    }
}

void FriendListViewController::openService(const OnlineService& service) {
    auto navigation = navigationController();
    // Tested first because this id names a function and not a user; further down it would become
    // the target of a conversation.
    if (service.id == kContactsFriendsId) {
        auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
        auto matching =
            storyboard
                ? storyboard->instantiateViewControllerWithIdentifier("AddContactsFriendsTableViewController")
                : nullptr;
        if (matching && navigation) navigation->pushViewController(matching, true);
        return;
    }
    // An entry without an id gets a notice and no page, so a conversation is not opened without a
    // target.
    if (service.id.empty()) {
        ui::AlertView::make("提示", "此功能暂未开通", {}, "确定")->show();
        return;
    }
    // Services use the general conversation page with their own type, while openFriend uses the
    // friend page with another.
    auto conversation = std::make_shared<VXConversationViewController>();
    conversation->setConversationType(kFriendServiceConversationType);
    conversation->setTargetId(service.id);
    conversation->setUserName(service.name);
    conversation->setTitle(service.name);
    if (navigation) navigation->pushViewController(conversation, true);
}

void FriendListViewController::openFriend(const nlohmann::json& entry) {
    auto conversation = std::make_shared<FriendConversationViewController>();
    conversation->setConversationType(kFriendConversationType);
    // The entry's id addresses the conversation; the name serves for both the user name and the
    // title.
    conversation->setTargetId(friendEntryText(entry, "FriendId"));
    conversation->setUserName(friendEntryText(entry, "FriendName"));
    conversation->setTitle(friendEntryText(entry, "FriendName"));
    if (auto navigation = navigationController()) navigation->pushViewController(conversation, true);
}

void FriendListViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Scrolling the list puts the keyboard away.
    view()->endEditing(true);
}

bool FriendListViewController::textFieldShouldReturn(ui::TextField& field) {
    field.endEditing(true);
    // On a search page Return reuses the page: the new text replaces the old one and the friends
    // are loaded again, so repeated searches do not pile up pages.
    if (isSeachStatus) {
        seachText = field.text();
        reloadFriendData();
        return false;
    }
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    // The cast gives null if the scene is of another class, and the check below then leaves the
    // current page as it is.
    auto search = storyboard
                      ? std::dynamic_pointer_cast<FriendListViewController>(
                            storyboard->instantiateViewControllerWithIdentifier("FriendListViewController"))
                      : nullptr;
    auto navigation = navigationController();
    if (!search || !navigation) return false;
    // Text and flag must be set before the push, because viewDidLoad reads both. Typing "Li" here
    // opens a page whose field shows "Li" and whose first appearance sends it as the name.
    search->seachText = field.text();
    search->isSeachStatus = true;
    search->setTitle("搜索好友");
    navigation->pushViewController(search, true);
    return false;
}

/*
 * Shows the pending friend requests or group join requests in one table and lets the user accept,
 * refuse or clear them. Two buttons choose the list: switchNotice empties the chosen one and
 * load() fetches it whole, while a counter per list lets an outdated answer be recognised. The two
 * lists are kept apart, so a load, answer or clearing acts on the list it was started for even if
 * the other is showing by then. The table reads whichever list shown() gives, one section per
 * request, and is reloaded after each change to a list.
 */
#include "Classes/Messaging/MessageNotificationViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/AgreeOrRejectTableViewCell.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/NoticeTableViewCell.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// The table starts one point below this height, leaving a thin line of the background between the
// buttons and the rows.
constexpr double kSwitchHeight = 40;
constexpr const char* kLoadingText = "正在查询";
constexpr const char* kAnsweringText = "正在操作";
constexpr const char* kAnswered = "操作成功!";

// Each list comes whole, as one page.
KQPagePolicy requestsPolicy(const char* action, int pageSize) {
    // Both lists share this policy apart from the action and the page size. With loadsMore off,
    // the page size is also the largest number of requests asked for.
    KQPagePolicy policy;
    policy.service = KQService::Contacts;
    policy.controller = ContactsRequests::kController;
    policy.action = action;
    policy.style = KQPagePolicy::Style::PageIndexMore;
    policy.lowerCamelPagingKeys = true;
    policy.pageSize = pageSize;
    policy.loadsMore = false;
    return policy;
}

const KQPagePolicy& friendRequests() {
    // A function-local static is built on the first call and reused by later loads.
    static const KQPagePolicy policy = requestsPolicy("GetGoodFriendsApplication", 10000);
    return policy;
}

const KQPagePolicy& joinRequests() {
    static const KQPagePolicy policy = requestsPolicy("GetApplyForJoinGroupItems", 1000);
    return policy;
}

std::string text(const nlohmann::json& row, const char* key) {
    return KQBackendRequest::text(row, key);
}

// Makes a list button without a frame; viewDidLayoutSubviews places it. The selected colour is set
// here, so switchNotice only has to flip the selected state.
std::shared_ptr<ui::Button> switchButton(ui::View& parent, const std::string& outlet, const std::string& title,
                                         int tag) {
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityLabel(outlet);
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(ui::Color::rgb255(89, 87, 87), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::rgb255(232, 64, 60), ui::ControlStateSelected);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setBackgroundColor(ui::Color::white());
    parent.addSubview(button);
    return button;
}

}  // namespace

void MessageNotificationViewController::viewDidLoad() {
    setTitle("消息通知");
    view()->setBackgroundColor(ui::Color::groupTableViewBackground());
    // The screen keeps the buttons and the buttons keep their callbacks, so the callbacks take a
    // weak pointer to avoid a cycle.
    std::weak_ptr<MessageNotificationViewController> weak =
        std::static_pointer_cast<MessageNotificationViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(kClearTitle, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->clearNotification();
    }));

    friendsBtn_ = switchButton(*view(), "FriendsNoticeBtn", "好友申请", kFriendsTag);
    groupsBtn_ = switchButton(*view(), "GroupNoticeBtn", "入群申请", kGroupsTag);
    // Both buttons share one handler, which tells them apart by tag.
    for (const auto& button : {friendsBtn_, groupsBtn_})
        button->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->switchNotice(static_cast<ui::Button&>(sender));
        });
    table_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    table_->setAccessibilityLabel("tableView");
    // Both cell types must be registered before rows are built, since the row method dequeues them
    // by identifier and casts the result.
    NoticeTableViewCell::registerWithTable(*table_);
    AgreeOrRejectTableViewCell::registerWithTable(*table_);
    view()->addSubview(table_);
    // Called by hand so the buttons and the table have frames before the first list is chosen.
    viewDidLayoutSubviews();

    // Goes through the same path as a touch, so the first list is selected, emptied and loaded in
    // one step. The flag is read here, so whoever opens the screen must set it before the view
    // loads, as goMSG does before its push.
    switchNotice(defaultSelectedGroupNoticeBtn ? *groupsBtn_ : *friendsBtn_);
    auto self = std::static_pointer_cast<MessageNotificationViewController>(shared_from_this());
    // The table gets weak pointers, because the screen already owns the table.
    table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    table_->setTableFooterView(std::make_shared<ui::View>());
}

// The checks allow a layout pass before viewDidLoad has made the controls.
void MessageNotificationViewController::viewDidLayoutSubviews() {
    const ui::Rect bounds = view()->bounds();
    const double half = bounds.size.width / 2;
    if (friendsBtn_) friendsBtn_->setFrame(ui::Rect::make(0, 0, half, kSwitchHeight));
    // Takes what is left after the first half, so the two buttons together span the full width.
    if (groupsBtn_) groupsBtn_->setFrame(ui::Rect::make(half, 0, bounds.size.width - half, kSwitchHeight));
    // In a view 600 high the table starts at 41 and is 559 high; the max keeps the height from
    // going negative in a view shorter than 41.
    if (table_)
        table_->setFrame(ui::Rect::make(0, kSwitchHeight + 1, bounds.size.width,
                                        std::max(0.0, bounds.size.height - kSwitchHeight - 1)));
}

void MessageNotificationViewController::switchNotice(ui::Button& sender) {
    // Touching the button of the list already shown neither empties nor reloads it.
    if (tabIndex_ == sender.tag()) return;
    friendsBtn_->setSelected(false);
    groupsBtn_->setSelected(false);
    sender.setSelected(true);
    tabIndex_ = sender.tag();
    // Read after tabIndex_ has changed, so it names the newly chosen list. That list is emptied
    // before loading because the answer appends its rows; keeping the old ones would show requests
    // twice.
    const bool friends = showsFriends();
    (friends ? friends_ : groups_).clear();
    load(friends);
    // Shows the chosen list at once in place of the other one's rows; the table is reloaded again
    // when the answer comes.
    table_->reloadData();
}

void MessageNotificationViewController::loadFriendsNotice() {
    load(true);
}

void MessageNotificationViewController::loadGroupNotice() {
    load(false);
}

void MessageNotificationViewController::load(bool friends) {
    KQProgressHUD::showMessage(kLoadingText);
    std::weak_ptr<MessageNotificationViewController> weak =
        std::static_pointer_cast<MessageNotificationViewController>(shared_from_this());
    // Numbers this load within its own list. If friends load 1 is still running when the user
    // switches to the groups and back, load 2 starts and the counter reads 2, so answer 1 is
    // dropped. Loading the groups leaves the friends counter alone.
    const uint64_t ticket = ++(friends ? friendsLoads_ : groupsLoads_);
    // A list switched away from and back to while its load ran was emptied and asked again:
    // only the latest load's answer fills it, and shows or hides the HUD it shows too.
    auto replaced = [friends, ticket](const MessageNotificationViewController& screen) {
        return (friends ? screen.friendsLoads_ : screen.groupsLoads_) != ticket;
    };
    KQPagedList::requestFirstPage(
        friends ? friendRequests() : joinRequests(), {},
        [weak, friends, replaced](const nlohmann::json& envelope) {
            auto self = weak.lock();
            // A screen that is gone does not count as replaced: the HUD is still hidden below, as
            // it would otherwise stay up with nobody to remove it.
            if (self && replaced(*self)) return;
            KQProgressHUD::hideHUD();
            if (!self) return;
            // A refused answer leaves the list as it stands and shows the refusal instead.
            if (!KQBackendRequest::accepted(envelope)) return KQBackendRequest::showRefusal(envelope);
            // Into the list this load was for, even when the other one shows by now.
            auto& list = friends ? self->friends_ : self->groups_;
            for (const auto* row : ContactsRequests::rowsOf(envelope)) list.push_back(*row);
            self->table_->reloadData();
        },
        [weak, replaced] {
            // A failed load follows the same rule as an answered one: once a newer load of that
            // list has begun, it neither touches the HUD nor reports the network.
            if (auto self = weak.lock(); self && replaced(*self)) return;
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}

// A group id makes this the answer to a join request, and nullopt the answer to a friend request.
// That choice decides the headers, the action and, on success, the list the row is taken from.
void MessageNotificationViewController::answerRequest(const std::string& requester,
                                                      const std::optional<std::string>& group, int isPass) {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("isPass", std::to_string(isPass));
    std::string action = "CheckGoodFriendsApplication";
    // Tests whether a group was given, not its text, so an empty id still counts as a join
    // request.
    if (group) {
        headers.emplace_back("applyUserId", requester);
        headers.emplace_back("groupId", *group);
        action = "CheckJoinVexaroGroup";
    } else {
        headers.emplace_back("fromUserId", requester);
    }
    KQRequest request{KQService::Contacts, ContactsRequests::kController, action, std::move(headers)};
    request.busyText = kAnsweringText;
    // Joins both ids so that different requests get different keys: user 7 asking to be a friend
    // gives "7|", and the same user asking to join group 12 gives "7|12".
    request.oneAtATime = requester + "|" + group.value_or("");
    KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [requester, group](MessageNotificationViewController& self, const nlohmann::json&) {
            KQProgressHUD::showSuccess(kAnswered);
            // The list may have been reloaded in another order meanwhile: the
            // answered request goes by who asked, not by where it stood.
            auto& list = group ? self.groups_ : self.friends_;
            auto answered = std::find_if(list.begin(), list.end(), [&](const nlohmann::json& row) {
                // One user may ask to join several groups, so a join request is matched on both
                // ids: with rows for user 7 in groups 9 and 12, answering for group 12 removes
                // only the second.
                return group ? text(row, "UserId") == requester && text(row, "GroupId") == *group
                             : text(row, "FromUserId") == requester;
            });
            // The row may already be gone after a reload or a clearing, and erasing end() would be
            // undefined behaviour.
            if (answered != list.end()) list.erase(answered);
            self.table_->reloadData();
        });
}

void MessageNotificationViewController::clearNotification() {
    // Taken at the touch and captured below, so the action sent and the list emptied match even if
    // the user switches lists before the answer.
    const bool friends = showsFriends();
    KQRequest request{KQService::Contacts, ContactsRequests::kController,
                      friends ? "ClearGoodFriendsApplication" : "ClearJoinVexaroGroup",
                      ContactsRequests::accountHeaders()};
    request.busyText = kAnsweringText;
    // Takes the full answer instead of accepted ones only, because this method tells a missing
    // network from a refusal and shows its own message for each. The list is emptied only after
    // the backend has accepted.
    KQBackendRequest::send(*this, std::move(request), [friends](MessageNotificationViewController& self,
                                                                const KQAnswer& answer) {
        if (answer.outcome == KQRequestOutcome::NoNetwork) return KQProgressHUD::showNotNetWork();
        if (!answer.accepted()) return KQProgressHUD::showError(kClearFailed);
        // The list that was cleared, whichever shows now.
        (friends ? self.friends_ : self.groups_).clear();
        self.table_->reloadData();
    });
}

int MessageNotificationViewController::numberOfSectionsInTableView(ui::TableView&) {
    // A request is a section of its own, so the section number is its index in the shown list.
    return static_cast<int>(shown().size());
}

int MessageNotificationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // Row 0 describes the request and row 1 holds the controls that answer it; the height and cell
    // methods depend on this split.
    return 2;
}

std::optional<double> MessageNotificationViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? NoticeTableViewCell::kHeight : AgreeOrRejectTableViewCell::kHeight;
}

std::optional<double> MessageNotificationViewController::tableViewHeightForFooterInSection(ui::TableView&,
                                                                                          int section) {
    // The gap separates requests, so the last one has none: with 3 requests, sections 0 and 1 get
    // a footer and section 2 gets 0.
    return section + 1 < static_cast<int>(shown().size()) ? kFooterHeight : 0;
}

std::shared_ptr<ui::View> MessageNotificationViewController::tableViewViewForFooterInSection(ui::TableView&, int) {
    auto gap = std::make_shared<ui::View>();
    gap->setBackgroundColor(ui::Color::groupTableViewBackground());
    return gap;
}

std::shared_ptr<ui::TableViewCell> MessageNotificationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto& list = shown();
    const int index = indexPath.section;
    // Guards the indexing below against a section that is no longer in the list.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    const nlohmann::json& row = list[static_cast<size_t>(index)];
    const bool friends = showsFriends();
    if (indexPath.row == 0) {
        auto cell = std::static_pointer_cast<NoticeTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(NoticeTableViewCell::kReuseIdentifier));
        cell->setTag(index);
        auto portrait = cell->imgView();
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, text(row, "UserHeadPath"),
                                                        ui::ImageBox(portrait->frame().size));
        // The two lists name the requester by different keys: FromUserName and FromUserId for
        // friend requests, UserName and UserId for join requests.
        cell->nameLab()->setText(text(row, friends ? "FromUserName" : "UserName"));
        cell->actionLab()->setText(friends ? std::string("添加你为好友") : "申请加入 " + text(row, "GroupName"));
        cell->infoLab()->setText(text(row, "Verification"));
        return cell;
    }
    auto cell = std::static_pointer_cast<AgreeOrRejectTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(AgreeOrRejectTableViewCell::kReuseIdentifier));
    cell->setTag(index);
    // The cell carries the ids of its request, not just its position, since positions shift when a
    // row is removed.
    cell->ID = text(row, friends ? "FromUserId" : "UserId");
    // Assigned for both lists so that a reused cell does not keep the group of an earlier join
    // request. Here too nullopt stands for a friend request, as in answerRequest.
    cell->groupID = friends ? std::nullopt : std::optional<std::string>(text(row, "GroupId"));
    return cell;
}

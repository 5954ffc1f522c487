/*
 * Runs the screen that lists the user's groups. The constructor tells the base class how to make,
 * fill and open a row, and viewDidLoad builds the search bar, the table and the banner request.
 * Loading goes from reloadGroupData to groupsAnswered, which replaces rows_.records, redraws the
 * table and passes the groups on to ChatDataSource. The banner callbacks change adViewHeight_, and
 * layOut places the controls from it. The other handlers push further screens on the navigation
 * controller.
 */
#include "Classes/Messaging/GroupListViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kGroupListAdOrder = "0";
constexpr double kGroupListButtonWidth = 40;

}  // namespace

// The select callback captures a plain this, so it must not be kept anywhere that outlives the
// screen.
GroupListViewController::GroupListViewController()
    : KQRecordTableController(
          {.reuseIdentifier = GroupListTableViewCell::kReuseIdentifier,
           .make = [] { return GroupListTableViewCell::make(); },
           .bind = [](GroupListTableViewCell& cell, const std::shared_ptr<GroupModel>& group,
                      const ui::IndexPath&) { cell.show(*group); },
           .rowHeight = GroupListTableViewCell::kHeight,
           .select = [this](const std::shared_ptr<GroupModel>& group,
                            const ui::IndexPath&) { openGroup(*group); }}) {}

void GroupListViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    // On a view 375 wide the field is 305 wide and ends at 315, and the button runs from 325 to
    // 365, leaving gaps of 10.
    auto field = KQFormControls::field(
        *root, "seachTextField", ui::Rect::make(10, 7, width - 30 - kGroupListButtonWidth, 30), "搜索群组");
    KQFormControls::setSearchIcon(*field);
    field->returnKeyType = ui::ReturnKeyType::Search;
    // shared_from_this needs the screen to be owned by a shared_ptr already and throws otherwise,
    // so the view must not be loaded from a constructor or for a stack object. The cast is there
    // to reach the delegate interface, and the weak pointer keeps the field from owning its
    // screen.
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(
        std::dynamic_pointer_cast<GroupListViewController>(shared_from_this())));
    seachTextField_ = field;
    auto create = KQFormControls::button(
        *root, "createGroupBtn",
        ui::Rect::make(width - 10 - kGroupListButtonWidth, 7, kGroupListButtonWidth, 30), "",
        KQFormControls::action(*this, &GroupListViewController::createGroupBtnClick));
    create->setBackgroundImage(ui::Image::named("chat_addBtn"));
    createGroupBtn_ = create;

    auto table = makeTable(ui::Rect::make(0, kBarHeight, width, root->bounds().height() - kBarHeight));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(GroupListTableViewCell::kHeight);
    table->setAccessibilityLabel("groupTableView");
    table->setBackgroundColor(ui::Color::white());
    GroupListTableViewCell::registerWithTable(*table);
    table->setRefreshHeader(
        KQHeaderRefresh::make(base::whileAlive(*this, &GroupListViewController::reloadGroupData)));
    // Last, because the banner callbacks end in layOut, which skips controls that do not exist
    // yet.
    addAdView();
}

void GroupListViewController::addAdView() {
    adView_ = KQADView::newKQADView();
    const double width = ui::Screen::main().bounds().width();
    const double height = KQADView::heightWithWidth(width);
    // The callback is handed to the banner itself, so a strong capture could make the banner keep
    // itself alive.
    std::weak_ptr<KQADView> weakBanner = adView_;
    adView_->adWithType(kAdType, kGroupListAdOrder,
                        base::whileAlive(*this,
                                         [weakBanner, width, height](GroupListViewController& screen) {
                                             auto banner = weakBanner.lock();
                                             if (!banner) return;
                                             // Set before layOut runs, since layOut reads the
                                             // height from this member. The banner covers the top
                                             // strip that the other controls then vacate.
                                             screen.adViewHeight_ = height;
                                             banner->setFrame(ui::Rect::make(0, 0, width, height));
                                             screen.view()->addSubview(banner);
                                             screen.layOut();
                                         }),
                        base::whileAlive(*this, [](GroupListViewController& screen) {
                            // Without an ad the room goes back to 0, which puts the field at y = 7
                            // and the table at 44.
                            screen.adViewHeight_ = 0;
                            screen.layOut();
                        }));
}

// The field and the list move down by the banner's room.
void GroupListViewController::layOut() {
    // Positions are worked out from adViewHeight_ and not from the current frames, so repeated
    // calls do not add up. With a banner 100 high in a view of 600, the field and button go to y =
    // 107 and the table to 144 with a height of 456.
    const ui::Rect bounds = view()->bounds();
    if (auto field = seachTextField()) {
        auto frame = field->frame();
        frame.origin.y = adViewHeight_ + 7;
        field->setFrame(frame);
    }
    if (auto button = createGroupBtn()) {
        auto frame = button->frame();
        frame.origin.y = adViewHeight_ + 7;
        button->setFrame(frame);
    }
    const double top = adViewHeight_ + kBarHeight;
    if (auto table = tableView())
        table->setFrame(ui::Rect::make(0, top, bounds.width(), bounds.height() - top));
}

void GroupListViewController::viewDidAppear(bool animated) {
    KQTableScreen::viewDidAppear(animated);
    // Coming back from a pushed screen lands here too, so changes made to a group there show up in
    // the list.
    reloadGroupData();
}

void GroupListViewController::reloadGroupData() {
    // The first callback gets any answer that arrives, accepted or not, and leaves the check to
    // groupsAnswered; the second has no envelope to look at and only stops the refresh header.
    KQPagedList::requestFirstPage(
        ContactsRequests::wholeList("GetMyChatGroup"), {},
        base::whileAlive(*this, [](GroupListViewController& page,
                                   const nlohmann::json& envelope) { page.groupsAnswered(envelope); }),
        base::whileAlive(*this, [](GroupListViewController& page) { page.endRefreshing(); }));
}

void GroupListViewController::groupsAnswered(const nlohmann::json& envelope) {
    // Only an accepted answer replaces the groups; any other keeps what is shown.
    if (KQBackendRequest::accepted(envelope)) {
        const auto userInfo = envelope.find("userInfo");
        // An answer without userInfo is passed on as a JSON null, because dereferencing the end
        // iterator would be undefined. The table is reloaded right after the records change so
        // that its rows match them.
        KQTakeRecords(rows_.records, userInfo != envelope.end() ? *userInfo : nlohmann::json(),
                      KQPagedList::Placement::Replace);
        if (auto table = tableView()) table->reloadData();
        auto& provider = ChatDataSource::shareInstance();
        // Every record is dereferenced here, so rows_.records must hold no null pointers.
        for (const auto& group : rows_.records) provider.updateChatDataWithGroupModel(*group);
    }
    // Outside the condition, so the header also stops after a refused answer.
    endRefreshing();
}

void GroupListViewController::endRefreshing() {
    // Does nothing when there is no table or it has no header, so an answer may arrive at any
    // stage of the screen.
    if (auto table = tableView(); table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
}

void GroupListViewController::openGroup(const GroupModel& group) {
    // The conversation gets its type, target and names before it is pushed, so they are in place
    // when its view appears. A missing id or name becomes an empty string, while Purview is handed
    // over as it is.
    auto conversation = std::make_shared<GroupConversationViewController>();
    conversation->setConversationType(kGroupConversationType);
    conversation->setTargetId(group.GroupId.value_or(""));
    conversation->setUserName(group.GroupName.value_or(""));
    conversation->setTitle(group.GroupName.value_or(""));
    conversation->setPurview(group.Purview);
    if (auto navigation = navigationController()) navigation->pushViewController(conversation, true);
}

void GroupListViewController::createGroupBtnClick() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto form = storyboard ? storyboard->instantiateViewControllerWithIdentifier("CreateGroupViewController")
                           : nullptr;
    // Nothing is pushed when the storyboard, the scene or the navigation controller is missing.
    if (auto navigation = navigationController(); form && navigation)
        navigation->pushViewController(form, true);
}

void GroupListViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Ending editing on the whole view closes the keyboard without having to know which field has
    // it.
    view()->endEditing(true);
}

bool GroupListViewController::textFieldShouldReturn(ui::TextField& field) {
    // The keyboard is closed before the search scene slides in. The typed text is not read here;
    // the field only serves as the way into that scene.
    field.endEditing(true);
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto search = storyboard ? storyboard->instantiateViewControllerWithIdentifier("GroupSeachViewController")
                             : nullptr;
    if (auto navigation = navigationController(); search && navigation)
        navigation->pushViewController(search, true);
    // False tells the field to skip its own handling of Return, as the key has been dealt with
    // here.
    return false;
}

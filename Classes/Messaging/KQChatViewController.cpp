/*
 * Runs the chat tab's root screen: a title bar of segment buttons over child screens stacked in
 * one frame, where a button's tag is also the index of its screen. viewDidLoad builds everything,
 * and change() afterwards only flips selected and hidden flags. The request counts arrive through
 * GetChatMsgCount, which stores them, redraws the left icon and passes the total to the unread
 * badge; goMSG later reads the stored counts to pick the list it opens on. The callbacks made here
 * hold the controller weakly, so a late touch or timer does nothing once it is gone.
 */
#include "Classes/Messaging/KQChatViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/TabControlButton.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Timer.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

// Height of the title view and of the segment buttons in it.
constexpr double kBarHeight = 44;
// The width the bar items leave to the title view.
constexpr double kBarItemsWidth = 100;

// Makes one segment's screen from the storyboard. It does not return null, so viewDidLoad can ask
// the result for its view unchecked, and later segments keep their index even when a scene before
// them is missing.
std::shared_ptr<ui::ViewController> chatScene(const std::shared_ptr<ui::Storyboard>& storyboard,
                                              const std::string& identifier) {
    auto screen = storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    // A scene that is not registered leaves its segment empty rather than the tab without one.
    return screen ? screen : std::make_shared<ui::ViewController>();
}

}  // namespace

// The timer exists only once the view has loaded, hence the check. Invalidating it drops a wait
// that would have nothing left to act on.
KQChatViewController::~KQChatViewController() {
    if (contactsTimer_) contactsTimer_->invalidate();
}

// Needs the controller to be owned by a shared_ptr already, because shared_from_this is used for
// the callbacks below.
void KQChatViewController::viewDidLoad() {
    setTitle("聊天");
    const ui::Size screen = ui::Screen::main().bounds().size;

    // The title bar: four equal segment buttons, the first selected and underlined.
    const double segmentWidth = (screen.width - kBarItemsWidth) / 4;
    // On a screen 375 wide the title view is 275 wide and a segment 68.75, so the button with tag
    // 2 starts at x = 137.5.
    auto titleView = std::make_shared<ui::View>(ui::Rect::make(0, 0, screen.width - kBarItemsWidth, kBarHeight));
    for (int tag = 0; tag < 4; ++tag) {
        auto button = std::make_shared<TabControlButton>();
        setButtonStyle(*button);
        // The tag doubles as the index into tabBtns_ and tabViews_; change() relies on the three
        // staying in step.
        button->setTag(tag);
        button->setTitle(std::string(kTitles[tag]));
        button->setFrame(ui::Rect::make(tag * segmentWidth, 0, segmentWidth, kBarHeight));
        // A strong pointer here would form a cycle: the controller keeps the button in tabBtns_
        // and the button keeps the callback.
        std::weak_ptr<KQChatViewController> weak = std::static_pointer_cast<KQChatViewController>(shared_from_this());
        button->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->change(static_cast<TabControlButton&>(sender));
        });
        titleView->addSubview(button);
        tabBtns_.push_back(button);
    }
    // Set by hand rather than through change(), as the child views do not exist yet. It must agree
    // with the loop below, which leaves only view 0 visible.
    tabBtns_.front()->setSelected(true);
    tabBtns_.front()->setShowUnderline(true);
    navigationItem().titleView = titleView;

    setRequestsIcon(kRequestsIcon);
    std::weak_ptr<KQChatViewController> weak = std::static_pointer_cast<KQChatViewController>(shared_from_this());
    auto create = Extension::itemWithTarget(
        this,
        [weak] {
            if (auto self = weak.lock()) self->createChatroomBtnClick();
        },
        "chat_createChatroom", "chat_createChatroom");
    // The first segment is the conversations, so the create button starts hidden; change() shows
    // it when the tag equals kChatroomSegment.
    if (create->customView) create->customView->setHidden(true);
    navigationItem().setRightBarButtonItem(create);

    // The segments' screens, all made now; only the conversations show.
    conversationList_ = std::make_shared<ConversationListViewController>();
    // The conversation list takes index 0 and the storyboard scenes follow as 1 to 3, the same
    // order as kTitles.
    std::vector<std::shared_ptr<ui::ViewController>> children{conversationList_};
    const auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    for (const char* scene : kSegmentScenes) children.push_back(chatScene(storyboard, scene));
    for (size_t i = 0; i < children.size(); ++i) {
        // Asking for the view here makes it at once, for hidden segments as well. The views share
        // one frame and overlap, so the hidden flags alone decide which one is seen.
        auto childView = children[i]->view();
        childView->setFrame(ui::Rect::make(0, 0, screen.width, screen.height));
        childView->setHidden(i != 0);
        tabViews_.push_back(childView);
        view()->addSubview(childView);
        addChildViewController(children[i]);
    }

    // Fires once. The timer is kept in a member so that the destructor can cancel it.
    contactsTimer_ = base::Timer::scheduled(1.0, false, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->addContactsFriends();
    });
}

// Also runs when a pushed screen is closed again, so counts altered on the requests screen are
// fetched afresh on the way back.
void KQChatViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    syncVexaroChatGroup();
    GetChatMsgCount();
}

void KQChatViewController::checkNews() {
    GetChatMsgCount();
}

// Both title colours are set up front, so change() has only to toggle the selected state.
void KQChatViewController::setButtonStyle(TabControlButton& button) {
    button.setTitleColor(ui::Color::rgb255(89, 87, 87), ui::ControlStateNormal);
    button.setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    button.adjustsImageWhenHighlighted = false;
    button.adjustsImageWhenDisabled = false;
}

// Touching the segment already shown still ends editing but goes no further. Otherwise one pass
// over the buttons selects the one whose index equals the tag and clears the others, so exactly
// one stays selected.
void KQChatViewController::change(TabControlButton& sender) {
    view()->endEditing(true);
    if (sender.isSelected()) return;
    const int tag = sender.tag();
    for (size_t i = 0; i < tabBtns_.size(); ++i) {
        const bool chosen = static_cast<int>(i) == tag;
        tabBtns_[i]->setShowUnderline(chosen);
        tabBtns_[i]->setSelected(chosen);
        if (i < tabViews_.size()) tabViews_[i]->setHidden(!chosen);
    }
    if (auto create = createChatroomButton()) create->setHidden(tag != kChatroomSegment);
}

std::shared_ptr<ui::View> KQChatViewController::createChatroomButton() const {
    // The cast is there to reach navigationItem() from a const method; nothing is altered through
    // it here.
    auto& item = const_cast<KQChatViewController*>(this)->navigationItem();
    return item.rightBarButtonItem() ? item.rightBarButtonItem()->customView : nullptr;
}

// Reads the name back from the button on the bar instead of a stored copy, and gives an empty
// string when the item, its button or its image is absent.
std::string KQChatViewController::requestsIconName() const {
    auto item = const_cast<KQChatViewController*>(this)->navigationItem().leftBarButtonItem();
    auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView) : nullptr;
    auto image = button ? button->imageForState(ui::ControlStateNormal) : nullptr;
    return image ? image->name() : "";
}

// Replaces the whole left item instead of changing its image, so the touch callback is attached
// anew each time.
void KQChatViewController::setRequestsIcon(const std::string& image) {
    std::weak_ptr<KQChatViewController> weak = std::static_pointer_cast<KQChatViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(Extension::itemWithTarget(
        this,
        [weak] {
            if (auto self = weak.lock()) self->goMSG();
        },
        image, image));
    // The bar shows a screen's items as they were when it came on top: tell it of the new one.
    if (auto navigation = navigationController()) navigation->titleChanged(*this);
}

void KQChatViewController::goMSG() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto screen = storyboard ? std::dynamic_pointer_cast<MessageNotificationViewController>(
                                   storyboard->instantiateViewControllerWithIdentifier("MessageNotificationViewController"))
                             : nullptr;
    if (!screen) return;
    const auto& counts = chatMsgCountModel_;
    // With no counts received yet both numbers are 0, which opens the friend requests.
    const long friends = counts ? KQChatMsgCountModel::countOf(counts->AddFriendCount) : 0;
    const long joins = counts ? KQChatMsgCountModel::countOf(counts->JoinGroupCount) : 0;
    // Friends 0 and joins 2 open the join requests; friends 1 and joins 2 open the friend
    // requests. It is set before the push because the screen reads it while its view loads.
    screen->defaultSelectedGroupNoticeBtn = friends == 0 && joins > 0;
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void KQChatViewController::createChatroomBtnClick() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto screen = storyboard ? storyboard->instantiateViewControllerWithIdentifier("CreateChatroomTableViewController")
                             : nullptr;
    if (!screen) return;
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void KQChatViewController::addContactsFriends() {
    auto& defaults = base::UserDefaults::standard();
    // The flag is read and cleared before any matching starts, so a second call returns at the
    // check below.
    isNewLogin_ = defaults.boolForKey("isNewLogin");
    if (!isNewLogin_) return;
    defaults.setBool(false, "isNewLogin");
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    contactsMatching_ = storyboard ? std::dynamic_pointer_cast<AddContactsFriendsTableViewController>(
                                         storyboard->instantiateViewControllerWithIdentifier(
                                             "AddContactsFriendsTableViewController"))
                                   : nullptr;
    // The matching screen is neither pushed nor added as a child here, so the contactsMatching_
    // member is what holds on to it after this method returns.
    if (contactsMatching_) contactsMatching_->loadContactsFriends(shared_from_this());
}

void KQChatViewController::syncVexaroChatGroup() {
    // The answer matters to nobody here: the backend keeps the messaging service's groups.
    KQBackendRequest::send<KQChatViewController>(*this,
                                                 {KQService::Contacts, ContactsRequests::kController,
                                                  "SyncVexaroChatGroup", ContactsRequests::accountHeaders()},
                                                 nullptr);
}

// Refreshes the stored counts, the icon and the badge together from one answer, so the three
// agree.
void KQChatViewController::GetChatMsgCount() {
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "GetVexaroMsgCount",
                      ContactsRequests::accountHeaders()};
    // This answer's status alone is read as a number. Anything but 1 (a failure too) changes
    // nothing and shows nothing.
    request.statusReadAsInteger = true;
    KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [](KQChatViewController& self, const nlohmann::json& envelope) {
            // A missing, empty or malformed list leaves the previous counts, icon and badge as
            // they were.
            auto rows = envelope.find("userInfo");
            if (rows == envelope.end() || !rows->is_array() || rows->empty() || !rows->back().is_object())
                return;
            self.chatMsgCountModel_ = base::recordFromJson<KQChatMsgCountModel>(rows->back());
            const auto& counts = *self.chatMsgCountModel_;
            // A MsgCount of "3" gives the new-requests icon; "0", absent or non-numeric text reads
            // as 0 and gives the plain one.
            self.setRequestsIcon(KQChatMsgCountModel::countOf(counts.MsgCount) >= 1 ? kNewRequestsIcon
                                                                                    : kRequestsIcon);
            KQUnreadMessagesCount::shareInstance().setChatCount(counts.MsgCount);
        },
        {.showRefusal = false});
}

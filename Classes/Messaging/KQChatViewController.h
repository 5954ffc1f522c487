#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQCheckNews.h"
#include "Classes/Messaging/KQChatMsgCountModel.h"
#include "platform/ui/ViewController.h"

namespace base {
class Timer;
}
namespace ui {
class View;
}
class AddContactsFriendsTableViewController;
class ConversationListViewController;
class TabControlButton;

// The chat tab's root. Closed to visitors: a visitor's chat tab shows the login screen in its
// place. Its title bar switches four segments (conversations, groups, chat rooms, friends),
// whose screens are all made with the view; the left bar item opens the friend and join
// requests and shows whether any wait, the right one (on the chat-room segment only) creates a
// chat room. Each appearance re-synchronises the user's groups and reloads the request counts,
// which feed the tab bar's chat badge. A second after the view loads, a password login's
// "isNewLogin" starts the hidden address-book matching, once. Main thread only.
class KQChatViewController : public ui::ViewController, public KQCheckNews {
  public:
    static constexpr const char* kTitles[] = {"会话", "群组", "聊天室", "好友"};
    // The segment screens of "KQChat" after the conversation list, in segment order.
    static constexpr const char* kSegmentScenes[] = {"GroupListViewController", "ChatroomTypeListViewController",
                                                     "FriendListViewController"};
    static constexpr int kChatroomSegment = 2;
    static constexpr const char* kRequestsIcon = "status_msg";
    static constexpr const char* kNewRequestsIcon = "status_new_message";

    ~KQChatViewController() override;
    std::string className() const override { return "KQChatViewController"; }
    std::optional<std::string> pageName() const override { return "聊天页"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The tab bar's refresh when it is built: the request counts.
    void checkNews() override;
    // A segment button's touch: ends editing; a new segment shows alone, underlined, and only
    // the chat-room segment shows the create button.
    void change(TabControlButton& sender);
    // The friend and join requests: on the join requests only when some wait and no friend
    // request does.
    void goMSG();
    void createChatroomBtnClick();
    // The one-time address-book matching after a password login ("isNewLogin", cleared first).
    void addContactsFriends();
    void syncVexaroChatGroup();
    void GetChatMsgCount();
    static void setButtonStyle(TabControlButton& button);

    [[nodiscard]] const std::shared_ptr<ConversationListViewController>& conversationList() const {
        return conversationList_;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<TabControlButton>>& tabBtns() const { return tabBtns_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& tabViews() const { return tabViews_; }
    // The last counts received; nullopt before the first good answer.
    [[nodiscard]] const std::optional<KQChatMsgCountModel>& chatMsgCountModel() const { return chatMsgCountModel_; }
    // The image the request icon shows (kRequestsIcon or kNewRequestsIcon).
    [[nodiscard]] std::string requestsIconName() const;
    // The right bar item's button.
    [[nodiscard]] std::shared_ptr<ui::View> createChatroomButton() const;
    // The hidden matching started after a password login; nullptr when none was.
    [[nodiscard]] const std::shared_ptr<AddContactsFriendsTableViewController>& contactsMatching() const {
        return contactsMatching_;
    }

  private:
    void setRequestsIcon(const std::string& image);

    std::shared_ptr<ConversationListViewController> conversationList_;
    std::vector<std::shared_ptr<TabControlButton>> tabBtns_;
    std::vector<std::shared_ptr<ui::View>> tabViews_;
    std::optional<KQChatMsgCountModel> chatMsgCountModel_;
    bool isNewLogin_ = false;
    std::shared_ptr<base::Timer> contactsTimer_;
    std::shared_ptr<AddContactsFriendsTableViewController> contactsMatching_;
};

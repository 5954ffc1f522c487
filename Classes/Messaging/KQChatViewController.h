#pragma once

#include <memory>

#include "Classes/Kit/models/KQCheckNews.h"
#include "platform/ui/ViewController.h"

class ConversationListViewController;

// The chat tab's root. Closed to visitors: a visitor's chat tab shows the login screen in
// its place. It shows the list of conversations over its whole view; the other sections
// (groups, chatrooms, friends) come with the app's messaging screens.
class KQChatViewController : public ui::ViewController, public KQCheckNews {
public:
    std::string className() const override { return "KQChatViewController"; }
    void viewDidLoad() override;
    // The first section, made with the view.
    [[nodiscard]] const std::shared_ptr<ConversationListViewController>& conversationList() const {
        return conversationList_;
    }
    // Reloads the chat count of the contacts service into the unread-count keeper.
    void checkNews() override;
    // The one-time search of the address book after a password login ("isNewLogin").
    void addContactsFriends();

private:
    std::shared_ptr<ConversationListViewController> conversationList_;
};

#pragma once

#include "Classes/Foundation/KQCheckNews.h"
#include "platform/ui/ViewController.h"

// The chat tab's root. Closed to visitors: a visitor's chat tab shows the login screen in
// its place. Its sections (conversations, groups, chatrooms, friends) come with the app's
// messaging screens; until then it is an empty screen.
class KQChatViewController : public ui::ViewController, public KQCheckNews {
public:
    std::string className() const override { return "KQChatViewController"; }
    void viewDidLoad() override;
    // Reloads the chat count of the contacts service into the unread-count keeper.
    void checkNews() override;
    // The one-time search of the address book after a password login ("isNewLogin").
    void addContactsFriends();
};

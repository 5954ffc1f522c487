#pragma once

#include <optional>
#include <string>

#include "Classes/Messaging/CreateChatroomTableViewController.h"

// The form that creates a group: the chat-room form's fields, checks, limit and answers, with
// the group's texts, sending "CreateVexaroGroup". The group list learns of the new group when
// it next loads. A scene of the storyboard "KQChat". Main thread only.
class CreateGroupViewController : public CreateChatroomTableViewController {
  public:
    CreateGroupViewController();
    std::string className() const override { return "CreateGroupViewController"; }
    std::optional<std::string> pageName() const override { return "创建群页"; }
};

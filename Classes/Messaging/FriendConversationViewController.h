#pragma once

#include <string>

#include "im/kit/conversation/VXConversationViewController.h"

// A one-to-one conversation with a friend, opened from the conversation list. Its ad banner,
// information button and portrait taps come with the app's conversation screens; until then it
// is the kit's screen.
class FriendConversationViewController : public VXConversationViewController {
  public:
    std::string className() const override { return "FriendConversationViewController"; }
};

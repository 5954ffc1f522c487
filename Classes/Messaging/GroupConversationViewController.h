#pragma once

#include <optional>
#include <string>

#include "im/kit/conversation/VXConversationViewController.h"

// A group conversation, opened from the conversation list and the group list. Its ad banner,
// details button and portrait taps come with the app's conversation screens; until then it is
// the kit's screen.
class GroupConversationViewController : public VXConversationViewController {
  public:
    std::string className() const override { return "GroupConversationViewController"; }

    // The signed-in user's standing in the group ("100" the owner); absent for a group the
    // info provider has not cached (an ordinary member's view).
    [[nodiscard]] const std::optional<std::string>& purview() const { return purview_; }
    void setPurview(std::optional<std::string> purview) { purview_ = std::move(purview); }

  private:
    std::optional<std::string> purview_;
};

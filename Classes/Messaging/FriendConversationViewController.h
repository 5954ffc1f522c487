#pragma once

#include <optional>
#include <string>

#include "Classes/Messaging/BannerConversationViewController.h"

// A one-to-one conversation with a friend, opened from the conversation list and the friend
// list. Its banner is the friend placement's; the information button and every portrait open
// the user's details with the delete-friend button and without the toolbar.
class FriendConversationViewController : public BannerConversationViewController {
  public:
    static constexpr const char* kAdType = "5";

    std::string className() const override { return "FriendConversationViewController"; }
    std::optional<std::string> pageName() const override { return "好友会话页"; }

    // The other user's details, as a tap on their portrait opens them.
    void rightBarButtonItemClicked() override;

  protected:
    [[nodiscard]] std::string adType() const override { return kAdType; }
    void infoButtonTapped() override { rightBarButtonItemClicked(); }
    void prepareDetails(PersonalDetailsPageViewController& page, const std::string& userId) override;
};

#pragma once

#include <optional>
#include <string>

#include "Classes/Messaging/BannerConversationViewController.h"

// A group conversation, opened from the conversation list and the group list. Its banner is
// the group placement's; the information button opens the group's details with the user's
// standing, a portrait the member's details with the report record naming the group.
class GroupConversationViewController : public BannerConversationViewController {
  public:
    static constexpr const char* kAdType = "6";
    static constexpr const char* kReportFrom = "1";

    std::string className() const override { return "GroupConversationViewController"; }
    std::optional<std::string> pageName() const override { return "群会话页"; }

    // The signed-in user's standing in the group ("100" the owner); absent for a group the
    // info provider has not cached (an ordinary member's view).
    [[nodiscard]] const std::optional<std::string>& purview() const { return purview_; }
    void setPurview(std::optional<std::string> purview) { purview_ = std::move(purview); }

    // The group's details.
    void rightBarButtonItemClicked() override;

  protected:
    [[nodiscard]] std::string adType() const override { return kAdType; }
    void infoButtonTapped() override { rightBarButtonItemClicked(); }
    void prepareDetails(PersonalDetailsPageViewController& page, const std::string& userId) override {
        prepareMemberReport(page, userId, kReportFrom);
    }

  private:
    std::optional<std::string> purview_;
};

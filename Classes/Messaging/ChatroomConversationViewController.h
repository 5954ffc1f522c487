#pragma once

#include <optional>
#include <string>

#include "Classes/Messaging/BannerConversationViewController.h"

// A chat-room conversation, opened from the chat-room lists. Its banner is the chat-room
// placement's; a chat room has no settings: the information button always opens its members,
// a portrait the member's details with the report record naming the room.
class ChatroomConversationViewController : public BannerConversationViewController {
  public:
    static constexpr const char* kAdType = "7";
    static constexpr const char* kReportFrom = "2";

    std::string className() const override { return "ChatroomConversationViewController"; }
    std::optional<std::string> pageName() const override { return "聊天室会话页"; }

    // The signed-in user's standing in the room as the chat-room list gives it.
    [[nodiscard]] const std::optional<std::string>& purview() const { return purview_; }
    void setPurview(std::optional<std::string> purview) { purview_ = std::move(purview); }

    // The room's members.
    void toMemberList();

  protected:
    [[nodiscard]] std::string adType() const override { return kAdType; }
    void infoButtonTapped() override { toMemberList(); }
    void prepareDetails(PersonalDetailsPageViewController& page, const std::string& userId) override {
        prepareMemberReport(page, userId, kReportFrom);
    }

  private:
    std::optional<std::string> purview_;
};

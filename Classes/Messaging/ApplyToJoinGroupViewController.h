#pragma once

#include <optional>
#include <string>
#include <utility>

#include "Classes/Messaging/ApplyAddAsFriendViewController.h"

// The request to join the group `GroupId`, with a verification text for its owner, as the
// friend request form sends one: as it stands, closing after any answer, staying when the
// request does not arrive. A scene of the storyboard "KQChat". Main thread only.
class ApplyToJoinGroupViewController : public ApplyAddAsFriendViewController {
  public:
    std::string className() const override { return "ApplyToJoinGroupViewController"; }
    std::optional<std::string> pageName() const override { return "申请加群页"; }

    // The group asked; set by the opener.
    std::string GroupId;

  protected:
    [[nodiscard]] std::string formTitle() const override { return "申请加群"; }
    [[nodiscard]] std::string applyAction() const override { return "JoinVexaroGroup"; }
    [[nodiscard]] std::pair<std::string, std::string> appliedTo() const override {
        return {"groupId", GroupId};
    }
};

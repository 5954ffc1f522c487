#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/ViewController.h"

class PlaceholderTextView;

// The friend request form: a verification text for the user `ID`, sent as it stands (no
// default, no limit). The group's join request is the same form for a group. The form closes after any
// answer; when the request does not arrive it stays, to be sent again. Main thread only.
class ApplyAddAsFriendViewController : public ui::ViewController {
  public:
    static constexpr const char* kBusyText = "申请中";
    static constexpr const char* kSentText = "申请已发出";

    std::string className() const override { return "ApplyAddAsFriendViewController"; }
    std::optional<std::string> pageName() const override { return "申请加为好友页"; }
    void viewDidLoad() override;

    // The user asked.
    std::string ID;
    // The send button's action; one request at a time.
    void apply();

    [[nodiscard]] std::shared_ptr<PlaceholderTextView> verificationTextView() const {
        return verificationTextView_.lock();
    }

  protected:
    // What the form asks: its title, the action and the header naming who or what is asked.
    [[nodiscard]] virtual std::string formTitle() const { return "申请加为好友"; }
    [[nodiscard]] virtual std::string applyAction() const { return "AddGoodFriend"; }
    [[nodiscard]] virtual std::pair<std::string, std::string> appliedTo() const {
        return {"beAddedUserId", ID};
    }

  private:
    std::weak_ptr<PlaceholderTextView> verificationTextView_;
};

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class PlaceholderTextView;

// The friend request form: a verification text for the user `ID`, sent as it stands (no
// default, no limit). The form closes after any answer; when the request does not arrive it
// stays, to be sent again. Main thread only.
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

  private:
    std::weak_ptr<PlaceholderTextView> verificationTextView_;
};

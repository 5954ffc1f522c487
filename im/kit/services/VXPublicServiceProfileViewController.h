#pragma once

#include <memory>
#include <string>

#include "im/kit/core/VXBaseViewController.h"

class VXPublicServiceProfile;

namespace ui {
class Label;
}

// One public-service account: its name as the title and in the header. Opened from the
// account's conversation (fromConversation) or from a search result. The information rows,
// the receive switch and the follow buttons come with the service screens.
class VXPublicServiceProfileViewController : public VXBaseViewController {
  public:
    std::string className() const override { return "VXPublicServiceProfileViewController"; }
    void viewDidLoad() override;

    [[nodiscard]] const std::shared_ptr<VXPublicServiceProfile>& serviceProfile() const {
        return serviceProfile_;
    }
    // Stores the profile, sets the title to its name and shows it in the header.
    void setServiceProfile(std::shared_ptr<VXPublicServiceProfile> profile);
    // Opened from the account's own conversation screen.
    bool fromConversation = false;

    [[nodiscard]] const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }

  private:
    void showProfile();

    std::shared_ptr<VXPublicServiceProfile> serviceProfile_;
    std::shared_ptr<ui::Label> nameLabel_;
};

#pragma once

#include <string>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQShowsUserResume.h"
#include "platform/ui/ViewController.h"

// A resume loaded by its owner's user id. Created plainly; screens below this subsystem make it
// through the storyboard of its own name, which holds nothing else. Open to visitors. The
// resume's display comes with the talent screens; until then it is an empty screen.
class KQResumeDetailsController : public ui::ViewController, public KQShowsUserResume, public KQAllowGuestAccess {
  public:
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeDetailsController"; }
    void viewDidLoad() override;

    void setToUserId(const std::string& toUserId) override { toUserId_ = toUserId; }
    [[nodiscard]] const std::string& toUserId() const { return toUserId_; }

  private:
    std::string toUserId_;
};

#pragma once

#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsStatus.h"
#include "platform/ui/ViewController.h"

// One feed status with its comments, named by its id and the id of the status it reposts.
// Screens below this subsystem make it through the storyboard of its own name, which holds
// nothing else. Open to visitors. Its content comes with the community screens; until then it
// is an empty screen.
class KQStatusDetailController : public ui::ViewController, public KQShowsStatus, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQStatusDetailController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQStatusDetailController"; }
    void viewDidLoad() override;

    void setStatusID(const std::string& statusID) override { statusID_ = statusID; }
    void setSourceDynamicId(const std::string& sourceDynamicId) override {
        sourceDynamicId_ = sourceDynamicId;
    }
    [[nodiscard]] const std::string& statusID() const { return statusID_; }
    [[nodiscard]] const std::string& sourceDynamicId() const { return sourceDynamicId_; }

  private:
    std::string statusID_;
    std::string sourceDynamicId_;
};

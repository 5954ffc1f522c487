#pragma once

#include <string>

#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "platform/ui/ViewController.h"

// The company's received resumes (scene "KQResumeManagementViewController" of the storyboard
// "ResumeManagement"): pending resumes, interviews, all resumes. Openers make it by name, choose
// the list shown first with setInitViewIndex and push it. The lists themselves come with the
// talent screens; until then it shows only its title.
class KQResumeManagementViewController : public ui::ViewController, public KQShowsResumeManagement {
  public:
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQResumeManagementViewController"; }
    void viewDidLoad() override;

    void setInitViewIndex(int initViewIndex) override { initViewIndex_ = initViewIndex; }
    [[nodiscard]] int initViewIndex() const { return initViewIndex_; }

  private:
    int initViewIndex_ = 0;
};

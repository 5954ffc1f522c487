#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The company's received resumes (scene "KQResumeManagementViewController" of the storyboard
// "ResumeManagement"): pending resumes, interviews, all resumes. Openers make it by name, choose
// the list shown first with setInitViewIndex and push it. The lists themselves come with the
// talent screens; until then it shows only its title.
class KQResumeManagementViewController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "ResumeManagement";
    static constexpr const char* kScene = "KQResumeManagementViewController";
    // The lists, by the index setInitViewIndex takes.
    static constexpr int kPending = 0;
    static constexpr int kInterviews = 1;
    static constexpr int kAllResumes = 2;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQResumeManagementViewController"; }
    void viewDidLoad() override;

    // Set before the push.
    void setInitViewIndex(int initViewIndex) { initViewIndex_ = initViewIndex; }
    [[nodiscard]] int initViewIndex() const { return initViewIndex_; }

  private:
    int initViewIndex_ = 0;
};

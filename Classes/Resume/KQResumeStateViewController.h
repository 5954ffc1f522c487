#pragma once

#include "Classes/Foundation/KQShowsResumeStates.h"
#include "platform/ui/ViewController.h"

// The job seeker's resume states under three tabs (who viewed the resume, interviews, all
// states), the scene "KQResumeStateViewController" of the storyboard "ResumeState". Closed to
// visitors. Its lists come with the resume screens; until then it is an empty screen that
// keeps the tab it was asked to show first.
class KQResumeStateViewController : public ui::ViewController, public KQShowsResumeStates {
  public:
    // Makes the scene known to its storyboard.
    static void registerScene();

    std::string className() const override { return "KQResumeStateViewController"; }
    void viewDidLoad() override;

    void setInitViewIndex(int initViewIndex) override { initViewIndex_ = initViewIndex; }
    [[nodiscard]] int initViewIndex() const { return initViewIndex_; }

  private:
    int initViewIndex_ = kBeViewed;
};

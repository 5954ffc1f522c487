#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The first-launch guide: four full-screen pages side by side in a paging scroll view.
// Pulling the last page more than 50 points further ends the guide for good
// ("notFirstLaunch") and presents, flipping, the tab bar (an account is stored, which is then
// connected to messaging) or the entrance screen, which then takes the guide's place as the
// window's root. Open to visitors.
class WelcomePageViewController : public ui::ViewController,
                                  public ui::ScrollViewDelegate,
                                  public KQAllowGuestAccess {
  public:
    static constexpr int kPageCount = 4;
    static constexpr double kPullPastEnd = 50;
    static constexpr const char* kPageName = "版本第一次使用的引导页";

    std::string className() const override { return "WelcomePageViewController"; }
    bool allowGuestAccess() const override { return false; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Lays out the pages: content size 4w by h, one image view per page.
    void initGuide();
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    [[nodiscard]] std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    // Whether the guide has ended (it ends once, whatever scrolling follows).
    [[nodiscard]] bool guideEnded() const { return guideEnded_; }

  private:
    void endGuide();

    std::weak_ptr<ui::ScrollView> scrollView_;
    bool guideEnded_ = false;
};

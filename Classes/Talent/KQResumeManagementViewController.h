#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Kit/widgets/KQTabbedChildren.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class View;
}  // namespace ui

// The company's received resumes (scene "KQResumeManagementViewController" of the storyboard
// "ResumeManagement"): three tabs over one content area, the pending resumes, the interviews by
// day and all resumes. Openers make it by name, choose the tab shown first with
// setInitViewIndex and push it. A tab's list is built the first time it is chosen, under the
// divider below the tabs, and lives as long as the screen; an index naming no tab selects none
// and builds nothing.
class KQResumeManagementViewController : public ui::ViewController, public KQShowsResumeManagement {
  public:
    static constexpr const char* kTitle = "简历管理";
    static constexpr double kTabHeight = 44;

    // Makes the scene and the interview list's scene known to their storyboard (repeating is
    // harmless).
    static void registerScene();

    KQResumeManagementViewController();
    std::string className() const override { return "KQResumeManagementViewController"; }
    void loadView() override;
    void viewDidLoad() override;

    void setInitViewIndex(int initViewIndex) override { initViewIndex_ = initViewIndex; }
    [[nodiscard]] int initViewIndex() const { return initViewIndex_; }

    // The tab buttons' action.
    void tabClick(ui::Button& sender);

    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& tabBtns() const { return tabs_.buttons(); }
    [[nodiscard]] std::shared_ptr<ui::View> cutView() const { return cutView_.lock(); }
    // The lists' views by tab; nullptr while a tab's list has not been built.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& views() const { return tabs_.views(); }

  private:
    [[nodiscard]] static std::shared_ptr<ui::ViewController> makeList(int index);
    void placeList(const std::shared_ptr<ui::View>& listView);
    [[nodiscard]] ui::LayoutConstraints& constraints();

    int initViewIndex_ = kPending;
    std::weak_ptr<ui::View> cutView_;
    KQTabbedChildren tabs_;
};

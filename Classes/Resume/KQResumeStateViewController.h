#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/widgets/KQTabbedChildren.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class View;
}  // namespace ui

// The job seeker's resume states under three tabs (who viewed the resume, interviews, all
// states), the scene "KQResumeStateViewController" of the storyboard "ResumeState". Closed to
// visitors. A list is built the first time its tab is chosen and lives as long as the screen;
// switching tabs only hides and shows the lists. Every built list reloads from its first page
// whenever the screen comes into view again.
class KQResumeStateViewController : public ui::ViewController, public KQShowsResumeStates {
  public:
    static constexpr const char* kTitle = "简历状态";
    static constexpr double kTabHeight = 44;

    // Makes the screen and the interview list's scene known to the storyboard.
    static void registerScene();

    KQResumeStateViewController();
    std::string className() const override { return "KQResumeStateViewController"; }
    void viewDidLoad() override;

    void setInitViewIndex(int initViewIndex) override { initViewIndex_ = initViewIndex; }
    [[nodiscard]] int initViewIndex() const { return initViewIndex_; }

    // The tab buttons' action: shows the tapped button's list (its tag), nothing when it is
    // already selected.
    void tabClick(ui::Button& sender);

    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& tabBtns() const { return tabs_.buttons(); }
    [[nodiscard]] std::shared_ptr<ui::View> cutView() const { return cutView_.lock(); }
    // The list views by tab; nullptr while a tab's list has not been built.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& views() const { return tabs_.views(); }

  private:
    [[nodiscard]] static std::shared_ptr<ui::ViewController> makeList(int index);
    void placeList(const std::shared_ptr<ui::View>& listView, int index);

    int initViewIndex_ = kBeViewed;
    std::weak_ptr<ui::View> cutView_;
    KQTabbedChildren tabs_;
};

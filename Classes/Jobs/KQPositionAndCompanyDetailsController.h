#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "platform/ui/ViewController.h"

struct KQPositionDetailsModel;

namespace ui {
class Button;
class View;
}  // namespace ui

// A position and its company in two tabs, opened from every position list with the position's
// id (the initial scene of the storyboard "KQPositionAndCompanyDetailsController", so that lists
// of other subsystems open it by name). Open to visitors; the actions that need an account ask
// for a login themselves.
//
// When its view has loaded it asks for the position's record once. A good answer puts the two
// segment buttons in the navigation bar and opens the position tab; the company tab is made the
// first time its segment is tapped. Each tab is made at most once and lives as long as the
// container; switching only shows one and hides the other. A refused or failed load leaves the
// screen empty (the answer's message or the no-network notice) until it is popped. Main thread
// only.
class KQPositionAndCompanyDetailsController : public ui::ViewController,
                                              public KQShowsPosition,
                                              public KQAllowGuestAccess {
  public:
    static constexpr const char* kLoadingText = "加载中...";

    // Makes this screen the initial scene of its storyboard, with the scenes of its two tabs.
    static void registerStoryboard();

    std::string className() const override { return "KQPositionAndCompanyDetailsController"; }
    void viewDidLoad() override;

    void setPositionManagementId(const std::string& positionManagementId) override {
        PositionManagementId_ = positionManagementId;
    }
    void setIsAdd(const std::string& isAdd) override { IsAdd_ = isAdd; }
    [[nodiscard]] const std::optional<std::string>& PositionManagementId() const {
        return PositionManagementId_;
    }
    [[nodiscard]] const std::optional<std::string>& IsAdd() const { return IsAdd_; }
    // The loaded record, given to both tabs.
    [[nodiscard]] const std::shared_ptr<KQPositionDetailsModel>& model() const { return model_; }

    // The segments' action: shows the tab of the tapped segment (tag 0 position, 1 company),
    // making it the first time.
    void change(ui::Button& sender);

    // The position and company segments, once the record has come.
    [[nodiscard]] std::shared_ptr<ui::Button> zw() const { return zw_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> gs() const { return gs_.lock(); }
    // The tabs' root views once made.
    [[nodiscard]] std::shared_ptr<ui::View> zwView() const { return zwView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> gsView() const { return gsView_.lock(); }

  private:
    void loadDetails();
    void detailsAnswered(const nlohmann::json& envelope);
    void setupTitleView();
    // Makes the scene's tab, gives it the record, adds it as a child filling this view.
    std::shared_ptr<ui::View> addTab(const char* scene);

    std::optional<std::string> PositionManagementId_;
    std::optional<std::string> IsAdd_;
    std::shared_ptr<KQPositionDetailsModel> model_;
    std::weak_ptr<ui::Button> zw_;
    std::weak_ptr<ui::Button> gs_;
    std::weak_ptr<ui::View> zwView_;
    std::weak_ptr<ui::View> gsView_;
};

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQShowsPosition.h"
#include "platform/ui/ViewController.h"

struct KQPositionDetailsModel;

// A position and its company in two tabs, opened from every position list with the position's
// id (the initial scene of the storyboard "KQPositionAndCompanyDetailsController", so that lists
// of other subsystems open it by name). Open to visitors; the actions that need an account ask
// for a login themselves. It keeps what the opener hands it; loading and the two tabs come with
// the position pages.
class KQPositionAndCompanyDetailsController : public ui::ViewController,
                                              public KQShowsPosition,
                                              public KQAllowGuestAccess {
  public:
    // Makes this screen the initial scene of its storyboard.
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

  private:
    std::optional<std::string> PositionManagementId_;
    std::optional<std::string> IsAdd_;
    std::shared_ptr<KQPositionDetailsModel> model_;
};

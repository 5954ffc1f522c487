#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
class TextView;
}  // namespace ui

// The rules of one activity, asked of the backend once when the view loads: its title as the
// screen's title and above the text, the text with the backend's line marks as lines. The opener
// sets the activity before the push (kLotteryActivity for the lottery's rules). Open to visitors.
class ActivityRuleDetailsViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr int64_t kLotteryActivity = -1;
    static constexpr const char* kPageName = "活动规则详情页";
    static constexpr const char* kBusyText = "加载中";

    std::string className() const override { return "ActivityRuleDetailsViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void setActivityID(int64_t activityID) { activityID_ = activityID; }
    [[nodiscard]] int64_t activityID() const { return activityID_; }

    std::weak_ptr<ui::Label> titleLab;
    std::weak_ptr<ui::TextView> contentText;

  private:
    int64_t activityID_ = 0;
};

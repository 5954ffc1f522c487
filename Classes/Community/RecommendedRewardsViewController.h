#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The recommend-a-friend activity: the user's standing, the prizes, the three best recommenders,
// the rules and a share that invites a friend. Loaded once, when the view loads. The navigation
// bar hides while the page shows and comes back however it is left. Made through the storyboard
// of its own name, which holds nothing else; the seeker's and the company's home tabs open it.
// Open to visitors: a visitor's invitation carries no phone number.
class RecommendedRewardsViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "RecommendedRewardsViewController";
    static constexpr const char* kPageName = "推荐奖励活动页";
    static constexpr const char* kBusyText = "加载中";
    // The slots of the page's layout: prize pictures and top recommenders.
    static constexpr int kPrizeSlots = 6;
    static constexpr int kWinnerRows = 3;
    // What the winner rows show before an answer fills them.
    static constexpr const char* kNoPhone = "虚位以待";
    static constexpr const char* kNoCount = "0";
    static constexpr const char* kNoPrize = "-";
    static constexpr const char* kMyPlaceholder = "你当前排名:-,推荐人数:0人,共获得0次奖品,继续加油哦!";
    static constexpr const char* kVisitorTitle = "找珠宝工作上宽桥轩！";
    static constexpr const char* kVisitorSlogan =
        "1000+珠宝名企已入驻！10000+珠宝职位虚位以待！100000+珠宝应聘者在此交流！";
    static constexpr const char* kSignedInTitle = "宽桥轩注册有奖啦";

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();
    // The app's download page on the product's web site.
    [[nodiscard]] static std::string downloadPageURL();

    std::string className() const override { return "RecommendedRewardsViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void back();
    void getActivityRuleDetails();
    void share();

    [[nodiscard]] int64_t activityID() const { return activityID_; }

    std::vector<std::weak_ptr<ui::ImageView>> imgViewArr;
    std::vector<std::weak_ptr<ui::Label>> numberArr;
    std::vector<std::weak_ptr<ui::Label>> countArr;
    std::vector<std::weak_ptr<ui::Label>> prizeArr;
    std::weak_ptr<ui::Label> myLab;
    std::weak_ptr<ui::Label> endDataLab;

  private:
    void buildLayout();
    void showRewards(const nlohmann::json& record);

    int64_t activityID_ = 0;
    // The stack the page showed on, whose bar it hid: after a pop the page has none of its own.
    std::weak_ptr<ui::NavigationController> navigation_;
};

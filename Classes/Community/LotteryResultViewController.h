#pragma once

#include <boost/describe/class.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A prize the lottery drew, as the draw's answer gives it; a missing key is an empty text.
struct KQLotteryResult {
    std::string PrizeName;
    std::string Num;
    std::string Unit;
    // The number to claim the prize with.
    std::string ID;
    std::string MeedURL;
};
BOOST_DESCRIBE_STRUCT(KQLotteryResult, (), (PrizeName, Num, Unit, ID, MeedURL))

// The prize of one draw, pushed by the lottery once the backend drew it: "恭喜你", the prize's
// name, picture, quantity and claim number on the lottery's gradient. It has no actions; the back
// button leaves it.
class LotteryResultViewController : public ui::ViewController {
  public:
    static constexpr const char* kTitle = "抽奖结果";
    static constexpr const char* kPageName = "抽奖结果页";
    static constexpr const char* kGreeting = "恭喜你";

    std::string className() const override { return "LotteryResultViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    // The drawn prize, set before the screen shows.
    void setData(const nlohmann::json& record);
    [[nodiscard]] const KQLotteryResult& data() const { return data_; }

    std::weak_ptr<ui::Label> titleLab;
    std::weak_ptr<ui::Label> nameLab;
    std::weak_ptr<ui::Label> numAndUnitLab;
    std::weak_ptr<ui::Label> IDLab;
    std::weak_ptr<ui::ImageView> imgView;

  private:
    KQLotteryResult data_;
};

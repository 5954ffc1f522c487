#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQZanUserModel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the like messages: who liked and when, above the liked status with its author.
// The liker's portrait opens the liker's home page (goHomePage1), the status block its
// author's (goHomePage2). Outlets carry their names as accessibility labels.
class KQXZanUserCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQXZanUserCell";
    static constexpr double kHeight = 145;

    KQXZanUserCell();
    std::string className() const override { return "KQXZanUserCell"; }

    [[nodiscard]] const KQZanUserModel& model() const { return model_; }
    void setModel(const KQZanUserModel& model);

    void goHomePage1();
    void goHomePage2();

    std::weak_ptr<ui::ImageView> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> time;
    std::weak_ptr<ui::ImageView> fromIcon;
    std::weak_ptr<ui::Label> fromName;
    std::weak_ptr<ui::Label> fromContent;

  private:
    KQZanUserModel model_;
};

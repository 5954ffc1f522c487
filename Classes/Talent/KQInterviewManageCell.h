#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;

namespace ui {
class Button;
class Label;
}  // namespace ui

// A candidate with an arranged interview: the name, "（position）", "sex/education/years", the
// interview's time and a call button. The call asks first ("拨打：number？") and dials only the
// digits, "+", "-" and blanks of the record's number; a number with no digit places no call.
class KQInterviewManageCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQInterviewManageCell";
    static constexpr double kRowHeight = 77;

    explicit KQInterviewManageCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQInterviewManageCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQInterviewManageCell"; }

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    // The call button's action: the confirmation alert.
    void call();

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> position() const { return position_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> genderEduExperience() const {
        return genderEduExperience_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> interViewTime() const { return interViewTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> callButton() const { return callButton_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> position_;
    std::weak_ptr<ui::Label> genderEduExperience_;
    std::weak_ptr<ui::Label> interViewTime_;
    std::weak_ptr<ui::Button> callButton_;
};

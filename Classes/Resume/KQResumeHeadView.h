#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The head of a shown resume (the nib "KQResumeHeadView"): portrait, name, gender, age,
// residence, phone, the four facts as button titles, the signature and the line of the position
// the resume was sent for. It ends 12 points below that line when it shows, else 12 below the
// signature, so a host that stacks it by its fitting height gets its height from its content.
class KQResumeHeadView : public ui::StackedView {
  public:
    static constexpr const char* kNibName = "KQResumeHeadView";
    static constexpr double kBottomGap = 12;
    static std::shared_ptr<KQResumeHeadView> loadFromNib();
    std::string className() const override { return "KQResumeHeadView"; }

    // Keeps the record (the host's own) and fills every outlet.
    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // Set before the record on pages that others read (the company's resume pages): a resume
    // whose owner hides the number (IsSecrecy) then shows none. The owner's own pages leave it.
    void setHidesSecretPhone(bool hides) { hidesSecretPhone_ = hides; }
    void layoutSubviews() override;

    // " %@" of the value, "未填写" in place of an absent one (an empty one stays empty).
    [[nodiscard]] static std::string factTitle(const std::optional<std::string>& value);

    [[nodiscard]] std::shared_ptr<ui::Button> headBtn() const { return headBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> sex() const { return sex_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> age() const { return age_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nowInAddress() const { return nowInAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> nativePlace() const { return nativePlace_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> workExperience() const { return workExperience_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> education() const { return education_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> maritalStatus() const { return maritalStatus_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> signature() const { return signature_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postName() const { return postName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> postNameView() const { return postNameView_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();
    // The bottom edge by the record's PostName.
    void pinBottom();

    std::shared_ptr<KQReceiveResumeModel> model_;
    bool hidesSecretPhone_ = false;
    std::weak_ptr<ui::Button> headBtn_;
    std::weak_ptr<ui::Label> name_, sex_, age_, nowInAddress_, phone_;
    std::weak_ptr<ui::Button> nativePlace_, workExperience_, education_, maritalStatus_;
    std::weak_ptr<ui::Label> signature_, postName_;
    std::weak_ptr<ui::View> postNameView_;
};

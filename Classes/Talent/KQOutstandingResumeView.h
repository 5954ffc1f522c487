#pragma once

#include <memory>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A resume card (the nib "KQOutstandingResumeView"): the portrait with rounded corners, "name
// (kind of work)", the position applied for and the working years. Embeddable in another nib.
class KQOutstandingResumeView : public ui::View {
  public:
    using ui::View::View;
    static constexpr const char* kNibName = "KQOutstandingResumeView";
    static std::shared_ptr<KQOutstandingResumeView> loadFromNib();
    std::string className() const override { return "KQOutstandingResumeView"; }

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> icon() const { return icon_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> position() const { return position_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> workYears() const { return workYears_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::ImageView> icon_;
    std::weak_ptr<ui::Label> name_, position_, workYears_;
};

#pragma once

#include <memory>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsResumeRecord.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The self-introduction of a shown resume (the nib "KQSelfIntroductionView"): the record's
// SelfIntroduction over a dashed line; the block ends at the line, so it grows with the text.
class KQSelfIntroductionView : public ui::StackedView, public KQShowsResumeRecord {
  public:
    static constexpr const char* kNibName = "KQSelfIntroductionView";
    // Registers the nib, so that screens of earlier subsystems load it by name; repeating is
    // harmless.
    static void registerNib();
    static std::shared_ptr<KQSelfIntroductionView> loadFromNib();
    std::string className() const override { return "KQSelfIntroductionView"; }

    void setModel(std::shared_ptr<KQReceiveResumeModel> model) override;
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> selfIntroduction() const { return selfIntroduction_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> xuxian() const { return xuxian_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::Label> selfIntroduction_;
    std::weak_ptr<ui::ImageView> xuxian_;
};

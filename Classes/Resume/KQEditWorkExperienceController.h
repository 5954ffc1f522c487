#pragma once

#include <memory>

#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "Classes/Resume/KQResumeEntryForm.h"

struct KQWorkExperienceModel;

// The form editing one work experience ("编辑工作经验"): the list hands it the row's record
// before it shows. The record fills the form when it first appears; afterwards only the
// position is shown again from it, as the position-class chooser writes it there, so that what
// was typed or picked before the chooser stays.
class KQEditWorkExperienceController : public KQResumeEntryForm, public KQPositionClassTarget {
  public:
    static constexpr const char* kScene = "KQEditWorkExperienceController";
    static constexpr const char* kPageName = "编辑工作经验页";

    KQEditWorkExperienceController();
    std::string className() const override { return "KQEditWorkExperienceController"; }

    void setModel(std::shared_ptr<KQWorkExperienceModel> model) { model_ = std::move(model); }
    [[nodiscard]] std::shared_ptr<KQWorkExperienceModel> model() const { return model_; }
    // The chooser's leaf: the record's Position.
    void setChosenPositionClass(const std::string& name) override;

  protected:
    void setupUI() override;
    [[nodiscard]] std::optional<std::string> entryID() const override;

  private:
    std::shared_ptr<KQWorkExperienceModel> model_;
    bool filled_ = false;
};

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "Classes/Kit/models/KQWorkExperienceModel.h"
#include "Classes/Resume/KQResumeEntryBlock.h"

// One work experience of a shown resume (the nib "KQRuseumWorkExperience"): "company-position",
// the months with "." for "-", "工作内容：" and the duties, ending at its dashed separator.
class KQRuseumWorkExperience : public KQResumeEntryBlock {
  public:
    static constexpr const char* kNibName = "KQRuseumWorkExperience";
    static std::shared_ptr<KQRuseumWorkExperience> loadFromNib();
    std::string className() const override { return "KQRuseumWorkExperience"; }

    // Keeps the entry (the host's own: its months are rewritten in place) and shows it.
    void setModel(std::shared_ptr<KQWorkExperienceModel> model);
    // An entry that came as a plain dictionary: mapped by property name, then shown.
    void setModel(const nlohmann::json& entry);
    [[nodiscard]] const std::shared_ptr<KQWorkExperienceModel>& model() const { return model_; }

  private:
    std::shared_ptr<KQWorkExperienceModel> model_;
};

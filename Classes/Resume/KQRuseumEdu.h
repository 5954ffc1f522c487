#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Resume/KQResumeEntryBlock.h"

// One education entry of a shown resume (the nib "KQRuseumEdu"): the school with " - major"
// beside it, the months with "." for "-", "专业描述：" and the description, ending at its dashed
// separator.
class KQRuseumEdu : public KQResumeEntryBlock {
  public:
    static constexpr const char* kNibName = "KQRuseumEdu";
    static std::shared_ptr<KQRuseumEdu> loadFromNib();
    std::string className() const override { return "KQRuseumEdu"; }

    // Keeps the entry (the host's own: its months are rewritten in place) and shows it.
    void setModel(std::shared_ptr<KQEduModel> model);
    // An entry that came as a plain dictionary: mapped by property name, then shown.
    void setModel(const nlohmann::json& entry);
    [[nodiscard]] const std::shared_ptr<KQEduModel>& model() const { return model_; }

  private:
    std::shared_ptr<KQEduModel> model_;
};

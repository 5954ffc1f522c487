/*
 * Shows one work experience through the shared entry block, joining company and position into a
 * single heading.
 */
#include "Classes/Resume/KQRuseumWorkExperience.h"

#include <nlohmann/json.hpp>

#include "platform/base/RecordMapper.h"

std::shared_ptr<KQRuseumWorkExperience> KQRuseumWorkExperience::loadFromNib() {
    return load<KQRuseumWorkExperience>(false);
}

void KQRuseumWorkExperience::setModel(std::shared_ptr<KQWorkExperienceModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    KQWorkExperienceModel& entry = *model_;
    rewriteMonth(entry.StartTime);
    rewriteMonth(entry.EndTime);
    // The second text stays empty because the position is already in the first; the dash is there
    // even when one side is absent, as in "company-".
    fill(entry.ExperienceCompany.value_or("") + "-" + entry.Position.value_or(""), "",
         period(entry.StartTime, entry.EndTime), "工作内容：" + entry.ExperienceContent.value_or(""));
}

void KQRuseumWorkExperience::setModel(const nlohmann::json& entry) {
    setModel(std::make_shared<KQWorkExperienceModel>(base::recordFromJson<KQWorkExperienceModel>(entry)));
}

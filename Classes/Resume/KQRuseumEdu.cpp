/*
 * Shows one education entry by turning its fields into the four texts the shared block takes.
 */
#include "Classes/Resume/KQRuseumEdu.h"

#include <nlohmann/json.hpp>

#include "platform/base/RecordMapper.h"

std::shared_ptr<KQRuseumEdu> KQRuseumEdu::loadFromNib() {
    return load<KQRuseumEdu>(true);
}

void KQRuseumEdu::setModel(std::shared_ptr<KQEduModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    KQEduModel& entry = *model_;
    // Both months are rewritten before period reads them; whoever shares the entry sees the new
    // form too.
    rewriteMonth(entry.StartTime);
    rewriteMonth(entry.EndTime);
    fill(entry.EducationalInstitutions.value_or(""), " - " + entry.Specialty.value_or(""),
         period(entry.StartTime, entry.EndTime), "专业描述：" + entry.SpecialtyDesc.value_or(""));
}

void KQRuseumEdu::setModel(const nlohmann::json& entry) {
    setModel(std::make_shared<KQEduModel>(base::recordFromJson<KQEduModel>(entry)));
}

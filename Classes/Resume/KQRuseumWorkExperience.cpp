#include "Classes/Resume/KQRuseumWorkExperience.h"

#include <nlohmann/json.hpp>

#include "platform/base/RecordMapper.h"
#include "platform/ui/Nib.h"

std::shared_ptr<KQRuseumWorkExperience> KQRuseumWorkExperience::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName))
        ui::Nib::registerNib(kNibName, [] {
            auto block = std::make_shared<KQRuseumWorkExperience>();
            build(*block, false);
            return std::static_pointer_cast<ui::View>(block);
        });
    return std::dynamic_pointer_cast<KQRuseumWorkExperience>(ui::Nib::loadNibNamed(kNibName));
}

void KQRuseumWorkExperience::setModel(std::shared_ptr<KQWorkExperienceModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    KQWorkExperienceModel& entry = *model_;
    rewriteMonth(entry.StartTime);
    rewriteMonth(entry.EndTime);
    fill(entry.ExperienceCompany.value_or("") + "-" + entry.Position.value_or(""), "",
         period(entry.StartTime, entry.EndTime), "工作内容：" + entry.ExperienceContent.value_or(""));
}

void KQRuseumWorkExperience::setModel(const nlohmann::json& entry) {
    setModel(std::make_shared<KQWorkExperienceModel>(base::recordFromJson<KQWorkExperienceModel>(entry)));
}

#include "Classes/Resume/KQRuseumEdu.h"

#include <nlohmann/json.hpp>

#include "platform/base/RecordMapper.h"
#include "platform/ui/Nib.h"

std::shared_ptr<KQRuseumEdu> KQRuseumEdu::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName))
        ui::Nib::registerNib(kNibName, [] {
            auto block = std::make_shared<KQRuseumEdu>();
            build(*block, true);
            return std::static_pointer_cast<ui::View>(block);
        });
    return std::dynamic_pointer_cast<KQRuseumEdu>(ui::Nib::loadNibNamed(kNibName));
}

void KQRuseumEdu::setModel(std::shared_ptr<KQEduModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    KQEduModel& entry = *model_;
    rewriteMonth(entry.StartTime);
    rewriteMonth(entry.EndTime);
    fill(entry.EducationalInstitutions.value_or(""), " - " + entry.Specialty.value_or(""),
         period(entry.StartTime, entry.EndTime), "专业描述：" + entry.SpecialtyDesc.value_or(""));
}

void KQRuseumEdu::setModel(const nlohmann::json& entry) {
    setModel(std::make_shared<KQEduModel>(base::recordFromJson<KQEduModel>(entry)));
}

#include "Classes/Resume/KQAddExperienceController.h"

#include <cstdio>

#include "Classes/Resume/KQEditWorkExperienceController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {
constexpr const char* kStoryboard = "KQProfileViewController";
constexpr const char* kChooserScene = "KQChoosePositionController";
}  // namespace

KQAddExperienceController::KQAddExperienceController() : KQResumeEntryForm(formSetup(false)) {}

KQResumeEntryForm::Setup KQAddExperienceController::formSetup(bool editing) {
    Setup setup;
    setup.title = editing ? "编辑工作经验" : "新增工作经验";
    setup.pageName = editing ? KQEditWorkExperienceController::kPageName : kPageName;
    setup.action = editing ? "UpdateVictoryWorkExperience" : "AddVictoryWorkExperience";
    setup.rows = {Row{"公司名称", "name", "请输入公司名称"}, Row{"职位名称", "position", "请选择职位", true}};
    setup.describeCaption = "工作描述";
    setup.describeOutlet = "describeText";
    setup.describePlaceholder = "描述你的职责范围、工作任务以及取得的成绩等（字限200个）";
    setup.incomplete = "工作经验未填写完整";
    setup.leaveQuestion = editing ? "是否保存修改的工作经验" : "是否保存新增工作经验";
    setup.headers = {"StartTime", "EndTime", "ExperienceCompany", "Position", "ExperienceContent"};
    return setup;
}

void KQAddExperienceController::choosePosition(ui::ViewController& form) {
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto chooser = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kChooserScene) : nullptr;
    auto navigation = form.navigationController();
    if (!chooser || !navigation) {
        std::fprintf(stderr, "resume: the position-class chooser is not available\n");
        return;
    }
    navigation->pushViewController(chooser, true);
}

void KQAddExperienceController::setupUI() {
    if (positionName_) setRowText(kPositionRow, *positionName_);
}

/*
 * Describes the work-experience form for adding and editing, and carries the chosen position into
 * it. The chooser's result is stored in positionName_ and reaches the row only when setupUI runs.
 */
#include "Classes/Resume/KQAddExperienceController.h"

#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQEditWorkExperienceController.h"
#include "platform/ui/Storyboard.h"

KQAddExperienceController::KQAddExperienceController() : KQResumeEntryForm(formSetup(false)) {}

KQResumeEntryForm::Setup KQAddExperienceController::formSetup(bool editing) {
    Setup setup;
    setup.title = editing ? "编辑工作经验" : "新增工作经验";
    setup.pageName = editing ? KQEditWorkExperienceController::kPageName : kPageName;
    setup.action = editing ? "UpdateVictoryWorkExperience" : "AddVictoryWorkExperience";
    // The position must stay second, since kPositionRow addresses it by index 1. Its extra fourth
    // value names the chooser's scene; the company row has none.
    setup.rows = {Row{"公司名称", "name", "请输入公司名称"}, Row{"职位名称", "position", "请选择职位", KQChoosePositionController::kScene}};
    setup.describeCaption = "工作描述";
    setup.describeOutlet = "describeText";
    setup.describePlaceholder = "描述你的职责范围、工作任务以及取得的成绩等（字限200个）";
    setup.incomplete = "工作经验未填写完整";
    setup.leaveQuestion = editing ? "是否保存修改的工作经验" : "是否保存新增工作经验";
    setup.headers = {"StartTime", "EndTime", "ExperienceCompany", "Position", "ExperienceContent"};
    return setup;
}

void KQAddExperienceController::registerChooserSegue() {
    // The scene is registered ahead of the segue that leads to it.
    KQChoosePositionController::registerScene();
    ui::Storyboard::registerSegue(KQChoosePositionController::kStoryboard, KQChoosePositionController::kScene,
                                  KQChoosePositionController::kScene);
}

void KQAddExperienceController::setupUI() {
    // Without a choice the row keeps its present text.
    if (positionName_) setRowText(kPositionRow, *positionName_);
}

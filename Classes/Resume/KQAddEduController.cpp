/*
 * Describes the education form for adding and for editing: the constructor takes the adding
 * variant, while formSetup(true) swaps the title, page name, action and leave question and keeps
 * the rows and headers.
 */
#include "Classes/Resume/KQAddEduController.h"

#include "Classes/Resume/KQEditEduController.h"

KQAddEduController::KQAddEduController() : KQResumeEntryForm(formSetup(false)) {}

KQResumeEntryForm::Setup KQAddEduController::formSetup(bool editing) {
    Setup setup;
    setup.title = editing ? "编辑教育背景" : "新增教育背景";
    setup.pageName = editing ? KQEditEduController::kPageName : kPageName;
    setup.action = editing ? "UpdateVictoryEducation" : "AddVictoryEducation";
    setup.rows = {Row{"学校名称", "school", "请输入学校名称"}, Row{"专业名称", "profession", "请输入专业名称"}};
    setup.describeCaption = "专业描述";
    setup.describeOutlet = "describeText";
    setup.describePlaceholder = "输入你在学校的课程和专业（字限200个）";
    setup.incomplete = "教育背景未填写完整";
    setup.leaveQuestion = editing ? "是否保存修改的教育背景" : "是否保存新增的教育背景";
    // Same order as the form: months, the rows above, then the description.
    setup.headers = {"StartTime", "EndTime", "EducationalInstitutions", "Specialty", "SpecialtyDesc"};
    return setup;
}

#pragma once

#include "Classes/Resume/KQResumeEntryForm.h"

// The form adding an education entry ("新增教育背景"), shown by the education list's add
// segue: months, school, major and the courses' description.
class KQAddEduController : public KQResumeEntryForm {
  public:
    static constexpr const char* kScene = "KQAddEduController";
    static constexpr const char* kPageName = "增加教育背景页";

    KQAddEduController();
    std::string className() const override { return "KQAddEduController"; }

    // What the two education forms share; editing tells the edit form's texts.
    static Setup formSetup(bool editing);
};

#pragma once

#include <optional>
#include <string>

#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "Classes/Resume/KQResumeEntryForm.h"

// The form adding a work experience ("新增工作经验"), shown by the work list's add segue:
// months, company, the position held (chosen from the position classes) and the duties.
class KQAddExperienceController : public KQResumeEntryForm, public KQPositionClassTarget {
  public:
    static constexpr const char* kScene = "KQAddExperienceController";
    static constexpr const char* kPageName = "添加工作经验页";
    static constexpr size_t kPositionRow = 1;

    KQAddExperienceController();
    std::string className() const override { return "KQAddExperienceController"; }

    // The position class the chooser hands back; shown when the form comes into view again.
    void setPositionName(std::optional<std::string> positionName) { positionName_ = std::move(positionName); }
    [[nodiscard]] const std::optional<std::string>& positionName() const { return positionName_; }
    // The chooser's leaf: the form's positionName.
    void setChosenPositionClass(const std::string& name) override { setPositionName(name); }

    // What the two work-experience forms share; editing tells the edit form's texts.
    static Setup formSetup(bool editing);
    // Makes the two forms' segue to the position-class chooser known (repeating is harmless).
    static void registerChooserSegue();

  protected:
    void setupUI() override;

  private:
    std::optional<std::string> positionName_;
};

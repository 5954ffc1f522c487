#pragma once

#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Resume/KQEditEduController.h"
#include "Classes/Resume/KQEduTableViewCell.h"
#include "Classes/Resume/KQResumeEntryList.h"

// The seeker's education entries ("教育背景"), scene "KQEduTableViewController" of the
// storyboard "KQProfileViewController", pushed by the resume overview.
class KQEduTableViewController : public KQResumeEntryListOf<KQEduModel, KQEduTableViewCell, KQEditEduController> {
  public:
    static constexpr const char* kScene = "KQEduTableViewController";
    static constexpr const char* kPageName = "教育背景页";

    // Makes the list, its two forms and their segues known to the storyboard (repeating is harmless).
    static void registerScenes();

    KQEduTableViewController();
    std::string className() const override { return "KQEduTableViewController"; }
};

#pragma once

#include <functional>
#include <string>
#include <utility>

#include "Classes/Kit/models/KQShowsPositionResumes.h"
#include "platform/ui/ViewController.h"

// The resumes received for one of the company's positions ("收到的简历"), the initial scene of
// the storyboard of its own name. The posted positions list hands it the position's `ID` and a block that it
// calls, each time it is hidden, with the number of its loaded resumes the company has not opened yet.
//
// The resumes come with the talent screens; until then the screen is empty and loads none. The
// block is called only once resumes were loaded, so that an empty screen never hides a real
// count.
class KQPositonRecieveResumeController : public ui::ViewController, public KQShowsPositionResumes {
  public:
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQPositonRecieveResumeController"; }
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setID(std::string ID) override { ID_ = std::move(ID); }
    [[nodiscard]] const std::string& ID() const { return ID_; }
    void setNeedsRefreshData(NeedsRefreshData block) override { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const NeedsRefreshData& needsRefreshData() const { return needsRefreshData_; }

  private:
    std::string ID_;
    NeedsRefreshData needsRefreshData_;
    // Set once the position's resumes have been loaded; the unread count is theirs.
    bool resumesLoaded_ = false;
    long unread_ = 0;
};

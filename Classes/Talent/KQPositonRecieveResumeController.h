#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/ui/ViewController.h"

// The resumes received for one of the company's positions ("收到的简历"), created plain. The
// posted positions list hands it the position's `ID` and a block that it calls, each time it is
// hidden, with the number of its loaded resumes the company has not opened yet.
//
// The resumes come with the talent screens; until then the screen is empty and loads none. The
// block is called only once resumes were loaded, so that an empty screen never hides a real
// count.
class KQPositonRecieveResumeController : public ui::ViewController {
  public:
    using NeedsRefreshData = std::function<void(long unread)>;

    std::string className() const override { return "KQPositonRecieveResumeController"; }
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setID(std::string ID) { ID_ = std::move(ID); }
    [[nodiscard]] const std::string& ID() const { return ID_; }
    void setNeedsRefreshData(NeedsRefreshData block) { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const NeedsRefreshData& needsRefreshData() const { return needsRefreshData_; }

  private:
    std::string ID_;
    NeedsRefreshData needsRefreshData_;
    // Set once the position's resumes have been loaded; the unread count is theirs.
    bool resumesLoaded_ = false;
    long unread_ = 0;
};

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Kit/models/KQShowsPositionResumes.h"
#include "Classes/Talent/KQPositonRecieveResumeCell.h"

struct KQReceiveResumeModel;

// The resumes received for one of the company's positions ("收到的简历"), the initial scene of
// the storyboard of its own name: twenty a page, anchored at the first answer's time, a pull
// adding the newer ones on top. Unread resumes carry a red dot; a row opens the resume details
// for the position and loses its dot at once (the backend marks it read as the details load).
// The posted positions list hands it the position's `ID` and a block that it calls, each time it
// is hidden, with the number of its resumes the company has not opened yet; only once a first
// page came, so that a list that never loaded never hides the position's real count. A state
// changed in the details empties the list and loads it again from page 1 on return.
//
// A refused first page says why by its Count; a page that does not arrive is asked for again, a
// first one under the no-network placeholder with the header ended. Main thread only.
class KQPositonRecieveResumeController
    : public KQRecordTableController<KQReceiveResumeModel, KQPositonRecieveResumeCell>,
      public KQShowsPositionResumes {
  public:
    static constexpr const char* kTitle = "收到的简历";
    static constexpr const char* kPageName = "某职位收到的简历页";
    static constexpr int kPageSize = 20;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    KQPositonRecieveResumeController();
    std::string className() const override { return "KQPositonRecieveResumeController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setID(std::string ID) override { ID_ = std::move(ID); }
    [[nodiscard]] const std::string& ID() const { return ID_; }
    void setNeedsRefreshData(NeedsRefreshData block) override { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const NeedsRefreshData& needsRefreshData() const { return needsRefreshData_; }

    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQReceiveResumeModel>>& dataArr() const {
        return rows_.records;
    }
    // The page the next load-more asks for, and the one the next "new" pull asks for.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    [[nodiscard]] int32_t loadNewPage() const { return pages_.newPage(); }
    [[nodiscard]] bool isNeedsRefreshData() const { return isNeedsRefreshData_; }

  private:
    void firstPageAnswered(const nlohmann::json& envelope, bool accepted);
    [[nodiscard]] long unreadCount() const;

    std::string ID_;
    NeedsRefreshData needsRefreshData_;
    bool isNeedsRefreshData_ = false;
    // Set by the first page answered "1", cleared when the list is emptied for a reload: while
    // set, the unread count is the position's.
    bool resumesLoaded_ = false;
    KQPagedList pages_;
};

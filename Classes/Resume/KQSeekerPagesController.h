#pragma once

#include <cstdint>
#include <string>

#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/TableViewController.h"

// A seeker's list of the centre service paged the "more" way, twenty a page: the first page
// loads under the busy HUD once per visit (no pull-to-refresh) and the load-more footer asks
// for the next; any answer counts as a page, its `status` not looked at. Subclasses name the
// action and keep the records. Main thread only.
class KQSeekerPagesController : public ui::TableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page.
    void getData() { pages_.refresh(); }
    // The next page (the load-more footer's action).
    void getMoreData() { pages_.loadMore(); }
    // The last page that came (1 until a second one does).
    [[nodiscard]] int32_t PageIndex() const { return pages_.pageIndex() > 1 ? pages_.pageIndex() : 1; }

  protected:
    // action of MemberContacts; busyText while the first page loads; pageName for analytics.
    KQSeekerPagesController(const std::string& action, const std::string& busyText, std::string pageName,
                            KQPagedList::Hooks hooks);

  private:
    std::string pageName_;
    KQPagedList pages_;
};

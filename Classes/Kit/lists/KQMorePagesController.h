#pragma once

// lists/: the parts every list shares: this paged list, the refresh header and footer
// (KQHeaderRefresh, KQFooterRefresh), the no-network view and the search-history row.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/TableViewController.h"

// A seeker's list of the centre service paged the "more" way: every page asks with
// `OperateType` "more", an empty `CreateDateTime`, `PageIndex` 1, 2, ... and `PageSize` 20; a
// page shorter than that ends the list. The first page loads under the busy HUD once per
// visit (no pull-to-refresh); the load-more footer asks for the next. Any answer counts as a
// page: its `status` is not looked at. The first page failing lays the no-network view over
// the list; a page that does not arrive is asked for again by the next pull.
//
// Subclasses name the action and take the pages' records. Main thread only.
class KQMorePagesController : public ui::TableViewController {
  public:
    static constexpr int kPageSize = 20;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page.
    void getData();
    // The next page (the load-more footer's action).
    void getMoreData();
    // The last page asked for (and not missed).
    [[nodiscard]] int32_t PageIndex() const { return PageIndex_; }

  protected:
    struct Source {
        const char* action;    // of MemberContacts
        const char* busyText;  // while the first page loads
        const char* pageName;  // analytics
    };
    [[nodiscard]] virtual Source source() const = 0;
    // Takes the records of the answer's `userInfo`, replacing the list's (first page) or after
    // them; returns how many came.
    virtual std::size_t takePage(const nlohmann::json& envelope, bool firstPage) = 0;

  private:
    [[nodiscard]] KQBackendRequest::Headers pageHeaders(int32_t page) const;
    void pageAnswered(const nlohmann::json& envelope, bool firstPage);

    int32_t PageIndex_ = 1;
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQShieldUsersCell.h"
#include "Classes/Community/KQShieldUsersModel.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

// "屏蔽的人": the users the signed-in user blocked in the community, scene
// "KQShieldUsersController" of the message centre's storyboard "StatusMessage", reached from
// the centre's fourth row. Twenty a page on the first page's anchor; a short page closes the
// footer. "刷新" loads page 1 again with the footer free. A block lifted from a row stays listed
// until page 1 comes again; a row shown anew offers the lift again. A refused first page empties
// the list and says "没有屏蔽的用户". Main thread only.
class KQShieldUsersController : public KQRecordTableController<KQShieldUsersModel, KQShieldUsersCell> {
  public:
    static constexpr const char* kStoryboard = "StatusMessage";
    static constexpr const char* kScene = "KQShieldUsersController";
    static constexpr const char* kTitle = "屏蔽的人";
    static constexpr const char* kRefreshTitle = "刷新";
    static constexpr const char* kPageName = "屏蔽的用户列表页";
    static constexpr const char* kAction = "GetDynamicShield";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr const char* kNoneText = "没有屏蔽的用户";
    static constexpr int kPageSize = 20;

    static void registerScene();

    KQShieldUsersController();
    std::string className() const override { return "KQShieldUsersController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    // The right bar button's action: page 1 again.
    void refresh() { pages_.reset(); }
    void loadMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQShieldUsersModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }

  private:
    KQPagedList pages_;
};

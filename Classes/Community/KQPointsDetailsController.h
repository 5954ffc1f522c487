#pragma once

#include <boost/describe/class.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/WealthDetailsTableViewCell.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One movement of a user's gold coins or experience, as the histories list it; the kind comes
// under GoldType (gold) or OperateType (experience).
struct KQPointsMovement {
    std::string CreateDateTime;
    std::string GoldType;
    std::string OperateType;
    std::string InOrOut;
};
BOOST_DESCRIBE_STRUCT(KQPointsMovement, (), (CreateDateTime, GoldType, OperateType, InOrOut))

// What tells the gold-coin and the experience history apart.
struct KQPointsHistory {
    std::string title;
    std::string action;  // of the centre's member controller
    std::string pageName;
    std::string KQPointsMovement::*kind;
    // The answer's key of the user's points, shown in numLab.
    std::string pointsKey;
};

// The signed-in user's gold-coin or experience history: a head with portrait, name, level, title
// and points, filled again from every accepted page, over a table of movements fifty to a page.
// A page asked for when the list already holds the answer's `count` says "没有更多了" and sends
// nothing; the page number moves on only when a page came (the kit's list), so a page that failed
// is asked for again. Main thread only.
class KQPointsDetailsController
    : public KQRecordTableController<KQPointsMovement, WealthDetailsTableViewCell, KQTableScreen> {
  public:
    static constexpr int kPageSize = 50;
    static constexpr const char* kNoMoreText = "没有更多了";
    static constexpr double kHeadHeight = 130;

    explicit KQPointsDetailsController(KQPointsHistory history);
    std::optional<std::string> pageName() const override { return history_.pageName; }
    void viewDidLoad() override;

    // The first page and the footer's action.
    void loadData();

    // " LV:07 ": the level in at least two digits, a space on each side.
    [[nodiscard]] static std::string levelText(long level);

    [[nodiscard]] const std::vector<std::shared_ptr<KQPointsMovement>>& data() const { return rows_.records; }
    // The last page that came (0 before the first).
    [[nodiscard]] int32_t loadMorePage() const { return pages_ ? pages_->pageIndex() : 0; }
    [[nodiscard]] int64_t count() const { return count_; }

    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override {
        return WealthDetailsTableViewCell::kHeaderHeight;
    }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

    std::weak_ptr<ui::ImageView> imgView;
    std::weak_ptr<ui::Label> nameLab;
    std::weak_ptr<ui::Label> lvLab;
    std::weak_ptr<ui::Label> numLab;
    std::weak_ptr<ui::Label> rankLab;

  protected:
    // The head's own views beyond the common ones (the experience's progress bar).
    virtual void buildHead(ui::View& head) {}
    // The head from an accepted answer; a subclass adds its own fields after these.
    virtual void fillHead(const nlohmann::json& envelope);

  private:
    bool mayAskMore();

    KQPointsHistory history_;
    int64_t count_ = 0;
    std::optional<KQPagedList> pages_;
};

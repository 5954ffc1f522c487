#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

// One option of a filter: its text, and the position's id when the options are positions.
struct KQFilterOption {
    std::string text;
    std::optional<std::string> ID;
};

// The chooser of one filter of the company's candidate lists: fixed texts, or "不限" followed by
// the company's own positions (GetInviteJobOffers under its own id, one page of 100, under the
// busy HUD). A tap hands the option to myBlock and pops. A refused position list leaves the
// chooser empty (it can only be left); one that does not arrive lays the no-network placeholder
// over it. Made plainly and pushed; main thread only.
class KQFilterChooserController : public KQRecordTableController<KQFilterOption, ui::TableViewCell> {
  public:
    static constexpr const char* kAll = "不限";
    static constexpr int kPositionsPageSize = 100;
    // Gets the option's text and, for a position, its id ("" for "不限").
    using Chosen = std::function<void(const std::string& text, const std::optional<std::string>& ID)>;

    std::optional<std::string> pageName() const override { return pageName_; }
    void viewDidLoad() override;

    std::string titleStr;
    Chosen myBlock;
    // Fixed options, in row order.
    void setDataArr(const std::vector<std::string>& options);
    // The options are loaded: "不限" and the company's positions.
    void setLoadsPositions(bool loads) { loadsPositions_ = loads; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQFilterOption>>& dataArr() const {
        return rows_.records;
    }

  protected:
    KQFilterChooserController(std::string reuseIdentifier, std::optional<double> rowHeight,
                              std::string pageName);

  private:
    std::size_t takePositions(const nlohmann::json& userInfo);

    const std::string pageName_;
    const std::optional<double> rowHeight_;
    bool loadsPositions_ = false;
    KQPagedList positions_;
};

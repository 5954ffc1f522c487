#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQStatusCellParts.h"

class KQStatusFrame;
namespace ui {
class Button;
class Label;
}  // namespace ui

// A status in a list (the feed, a personal home page, the collected statuses), drawn from
// its KQStatusFrame, with the newest comments in KQCommentCell rows and, from six comments
// on, the button that opens all of them. The list wires that button itself; the cell only
// shows, titles and places it.
class KQStatusCell : public KQStatusCellParts {
  public:
    static constexpr const char* kReuseIdentifier = "status";
    // From this many comments on the show-all button shows.
    static constexpr int64_t kShowAllFrom = 6;

    explicit KQStatusCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQStatusCell"; }
    // A cell dequeued from table by kReuseIdentifier, or a new one.
    static std::shared_ptr<KQStatusCell> cellWithTableView(ui::TableView& table);

    [[nodiscard]] const std::shared_ptr<KQStatusFrame>& statusFrame() const { return statusFrame_; }
    void setStatusFrame(std::shared_ptr<KQStatusFrame> statusFrame);

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::weak_ptr<ui::Button> showAllBtn;
    std::weak_ptr<ui::Label> seperateLabel;

  protected:
    [[nodiscard]] const KQStatusFrameBase* shownFrame() const override;

  private:
    std::shared_ptr<KQStatusFrame> statusFrame_;
};

#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQStatusCellParts.h"

class KQStatusDetailFrame;

// The one cell of the status detail page, drawn from its KQStatusDetailFrame, with every
// comment of the status in KQDetailCommentCell rows (text and time).
class KQStatusDetailCell : public KQStatusCellParts {
  public:
    static constexpr const char* kReuseIdentifier = "status";

    explicit KQStatusDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQStatusDetailCell"; }
    // A cell dequeued from table by kReuseIdentifier, or a new one.
    static std::shared_ptr<KQStatusDetailCell> cellWithTableView(ui::TableView& table);

    [[nodiscard]] const std::shared_ptr<KQStatusDetailFrame>& statusFrame() const { return statusFrame_; }
    void setStatusFrame(std::shared_ptr<KQStatusDetailFrame> statusFrame);

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    [[nodiscard]] const KQStatusFrameBase* shownFrame() const override;

  private:
    std::shared_ptr<KQStatusDetailFrame> statusFrame_;
};

#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceArticleCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class VXPublicServiceMultiRichContentMessage;
namespace ui {
class TableView;
}  // namespace ui

// A public service's card of several articles, 24 points in from each side and 5 below the
// time stamp: a small table made anew for every model, whose first row shows the first
// article's picture with its title over it, and each further row an article's title beside its
// small picture. A tap on a row opens that article's address (when it has one) through the
// delegate, without a model. Main thread only.
class VXPublicServiceMultiImgTxtCell : public VXPublicServiceArticleCell,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
  public:
    explicit VXPublicServiceMultiImgTxtCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceMultiImgTxtCell"; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // Also the rows' delegate, those made already included.
    void setPublicServiceDelegate(std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) override;

    // The card's height at width: 175 for the first article and 65 for each further one; 0
    // without articles.
    static double getCellHeight(const VXPublicServiceMultiRichContentMessage& content, double width);

    [[nodiscard]] const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  protected:
    // The rows take the taps: the card around them reports nothing.
    void tapped() override {}

  private:
    std::shared_ptr<VXPublicServiceMultiRichContentMessage> content_;
    std::shared_ptr<ui::TableView> tableView_;
};

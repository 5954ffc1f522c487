#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class KQStatusFrameBase;
class KQStatusHeadView;
class KQStatusPhotoView;
class KQStatusTextView;
class KQStatusToolBar;
class KQZhuanfaZanView;
struct KQStatusModel;
namespace ui {
class ImageView;
class TableView;
}  // namespace ui

// What the status cell of the lists and the detail page's cell share: the status with its
// head, text and photos, the reposted status in a bordered box, the tool bar, the repost and
// like strip and an embedded list of comments, placed from a layout record. Every showing sets
// the visibility of every part again, so a reused cell keeps nothing of its earlier status. A
// tap on comment row r asks the status's owner for a reply to comment r. Main thread only.
class KQStatusCellParts : public ui::TableViewCell,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate {
  public:
    std::weak_ptr<ui::View> originalView;
    std::weak_ptr<KQStatusHeadView> headerView;
    std::weak_ptr<KQStatusTextView> contentTextView;
    std::weak_ptr<KQStatusPhotoView> photosView;
    std::weak_ptr<ui::View> retweetView;
    std::weak_ptr<KQStatusTextView> retweetContentTextView;
    std::weak_ptr<KQStatusPhotoView> retweetPhotosView;
    std::weak_ptr<KQStatusToolBar> toolbar;
    std::weak_ptr<ui::View> zhuanZanView;
    std::weak_ptr<KQZhuanfaZanView> zhuanfaView;
    std::weak_ptr<KQZhuanfaZanView> zanView;
    std::weak_ptr<ui::ImageView> commentIcon;
    std::weak_ptr<ui::TableView> tableView;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    KQStatusCellParts(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // Places and fills every part from frame.
    void showParts(const KQStatusFrameBase& frame);
    // The layout record shown.
    [[nodiscard]] virtual const KQStatusFrameBase* shownFrame() const = 0;
    [[nodiscard]] std::shared_ptr<KQStatusModel> shownStatus() const;
};

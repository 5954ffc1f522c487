#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/kit/conversation/VXAssetHelper.h"
#include "im/kit/conversation/VXImagePickerViewController.h"
#include "platform/ui/TableViewController.h"

class VXAlbumListViewController;

// Who receives the photos chosen in the album list's picker.
class VXAlbumListViewControllerDelegate {
  public:
    virtual ~VXAlbumListViewControllerDelegate() = default;
    virtual void albumListViewControllerSelectedImages(
        VXAlbumListViewController& albumList, const std::vector<std::shared_ptr<const ui::Image>>& images,
        bool isSendFullImage) = 0;
};

// The photo library's albums, one row each ("Family (12)"); a tapped album with photos pushes
// the photo grid. The presenter fills libraryList before it presents the list inside a
// navigation controller.
class VXAlbumListViewController : public ui::TableViewController, public VXImagePickerViewControllerDelegate {
  public:
    static constexpr const char* kCellReuseIdentifier = "album.cell.reuse.index";
    static constexpr double kRowHeight = 65;

    VXAlbumListViewController();
    std::string className() const override { return "VXAlbumListViewController"; }

    std::weak_ptr<VXAlbumListViewControllerDelegate> delegate;
    std::vector<std::shared_ptr<VXAssetsGroup>> libraryList;

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void imagePickerViewControllerSelectedImages(VXImagePickerViewController& picker,
                                                 const std::vector<std::shared_ptr<const ui::Image>>& images,
                                                 bool isSendFullImage) override;
    void dismissCurrentModelViewController();
};

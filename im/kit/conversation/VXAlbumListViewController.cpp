/*
 * Shows libraryList as a table and leads from a tapped album to the photo picker. A tap asks the
 * asset helper for the album's photos, then builds the picker on the main queue and pushes it. The
 * picker reports the chosen images back to this controller, which relays them to its own delegate.
 * Rows are read straight from libraryList, so it has to be filled before the table loads.
 */
#include "im/kit/conversation/VXAlbumListViewController.h"

#include <cstdio>

#include "im/kit/conversation/VXAlbumListCell.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Queue.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

VXAlbumListViewController::VXAlbumListViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

void VXAlbumListViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->registerClass<VXAlbumListCell>(kCellReuseIdentifier);
    table->separatorInset = ui::EdgeInsets{};
    setTitle(VXKitLocalizedString("Albums"));
    navigationItem().title = title();
    // Held weakly, as the button belongs to this controller's own navigation item and a strong
    // capture would keep the controller alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        VXKitLocalizedString("Cancel"),
        [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<VXAlbumListViewController>(weak.lock()))
                self->dismissCurrentModelViewController();
        },
        ui::BarButtonItemStyle::Done));
}

int VXAlbumListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(libraryList.size());
}

std::optional<double> VXAlbumListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> VXAlbumListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellReuseIdentifier, indexPath);
    // libraryList is public and may shrink after the table has counted its rows, so the index is
    // checked again here and on selection.
    if (indexPath.row < 0 || size_t(indexPath.row) >= libraryList.size()) return cell;
    const auto& group = libraryList[size_t(indexPath.row)];
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // A null group still gets a row, with no picture and the text " (0)".
    cell->imageView()->setImage(group ? group->posterImage() : nullptr);
    char count[32];
    std::snprintf(count, sizeof count, " (%ld)", group ? long(group->numberOfAssets()) : 0L);
    cell->textLabel()->setText((group ? group->name() : std::string()) + count);
    return cell;
}

void VXAlbumListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                 const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= libraryList.size()) return;
    auto group = libraryList[size_t(indexPath.row)];
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // For a null group the helper returns without calling the block, so group is not null where
    // its name is read below.
    VXAssetHelper::shareAssetHelper().getPhotosOfGroup(
        group, [weak, group](std::vector<device::PhotoAsset> photos) {
            // A tap on an empty album does nothing.
            if (photos.empty()) return;
            // The library may answer on any thread; the push belongs on the main one.
            base::mainQueue().async([weak, group, photos = std::move(photos)]() mutable {
                // Locked only now, on the main queue: a list that has gone by then pushes nothing.
                auto self = std::static_pointer_cast<VXAlbumListViewController>(weak.lock());
                if (!self) return;
                auto picker = VXImagePickerViewController::imagePickerViewController();
                picker->photos = std::move(photos);
                // This pointer shares ownership with self but points at its delegate base. Kept
                // weak, it does not let the picker hold the list alive.
                picker->delegate = std::weak_ptr<VXImagePickerViewControllerDelegate>(
                    std::shared_ptr<VXImagePickerViewControllerDelegate>(self, self.get()));
                picker->setTitle(group->name());
                picker->navigationItem().title = group->name();
                if (auto nav = self->navigationController()) nav->pushViewController(picker, true);
            });
        });
}

void VXAlbumListViewController::imagePickerViewControllerSelectedImages(
    VXImagePickerViewController&, const std::vector<std::shared_ptr<const ui::Image>>& images,
    bool isSendFullImage) {
    // The list passes itself as the sender; if the receiver has gone, the images are dropped.
    if (auto receiver = delegate.lock())
        receiver->albumListViewControllerSelectedImages(*this, images, isSendFullImage);
}

void VXAlbumListViewController::dismissCurrentModelViewController() {
    std::shared_ptr<ui::ViewController> presented = shared_from_this();
    // Inside a navigation controller that container is what was presented, so the dismissal goes
    // to it.
    if (auto nav = navigationController()) presented = std::static_pointer_cast<ui::ViewController>(nav);
    presented->dismissViewControllerAnimated(true);
}

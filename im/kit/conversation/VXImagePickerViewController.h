#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/PhotoLibrary.h"
#include "platform/ui/CollectionViewController.h"

namespace ui {
class Button;
class GestureRecognizer;
class Image;
class ImageView;
class View;
}  // namespace ui

class VXImagePickerViewController;

// Who receives the photos sent from the grid; every method has an empty default.
class VXImagePickerViewControllerDelegate {
  public:
    virtual ~VXImagePickerViewControllerDelegate() = default;
    virtual void imagePickerViewControllerSelectedImages(
        VXImagePickerViewController& picker, const std::vector<std::shared_ptr<const ui::Image>>& images,
        bool isSendFullImage) {}
};

// One album's photos, four square thumbnails a row, of which at most kMaxSelection may be
// chosen. A press on a photo shows it full screen and follows the finger; a tap on the
// preview hides it. The bottom bar holds the full-image switch and Send: Send hands the chosen
// photos over at full resolution while together they are smaller than kFullResolutionBytes,
// else at the screen's size, then dismisses the picker's navigation stack.
class VXImagePickerViewController : public ui::CollectionViewController {
  public:
    static constexpr const char* kCellReuseIdentifier = "Cell";
    static constexpr int kMaxSelection = 9;
    static constexpr uint64_t kFullResolutionBytes = 50'000'000;
    static constexpr double kPreviewPressSeconds = 0.15;
    static constexpr double kToolBarHeight = 40;
    static constexpr double kSpacing = 5;

    // A picker on a vertical flow layout, with no photos yet.
    static std::shared_ptr<VXImagePickerViewController> imagePickerViewController();
    explicit VXImagePickerViewController(std::shared_ptr<ui::CollectionViewLayout> layout);
    std::string className() const override { return "VXImagePickerViewController"; }

    std::weak_ptr<VXImagePickerViewControllerDelegate> delegate;
    std::vector<device::PhotoAsset> photos;

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& ivPreview() const { return ivPreview_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& toolBar() const { return toolBar_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& btnFullImage() const { return btnFullImage_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& btnSend() const { return btnSend_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void btnSendCliced();
    void btnFullImageCliced();
    void onLongTapForPreview(ui::GestureRecognizer& recognizer);
    void showPreviewAtIndexPath(const ui::IndexPath& indexPath);
    void onTapPreview();
    void dismissCurrentModelViewController();

    // --- Grid
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    void collectionViewDidDeselectItemAtIndexPath(ui::CollectionView& collectionView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;
    std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout, int section) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  private:
    void updateSendButton();
    void placeToolBar();
    // The view the preview covers: the navigation controller's, else the grid's own.
    std::shared_ptr<ui::View> previewHost();

    std::shared_ptr<ui::ImageView> ivPreview_;
    std::shared_ptr<ui::View> toolBar_;
    std::shared_ptr<ui::Button> btnFullImage_;
    std::shared_ptr<ui::Button> btnSend_;
    int previewShown_ = -1;
};

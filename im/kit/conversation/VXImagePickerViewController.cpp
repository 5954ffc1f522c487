/*
 * Lets the user choose photos from a grid, preview one by long press, and send the chosen ones to
 * a delegate. The photos array feeds the grid, the preview and the sending step, each of which
 * checks an item's index against it before use. The grid itself holds the selection: every change
 * to it passes through the select and deselect callbacks, which refresh the Send button. The tool
 * bar is a subview of the grid and scrolls with its content, so it has to be placed again after
 * each scroll and layout.
 */
#include "im/kit/conversation/VXImagePickerViewController.h"

#include "im/kit/conversation/VXImagePickerCollectionViewCell.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Queue.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/NavigationController.h"

namespace {

// The white bar under the grid: the full-image switch on the left, Send on the right.
class PickerToolBar : public ui::View {
  public:
    static std::shared_ptr<PickerToolBar> make(const std::shared_ptr<ui::Button>& fullImage,
                                               const std::shared_ptr<ui::Button>& send) {
        auto bar = std::make_shared<PickerToolBar>();
        bar->setBackgroundColor(ui::Color::white());
        bar->addSubview(fullImage);
        bar->addSubview(send);
        // These keys are the names used in the format strings below and have to stay the same as
        // them.
        const ui::LayoutViews views{{"btnFullImage", fullImage}, {"_btnSend", send}};
        bar->constraints_.addFormat("V:[btnFullImage(33)]-3-|", views);
        bar->constraints_.addFormat("H:|-8-[btnFullImage(120)]", views);
        bar->constraints_.addFormat("V:[_btnSend(33)]-3-|", views);
        // Send gets no width here, only its 8-point margin on the right, unlike the switch with
        // its fixed 120 points.
        bar->constraints_.addFormat("H:[_btnSend]-8-|", views);
        return bar;
    }
    std::string className() const override { return "VXImagePickerToolBar"; }
    // The constraints are solved against the bar's present size, so they follow every change of
    // its frame.
    void layoutSubviews() override { constraints_.layout(*this); }

  private:
    ui::LayoutConstraints constraints_;
};

}  // namespace

// Returns the bare picker; putting it in a navigation controller is left to the caller, and
// previewHost and the dismissal handle both cases.
std::shared_ptr<VXImagePickerViewController> VXImagePickerViewController::imagePickerViewController() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Vertical;
    return std::make_shared<VXImagePickerViewController>(layout);
}

VXImagePickerViewController::VXImagePickerViewController(std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionViewController(std::move(layout)) {}

void VXImagePickerViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    // The handlers below are stored in buttons and recognizers that the picker itself keeps. A
    // strong pointer in them would form a cycle and the picker would never be freed, so each one
    // locks this weak pointer when it runs.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VXImagePickerViewController>(weak.lock()); };

    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        VXKitLocalizedString("Cancel"),
        [self](ui::BarButtonItem&) {
            if (auto picker = self()) picker->dismissCurrentModelViewController();
        },
        ui::BarButtonItemStyle::Done));

    auto grid = collectionView();
    grid->setBackgroundColor(ui::Color::white());
    grid->registerClass<VXImagePickerCollectionViewCell>(kCellReuseIdentifier);
    grid->allowsMultipleSelection = true;
    // The constructor accepts any layout; the spacing is set only when it is a flow layout.
    if (auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout())) {
        flow->minimumLineSpacing = kSpacing;
        flow->minimumInteritemSpacing = kSpacing;
    }

    auto press = std::make_shared<ui::LongPressGestureRecognizer>([self](ui::GestureRecognizer& recognizer) {
        if (auto picker = self()) picker->onLongTapForPreview(recognizer);
    });
    press->minimumPressDuration = kPreviewPressSeconds;
    view()->addGestureRecognizer(press);

    // Created once and left in place with alpha 0. Showing and hiding the preview only changes its
    // alpha.
    ivPreview_ = std::make_shared<ui::ImageView>();
    ivPreview_->setAlpha(0);
    ivPreview_->setContentMode(ui::ContentMode::ScaleAspectFit);
    ivPreview_->setBackgroundColor(ui::Color::black());
    ivPreview_->setUserInteractionEnabled(true);
    ivPreview_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
            if (auto picker = self()) picker->onTapPreview();
        }));
    // The navigation controller's view is preferred, so that the preview can cover the navigation
    // bar as well as the grid.
    auto host = previewHost();
    ivPreview_->setFrame(host->bounds());
    ivPreview_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    host->addSubview(ivPreview_);

    btnSend_ = std::make_shared<ui::Button>(ui::Rect{}, ui::ButtonType::System);
    btnSend_->setTitle(VXKitLocalizedString("Send"));
    btnSend_->setTitleColor(ui::Color::blue_());
    btnSend_->setTitleColor(ui::Color::gray(), ui::ControlStateDisabled);
    btnSend_->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto picker = self()) picker->btnSendCliced();
    });
    // Nothing is selected yet; updateSendButton enables it with the first choice.
    btnSend_->setEnabled(false);

    btnFullImage_ = std::make_shared<ui::Button>(ui::Rect{}, ui::ButtonType::Custom);
    btnFullImage_->setTitle(VXKitLocalizedString("Full_Image"));
    btnFullImage_->setTitleColor(ui::Color::blue_());
    btnFullImage_->setTitleColor(ui::Color::blue_(), ui::ControlStateSelected);
    btnFullImage_->setImage(VXImagePickerCollectionViewCell::checkMark(false));
    btnFullImage_->setImage(VXImagePickerCollectionViewCell::checkMark(true), ui::ControlStateSelected);
    btnFullImage_->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    btnFullImage_->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto picker = self()) picker->btnFullImageCliced();
    });

    toolBar_ = PickerToolBar::make(btnFullImage_, btnSend_);
    grid->addSubview(toolBar_);
    placeToolBar();

    // The grid opens at the album's end, where the newest photos are.
    base::mainQueue().async([self] {
        // An empty album stops here, since its last index would be -1. The photos have to be set
        // by the time this block runs for the grid to open at its end.
        auto picker = self();
        if (!picker || picker->photos.empty()) return;
        picker->collectionView()->scrollToItemAtIndexPath(
            ui::IndexPath::forItem(int(picker->photos.size()) - 1, 0), ui::CollectionViewScrollPositionTop,
            false);
        // The jump moved the visible area, so the bar is moved along with it.
        picker->placeToolBar();
    });
}

void VXImagePickerViewController::viewDidLayoutSubviews() {
    ui::CollectionViewController::viewDidLayoutSubviews();
    placeToolBar();
}

void VXImagePickerViewController::scrollViewDidScroll(ui::ScrollView&) {
    placeToolBar();
}

// Called on load, on layout and on every scroll step, so it has to stay cheap. The early return
// covers calls that come before the bar has been made.
void VXImagePickerViewController::placeToolBar() {
    auto grid = collectionView();
    if (!toolBar_ || !grid) return;
    // The bar stays at the bottom of what is shown while the photos scroll under it.
    const ui::Rect shown = grid->bounds();
    // The origin of the bounds is the scroll offset. Scrolled by 300 in a 480-point grid, the
    // visible area ends at 780, and the bar's top lies kToolBarHeight above that.
    toolBar_->setFrame(
        ui::Rect::make(shown.x(), shown.maxY() - kToolBarHeight, shown.width(), kToolBarHeight));
    // Places the two buttons now instead of waiting for a later layout pass.
    toolBar_->layoutIfNeeded();
    // Cells added while scrolling could otherwise end up above the bar.
    grid->bringSubviewToFront(toolBar_.get());
}

std::shared_ptr<ui::View> VXImagePickerViewController::previewHost() {
    if (auto nav = navigationController()) return nav->view();
    return view();
}

int VXImagePickerViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return int(photos.size());
}

std::shared_ptr<ui::CollectionViewCell> VXImagePickerViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VXImagePickerCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellReuseIdentifier, indexPath));
    if (!cell || indexPath.item() < 0 || size_t(indexPath.item()) >= photos.size()) return cell;
    // Made as the item comes into view and kept by its cell only: a long album holds no more
    // thumbnails than the screen shows.
    cell->imageView()->setImage(device::PhotoLibrary::thumbnail(photos[size_t(indexPath.item())]));
    return cell;
}

void VXImagePickerViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                         const ui::IndexPath& indexPath) {
    // The item just tapped is already in this list, hence "less than or equal": the choice that
    // reaches kMaxSelection is accepted, and the next one is reported and undone.
    if (collectionView.indexPathsForSelectedItems().size() <= size_t(kMaxSelection)) {
        if (auto cell = collectionView.cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
    } else {
        ui::AlertView::make("", VXKitLocalizedString("MaxNumSelectPhoto"), {}, VXKitLocalizedString("OK"))
            ->show();
        collectionView.deselectItemAtIndexPath(indexPath, true);
    }
    // Also runs after a refused choice, so the button reflects what the grid really holds.
    updateSendButton();
}

void VXImagePickerViewController::collectionViewDidDeselectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                           const ui::IndexPath& indexPath) {
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath)) cell->setSelected(false);
    updateSendButton();
}

void VXImagePickerViewController::updateSendButton() {
    if (auto grid = collectionView()) btnSend_->setEnabled(!grid->indexPathsForSelectedItems().empty());
}

std::optional<ui::Size> VXImagePickerViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Four columns and five gaps fill the width exactly, in single precision as the grid has
    // always measured it (73.75 on a 320-point screen).
    const float side = (float(collectionView.bounds().width()) - 25.0f) / 4.0f;
    return ui::Size{double(side), double(side)};
}

std::optional<ui::EdgeInsets> VXImagePickerViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::EdgeInsets{kSpacing, kSpacing, kSpacing, kSpacing};
}

std::optional<ui::Size> VXImagePickerViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    // Keeps the last row clear of the bar.
    return ui::Size{view()->bounds().width(), kToolBarHeight};
}

void VXImagePickerViewController::onLongTapForPreview(ui::GestureRecognizer& recognizer) {
    auto grid = collectionView();
    if (!grid) return;
    // The point is taken in the grid's own coordinates, so it finds the right photo at any scroll
    // offset. A press between cells gives no index path and changes nothing.
    const auto indexPath = grid->indexPathForItemAtPoint(recognizer.locationInView(grid.get()));
    if (indexPath) showPreviewAtIndexPath(*indexPath);
}

void VXImagePickerViewController::showPreviewAtIndexPath(const ui::IndexPath& indexPath) {
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= photos.size()) return;
    ivPreview_->setAlpha(1);
    // A finger resting on one photo shows it once, not again at every move.
    if (previewShown_ != indexPath.item()) {
        // Loading the screen-sized picture is the costly step. It is skipped while previewShown_
        // names the same item, because the view still holds that picture.
        ivPreview_->setImage(device::PhotoLibrary::fullScreenImage(photos[size_t(indexPath.item())]));
        previewShown_ = indexPath.item();
    }
    previewHost()->bringSubviewToFront(ivPreview_.get());
}

void VXImagePickerViewController::onTapPreview() {
    // Neither the picture nor previewShown_ is cleared, so pressing the same photo again shows it
    // without loading.
    ivPreview_->setAlpha(0);
}

void VXImagePickerViewController::btnFullImageCliced() {
    btnFullImage_->setSelected(!btnFullImage_->isSelected());
}

// Works in two passes: the first collects the chosen photos and adds up their sizes, the second
// loads the pictures at the quality that the sum allows.
void VXImagePickerViewController::btnSendCliced() {
    auto grid = collectionView();
    const auto selected = grid ? grid->indexPathsForSelectedItems() : std::vector<ui::IndexPath>{};
    std::vector<device::PhotoAsset> chosen;
    uint64_t total = 0;
    for (const auto& path : selected) {
        if (path.item() < 0 || size_t(path.item()) >= photos.size()) continue;
        chosen.push_back(photos[size_t(path.item())]);
        total += device::PhotoLibrary::sizeInBytes(chosen.back());
    }
    // One decision for the whole selection: a single large photo can bring all of them down to
    // screen size, and a total equal to the limit already does. The Full Image switch plays no
    // part here; its state is only passed on to the delegate.
    const bool fullResolution = total < kFullResolutionBytes;
    std::vector<std::shared_ptr<const ui::Image>> images;
    for (const auto& asset : chosen) {
        std::shared_ptr<const ui::Image> image;
        if (fullResolution) {
            const auto stored = device::PhotoLibrary::fullResolutionImage(asset);
            // The stored picture comes with its orientation kept apart, so it is turned upright
            // before it is handed over.
            image = device::pictures::upright(stored.image, stored.orientation);
        } else {
            image = device::PhotoLibrary::fullScreenImage(asset);
        }
        // The thumbnail stands in when the larger picture could not be had.
        if (!image) image = device::PhotoLibrary::thumbnail(asset);
        // A photo gone from the library since the grid showed it has nothing left to send.
        if (image) images.push_back(std::move(image));
    }
    // The delegate is called before the dismissal, and also when no picture could be loaded, so it
    // has to accept an empty list.
    if (auto receiver = delegate.lock())
        receiver->imagePickerViewControllerSelectedImages(*this, images, btnFullImage_->isSelected());
    dismissCurrentModelViewController();
}

void VXImagePickerViewController::dismissCurrentModelViewController() {
    std::shared_ptr<ui::ViewController> presented = shared_from_this();
    // Inside a navigation controller it is that controller which gets dismissed, taking the picker
    // with it.
    if (auto nav = navigationController()) presented = std::static_pointer_cast<ui::ViewController>(nav);
    presented->dismissViewControllerAnimated(true);
}

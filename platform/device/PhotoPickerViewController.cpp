#include "platform/device/PhotoPickerViewController.h"

#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace device {

PhotoPickerViewController::PhotoPickerViewController(Completion completion)
    : completion_(std::move(completion)) {}

std::shared_ptr<PhotoPickerViewController> PhotoPickerViewController::presentFrom(
    const std::shared_ptr<ui::ViewController>& presenter, Completion completion) {
    auto picker = std::make_shared<PhotoPickerViewController>(std::move(completion));
    if (presenter)
        presenter->presentViewController(ui::NavigationController::withRootViewController(picker), true);
    return picker;
}

void PhotoPickerViewController::viewDidLoad() {
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::white());
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle(kCancelTitle, [weakSelf](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<PhotoPickerViewController>(weakSelf.lock()))
                self->cancel();
        }));

    scrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
    scrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(scrollView_);

    double y = addSection(PhotoLibrary::kAllPhotosTitle, PhotoLibrary::assets(), 0);
    for (const std::string& album : PhotoLibrary::albums())
        y = addSection(album, PhotoLibrary::assets(album), y);
    scrollView_->setContentSize({view()->bounds().width(), y});
    if (shown_.empty()) {
        auto empty = std::make_shared<ui::Label>(ui::Rect::make(0, 0, view()->bounds().width(), 120));
        empty->setText(kEmptyText);
        empty->setTextAlignment(ui::TextAlignment::Center);
        empty->setTextColor(ui::Color::gray());
        scrollView_->addSubview(empty);
    }
}

double PhotoPickerViewController::addSection(const std::string& title, const std::vector<PhotoAsset>& assets,
                                             double y) {
    if (assets.empty()) return y;
    const double width = view()->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, y, width, kHeaderHeight));
    header->setBackgroundColor(ui::Color::white(0.94));
    auto name = std::make_shared<ui::Label>(ui::Rect::make(10, 0, width - 20, kHeaderHeight));
    name->setText(title);
    name->setFont(ui::Font::boldSystemFont(15));
    header->addSubview(name);
    scrollView_->addSubview(header);
    y += kHeaderHeight + kSpacing;

    const double side = (width - (kColumns + 1) * kSpacing) / kColumns;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    int column = 0;
    for (const PhotoAsset& asset : assets) {
        auto picture = PhotoLibrary::image(asset);
        if (!picture) continue;  // a file that does not decode is no photo to offer
        auto thumbnail = ui::Button::make(
            ui::ButtonType::Custom, ui::Rect::make(kSpacing + column * (side + kSpacing), y, side, side));
        thumbnail->setBackgroundImage(picture->scaledToFillAndCropped({side, side}, 2));
        thumbnail->setAccessibilityLabel(asset.album.empty() ? asset.fileName
                                                             : asset.album + "/" + asset.fileName);
        thumbnail->setClipsToBounds(true);
        thumbnail->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf, asset](ui::Control&) {
            if (auto self = std::static_pointer_cast<PhotoPickerViewController>(weakSelf.lock()))
                self->pick(asset);
        });
        scrollView_->addSubview(thumbnail);
        shown_.push_back(asset);
        if (++column == kColumns) {
            column = 0;
            y += side + kSpacing;
        }
    }
    if (column != 0) y += side + kSpacing;
    return y;
}

void PhotoPickerViewController::pick(const PhotoAsset& asset) {
    auto picture = PhotoLibrary::image(asset);
    if (!picture) {
        finish(nullptr, std::nullopt);
        return;
    }
    finish(std::move(picture), asset);
}

void PhotoPickerViewController::cancel() {
    finish(nullptr, std::nullopt);
}

void PhotoPickerViewController::finish(std::shared_ptr<const ui::Image> image,
                                       std::optional<PhotoAsset> asset) {
    if (finished_) return;
    finished_ = true;
    auto done = [completion = std::move(completion_), image = std::move(image), asset = std::move(asset)] {
        if (completion) completion(image, asset);
    };
    // The picker sits in a navigation controller of its own: that is what was presented.
    std::shared_ptr<ViewController> presented = navigationController();
    if (!presented) presented = shared_from_this();
    if (dismissesWhenFinished_ && presented->presentingViewController()) {
        presented->dismissViewControllerAnimated(true, std::move(done));
    } else {
        done();
    }
}

}  // namespace device

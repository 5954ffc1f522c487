/*
 * Builds a scrolling grid of the photo library's pictures and hands the person's choice back
 * through a callback. The whole grid is laid out once, when the view loads, and each thumbnail
 * that decodes is recorded so that later taps can be matched to it. A tap then either ends the
 * picker at once or changes the list of ticked photos, depending on whether a multiple selection
 * was given. Choosing, confirming and cancelling all end in one shared step, which lets a single
 * report through and dismisses the picker first where it has to.
 */
#include "platform/device/PhotoPickerViewController.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace device {

namespace {

std::shared_ptr<PhotoPickerViewController> presentPhotoPicker(
    const std::shared_ptr<ui::ViewController>& presenter, std::shared_ptr<PhotoPickerViewController> picker) {
    // Without a presenter the picker is still returned, just not shown; when it finishes there is
    // then nothing to dismiss and its report runs directly.
    if (presenter)
        presenter->presentViewController(ui::NavigationController::withRootViewController(picker), true);
    return picker;
}

// A bar item that calls a member of the picker while the picker lives.
std::shared_ptr<ui::BarButtonItem> photoPickerBarItem(const std::string& title,
                                                      PhotoPickerViewController& picker,
                                                      void (PhotoPickerViewController::*member)()) {
    // Held weakly because the picker owns its bar items through its navigation item, and a strong
    // pointer would keep both alive for good. The picker must already be owned by a shared_ptr
    // here, so this cannot be called from its constructor.
    std::weak_ptr<ui::ViewController> weakPicker = picker.weak_from_this();
    return ui::BarButtonItem::withTitle(title, [weakPicker, member](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<PhotoPickerViewController>(weakPicker.lock()))
            ((*self).*member)();
    });
}

}  // namespace

// Leaves multiple_ empty, which is what every later step tests to tell a single choice from a
// multiple one.
PhotoPickerViewController::PhotoPickerViewController(Completion completion)
    : completion_(std::move(completion)) {}

PhotoPickerViewController::PhotoPickerViewController(MultipleSelection selection)
    : multiple_(std::move(selection)) {}

std::shared_ptr<PhotoPickerViewController> PhotoPickerViewController::presentFrom(
    const std::shared_ptr<ui::ViewController>& presenter, Completion completion) {
    return presentPhotoPicker(presenter, std::make_shared<PhotoPickerViewController>(std::move(completion)));
}

std::shared_ptr<PhotoPickerViewController> PhotoPickerViewController::presentFrom(
    const std::shared_ptr<ui::ViewController>& presenter, MultipleSelection selection) {
    return presentPhotoPicker(presenter, std::make_shared<PhotoPickerViewController>(std::move(selection)));
}

void PhotoPickerViewController::viewDidLoad() {
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::white());
    auto cancelItem = photoPickerBarItem(kCancelTitle, *this, &PhotoPickerViewController::cancel);
    if (multiple_) {
        navigationItem().setLeftBarButtonItem(cancelItem);
        navigationItem().setRightBarButtonItem(
            photoPickerBarItem(kDoneTitle, *this, &PhotoPickerViewController::done));
    } else {
        navigationItem().setRightBarButtonItem(cancelItem);
    }

    scrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
    scrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(scrollView_);

    // Each section returns the y where the next one starts, so the last value is also the content
    // height.
    double y = addSection(PhotoLibrary::kAllPhotosTitle, PhotoLibrary::assets(), 0);
    for (const std::string& album : PhotoLibrary::albums())
        y = addSection(album, PhotoLibrary::assets(album), y);
    scrollView_->setContentSize({view()->bounds().width(), y});
    // Judged by the thumbnails really added, so a library whose files all fail to decode also
    // counts as empty.
    if (shown_.empty()) {
        auto empty = std::make_shared<ui::Label>(ui::Rect::make(0, 0, view()->bounds().width(), 120));
        empty->setText(kEmptyText);
        empty->setTextAlignment(ui::TextAlignment::Center);
        empty->setTextColor(ui::Color::gray());
        scrollView_->addSubview(empty);
    }
    if (!multiple_) return;
    // The photos ticked before, as far as the library still shows them.
    for (const PhotoAsset& asset : multiple_->selected) {
        const bool shown = std::find(shown_.begin(), shown_.end(), asset) != shown_.end();
        const bool twice = std::find(selected_.begin(), selected_.end(), asset) != selected_.end();
        // Duplicates are dropped and the list stops at the maximum: A, B, A with a maximum of 9
        // opens with A and B ticked.
        if (shown && !twice && int(selected_.size()) < multiple_->maximumCount) selected_.push_back(asset);
    }
    showSelection();
}

double PhotoPickerViewController::addSection(const std::string& title, const std::vector<PhotoAsset>& assets,
                                             double y) {
    // An album without pictures gets no header and takes no height.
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

    // Four columns need five gaps: a width of 320 gives (320 - 5 * 4) / 4 = 75, with cells at x =
    // 4, 83, 162 and 241, the last ending 4 short of the edge.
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
        // Added only after the picture decoded, and in the same pass as its tick, so that one
        // index fits both shown_ and ticks_. Skipping a file must skip both.
        shown_.push_back(asset);
        if (multiple_) {
            auto tick = std::make_shared<ui::Label>(
                ui::Rect::make(thumbnail->frame().maxX() - kTickSide - 2, y + 2, kTickSide, kTickSide));
            tick->setText(kTickMark);
            tick->setTextAlignment(ui::TextAlignment::Center);
            tick->setTextColor(ui::Color::white());
            tick->setBackgroundColor(ui::Color::rgb255(9, 187, 7));
            tick->layer().cornerRadius = kTickSide / 2;
            tick->setClipsToBounds(true);
            tick->setAccessibilityLabel(thumbnail->accessibilityLabel() + kTickSuffix);
            tick->setHidden(true);
            scrollView_->addSubview(tick);
            ticks_.push_back(tick);
        }
        if (++column == kColumns) {
            column = 0;
            y += side + kSpacing;
        }
    }
    // Closes a row left partly filled. With side 75 and y starting at 0, five pictures begin at
    // 34, the fourth moves y to 113 and this step moves it to 192; a full last row has already
    // been counted in the loop.
    if (column != 0) y += side + kSpacing;
    return y;
}

void PhotoPickerViewController::pick(const PhotoAsset& asset) {
    // With a maximum of one there is nothing to collect, so the tap ends the picker through
    // didSelectAsset and the ticks and minimumCount play no part.
    if (multiple_ && multiple_->maximumCount == 1) {
        finish([report = multiple_->didSelectAsset, asset] {
            if (report) report(asset);
        });
        return;
    }
    if (multiple_) {
        toggle(asset);
        return;
    }
    // Read again from the file, since the grid kept only a cropped square. If that fails now, the
    // completion gets nullptr and nullopt, the same as for a cancel.
    auto picture = PhotoLibrary::image(asset);
    finish([completion = std::move(completion_), picture,
            asset = picture ? std::optional(asset) : std::nullopt] {
        if (completion) completion(picture, asset);
    });
}

void PhotoPickerViewController::toggle(const PhotoAsset& asset) {
    auto ticked = std::find(selected_.begin(), selected_.end(), asset);
    if (ticked != selected_.end()) {
        // Looked up before the limit is checked, so a photo can be unticked when the maximum is
        // reached. Ticking it again puts it last: A, B, C becomes B, C, A.
        selected_.erase(ticked);
    } else if (int(selected_.size()) >= multiple_->maximumCount) {
        ui::AlertView::make("", base::text::format(kTooManyFormat, multiple_->maximumCount), {},
                            kTooManyButton)
            ->show();
        return;
    } else {
        selected_.push_back(asset);
    }
    showSelection();
}

void PhotoPickerViewController::showSelection() {
    for (size_t i = 0; i < shown_.size() && i < ticks_.size(); ++i) {
        if (auto tick = ticks_[i].lock())
            tick->setHidden(std::find(selected_.begin(), selected_.end(), shown_[i]) == selected_.end());
    }
    auto doneItem = navigationItem().rightBarButtonItem();
    if (!doneItem) return;
    const int count = int(selected_.size());
    // With two of nine ticked the title reads "完成(2/9)"; with none it is the plain title.
    doneItem->title = count == 0
                          ? std::string(kDoneTitle)
                          : base::text::format("%s(%d/%d)", kDoneTitle, count, multiple_->maximumCount);
    doneItem->enabled = count >= multiple_->minimumCount;
    // The bar reads its items when the screen comes on top; changed ones are shown by asking again.
    if (auto navigation = navigationController()) navigation->navigationBar()->syncItems();
}

void PhotoPickerViewController::done() {
    // Checked here as well as by the button's enabled state, because this method is public and can
    // be called without the button.
    if (!multiple_ || int(selected_.size()) < multiple_->minimumCount) return;
    // The report carries its own copies of the callback and the photos, so it needs nothing from
    // the picker when it runs after the dismissal.
    finish([report = multiple_->didSelectAssets, chosen = selected_] {
        if (report) report(chosen);
    });
}

void PhotoPickerViewController::cancel() {
    if (multiple_) {
        finish([report = multiple_->didCancel] {
            if (report) report();
        });
        return;
    }
    finish([completion = std::move(completion_)] {
        if (completion) completion(nullptr, std::nullopt);
    });
}

void PhotoPickerViewController::finish(std::function<void()> done) {
    if (finished_) return;
    // Set before the animated dismissal starts, so a second tap or a cancel during it cannot
    // report again. It also keeps a completion_ already moved from out of use.
    finished_ = true;
    // The picker sits in a navigation controller of its own: that is what was presented.
    std::shared_ptr<ViewController> presented = navigationController();
    if (!presented) presented = shared_from_this();
    if (dismissesWhenFinished_ && presented->presentingViewController()) {
        presented->dismissViewControllerAnimated(true, std::move(done));
    } else {
        // Reached when the host does its own dismissing or nothing was presented; the report then
        // runs before this call returns.
        done();
    }
}

}  // namespace device

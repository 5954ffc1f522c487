#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/device/PhotoLibrary.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Image;
class ScrollView;
}  // namespace ui

namespace device {

// The system's picker over the photo library: the library's own pictures under
// PhotoLibrary::kAllPhotosTitle, then each album's under its name, four thumbnails a row.
// A tap on one chooses it; "取消" chooses nothing. Each thumbnail is known to the
// accessibility by its file name ("album/file" inside an album). Main thread only.
//
// With a MultipleSelection, taps tick and untick photos instead, "完成" reports the ticked
// ones, and a tap past the most allowed ticks nothing and says so in an alert.
class PhotoPickerViewController : public ui::ViewController {
  public:
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 4;
    static constexpr double kHeaderHeight = 30;
    static constexpr const char* kTitle = "照片";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kDoneTitle = "完成";
    static constexpr const char* kEmptyText = "没有照片";
    // The alert of a tap past the most allowed ("%d" the most).
    static constexpr const char* kTooManyFormat = "最多只能选择%d张照片";
    static constexpr const char* kTooManyButton = "我知道了";
    // A ticked thumbnail shows this mark, known to the accessibility as its thumbnail's label
    // followed by kTickSuffix.
    static constexpr const char* kTickMark = "✓";
    static constexpr const char* kTickSuffix = "#tick";
    static constexpr double kTickSide = 22;

    // The chosen picture upright with its asset, or nullptr and nullopt when the person
    // cancelled (or the picture could not be read). It runs once the picker is gone.
    using Completion = std::function<void(std::shared_ptr<const ui::Image>, std::optional<PhotoAsset>)>;

    // Choosing several photos at once (the library holds photos only). Every report runs once,
    // after the picker is gone.
    struct MultipleSelection {
        int minimumCount = 1;
        int maximumCount = 9;
        // Ticked when the picker opens, in this order; photos no longer in the library are left out.
        std::vector<PhotoAsset> selected;
        // "完成" with at least minimumCount ticked: the ticked photos in the order ticked.
        std::function<void(std::vector<PhotoAsset>)> didSelectAssets;
        // With maximumCount 1 a tap reports its photo at once.
        std::function<void(PhotoAsset)> didSelectAsset;
        std::function<void()> didCancel;
    };

    explicit PhotoPickerViewController(Completion completion);
    explicit PhotoPickerViewController(MultipleSelection selection);
    // Shows a picker in a navigation controller of its own over presenter.
    static std::shared_ptr<PhotoPickerViewController> presentFrom(
        const std::shared_ptr<ui::ViewController>& presenter, Completion completion);
    static std::shared_ptr<PhotoPickerViewController> presentFrom(
        const std::shared_ptr<ui::ViewController>& presenter, MultipleSelection selection);
    std::string className() const override { return "PhotoPickerViewController"; }

    void viewDidLoad() override;

    // The picker dismisses what was presented before its completion runs (the default); a host
    // that presents it inside its own controller and dismisses itself turns that off.
    void setDismissesWhenFinished(bool dismisses) { dismissesWhenFinished_ = dismisses; }

    // A thumbnail's tap: chooses it, or with a MultipleSelection ticks or unticks it.
    void pick(const PhotoAsset& asset);
    void cancel();
    // "完成" of a MultipleSelection.
    void done();
    [[nodiscard]] const std::vector<PhotoAsset>& shownAssets() const { return shown_; }
    // The ticked photos, in the order ticked.
    [[nodiscard]] const std::vector<PhotoAsset>& selectedAssets() const { return selected_; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }

  private:
    void finish(std::function<void()> report);
    double addSection(const std::string& title, const std::vector<PhotoAsset>& assets, double y);
    void toggle(const PhotoAsset& asset);
    // Shows each thumbnail's tick and the done button's count and state.
    void showSelection();

    Completion completion_;
    std::optional<MultipleSelection> multiple_;
    std::vector<PhotoAsset> selected_;
    // The tick of each shown asset, parallel to shown_.
    std::vector<std::weak_ptr<ui::View>> ticks_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<PhotoAsset> shown_;
    bool finished_ = false;
    bool dismissesWhenFinished_ = true;
};

}  // namespace device

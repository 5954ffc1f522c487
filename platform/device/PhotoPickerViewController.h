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
class PhotoPickerViewController : public ui::ViewController {
  public:
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 4;
    static constexpr double kHeaderHeight = 30;
    static constexpr const char* kTitle = "照片";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kEmptyText = "没有照片";

    // The chosen picture upright with its asset, or nullptr and nullopt when the person
    // cancelled (or the picture could not be read). It runs once the picker is gone.
    using Completion = std::function<void(std::shared_ptr<const ui::Image>, std::optional<PhotoAsset>)>;

    explicit PhotoPickerViewController(Completion completion);
    // Shows a picker in a navigation controller of its own over presenter.
    static std::shared_ptr<PhotoPickerViewController> presentFrom(
        const std::shared_ptr<ui::ViewController>& presenter, Completion completion);
    std::string className() const override { return "PhotoPickerViewController"; }

    void viewDidLoad() override;

    // The picker dismisses what was presented before its completion runs (the default); a host
    // that presents it inside its own controller and dismisses itself turns that off.
    void setDismissesWhenFinished(bool dismisses) { dismissesWhenFinished_ = dismisses; }

    void pick(const PhotoAsset& asset);
    void cancel();
    [[nodiscard]] const std::vector<PhotoAsset>& shownAssets() const { return shown_; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }

  private:
    void finish(std::shared_ptr<const ui::Image> image, std::optional<PhotoAsset> asset);
    double addSection(const std::string& title, const std::vector<PhotoAsset>& assets, double y);

    Completion completion_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<PhotoAsset> shown_;
    bool finished_ = false;
    bool dismissesWhenFinished_ = true;
};

}  // namespace device

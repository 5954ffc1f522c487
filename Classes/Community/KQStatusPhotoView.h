#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

// The photo grid of a status or of the status it reposts: one square thumbnail button per
// photo, placed by KQStatusPhotoGrid. Buttons are made as needed and never removed, so a
// reused grid hides what the new status lacks. A tap opens the photo browser at the tapped
// photo with the full-size addresses. Main thread only.
class KQStatusPhotoView : public ui::View, public ui::PhotoBrowserDelegate {
  public:
    using ui::View::View;
    std::string className() const override { return "KQStatusPhotoView"; }

    [[nodiscard]] const std::vector<std::string>& photos() const { return photos_; }
    void setPhotos(std::vector<std::string> photos);
    void layoutSubviews() override;
    void imageViewBtnClick(const ui::Button& button);

    // The thumbnail address of a photo for a tile of side points at the screen's scale: the
    // address, "@", the pixel height, "h_", the pixel width, "w_1e_1c".
    [[nodiscard]] static std::string thumbnailURL(const std::string& photo, double side);

    std::shared_ptr<const ui::Image> placeholderImageForIndex(ui::PhotoBrowser& browser, int index) override;
    std::string highQualityImageURLForIndex(ui::PhotoBrowser& browser, int index) override;

  private:
    std::vector<std::string> photos_;
};

#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Image;
class ImageView;
class Label;
class PhotoBrowser;

// Where a photo browser takes its pictures from. Called on the main thread, while the
// browser shows, for indexes below its imageCount.
class PhotoBrowserDelegate {
  public:
    virtual ~PhotoBrowserDelegate() = default;
    // What shows while the full-size picture loads (null: nothing).
    virtual std::shared_ptr<const Image> placeholderImageForIndex(PhotoBrowser& browser, int index) = 0;
    // The full-size picture's address ("" loads nothing; the placeholder stays).
    virtual std::string highQualityImageURLForIndex(PhotoBrowser& browser, int index) = 0;
};

// A full-screen picture viewer over the key window: black, one picture at a time fitted to
// the screen, "index/count" at the bottom. A swipe to the left shows the next picture and one
// to the right the previous (the ends stay where they are); a tap closes it. The picture of
// each index is asked from the delegate when it comes on screen: the placeholder at once, then
// the full-size address through the image loader, decoded for the full screen
// (ImageBox::fullScreen()). Main thread only.
class PhotoBrowser : public View {
  public:
    PhotoBrowser();
    ~PhotoBrowser() override;
    std::string className() const override { return "PhotoBrowser"; }

    // Set before show(). The view the pictures were tapped in (kept for the opening
    // animation's origin; held weakly), how many there are and which one shows first.
    std::weak_ptr<View> sourceImagesContainerView;
    int imageCount = 0;
    int currentImageIndex = 0;
    void setDelegate(std::weak_ptr<PhotoBrowserDelegate> delegate) { delegate_ = std::move(delegate); }

    // Covers the key window and shows currentImageIndex (clamped into the pictures); does
    // nothing without a key window or without pictures.
    void show();
    // Closes it (the tap does this).
    void dismiss();
    void showNext();
    void showPrevious();

    [[nodiscard]] bool isShowing() const;
    // The address the current picture loads from ("" before show or when the delegate is gone).
    [[nodiscard]] const std::string& currentImageURL() const { return currentImageURL_; }
    [[nodiscard]] const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    [[nodiscard]] const std::shared_ptr<Label>& indexLabel() const { return indexLabel_; }

    // The browser on screen, or nullptr.
    static std::shared_ptr<PhotoBrowser> showing();

  private:
    void showIndex(int index);

    std::weak_ptr<PhotoBrowserDelegate> delegate_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> indexLabel_;
    std::string currentImageURL_;
};

}  // namespace ui

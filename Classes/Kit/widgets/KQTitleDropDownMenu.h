#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class ViewController;
}  // namespace ui

class KQTitleDropDownMenu;

class KQDropdownMenuDelegate {
  public:
    virtual ~KQDropdownMenuDelegate() = default;
    virtual void dropdownMenuDidDismiss(KQTitleDropDownMenu& menu) {}
    virtual void dropdownMenuDidShow(KQTitleDropDownMenu& menu) {}
};

// A popover list under a navigation title. The menu covers the window, clear; the list
// sits in a framed container hanging from the title's bottom edge. A touch anywhere outside
// the list (the container's frame included) closes the menu; a choice leaves it open.
class KQTitleDropDownMenu : public ui::View {
  public:
    // Where the content sits in the container, and the frame the container keeps around it.
    static constexpr double kContentX = 5;
    static constexpr double kContentY = 15;
    static constexpr double kContainerRightMargin = 5;
    static constexpr double kContainerBottomMargin = 11;

    explicit KQTitleDropDownMenu(ui::Rect frame = {});
    // Clear, with a zero frame.
    static std::shared_ptr<KQTitleDropDownMenu> menu();
    std::string className() const override { return "KQTitleDropDownMenu"; }

    // The popover frame, made on first use.
    std::shared_ptr<ui::ImageView> containerView();

    std::shared_ptr<KQDropdownMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KQDropdownMenuDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<ui::View> content() const { return content_; }
    // Puts the content into the container, which takes the content's size plus its frame.
    void setContent(std::shared_ptr<ui::View> content);
    std::shared_ptr<ui::ViewController> contentController() const { return contentController_; }
    // Keeps the controller and shows its view as the content.
    void setContentController(std::shared_ptr<ui::ViewController> controller);

    // Puts the menu on the last full-screen window, the container under from. Without a
    // window to show on, nothing happens.
    void showFrom(const ui::View& from);
    void dismiss();

    void touchesBegan(const ui::Touches& touches) override;

  private:
    std::weak_ptr<ui::ImageView> containerView_;
    std::weak_ptr<KQDropdownMenuDelegate> delegate_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::ViewController> contentController_;
};
